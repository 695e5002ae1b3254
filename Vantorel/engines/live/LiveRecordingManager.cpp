/*
 * Keeps the camera list, the running capture session and the state of a take, and accepts or
 * refuses what the user asks for. A change in the device folder leads to refreshDevices, which may
 * start a build; once its session is in session_ and the state is idle, a project or studio start
 * goes on to startTake. The end of a take, a refused start included, comes back queued on the main
 * thread as takeDidFinish. The length is computed from the start, pause and stop times, while a
 * timer feeds progress_ with length and file size.
 */
#include "engines/live/LiveRecordingManager.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include "log/DiagnosticLog.h"
#include "platform/capture/CaptureDevices.h"
#include "platform/capture/CaptureSession.h"
#include "platform/power/KeepAwake.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "support/Uuid.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr double kRefreshThrottleSeconds = 0.5;
constexpr int kDurationTickMs = 500;
constexpr const char* kRecentSessionsKey = "LiveRecordingSessions";

// Null until shared() has made the recorder and again after its destructor, which lets
// sharedIfMade ask without creating one.
LiveRecordingManager*& recorderSlot() {
    static LiveRecordingManager* instance = nullptr;
    return instance;
}

void logLive(DiagnosticSeverity severity, std::string message,
             std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::liveCapture, std::move(message), std::nullopt, where);
}

// Runs for each take through takesFolder, so a deleted folder is made again and an existing one
// has its rights set back to owner only. Errors are not reported here; they show when the take is
// written.
fs::path privateRecordingFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ignored);
    return folder;
}

} // namespace

void RecordingProgressState::set(double duration, int64_t fileSize) {
    // Equal values send no signal. Both fields are written before the signal, so a listener reads
    // a matching pair.
    if (duration == duration_ && fileSize == fileSize_) return;
    duration_ = duration;
    fileSize_ = fileSize;
    emit changed();
}

// Read at the start of each build, and the retry without sound gets the full time again: a camera
// that hangs both times shows its error after about 2 × 10 s = 20 s.
int LiveRecordingManager::buildTimeoutMs = 10'000;

std::function<fs::path()> LiveRecordingManager::takesFolder = [] {
    return privateRecordingFolder(fs::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
                         "Live Recordings");
};

// Only names the folder; unlike takesFolder it does not create it.
std::function<fs::path()> LiveRecordingManager::keepAsideFolder = [] {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString()) /
           "Vantorel Recordings";
};

QString LiveRecordingManager::studioFolderStart() {
    // The Desktop as the studio's panel starts, else the videos folder, where desktops have no Desktop.
    return FilePanels::proposedFolder({}, {QStandardPaths::DesktopLocation, QStandardPaths::MoviesLocation});
}

std::function<void(const QString&, std::function<void(std::optional<fs::path>)>)>
    LiveRecordingManager::chooseStudioFolder = [](const QString& bundleName, auto answer) {
        FilePanel panel;
        panel.title = AppLanguage::string("Choose where to save your recording");
        panel.message = AppLanguage::string("A project named “%@” will be created here.", std::nullopt,
                                            {bundleName.toStdString()});
        panel.prompt = AppLanguage::string("Save Here");
        panel.directory = studioFolderStart();
        panel.choosesFiles = false;
        panel.choosesDirectories = true;
        FilePanels::present(panel, std::move(answer));
    };

LiveRecordingManager& LiveRecordingManager::shared() {
    // The slot is filled after the constructor has returned, so nothing the constructor calls may
    // use shared(): it would find the slot empty and construct another recorder.
    if (!recorderSlot()) recorderSlot() = new LiveRecordingManager();
    return *recorderSlot();
}

LiveRecordingManager* LiveRecordingManager::sharedIfMade() { return recorderSlot(); }

LiveRecordingManager::LiveRecordingManager(QObject* parent) : QObject(parent) {
    auto& settings = SettingsManager::shared();
    // Restored before refreshDevices below, which can start a build that takes its picture size
    // from quality_. A stored text that is not a known quality leaves the default.
    if (const auto stored = captureQualityFromString(settings.liveCaptureQuality().toStdString())) setQuality(*stored);
    setMirrored(settings.liveCaptureMirrored());
    deviceWatcher_ = new QFileSystemWatcher(this);
    deviceWatcher_->addPath(QString::fromLatin1(CaptureDevices::watchedFolder()));
    QPointer<LiveRecordingManager> self(this);
    connect(deviceWatcher_, &QFileSystemWatcher::directoryChanged, this, [self] {
        // Lists on the next turn of the event loop, after the watcher's signal has returned.
        QTimer::singleShot(0, self, [self] {
            if (self) self->refreshDevices();
        });
    });
    refreshDevices();
    loadSessions();
}

LiveRecordingManager::~LiveRecordingManager() {
    // An instance made directly, not through shared(), leaves the slot alone.
    if (recorderSlot() == this) recorderSlot() = nullptr;
    releaseSession();
}

void LiveRecordingManager::setState(RecordingState state) {
    // Setting the same state again is silent. A move between two busy states keeps the KeepAwake
    // already held, and it is taken or dropped before listeners hear of the change.
    if (state == state_) return;
    state_ = std::move(state);
    if (state_.busy()) {
        if (!awake_) awake_ = std::make_unique<KeepAwake>(QStringLiteral("Recording a game in Live Capture"));
    } else {
        awake_.reset();
    }
    emit stateChanged();
}

QImage LiveRecordingManager::latestPicture(uint64_t* serial) const {
    // Serial 0 goes with the empty picture, so a caller that compares serials sees that the
    // preview has gone.
    if (!session_) {
        if (serial) *serial = 0;
        return {};
    }
    return session_->latestPicture(serial);
}

int64_t LiveRecordingManager::droppedFrames() const { return session_ ? session_->droppedFrames() : 0; }

// Start at 0 s, pause at 10, resume at 14: at 20 the result is 20 − 0 − 4 = 16. During a second
// pause begun at 25 the end stays 25, so it holds at 21 until the resume adds that pause to
// pausedAccumulated_.
double LiveRecordingManager::recordedSeconds() const {
    if (stopRequestedAt_) return *stopRequestedAt_;
    if (!recordingStartTime_) return progress_.duration(); // the last take's length until the next starts
    const Clock::time_point end = lastPauseTime_.value_or(Clock::now());
    const double seconds = std::chrono::duration<double>(end - *recordingStartTime_).count() - pausedAccumulated_;
    return std::max(0.0, seconds);
}

int64_t LiveRecordingManager::recordedMilliseconds() const {
    const double ms = recordedSeconds() * 1000.0;
    // Converting a double outside the int64_t range is undefined, hence the limit just below 2^63
    // (about 9.22e18) and 0 for infinity or NaN. Fractions are cut: 12.3456 s gives 12345.
    return std::isfinite(ms) ? static_cast<int64_t>(std::clamp(ms, -9e18, 9e18)) : 0;
}

// ---- Devices ----

void LiveRecordingManager::refreshDevices() {
    const auto now = Clock::now();
    // A burst of folder changes lists once: a call 0.3 s after a listing returns here, one 0.6 s
    // after it lists again. The steady clock keeps this independent of changes to the system time.
    if (lastRefreshTime_ && std::chrono::duration<double>(now - *lastRefreshTime_).count() <= kRefreshThrottleSeconds)
        return;
    lastRefreshTime_ = now;
    availableDevices_ = CaptureDevices::list();
    // A camera that has left the list is forgotten here, so it is tried with sound again when it
    // comes back.
    std::erase_if(soundHung_, [&](const std::string& id) {
        return std::ranges::none_of(availableDevices_, [&](const auto& d) { return d.id == id; });
    });
    emit devicesChanged();
    if (selectedDevice_) return; // kept even when that camera is gone from the list
    if (availableDevices_.empty()) return;
    const std::string stored = SettingsManager::shared().liveCaptureDeviceId().toStdString();
    const auto it = std::ranges::find_if(availableDevices_, [&](const auto& d) { return d.id == stored; });
    // Falling back to the first camera is not written to the settings, so the stored one is still
    // preferred at the next start of the application.
    selectedDevice_ = it != availableDevices_.end() ? *it : availableDevices_.front();
    emit devicesChanged();
    setupCaptureSession();
}

void LiveRecordingManager::selectDevice(const CaptureDeviceInfo& device) {
    if (state_.busy()) {
        logLive(DiagnosticSeverity::error, "Camera change refused: a take is under way");
        postGlobalToast(ToastText::key("Stop the recording before changing camera."), DiagnosticSeverity::error);
        return;
    }
    // Choosing the running camera again does nothing, but it does rebuild after an error or when
    // sound was not allowed, so the user can retry by selecting it once more.
    if (selectedDevice_ && selectedDevice_->id == device.id && session_ && state_.is(RecordingState::Kind::idle) &&
        soundProblem_ != LiveSoundProblem::notAllowed)
        return;
    // The old camera is let go before the new one opens, and the preview is empty meanwhile. A
    // build still under way is not waited for; its number goes stale in buildSession.
    releaseSession();
    selectedDevice_ = device;
    SettingsManager::shared().setLiveCaptureDeviceId(QString::fromStdString(device.id));
    emit devicesChanged();
    buildSession(device);
}

void LiveRecordingManager::setupCaptureSession() {
    if (state_.busy()) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                           "setupCaptureSession ignored: a recording is in progress");
        return;
    }
    // The attempt under way will answer by itself; a second one would only make its result stale.
    if (state_.is(RecordingState::Kind::preparing)) return;
    if (selectedDevice_) buildSession(*selectedDevice_);
    else setState(RecordingState::error(AppLanguage::string("No device selected").toStdString()));
}

void LiveRecordingManager::setQuality(CaptureQuality quality) {
    // Does not touch the running session: the size is read when buildSession next runs.
    quality_ = quality;
    SettingsManager::shared().setLiveCaptureQuality(QString::fromUtf8(toString(quality).data()));
    emit changed();
}

void LiveRecordingManager::setFormat(CaptureFormat format) {
    format_ = format;
    emit changed();
}

void LiveRecordingManager::setMirrored(bool mirrored) {
    isMirrored_ = mirrored;
    SettingsManager::shared().setLiveCaptureMirrored(mirrored);
    emit changed();
}

// ---- Takes ----

void LiveRecordingManager::startProjectRecording(TakeFinished whenFinished) {
    if (!state_.is(RecordingState::Kind::idle) || !session_) {
        logLive(DiagnosticSeverity::warning, "Cannot start project recording: state=" + state_.logText());
        return;
    }
    // Would otherwise still hold the path of an earlier studio take.
    userDestinationURL_.reset();
    startTake(std::move(whenFinished));
}

std::string LiveRecordingManager::studioBundleName(const std::string& gameName, const QDateTime& local) {
    std::string name = gameName;
    // One folder name: separators and a leading dot never lead out of the chosen folder.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '-';
    // An empty name becomes "_" and ".." becomes "_..", so the result is neither hidden nor a step
    // to the parent folder. "A/B" has already become "A-B".
    if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
    return name + "_" + local.toString(QStringLiteral("yyyy-MM-dd_HH-mm")).toStdString() + ".vantorel";
}

void LiveRecordingManager::startStudioRecording(const std::string& gameName, TakeFinished whenFinished,
                                                std::function<void(bool)> started) {
    // Lets every way out report without testing for an empty `started`.
    const auto report = [started](bool began) {
        if (started) started(began);
    };
    if (!state_.is(RecordingState::Kind::idle) || !session_) {
        logLive(DiagnosticSeverity::warning, "Cannot start studio recording: state=" + state_.logText());
        return report(false);
    }
    const std::string bundleName = studioBundleName(gameName, QDateTime::currentDateTime());
    QPointer<LiveRecordingManager> self(this);
    chooseStudioFolder(QString::fromStdString(bundleName),
                       [self, bundleName, report, whenFinished = std::move(whenFinished)](std::optional<fs::path> folder) {
                           if (!self) return report(false);
                           if (!folder) {
                               logLive(DiagnosticSeverity::warning, "Studio recording cancelled");
                               return report(false);
                           }
                           // Checked a second time because the panel answers later: meanwhile the
                           // camera may have been changed or closed, or another take begun.
                           if (!self->state_.is(RecordingState::Kind::idle) || !self->session_) {
                               logLive(DiagnosticSeverity::warning,
                                       "Cannot start studio recording: state=" + self->state_.logText());
                               return report(false);
                           }
                           const fs::path bundle = *folder / bundleName;
                           std::error_code ignored;
                           fs::create_directories(bundle / "videos", ignored);
                           fs::create_directories(bundle / "thumbnails", ignored);
                           fs::create_directories(bundle / "exports" / "clips", ignored);
                           self->studioOutputBundlePath_ = bundle;
                           self->outputFolder_ = *folder;
                           // The format is read now, not when the panel opened, so this extension
                           // agrees with the one startTake gives the file.
                           self->userDestinationURL_ =
                               bundle / "videos" / ("video." + std::string(fileExtension(self->format_)));
                           self->startTake(whenFinished);
                           report(self->state_.takeOpen());
                       });
}

// Requires a session and the idle state, which both callers check. The take is written under a
// fresh UUID in takesFolder; the studio destination is only remembered in userDestinationURL_.
void LiveRecordingManager::startTake(TakeFinished whenFinished) {
    const fs::path file = takesFolder() / ("vantorel_capture_" + newUuidString() + "." +
                                           std::string(fileExtension(format_)));
    currentOutputURL_ = file;
    recordingStartTime_ = Clock::now();
    recordingStartDate_ = Date::now();
    pausedAccumulated_ = 0;
    lastPauseTime_.reset();
    stopRequestedAt_.reset();
    progress_.set(0, 0);
    takeFinished_ = std::move(whenFinished);
    QPointer<LiveRecordingManager> self(this);
    // May be called from any thread. The queued call moves the end to the main thread and, even
    // when made from here, runs after startTake has returned.
    const auto onEnd = [self](CaptureTakeEnd end) {
        QMetaObject::invokeMethod(
            qApp, [self, end = std::move(end)] {
                if (self) self->takeDidFinish(end);
            },
            Qt::QueuedConnection);
    };
    // The times and progress_ are reset before this, because listeners run inside the signal and
    // would otherwise read the previous take's length.
    setState(RecordingState::of(RecordingState::Kind::recording));
    startDurationTimer();
    // A refusal is turned into an ordinary take end with an error, so takeDidFinish is the one
    // place that winds up a take.
    if (!session_->startRecording(file, format_, onEnd)) {
        CaptureTakeEnd end;
        end.file = file;
        end.error = "Start refused";
        end.fileComplete = false;
        onEnd(end);
    }
    emit changed();
}

void LiveRecordingManager::togglePause() {
    if (!session_) return;
    if (session_->isRecordingPaused()) {
        if (lastPauseTime_) {
            // Adds the pause just ended before its start is cleared; recordedSeconds would
            // otherwise jump forward by the length of the pause.
            pausedAccumulated_ += std::chrono::duration<double>(Clock::now() - *lastPauseTime_).count();
            lastPauseTime_.reset();
        }
        session_->resumeRecording();
        setState(RecordingState::of(RecordingState::Kind::recording));
    } else if (state_.is(RecordingState::Kind::recording)) {
        // Noted before the session is told, so the shown time stands still from the user's
        // request.
        lastPauseTime_ = Clock::now();
        session_->pauseRecording();
        setState(RecordingState::of(RecordingState::Kind::paused));
    }
}

void LiveRecordingManager::startDurationTimer() {
    // Deleting the previous timer first means that two never tick at once; deleting null is
    // harmless.
    delete durationTimer_;
    durationTimer_ = new QTimer(this);
    durationTimer_->setInterval(kDurationTickMs);
    connect(durationTimer_, &QTimer::timeout, this, &LiveRecordingManager::tickDuration);
    durationTimer_->start();
}

void LiveRecordingManager::tickDuration() {
    if (!recordingStartTime_ || state_.is(RecordingState::Kind::paused)) return;
    progress_.set(recordedSeconds(), progress_.fileSize());
    if (!currentOutputURL_) return;
    QPointer<LiveRecordingManager> self(this);
    // The size is read on a pool thread, as a slow disk could hold up the main thread. If it
    // cannot be read, the last size stays.
    QThreadPool::globalInstance()->start([self, file = *currentOutputURL_] {
        std::error_code error;
        const auto size = fs::file_size(file, error);
        if (error) return;
        QMetaObject::invokeMethod(
            qApp, [self, size] {
                // The answer may arrive after the take has been wound up, so it counts only while
                // a start time is set. It keeps the duration current at that moment, not the one
                // from when the query began.
                if (self && self->recordingStartTime_) self->progress_.set(self->progress_.duration(), static_cast<int64_t>(size));
            },
            Qt::QueuedConnection);
    });
}

void LiveRecordingManager::stopRecording() {
    if (!state_.takeOpen() || !session_) return;
    // Fixes the length at the request: recordedSeconds returns this value from now on, however
    // long the session takes to close the file.
    stopRequestedAt_ = recordedSeconds();
    progress_.set(*stopRequestedAt_, progress_.fileSize());
    setState(RecordingState::of(RecordingState::Kind::stopping));
    delete durationTimer_;
    durationTimer_ = nullptr;
    // Last, so the state is already stopping and the timer gone before the session begins to end
    // the take.
    session_->stopRecording();
}

void LiveRecordingManager::stopSession() {
    if (state_.busy()) {
        logLive(DiagnosticSeverity::warning, "stopSession ignored: a take is under way");
        return;
    }
    releaseSession();
    setState(RecordingState::idle());
}

void LiveRecordingManager::releaseSession() {
    if (!session_) return;
    // Closing a camera can wait for its next frame: never on the main thread.
    std::thread([old = std::move(session_)]() mutable { old.reset(); }).detach();
    emit changed();
}

// ---- Recent recordings ----

void LiveRecordingManager::loadSessions() {
    QSettings settings;
    const QByteArray data = settings.value(QLatin1String(kRecentSessionsKey)).toByteArray();
    if (data.isEmpty()) return;
    // The view borrows `data`, which lives to the end of the function. A text that cannot be
    // decoded leaves the list as it was.
    if (auto sessions = decodeRecordingSessions(std::string_view(data.constData(), static_cast<size_t>(data.size())))) {
        recentSessions_ = std::move(*sessions);
        emit changed();
    }
}

void LiveRecordingManager::saveSessions() {
    QSettings settings;
    settings.setValue(QLatin1String(kRecentSessionsKey), QByteArray::fromStdString(encodeRecordingSessions(recentSessions_)));
}

LiveRecordingManager::DeleteOutcome LiveRecordingManager::deleteSession(const std::string& sessionId) {
    const auto it = std::ranges::find_if(recentSessions_, [&](const auto& s) { return s.id == sessionId; });
    // An unknown id counts as deleted, so asking twice is harmless.
    if (it == recentSessions_.end()) return DeleteOutcome::deleted;
    // A copy, since the entry it comes from is erased below.
    const fs::path file = it->filePath;
    bool insideAnalysis = false;
    // Walks up the parents: for "/home/u/Cup.vantorel/videos/video.mov" it tries "videos", then
    // "Cup.vantorel", which matches. The root test is needed because the parent of "/" is "/"
    // again; a relative path ends at the empty one.
    for (fs::path p = file.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (p.extension() == ".vantorel") insideAnalysis = true;
    DeleteOutcome outcome = insideAnalysis ? DeleteOutcome::listOnly : DeleteOutcome::deleted;
    if (!insideAnalysis) {
        std::error_code error;
        fs::remove(file, error);
        // A file that is already gone is no failure: its entry should go too.
        if (error && error != std::errc::no_such_file_or_directory) {
            logLive(DiagnosticSeverity::error, "A recording could not be deleted: " + logSafeDescription(error));
            return DeleteOutcome::failed;
        }
    }
    // Reached only after the file has been removed or deliberately kept, so a failed deletion
    // leaves both the list and the store unchanged.
    std::erase_if(recentSessions_, [&](const auto& s) { return s.id == sessionId; });
    saveSessions();
    emit changed();
    return outcome;
}

} // namespace vantorel
