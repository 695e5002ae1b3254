#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "import/AnalysisImportResult.h"

namespace vantorel {

class AnalysisRoster;
class DatabaseManager;

// What the importer needs to know of a video file.
struct ImportMediaFacts {
    std::optional<int64_t> durationMs; // none, or not above 0, when unreadable
    int width = 0;
    int height = 0;
    double frameRate = 30.0;
};

// An analysis file, folder or ZIP archive read and waiting for the user's answers. Settling removes
// the folder an archive was unpacked into; it happens once, at the first successful commit, a
// discard or destruction.
class PreparedAnalysisImport {
public:
    ~PreparedAnalysisImport();
    PreparedAnalysisImport(const PreparedAnalysisImport&) = delete;
    PreparedAnalysisImport& operator=(const PreparedAnalysisImport&) = delete;

    const AnalysisImportResult& parsed() const { return parsed_; }
    const std::string& sourceName() const { return sourceName_; }
    const std::filesystem::path& root() const { return root_; }
    const std::optional<std::filesystem::path>& scratch() const { return scratch_; }
    const std::vector<std::filesystem::path>& videos() const { return videos_; }
    bool settled() const { return settled_; }
    bool committed() const { return committed_; }
    bool isPerClip() const { return videos_.size() > 1; }

    std::vector<MomentNaming> namingChoices() const { return parsed_.namingChoices(); }
    std::optional<MomentNaming> defaultNaming() const;
    AnalysisImportResult found(std::optional<MomentNaming> naming = std::nullopt) const;

    struct CommitOptions {
        std::optional<std::filesystem::path> videosDirectory; // the open bundle's videos folder
        std::optional<std::string> blueprintName;
        AnalysisRosterPolicy roster = AnalysisRosterPolicy::matchOnly();
        std::optional<MomentNaming> naming;
        std::optional<int64_t> syncShiftMs;
        AnalysisRoster* rosterStore = nullptr;
    };
    // Blocks for media reads, copies and the write: run it off the main thread. A failure leaves
    // the database, the bundle and the prepared import as they were.
    std::expected<AnalysisImportSummary, AnalysisImportError> commit(DatabaseManager& db, const std::string& gameId,
                                                                      const CommitOptions& options);
    void discard() { settle(); }

private:
    friend struct AnalysisImport;
    PreparedAnalysisImport() = default;
    void settle();

    AnalysisImportResult parsed_;
    std::string sourceName_;
    std::filesystem::path root_;
    std::optional<std::filesystem::path> scratch_;
    bool settled_ = false;
    bool committed_ = false;
    std::vector<std::filesystem::path> videos_;
};

struct AnalysisImport {
    // Reads the choice; blocks on disk, so callers run it off the main thread.
    static std::expected<std::unique_ptr<PreparedAnalysisImport>, AnalysisImportError>
    prepare(const std::filesystem::path& url);
    static std::expected<AnalysisImportResult, AnalysisImportError> preview(const std::filesystem::path& url);
    // Prepares and, when that succeeds, commits with `options`: both steps in one, for a caller
    // with no questions to ask in between. Blocks like both.
    static std::expected<AnalysisImportSummary, AnalysisImportError>
    run(const std::filesystem::path& url, DatabaseManager& db, const std::string& gameId,
        const PreparedAnalysisImport::CommitOptions& options);
    // What an analysis import accepts: the data files' extensions and "zip".
    static const std::set<std::string>& importableExtensions();

    struct CopyResult {
        std::vector<PendingVideo> pending;
        std::vector<std::filesystem::path> copied;
        std::vector<std::string> failed;
    };
    // Copies the videos into "<videosDirectory>/incoming" under the names their rows will give
    // them (`copied`: the staged files, in the order of `pending`); placeStagedVideos moves them
    // into place once the rows are written, so no video stands under its name without its row.
    static CopyResult copyVideos(const std::vector<std::filesystem::path>& videos,
                                 const std::vector<std::optional<int64_t>>& durations, bool perClip,
                                 const std::string& gameId, const std::filesystem::path& videosDirectory);
    // The names of the staged files that could not be moved (they stay for settleIncoming).
    static std::vector<std::string> placeStagedVideos(const CopyResult& copies,
                                                      const std::filesystem::path& videosDirectory);
    // Finishes what a killed import left in the incoming folder: a file its row names is moved
    // into place, any other (a partial copy, a video whose rows never came) is removed.
    static void settleIncoming(DatabaseManager& db, const std::filesystem::path& videosDirectory);

    // Media facts of a file; set by the application to its media probe. Without it no duration
    // is known.
    static std::function<std::optional<ImportMediaFacts>(const std::filesystem::path&)> mediaFacts;
    static std::optional<int64_t> loadDurationMs(const std::filesystem::path& file);

    // Where archives are unpacked ("<kScratchPrefix><pid>-<uuid>"); the system's temporary folder
    // unless set. Each prepare first removes the folders of processes that have ended.
    static std::function<std::filesystem::path()> scratchParent;

    static constexpr const char* kScratchPrefix = "analysis-import-";
    static constexpr const char* kIncomingFolder = "incoming";
};

} // namespace vantorel
