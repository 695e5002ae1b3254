/*
 * Opens the chosen camera on a detached thread and brings the result back to the main thread, so a
 * camera that hangs does not hold up the interface. buildSession numbers each attempt in
 * sessionBuild_ and runs a timer beside the thread; completeBuild and buildTimedOut are the two
 * ways an attempt comes back, and both drop a number that is no longer current. A first time-out
 * notes the camera in soundHung_ and builds again without sound, a second one ends in the error
 * state.
 */
#include "engines/live/LiveRecordingManager.h"

#include <thread>

#include <QCoreApplication>
#include <QTimer>

#include "log/DiagnosticLog.h"
#include "platform/capture/CaptureSession.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// `where` is a default argument and so is evaluated at the call: the log entry carries the
// caller's place, not this helper's.
void logSession(DiagnosticSeverity severity, std::string message,
                std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::liveCapture, std::move(message), std::nullopt, where);
}

// The user's text of a build failure: known English texts are looked up, the rest is shown as is.
std::string shownBuildMessage(const std::string& english) {
    // "Video input error: busy" becomes a lookup of the "%@" text with "busy" as its argument, so
    // one translation serves every device message.
    constexpr std::string_view videoPrefix = "Video input error: ";
    if (english.starts_with(videoPrefix))
        return AppLanguage::string("Video input error: %@", std::nullopt,
                                   {english.substr(videoPrefix.size())}).toStdString();
    return AppLanguage::string(english.c_str()).toStdString();
}

} // namespace

void LiveRecordingManager::buildSession(const CaptureDeviceInfo& device) {
    // Makes earlier attempts stale: if attempt 4 is still opening when 5 starts, its result
    // arrives with build 4 and completeBuild closes that session instead of showing it.
    const int64_t build = ++sessionBuild_;
    setState(RecordingState::of(RecordingState::Kind::preparing));
    soundProblem_.reset();
    delete preparingTimeout_;
    const bool withoutSound = soundHung_.contains(device.id);
    CaptureSessionOptions options;
    options.device = device;
    options.size = captureSize(quality_);
    options.withoutSound = withoutSound;

    preparingTimeout_ = new QTimer(this);
    preparingTimeout_->setSingleShot(true);
    connect(preparingTimeout_, &QTimer::timeout, this,
            [this, build, device, withoutSound] { buildTimedOut(build, device, withoutSound); });
    preparingTimeout_->start(buildTimeoutMs);

    QPointer<LiveRecordingManager> self(this);
    // Opening a camera can block for seconds, or for ever: a thread of its own that nobody waits on.
    std::thread([self, build, options] {
        auto opened = CaptureSession::open(options);
        auto deliver = [self, build, type = options.device.deviceType, opened = std::move(opened)]() mutable {
            std::unique_ptr<CaptureSession> session;
            std::optional<std::string> failure, logged;
            std::optional<LiveSoundProblem> problem;
            if (opened) {
                session = std::move(*opened);
                problem = session->soundProblem();
            } else {
                failure = opened.error().message;
                if (!opened.error().logged.empty()) logged = opened.error().logged;
            }
            // Posted to qApp rather than to the manager, so this still runs when the manager is
            // gone; the orphaned session is then closed on another thread.
            if (self) self->completeBuild(build, type, std::move(session), failure, logged, problem);
            else if (session) std::thread([s = std::move(session)]() mutable { s.reset(); }).detach();
        };
        QMetaObject::invokeMethod(qApp, std::move(deliver), Qt::QueuedConnection);
    }).detach();
}

void LiveRecordingManager::completeBuild(int64_t build, const std::string& deviceType,
                                         std::unique_ptr<CaptureSession> session, std::optional<std::string> failure,
                                         std::optional<std::string> logged, std::optional<LiveSoundProblem> problem) {
    if (build != sessionBuild_) {
        if (session) std::thread([s = std::move(session)]() mutable { s.reset(); }).detach();
        return;
    }
    // Null after a time-out, where the delete does nothing.
    delete preparingTimeout_;
    preparingTimeout_ = nullptr;
    if (failure) {
        logSession(DiagnosticSeverity::error, "LiveRecordingManager: Setup failed for camera type '" + deviceType +
                                                  "': " + logged.value_or(*failure));
        setState(RecordingState::error(shownBuildMessage(*failure)));
        return;
    }
    // A rebuild through setupCaptureSession leaves the old session running until here. Assigning
    // over it would destroy it on the main thread, so it is handed to a closing thread first.
    releaseSession();
    session_ = std::move(session);
    soundProblem_ = problem;
    setState(RecordingState::idle());
    emit changed();
}

void LiveRecordingManager::buildTimedOut(int64_t build, const CaptureDeviceInfo& device, bool withoutSound) {
    if (build != sessionBuild_ || !state_.is(RecordingState::Kind::preparing)) return;
    preparingTimeout_ = nullptr; // deleted with its own signal's return below
    // `device` refers to the copy held in the slot of this very timer. Deleting the timer now
    // would destroy that copy while it is in use, and the null pointer keeps buildSession's own
    // delete away from it.
    sender()->deleteLater();
    if (!withoutSound) {
        soundHung_.insert(device.id);
        logSession(DiagnosticSeverity::warning, "LiveRecordingManager: camera type '" + device.deviceType +
                                                    "' timed out with its sound — setting it up without");
        buildSession(device);
        return;
    }
    // Without this the next try would again be built without sound.
    soundHung_.erase(device.id);
    setState(RecordingState::error(AppLanguage::string("Camera timed out — tap to retry").toStdString()));
    logSession(DiagnosticSeverity::warning,
               "LiveRecordingManager: Session setup timed out for camera type '" + device.deviceType + "'");
}

} // namespace vantorel
