/*
 * Produces the movie file of one clip, either by copying a file already extracted for it or by
 * cutting a span out of the game's footage. A cut runs an export session into a staged file beside
 * the target, checks that the result holds video and then renames it over the target, in that
 * order. A cancellation reaches the running session through a handler that is registered for the
 * length of the run. Failures leave as exceptions, and a cut removes its staged file on the way
 * out.
 */
#include "engines/export/ClipFootage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "movie/FootageExportSession.h"
#include "movie/MediaProbe.h"
#include "services/AppLanguage.h"
#include "support/Leftovers.h"

namespace vantorel {

namespace {

// Just under the largest int64_t (about 9.22e18). Converting a double outside the integer's range
// is undefined, so values are clamped to this first.
constexpr double kMillisecondsLimit = 9e18;

// Drops the fraction instead of rounding: 12.3456 s gives 12345. NaN and infinity give 0, so
// cutRange refuses a range starting at 0 or later when the footage has no finite length.
int64_t millisecondsOf(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    const double ms = std::trunc(seconds * 1000.0);
    return static_cast<int64_t>(std::clamp(ms, -kMillisecondsLimit, kMillisecondsLimit));
}

void removeIgnoringFailure(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

void cutRange(const GameClipRange& range, const std::filesystem::path& target, GameFootageAssets& assets,
              const std::string& label, const ClipFootageProgress& progress, TaskCancellation* cancellation) {
    const AngleAssetPtr asset = assets.asset(range.footage);
    // A single file is not probed when its footage is built; an unreadable one counts as unopened.
    const auto single = asset ? asset->singleFile() : std::nullopt;
    if (!asset || asset->isPlaceholder || asset->parts.empty() || (single && !probeMedia(*single)))
        throw ExportSessionRunnerError("the game's video could not be opened");
    // A range that starts exactly at the end is already outside: with 600 s of footage, 600000 is
    // refused and 599999 passes.
    if (range.startMs >= millisecondsOf(asset->durationSeconds()))
        throw ClipFootageError(ClipFootageError::Kind::outsideFootage);

    std::vector<ExportFootagePart> parts;
    for (const FootagePart& part : asset->parts) parts.push_back({part.file, part.durationSeconds, part.hasAudio});
    // The cache already took the sound out of the parts when it keeps none.
    FootageExportSession session(std::move(parts), true);
    const auto staged = stageMovie(session, target);
    const Leftovers::Note noted(staged); // a killed run's file goes at the next start
    // The session takes a start and a length, not two ends: 65000 to 72000 becomes start 65000,
    // duration 7000.
    session.startMs = range.startMs;
    session.durationMs = range.endMs - range.startMs;
    try {
        // Lives inside the try and is built after the session, so it is unregistered before the
        // catch blocks run and before the session is destroyed; a late cancel finds no action that
        // refers to it.
        std::optional<TaskCancellation::Handler> handler;
        if (cancellation) handler.emplace(cancellation, [&session] { session.cancelExport(); });
        runExportSession(session, label, 0, 1, progress);
    } catch (const ExportSessionRunnerError&) {
        removeIgnoringFailure(staged);
        // A part without a decoder here explains the failure better than the runner's own text, so
        // its codec message replaces it; otherwise the error goes on as it was.
        std::vector<std::filesystem::path> files;
        for (const FootagePart& part : asset->parts) files.push_back(part.file);
        if (const auto undecodable = undecodableFootageText(files)) throw ExportSessionRunnerError(*undecodable);
        throw;
    } catch (...) {
        removeIgnoringFailure(staged);
        throw;
    }
    if (!installStagedMovie(staged, target)) throw ExportSessionRunnerError("the export produced no video");
}

} // namespace

std::optional<std::string> undecodableFootageText(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files)
        if (const auto info = probeMedia(file); info && !info->undecodableVideoCodec.empty())
            return AppLanguage::string("“%@” cannot be decoded on this computer: there is no decoder for its video codec (%@).",
                                       std::nullopt, {file.filename().string(), info->undecodableVideoCodec})
                .toStdString();
    return std::nullopt;
}

const char* ClipFootageError::text(Kind kind) {
    switch (kind) {
    case Kind::noDuration: return "This clip has no duration, so there is nothing to extract.";
    case Kind::outsideFootage: return "The clip's time is not in its game's footage.";
    }
    return "";
}

ClipFootageError::ClipFootageError(Kind kind) : LocalizedFailure(text(kind)), kind_(kind) {}

void TaskCancellation::cancel() {
    // Under the lock, so the handler's work cannot end while its action runs.
    std::lock_guard lock(mutex_);
    if (cancelled_.exchange(true)) return;
    if (action_) action_();
}

// Registration and cancel take the same lock, so the action runs once whichever comes first:
// cancel finds it in action_, or the constructor sees the flag and runs it here. There is one
// slot, so handlers on the same owner must not overlap. The action runs with the lock held and
// must not call cancel on this owner, as the mutex is not recursive.
TaskCancellation::Handler::Handler(TaskCancellation* owner, std::function<void()> action) : owner_(owner) {
    std::lock_guard lock(owner_->mutex_);
    owner_->action_ = action;
    if (owner_->cancelled_.load()) action();
}

// Waits for the lock while cancel runs the action, so whatever the action refers to may be
// destroyed once this returns.
TaskCancellation::Handler::~Handler() {
    std::lock_guard lock(owner_->mutex_);
    owner_->action_ = nullptr;
}

bool mediaHasVideo(const std::filesystem::path& file) {
    const auto info = probeMedia(file);
    return info && std::isfinite(info->durationSeconds) && info->durationSeconds > 0 && info->hasVideo;
}

void installCopy(const std::filesystem::path& source, const std::filesystem::path& target) {
    const auto partial = target.parent_path() / ("." + target.filename().string() + ".partial");
    const Leftovers::Note noted(partial);
    // copy_file without options fails on an existing file, so a leftover partial has to go first.
    removeIgnoringFailure(partial);
    removeIgnoringFailure(target);
    std::filesystem::copy_file(source, partial);
    std::filesystem::rename(partial, target);
}

void runExportSession(MovieExportSession& session, const std::string& label, double from, double to,
                      const ClipFootageProgress& progress) {
    // Half way through a run mapped to 0.2…0.6 is reported as 0.4; min keeps a fraction above 1
    // from passing `to`.
    const auto status = runMovieExportSession(session, [&](double fraction) {
        if (progress) progress(label, std::min(to, from + fraction * (to - from)));
    });
    switch (status) {
    case MovieExportSession::Status::completed: return;
    case MovieExportSession::Status::cancelled: throw ExportSessionRunnerError("export was cancelled");
    default: throw ExportSessionRunnerError(session.error().value_or("unknown media error"));
    }
}

std::filesystem::path stagedMovieURL(const std::filesystem::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".partial");
}

std::string movieContainer(const std::filesystem::path& target) {
    std::string extension = target.extension().string();
    // tolower is undefined for negative char values, hence the unsigned char parameter.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp4" || extension == ".m4v" ? "mp4" : "mov";
}

bool installStagedMovie(const std::filesystem::path& staged, const std::filesystem::path& target) {
    if (!mediaHasVideo(staged)) {
        removeIgnoringFailure(staged);
        return false;
    }
    std::error_code error;
    // Both names are in one folder, so this is a plain rename that replaces an existing target.
    std::filesystem::rename(staged, target, error);
    if (error) {
        removeIgnoringFailure(staged);
        throw std::filesystem::filesystem_error("cannot put the movie in place", target, error);
    }
    return true;
}

void extractClipFootage(const ClipMediaSource& source, const std::filesystem::path& target, GameFootageAssets& assets,
                        const std::string& label, const ClipFootageProgress& progress,
                        TaskCancellation* cancellation) {
    if (const auto* embedded = std::get_if<ClipMediaSource::Embedded>(&source.source)) {
        if (mediaHasVideo(embedded->url)) {
            installCopy(embedded->url, target);
            if (progress) progress(label, 1);
            return;
        }
        if (!embedded->fallback) throw ExportSessionRunnerError("the extracted copy of this clip has no video in it");
        if (embedded->fallback->startMs >= embedded->fallback->endMs)
            throw ClipFootageError(ClipFootageError::Kind::noDuration);
        cutRange(*embedded->fallback, target, assets, label, progress, cancellation);
        return;
    }
    const auto& range = std::get<ClipMediaSource::Footage>(source.source).range;
    if (range.startMs >= range.endMs) throw ClipFootageError(ClipFootageError::Kind::noDuration);
    cutRange(range, target, assets, label, progress, cancellation);
}

} // namespace vantorel
