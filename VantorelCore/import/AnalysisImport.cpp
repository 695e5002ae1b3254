/*
 * Imports a data file, folder or zip archive into a game in two stages. prepare parses the events
 * and finds the videos, unpacking an archive into a scratch folder first; commit then fits the
 * events to the footage, stages copies of the videos, writes the rows and moves the copies into
 * place. PreparedAnalysisImport carries the state between the stages and owns the scratch folder.
 * The order within commit matters: a run stopped partway leaves files that settleIncoming can sort
 * out by asking the database which of them have rows.
 */
#include "import/AnalysisImport.h"

#include <algorithm>
#include <cerrno>
#include <numeric>

#include <signal.h>
#include <unistd.h>

#include "import/AnalysisFileParser.h"
#include "import/AnalysisFolderScan.h"
#include "import/AnalysisImportWriter.h"
#include "database/DatabaseManager.h"
#include "package/ZipArchive.h"
#include "container/BundleVideoPath.h"
#include "records/FootageLength.h"
#include "records/Localized.h"
#include "support/FileExtension.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;
using Kind = AnalysisImportError::Kind;

// Supplied from outside to read a video's length, frame rate and size. While it is unset factsOf
// gives empty facts, so durations are unknown and a per-clip commit is refused as unreadable.
std::function<std::optional<ImportMediaFacts>(const fs::path&)> AnalysisImport::mediaFacts;
// Both the sweep and the creation of scratch folders ask this function, so a replacement moves the
// two together.
std::function<fs::path()> AnalysisImport::scratchParent = [] { return fs::temp_directory_path(); };

namespace {

// An analysis archive holds data files (text, which deflates to a tenth or a twentieth) and videos
// (which barely compress): it may unpack to fifty times its size, and any archive to 64 MiB, the
// room a dense SportsCode export of a long game needs. More is refused before it fills the disk.
constexpr uint64_t kUnpackedPerArchiveByte = 50;
constexpr uint64_t kUnpackedFloorBytes = 64ull << 20;

ZipArchive::Limits archiveLimits(const fs::path& archive) {
    std::error_code ec;
    const uint64_t size = fs::file_size(archive, ec);
    if (ec) return {kUnpackedFloorBytes};
    // A 1 MiB archive would get 50 MiB and is raised to the 64 MiB floor; a 10 MiB one gets 500
    // MiB. The division tests for overflow before the multiplication, and an archive whose size
    // cannot be read gets the floor.
    return {std::max(kUnpackedFloorBytes, size > UINT64_MAX / kUnpackedPerArchiveByte ? UINT64_MAX : size * kUnpackedPerArchiveByte)};
}

bool isFolder(const fs::path& url) {
    std::error_code ec;
    return fs::is_directory(url, ec);
}

// Tries the files in order of preference and stops at the first that parses, so results of several
// files are not merged. If all fail, the error of the last one tried is returned; with no data
// files it is noEventsFound.
std::expected<AnalysisImportResult, AnalysisImportError> parseDataFiles(const AnalysisFolderScan::Layout& layout) {
    std::optional<AnalysisImportError> last;
    for (const auto& file : layout.dataFiles) {
        auto parsed = AnalysisFileParser::parse(file);
        if (parsed) return parsed;
        last = parsed.error();
    }
    return std::unexpected(last.value_or(AnalysisImportError::of(Kind::noEventsFound)));
}

// The first folder down from `scratch` that holds anything but a single folder.
fs::path unpackedRoot(fs::path root) {
    // An archive holding only Match/, with events.csv and two videos inside, gives scratch/Match.
    // The folder scan looks just one level down, so without this descent wrapped files could lie
    // too deep to be found.
    while (true) {
        std::error_code ec;
        fs::directory_iterator it(root, ec), end;
        if (ec || it == end) return root;
        const fs::directory_entry only = *it;
        if (it.increment(ec); ec || it != end) return root;
        // is_directory follows links, hence the separate symlink test: a linked folder is not
        // descended into.
        if (!only.is_directory(ec) || ec || only.is_symlink(ec)) return root;
        root = only.path();
    }
}

void removeImportScratch(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Whether a scratch folder's name says that the process that made it has ended: named
// "<prefix><pid>-<uuid>", or "<prefix><uuid>" as made before the process was named.
bool isLeftByAnEndedRun(std::string_view name) {
    // The text form of a UUID: 32 hex digits and 4 dashes.
    constexpr size_t kUuidLength = 36;
    if (!name.starts_with(AnalysisImport::kScratchPrefix)) return false;
    name.remove_prefix(std::string_view(AnalysisImport::kScratchPrefix).size());
    if (name.size() == kUuidLength) return true;
    const size_t dash = name.find('-');
    // The UUID has dashes of its own, so the first dash is the one that ends the pid. For
    // "4711-<uuid>" the dash is at 4 and the size is 41, which leaves 41 - 4 - 1 = 36.
    if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != kUuidLength) return false;
    pid_t pid = 0;
    for (const char c : name.substr(0, dash)) {
        // The bound is tested before the next digit is added, so pid reaches at most 1,000,000,009
        // and stays within 32 bits.
        if (c < '0' || c > '9' || pid > 100'000'000) return false;
        pid = pid * 10 + (c - '0');
    }
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH counts as
    // ended; a process of another user fails with EPERM, and its folder stays.
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the unpacked archives of imports whose process was killed before it could.
void sweepEndedScratchFolders(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (isLeftByAnEndedRun(it->path().filename().string()) && it->is_directory(ec) && !it->is_symlink(ec))
            removeImportScratch(it->path());
}

ImportMediaFacts factsOf(const fs::path& file) {
    if (AnalysisImport::mediaFacts)
        if (auto facts = AnalysisImport::mediaFacts(file)) return *facts;
    return {};
}

} // namespace

const std::set<std::string>& AnalysisImport::importableExtensions() {
    // Built once, from a copy of the parser's set, so "zip" does not enter the list the folder
    // scan uses to pick data files.
    static const std::set<std::string> extensions = [] {
        auto set = AnalysisFileParser::dataExtensions();
        set.insert("zip");
        return set;
    }();
    return extensions;
}

std::optional<int64_t> AnalysisImport::loadDurationMs(const fs::path& file) {
    const auto duration = factsOf(file).durationMs;
    // A length of zero or less counts as unknown, so callers can rely on a positive value.
    if (!duration || *duration <= 0) return std::nullopt;
    return duration;
}

// On success root_ is the folder the data was read from, or the file itself for a single data
// file, which brings no videos. scratch_ is set only for an archive, and that is what tells settle
// whether there is anything to delete.
std::expected<std::unique_ptr<PreparedAnalysisImport>, AnalysisImportError>
AnalysisImport::prepare(const fs::path& url) {
    std::unique_ptr<PreparedAnalysisImport> prepared(new PreparedAnalysisImport());
    prepared->sourceName_ = url.stem().string();
    if (lowercasedExtension(url) != ".zip") {
        const bool folder = isFolder(url);
        auto parsed = folder ? parseDataFiles(AnalysisFolderScan::scan(url)) : AnalysisFileParser::parse(url);
        if (!parsed) return std::unexpected(parsed.error());
        prepared->parsed_ = std::move(*parsed);
        prepared->root_ = url;
        if (folder) prepared->videos_ = AnalysisFolderScan::scan(url).videos;
        return prepared;
    }
    sweepEndedScratchFolders(scratchParent());
    // The pid in the name is what a later sweep reads to tell whether this run has ended; the UUID
    // keeps several imports of one process apart.
    const fs::path scratch =
        scratchParent() / (std::string(kScratchPrefix) + std::to_string(::getpid()) + "-" + newUuidString());
    if (const auto failed = ZipArchive::extract(url, scratch, archiveLimits(url))) {
        // A refused archive leaves nothing behind either.
        removeImportScratch(scratch);
        return std::unexpected(AnalysisImportError::withText(Kind::parsingFailed, failed->message(Localized::currentLocale())));
    }
    const fs::path root = unpackedRoot(scratch);
    auto parsed = parseDataFiles(AnalysisFolderScan::scan(root));
    if (!parsed) {
        // scratch_ is not set yet, so the destructor would not remove the folder on this path.
        removeImportScratch(scratch);
        return std::unexpected(parsed.error());
    }
    prepared->parsed_ = std::move(*parsed);
    prepared->root_ = root;
    // From here the prepared import owns the scratch folder, and settle removes it.
    prepared->scratch_ = scratch;
    prepared->videos_ = AnalysisFolderScan::scan(root).videos;
    return prepared;
}

std::expected<AnalysisImportResult, AnalysisImportError> AnalysisImport::preview(const fs::path& url) {
    auto prepared = prepare(url);
    if (!prepared) return std::unexpected(prepared.error());
    // Taken before the discard and returned by value, so the preview does not depend on the
    // prepared import any longer.
    auto found = (*prepared)->found();
    (*prepared)->discard();
    return found;
}

std::expected<AnalysisImportSummary, AnalysisImportError>
AnalysisImport::run(const fs::path& url, DatabaseManager& db, const std::string& gameId,
                    const PreparedAnalysisImport::CommitOptions& options) {
    // The prepared import lives only in this function, so its destructor clears the scratch folder
    // when commit fails.
    auto prepared = prepare(url);
    if (!prepared) return std::unexpected(prepared.error());
    return (*prepared)->commit(db, gameId, options);
}

PreparedAnalysisImport::~PreparedAnalysisImport() { settle(); }

// Runs at most once: a successful commit calls it, and the destructor's later call then does
// nothing. A folder or file the user chose is not touched, since only scratch_ is removed.
void PreparedAnalysisImport::settle() {
    if (settled_) return;
    settled_ = true;
    if (scratch_) removeImportScratch(*scratch_);
}

std::optional<MomentNaming> PreparedAnalysisImport::defaultNaming() const {
    const auto choices = namingChoices();
    if (choices.empty()) return std::nullopt;
    return choices.front();
}

AnalysisImportResult PreparedAnalysisImport::found(std::optional<MomentNaming> naming) const {
    const auto choices = namingChoices();
    const auto used = naming ? naming : defaultNaming();
    // A naming that is not among the choices does not fall back to the default; the result then
    // comes back as parsed.
    if (used && std::find(choices.begin(), choices.end(), *used) != choices.end()) return parsed_.named(*used);
    return parsed_;
}

// Copies each video into the incoming folder and describes it in a PendingVideo for the writer.
// copied and pending grow together, so equal indexes mean the same video; a failed copy enters
// neither and is listed in failed.
AnalysisImport::CopyResult AnalysisImport::copyVideos(const std::vector<fs::path>& videos,
                                                      const std::vector<std::optional<int64_t>>& durations,
                                                      bool perClip, const std::string& gameId,
                                                      const fs::path& videosDirectory) {
    CopyResult out;
    std::error_code ec;
    const fs::path incoming = videosDirectory / kIncomingFolder;
    fs::create_directories(incoming, ec);
    const fs::path bundle = videosDirectory.parent_path();
    const std::string folder = videosDirectory.filename().string();
    for (size_t i = 0; i < videos.size(); ++i) {
        const fs::path& video = videos[i];
        const ImportMediaFacts facts = factsOf(video);
        // A length the caller already loaded wins, then the one from the media facts, then 0. The
        // list may be shorter than the videos, hence the index test.
        const int64_t duration = i < durations.size() && durations[i] ? *durations[i] : facts.durationMs.value_or(0);
        // The name must be free in the final folder and in the incoming one, because the file is
        // staged under the same name it will finally have.
        const std::string stored = BundleVideoPath::uniquePath(folder, gameId, video.filename().string(),
                                                               [&](const std::string& candidate) {
                                                                   std::error_code e;
                                                                   return fs::exists(bundle / candidate, e) ||
                                                                          fs::exists(incoming / fs::path(candidate).filename(), e);
                                                               });
        const fs::path staged = incoming / fs::path(stored).filename();
        fs::remove(staged, ec);
        std::error_code copyError;
        fs::copy_file(video, staged, fs::copy_options::overwrite_existing, copyError);
        if (copyError) {
            // Removes whatever part of the file was written before the copy failed.
            fs::remove(staged, ec);
            out.failed.push_back(video.filename().string());
            continue;
        }
        out.copied.push_back(staged);
        PendingVideo pending;
        pending.relativePath = stored;
        // Labels count from 1 and sequenceOrder from 0: the first clip is "Clip 1" with order 0.
        pending.cameraAngle = perClip ? "Clip " + std::to_string(i + 1) : "Main";
        pending.durationMs = duration;
        pending.frameRate = facts.frameRate;
        pending.width = facts.width;
        pending.height = facts.height;
        if (perClip) pending.sequenceOrder = static_cast<int64_t>(i);
        out.pending.push_back(std::move(pending));
    }
    return out;
}

// Clears up staged files that an earlier run left behind. A file that a database row names is
// moved to its final place; one that no row names is deleted.
void AnalysisImport::settleIncoming(DatabaseManager& db, const fs::path& videosDirectory) {
    std::error_code ec;
    const fs::path incoming = videosDirectory / kIncomingFolder;
    // Paths take the form the rows hold, relative to the bundle: a.mp4 staged for a directory
    // named media becomes "media/a.mp4".
    std::vector<std::string> stored;
    // Files only: the folders beside them belong to video imports, which stage inside their own.
    for (fs::directory_iterator it(incoming, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec) || it->is_symlink(ec))
            stored.push_back(videosDirectory.filename().string() + "/" + it->path().filename().string());
    if (stored.empty()) return;
    const auto unnamed = db.unreferencedPaths(stored);
    if (!unnamed) return; // unknown: left for the next import
    const std::set<std::string> orphans(unnamed->begin(), unnamed->end());
    for (const auto& path : stored) {
        const fs::path leftover = incoming / fs::path(path).filename();
        const fs::path finalPath = videosDirectory / fs::path(path).filename();
        std::error_code e;
        // On POSIX a rename replaces an existing target, so the move happens only when the final
        // name is free. A leftover whose final file already exists is deleted, as is anything that
        // is not a regular file.
        if (!orphans.contains(path) && !fs::exists(finalPath, e) && fs::is_regular_file(fs::symlink_status(leftover, e)))
            fs::rename(leftover, finalPath, e); // its row was written: the move into place is finished
        else
            removeImportScratch(leftover);
    }
}

// Moves copied[i] to the name in pending[i], the path its row holds. A file that cannot be moved
// stays in the incoming folder, and its name is returned.
std::vector<std::string> AnalysisImport::placeStagedVideos(const CopyResult& copies, const fs::path& videosDirectory) {
    std::vector<std::string> failed;
    for (size_t i = 0; i < copies.copied.size() && i < copies.pending.size(); ++i) {
        std::error_code ec;
        fs::rename(copies.copied[i], videosDirectory / fs::path(copies.pending[i].relativePath).filename(), ec);
        if (ec) failed.push_back(copies.copied[i].filename().string());
    }
    return failed;
}

std::expected<AnalysisImportSummary, AnalysisImportError>
PreparedAnalysisImport::commit(DatabaseManager& db, const std::string& gameId, const CommitOptions& options) {
    // Set only after a successful write. A commit that fails leaves the flag and the scratch
    // folder as they were, so the same prepared import can be committed again with other options.
    if (committed_) return std::unexpected(AnalysisImportError::of(Kind::alreadyImported));
    const std::string blueprintName = options.blueprintName.value_or("Imported from " + sourceName_);
    AnalysisImportResult result = found(options.naming);
    const size_t n = videos_.size();
    const bool perClip = isPerClip();
    auto existing = db.getVideosForGame(gameId);
    const std::vector<DatabaseManager::VideoInfo> gameVideos = existing ? *existing : std::vector<DatabaseManager::VideoInfo>{};

    std::vector<std::optional<int64_t>> durations;
    int64_t footageMs = 0;
    // The per-clip conditions are tested before files are copied or rows written, so a refusal
    // here leaves the game and the disk unchanged.
    if (perClip) {
        if (!gameVideos.empty())
            return std::unexpected(AnalysisImportError::perClipNeedsEmptyGame(static_cast<int64_t>(n),
                                                                               static_cast<int64_t>(gameVideos.size())));
        if (!options.videosDirectory) return std::unexpected(AnalysisImportError::perClipNoDestination(static_cast<int64_t>(n)));
        if (result.events.size() != n)
            return std::unexpected(AnalysisImportError::perClipCountMismatch(static_cast<int64_t>(result.events.size()),
                                                                             static_cast<int64_t>(n)));
        std::vector<int64_t> lengths;
        std::vector<std::string> unreadable;
        for (const auto& clip : videos_) {
            const auto duration = AnalysisImport::loadDurationMs(clip);
            if (!duration) unreadable.push_back(clip.filename().string());
            durations.push_back(duration);
            // A 0 for an unreadable clip keeps the indexes in step. The loop goes on through all
            // clips so that the error can name every unreadable one, and none of these zeros gets
            // past the check below.
            lengths.push_back(duration.value_or(0));
        }
        if (!unreadable.empty()) return std::unexpected(AnalysisImportError::perClipUnreadableMedia(unreadable));
        // Each event spans its own clip, the clips laid end to end.
        int64_t at = 0;
        // Replaces the times read from the file. Clips of 4000, 6000 and 5000 ms give events at
        // 0-4000, 4000-10000 and 10000-15000, and footage of 15000 ms; a sum that overflows is
        // held at INT64_MAX.
        for (size_t i = 0; i < n; ++i) {
            result.events[i].startMs = at;
            if (__builtin_add_overflow(at, lengths[i], &at)) at = INT64_MAX;
            result.events[i].endMs = at;
        }
        footageMs = at;
    } else if (!gameVideos.empty()) {
        footageMs = footageLengthMs(gameVideos);
    } else if (options.videosDirectory && n == 1) {
        // An unreadable length does not stop a single-video import: the footage length stays 0 and
        // durations stays empty, so copyVideos consults the media facts itself.
        const auto duration = AnalysisImport::loadDurationMs(videos_.front());
        footageMs = duration.value_or(0);
        if (duration) durations.push_back(duration);
    }

    std::vector<MomentSpan> spans;
    spans.reserve(result.events.size());
    for (const auto& e : result.events) spans.push_back({e.startMs, e.endMs});
    auto shift = MomentPlacement::importShift(spans, footageMs, options.syncShiftMs);
    if (!shift) return std::unexpected(shift.error());
    // shift is an expected holding an optional: the outer test was for an error, this one asks
    // whether there is a shift at all. A shift of 60000 moves an event at 65000-70000 to
    // 5000-10000; start and end move alike, so the length is kept unless the subtraction
    // saturates.
    if (*shift)
        for (auto& e : result.events) {
            e.startMs = subtractSaturating(e.startMs, **shift);
            e.endMs = subtractSaturating(e.endMs, **shift);
        }

    AnalysisImport::CopyResult copies;
    if (gameVideos.empty() && options.videosDirectory && !videos_.empty()) {
        // Must run before copyVideos. Afterwards the fresh copies would be in the incoming folder
        // without rows, and would be deleted as leftovers.
        AnalysisImport::settleIncoming(db, *options.videosDirectory);
        copies = AnalysisImport::copyVideos(videos_, durations, perClip, gameId, *options.videosDirectory);
        // A per-clip import needs every clip, so one failed copy withdraws them all. Otherwise the
        // import goes on without the video that failed.
        if (perClip && !copies.failed.empty()) {
            std::error_code ec;
            for (const auto& file : copies.copied) fs::remove(file, ec);
            return std::unexpected(AnalysisImportError::perClipCopyFailed(copies.failed, static_cast<int64_t>(n)));
        }
    }
    auto written = AnalysisImportWriter::apply(db, result, gameId, true, blueprintName, options.roster, copies.pending,
                                               *shift, options.rosterStore);
    if (!written) {
        std::error_code ec;
        // Without rows the staged copies belong to nothing, so they are removed before the error
        // is returned.
        for (const auto& file : copies.copied) fs::remove(file, ec);
        return std::unexpected(written.error());
    }
    // Moved into place only now that rows name them; a run killed in between leaves them in the
    // incoming folder, where the next import finishes the move.
    if (options.videosDirectory) (void)AnalysisImport::placeStagedVideos(copies, *options.videosDirectory);
    committed_ = true;
    // The scratch folder can go now, because the videos were copied out of it.
    settle();
    return written;
}

} // namespace vantorel
