/*
 * Takes a finished recording from the capture's end to its resting place. A failed take is set
 * aside and reported at once; a complete one is first rewritten by a stream copy on a pool thread,
 * then moved to the user's destination, recorded as a session and reported. The manager stays in
 * the stopping state until the take is placed, and the finished callback comes last on both
 * routes, after the state has been settled.
 */
#include "engines/live/LiveRecordingManager.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include "engines/live/RecordingRescue.h"
#include "log/DiagnosticLog.h"
#include "movie/FootageRemux.h"
#include "platform/capture/CaptureSession.h"
#include "services/AppLanguage.h"
#include "support/NoReplaceMove.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr int kRewriteTickMs = 200;

void logPlacement(DiagnosticSeverity severity, std::string message,
                  std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::liveCapture, std::move(message), std::nullopt, where);
}

// The error must be checked before the size is used, since file_size() returns the largest
// unsigned value on failure.
std::optional<int64_t> placedFileSize(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? std::nullopt : std::optional(static_cast<int64_t>(size));
}

bool placedFileExists(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(file, ignored);
}

} // namespace

void LiveRecordingManager::takeDidFinish(const CaptureTakeEnd& end) {
    // An error alone doesn't fail the take: if the file was completed, it goes through the normal
    // route with a warning.
    const bool failed = end.error && !end.fileComplete;
    // Read before any setState() below, because a self-ended take is itself moved to stopping
    // further down.
    const bool endedByItself = !state_.is(RecordingState::Kind::stopping);
    // The clock at the end itself, not the last half-second refresh.
    const double seconds = recordedSeconds();
    const int64_t durationMs = recordedMilliseconds();
    // The callback is moved out and the member cleared, so a take's callback can't be run again by
    // a later end.
    TakeFinished closure = std::move(takeFinished_);
    takeFinished_ = nullptr;
    delete durationTimer_;
    durationTimer_ = nullptr;

    if (failed) {
        logPlacement(DiagnosticSeverity::error, "[didFinishRecording] Recording error: " + *end.error);
        setState(RecordingState::error(AppLanguage::string("The recording failed").toStdString()));
        recordingStartTime_.reset();
        currentOutputURL_.reset();
        stopRequestedAt_.reset();
        LiveTake take;
        take.endedByItself = true;
        take.durationMs = durationMs;
        if (placedFileExists(end.file)) {
            const auto kept = RecordingRescue::keep(end.file, keepAsideFolder());
            // If the file can't be moved aside, the take is still reported, at the path where it
            // was recorded.
            take.file = (kept ? *kept : end.file).string();
            take.keptAside = true;
        }
        if (closure) closure(take);
        return;
    }
    if (end.error)
        logPlacement(DiagnosticSeverity::warning, "[didFinishRecording] Take ended early, file complete: " + *end.error);
    if (endedByItself) setState(RecordingState::of(RecordingState::Kind::stopping));
    progress_.set(seconds, progress_.fileSize());

    RecordingSession session;
    session.id = newUuidString();
    session.startTime = recordingStartDate_.value_or(Date::now());
    session.endTime = Date::now();
    session.duration = seconds;
    session.filePath = end.file.string();
    // A provisional path and size, replaced once the file has been rewritten and placed.
    session.fileSize = placedFileSize(end.file).value_or(0);
    session.quality = quality_;
    session.format = format_;
    session.sourceDevice = selectedDevice_ ? selectedDevice_->name : "Unknown";
    QPointer<LiveRecordingManager> self(this);
    defragmentFile(end.file, [self, session, endedByItself, durationMs, closure](fs::path file) mutable {
        if (self) self->finishCompleteTake(file, std::move(session), endedByItself, durationMs, std::move(closure));
    });
}

void LiveRecordingManager::finishCompleteTake(const fs::path& file, RecordingSession session, bool endedByItself,
                                              int64_t durationMs, TakeFinished closure) {
    // Placement reads the user's destination, so it must come before that member is reset below.
    const auto [finalPath, keptAside] = placeTake(file);
    // If the placed file's size can't be read, the session keeps the path and size it was given
    // before the rewrite.
    if (const auto size = placedFileSize(finalPath)) {
        session.filePath = finalPath.string();
        session.fileSize = *size;
    }
    recentSessions_.insert(recentSessions_.begin(), std::move(session));
    saveSessions();
    setState(RecordingState::idle());
    currentOutputURL_.reset();
    recordingStartTime_.reset();
    lastPauseTime_.reset();
    stopRequestedAt_.reset();
    userDestinationURL_.reset();
    pausedAccumulated_ = 0;
    lastFinalizedURL_ = finalPath;
    emit changed();
    // Called last, so the callback finds an idle manager with the session already saved.
    if (closure) closure(LiveTake{finalPath.string(), keptAside, endedByItself, durationMs});
}

void LiveRecordingManager::defragmentFile(const fs::path& file, std::function<void(fs::path)> completion) {
    isDefragmenting_ = true;
    defragmentProgress_ = 0;
    emit changed();
    // The rewrite sits beside the take so that the final rename stays within one folder, and its
    // unique name avoids clashing with another rewrite.
    const fs::path rewrite = file.parent_path() / ("temp_defrag_" + newUuidString() + file.extension().string());
    const std::string muxer(muxerName(file.extension() == ".mp4" ? CaptureFormat::mp4 : CaptureFormat::mov));
    // Written by the pool thread and read by the timer, hence atomic; shared ownership keeps it
    // alive for whichever finishes last.
    auto progress = std::make_shared<std::atomic<double>>(0.0);
    auto* ticker = new QTimer(this);
    ticker->setInterval(kRewriteTickMs);
    QPointer<LiveRecordingManager> self(this);
    connect(ticker, &QTimer::timeout, this, [self, progress] {
        if (!self) return;
        self->defragmentProgress_ = progress->load();
        emit self->changed();
    });
    ticker->start();
    // The timer is the manager's child and may be destroyed with it; the guard then turns null and
    // the later delete does nothing.
    QPointer<QTimer> tickerGuard(ticker);
    QThreadPool::globalInstance()->start([self, tickerGuard, file, rewrite, muxer, progress, completion] {
        auto result = remuxStreamCopy(file, rewrite, muxer, [progress](double p) { progress->store(p); });
        std::optional<std::string> failure;
        if (result) {
            std::error_code error;
            // Our own rewrite replaces the take it was made from, in one rename.
            fs::rename(rewrite, file, error);
            if (error) {
                // The text is built before the cleanup because remove() overwrites the same error
                // code.
                failure = "Defragment file swap failed: " + logSafeDescription(error);
                fs::remove(rewrite, error);
            }
        } else {
            failure = "Defragment export failed: " + result.error().message;
            std::error_code ignored;
            fs::remove(rewrite, ignored);
        }
        // Queued to the application object rather than the manager, so the timer and manager are
        // touched on the application's thread and the completion still runs if the manager is
        // gone.
        QMetaObject::invokeMethod(
            qApp, [self, tickerGuard, file, completion, failure] {
                delete tickerGuard.data();
                if (failure) logPlacement(DiagnosticSeverity::warning, *failure);
                if (self) {
                    self->defragmentProgress_ = 1.0;
                    self->isDefragmenting_ = false;
                    emit self->changed();
                }
                // The path is the same either way: on success it holds the rewrite, on failure the
                // take as it was recorded.
                completion(file);
            },
            Qt::QueuedConnection);
    });
}

std::pair<fs::path, bool> LiveRecordingManager::placeTake(const fs::path& file) {
    if (!userDestinationURL_) return {file, false}; // a project take: the screen imports it
    // While `result` equals `file` the take hasn't been moved; the check after both branches
    // relies on this.
    fs::path result = file;
    const fs::path destination = *userDestinationURL_;
    // A chosen folder that no longer exists matches neither branch, so the take goes straight to
    // being kept aside.
    if (outputFolder_ && placedFileExists(*outputFolder_)) {
        std::error_code ignored;
        fs::create_directories(destination.parent_path(), ignored);
        // An occupied destination takes the next free name: an earlier take is never replaced.
        std::error_code failure;
        if (const auto placed = moveUnderFreeName(file, destination.parent_path(), destination.filename().string(),
                                                  &failure))
            result = *placed;
        else
            logPlacement(DiagnosticSeverity::warning, "Move with folder bookmark failed: " + logSafeDescription(failure));
    } else if (!outputFolder_) {
        // Without a chosen folder only the exact destination is tried; if it is occupied, the move
        // fails and the take is kept aside.
        if (const auto error = moveWithoutReplacing(file, destination); !error)
            result = destination;
        else
            logPlacement(DiagnosticSeverity::warning, "Move fallback failed: " + logSafeDescription(error) +
                                                          ". Recording left at " + logSafeName(file));
    }
    if (result != file) return {result, false};
    const auto kept = RecordingRescue::keep(file, keepAsideFolder());
    // Reported as kept aside even when that move fails too, with the path where the recording
    // still lies.
    return {kept.value_or(file), true};
}

} // namespace vantorel
