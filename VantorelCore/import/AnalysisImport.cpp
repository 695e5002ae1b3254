#include "import/AnalysisImport.h"

#include <algorithm>
#include <numeric>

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

std::function<std::optional<ImportMediaFacts>(const fs::path&)> AnalysisImport::mediaFacts;
std::function<fs::path()> AnalysisImport::scratchParent = [] { return fs::temp_directory_path(); };

namespace {

bool isFolder(const fs::path& url) {
    std::error_code ec;
    return fs::is_directory(url, ec);
}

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
    while (true) {
        std::error_code ec;
        fs::directory_iterator it(root, ec), end;
        if (ec || it == end) return root;
        const fs::directory_entry only = *it;
        if (it.increment(ec); ec || it != end) return root;
        if (!only.is_directory(ec) || ec || only.is_symlink(ec)) return root;
        root = only.path();
    }
}

void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

ImportMediaFacts factsOf(const fs::path& file) {
    if (AnalysisImport::mediaFacts)
        if (auto facts = AnalysisImport::mediaFacts(file)) return *facts;
    return {};
}

} // namespace

const std::set<std::string>& AnalysisImport::importableExtensions() {
    static const std::set<std::string> extensions = [] {
        auto set = AnalysisFileParser::dataExtensions();
        set.insert("zip");
        return set;
    }();
    return extensions;
}

std::optional<int64_t> AnalysisImport::loadDurationMs(const fs::path& file) {
    const auto duration = factsOf(file).durationMs;
    if (!duration || *duration <= 0) return std::nullopt;
    return duration;
}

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
    const fs::path scratch = scratchParent() / (std::string(kScratchPrefix) + newUuidString());
    if (const auto failed = ZipArchive::extract(url, scratch)) {
        // A refused archive leaves nothing behind either.
        removeQuietly(scratch);
        return std::unexpected(AnalysisImportError::withText(Kind::parsingFailed, failed->message(Localized::currentLocale())));
    }
    const fs::path root = unpackedRoot(scratch);
    auto parsed = parseDataFiles(AnalysisFolderScan::scan(root));
    if (!parsed) {
        removeQuietly(scratch);
        return std::unexpected(parsed.error());
    }
    prepared->parsed_ = std::move(*parsed);
    prepared->root_ = root;
    prepared->scratch_ = scratch;
    prepared->videos_ = AnalysisFolderScan::scan(root).videos;
    return prepared;
}

std::expected<AnalysisImportResult, AnalysisImportError> AnalysisImport::preview(const fs::path& url) {
    auto prepared = prepare(url);
    if (!prepared) return std::unexpected(prepared.error());
    auto found = (*prepared)->found();
    (*prepared)->discard();
    return found;
}

PreparedAnalysisImport::~PreparedAnalysisImport() { settle(); }

void PreparedAnalysisImport::settle() {
    if (settled_) return;
    settled_ = true;
    if (scratch_) removeQuietly(*scratch_);
}

std::optional<MomentNaming> PreparedAnalysisImport::defaultNaming() const {
    const auto choices = namingChoices();
    if (choices.empty()) return std::nullopt;
    return choices.front();
}

AnalysisImportResult PreparedAnalysisImport::found(std::optional<MomentNaming> naming) const {
    const auto choices = namingChoices();
    const auto used = naming ? naming : defaultNaming();
    if (used && std::find(choices.begin(), choices.end(), *used) != choices.end()) return parsed_.named(*used);
    return parsed_;
}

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
        const int64_t duration = i < durations.size() && durations[i] ? *durations[i] : facts.durationMs.value_or(0);
        const std::string stored = BundleVideoPath::uniquePath(folder, gameId, video.filename().string(),
                                                               [&](const std::string& candidate) {
                                                                   std::error_code e;
                                                                   return fs::exists(bundle / candidate, e);
                                                               });
        const fs::path finalPath = bundle / stored;
        const fs::path staged = incoming / finalPath.filename();
        fs::remove(staged, ec);
        std::error_code copyError, moveError;
        fs::copy_file(video, staged, fs::copy_options::overwrite_existing, copyError);
        if (!copyError) fs::rename(staged, finalPath, moveError);
        if (copyError || moveError) {
            fs::remove(staged, ec);
            out.failed.push_back(video.filename().string());
            continue;
        }
        out.copied.push_back(finalPath);
        PendingVideo pending;
        pending.relativePath = stored;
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

std::expected<AnalysisImportSummary, AnalysisImportError>
PreparedAnalysisImport::commit(DatabaseManager& db, const std::string& gameId, const CommitOptions& options) {
    if (committed_) return std::unexpected(AnalysisImportError::of(Kind::alreadyImported));
    const std::string blueprintName = options.blueprintName.value_or("Imported from " + sourceName_);
    AnalysisImportResult result = found(options.naming);
    const size_t n = videos_.size();
    const bool perClip = n >= 2;
    auto existing = db.getVideosForGame(gameId);
    const std::vector<DatabaseManager::VideoInfo> gameVideos = existing ? *existing : std::vector<DatabaseManager::VideoInfo>{};

    std::vector<std::optional<int64_t>> durations;
    int64_t footageMs = 0;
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
            lengths.push_back(duration.value_or(0));
        }
        if (!unreadable.empty()) return std::unexpected(AnalysisImportError::perClipUnreadableMedia(unreadable));
        // Each event spans its own clip, the clips laid end to end.
        int64_t at = 0;
        for (size_t i = 0; i < n; ++i) {
            result.events[i].startMs = at;
            if (__builtin_add_overflow(at, lengths[i], &at)) at = INT64_MAX;
            result.events[i].endMs = at;
        }
        footageMs = at;
    } else if (!gameVideos.empty()) {
        footageMs = footageLengthMs(gameVideos);
    } else if (options.videosDirectory && n == 1) {
        const auto duration = AnalysisImport::loadDurationMs(videos_.front());
        footageMs = duration.value_or(0);
        if (duration) durations.push_back(duration);
    }

    std::vector<MomentSpan> spans;
    spans.reserve(result.events.size());
    for (const auto& e : result.events) spans.push_back({e.startMs, e.endMs});
    auto shift = MomentPlacement::importShift(spans, footageMs, options.syncShiftMs);
    if (!shift) return std::unexpected(shift.error());
    if (*shift)
        for (auto& e : result.events) {
            e.startMs = subtractSaturating(e.startMs, **shift);
            e.endMs = subtractSaturating(e.endMs, **shift);
        }

    AnalysisImport::CopyResult copies;
    if (gameVideos.empty() && options.videosDirectory && !videos_.empty()) {
        copies = AnalysisImport::copyVideos(videos_, durations, perClip, gameId, *options.videosDirectory);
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
        for (const auto& file : copies.copied) fs::remove(file, ec);
        return std::unexpected(written.error());
    }
    committed_ = true;
    settle();
    return written;
}

} // namespace vantorel
