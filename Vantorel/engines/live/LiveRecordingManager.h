#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>

#include "records/CaptureModel.h"

class QFileSystemWatcher;
class QTimer;

namespace vantorel {

class CaptureSession;
struct CaptureTakeEnd;
class KeepAwake;

// Duration and size of the take under way, apart from the recorder so that only the views that
// show them redraw twice a second.
class RecordingProgressState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    double duration() const { return duration_; }
    int64_t fileSize() const { return fileSize_; }
    void set(double duration, int64_t fileSize);

signals:
    void changed();

private:
    double duration_ = 0;
    int64_t fileSize_ = 0;
};

// The application's one recorder: lists the cameras, keeps the chosen one running in a capture
// session built off the main thread (10 s time-out, one retry without sound), records takes with
// pause and resume, rewrites a finished take into an ordinary movie, places it and hands it back
// once. Main thread only; no call waits on a camera or the disk for long.
class LiveRecordingManager : public QObject {
    Q_OBJECT
public:
    using TakeFinished = std::function<void(const LiveTake&)>;
    using Clock = std::chrono::steady_clock;

    enum class DeleteOutcome { deleted, listOnly, failed };

    static LiveRecordingManager& shared();
    // The shared recorder when it has been made; nothing counts as free otherwise.
    static LiveRecordingManager* sharedIfMade();

    explicit LiveRecordingManager(QObject* parent = nullptr);
    ~LiveRecordingManager() override;

    // ---- Settings of the process (tests shorten or redirect them) ----
    static int buildTimeoutMs;
    // Where takes are written: a per-user folder (0700) of the application data.
    static std::function<std::filesystem::path()> takesFolder;
    // Where takes that cannot reach their place are kept: Videos ▸ Vantorel Recordings.
    static std::function<std::filesystem::path()> keepAsideFolder;
    // Asks for the studio's folder (`bundleName` is the folder the take will make there); the
    // answer comes later, none when cancelled.
    static std::function<void(const QString& bundleName, std::function<void(std::optional<std::filesystem::path>)>)>
        chooseStudioFolder;
    // Where the studio's folder panel starts: the Desktop, else the videos folder, else home.
    static QString studioFolderStart();

    // ---- What it shows ----
    RecordingProgressState& progress() { return progress_; }
    const RecordingState& state() const { return state_; }
    const std::vector<CaptureDeviceInfo>& availableDevices() const { return availableDevices_; }
    const std::optional<CaptureDeviceInfo>& selectedDevice() const { return selectedDevice_; }
    const std::vector<RecordingSession>& recentSessions() const { return recentSessions_; }
    CaptureQuality quality() const { return quality_; }
    CaptureFormat format() const { return format_; }
    bool isMirrored() const { return isMirrored_; }
    bool isDefragmenting() const { return isDefragmenting_; }
    double defragmentProgress() const { return defragmentProgress_; }
    const std::optional<LiveSoundProblem>& soundProblem() const { return soundProblem_; }
    bool hasPreview() const { return session_ != nullptr; }
    // The newest camera picture (unmirrored); `serial` grows with each.
    QImage latestPicture(uint64_t* serial = nullptr) const;
    const std::optional<std::filesystem::path>& currentOutputURL() const { return currentOutputURL_; }
    const std::optional<std::filesystem::path>& lastFinalizedURL() const { return lastFinalizedURL_; } // for tests
    const std::optional<std::filesystem::path>& studioOutputBundlePath() const { return studioOutputBundlePath_; }
    std::optional<std::string> liveGameId;

    // Recorded seconds of the take under way at this instant, pauses excluded; after a stop
    // request, the time of that request; without a take, the last take's length.
    double recordedSeconds() const;
    int64_t recordedMilliseconds() const;

    // ---- What it does ----
    void refreshDevices();
    void selectDevice(const CaptureDeviceInfo& device);
    void setupCaptureSession();
    void startProjectRecording(TakeFinished whenFinished);
    // `started` (may be empty) learns, once the folder has been asked for, whether the take began.
    void startStudioRecording(const std::string& gameName, TakeFinished whenFinished,
                              std::function<void(bool)> started = {});
    void togglePause();
    void stopRecording();
    void stopSession();
    // Forgets a recent recording and deletes its file, unless the file lies inside an analysis
    // (then only the entry goes). A file that cannot be deleted keeps its entry.
    DeleteOutcome deleteSession(const std::string& sessionId);
    void setQuality(CaptureQuality quality);
    void setFormat(CaptureFormat format);
    void setMirrored(bool mirrored);

    // The studio bundle's folder name for a game started at `local` time (no path separators).
    static std::string studioBundleName(const std::string& gameName, const QDateTime& local);
    // Frames the camera delivered that the encoder could not take (benchmark figure).
    int64_t droppedFrames() const;

    // ---- Recent recordings store ("LiveRecordingSessions") ----
    void loadSessions();
    void saveSessions();

signals:
    void stateChanged();
    void devicesChanged();
    // Any other shown field changed (quality, format, mirror, sound, sessions, rewrite, preview).
    void changed();

private:
    friend struct LiveRecordingManagerAccess;
    void setState(RecordingState state);
    void buildSession(const CaptureDeviceInfo& device);
    void completeBuild(int64_t build, const std::string& deviceType, std::unique_ptr<CaptureSession> session,
                       std::optional<std::string> failure, std::optional<std::string> logged,
                       std::optional<LiveSoundProblem> problem);
    void buildTimedOut(int64_t build, const CaptureDeviceInfo& device, bool withoutSound);
    void releaseSession();
    void startTake(TakeFinished whenFinished);
    void startDurationTimer();
    void tickDuration();
    void takeDidFinish(const CaptureTakeEnd& end);
    void defragmentFile(const std::filesystem::path& file, std::function<void(std::filesystem::path)> completion);
    std::pair<std::filesystem::path, bool> placeTake(const std::filesystem::path& file);
    void finishCompleteTake(const std::filesystem::path& file, RecordingSession session, bool endedByItself,
                            int64_t durationMs, TakeFinished closure);

    RecordingProgressState progress_;
    RecordingState state_;
    std::unique_ptr<KeepAwake> awake_;
    std::vector<CaptureDeviceInfo> availableDevices_;
    std::optional<CaptureDeviceInfo> selectedDevice_;
    std::vector<RecordingSession> recentSessions_;
    CaptureQuality quality_ = CaptureQuality::medium;
    CaptureFormat format_ = CaptureFormat::mov;
    bool isMirrored_ = false;
    bool isDefragmenting_ = false;
    double defragmentProgress_ = 0;
    std::optional<std::filesystem::path> lastFinalizedURL_;
    std::unique_ptr<CaptureSession> session_;
    std::optional<LiveSoundProblem> soundProblem_;
    int64_t sessionBuild_ = 0;
    std::set<std::string> soundHung_;
    QTimer* preparingTimeout_ = nullptr;
    QTimer* durationTimer_ = nullptr;
    TakeFinished takeFinished_;
    std::optional<Clock::time_point> lastRefreshTime_;
    std::optional<std::filesystem::path> currentOutputURL_;
    std::optional<Clock::time_point> recordingStartTime_;
    std::optional<Date> recordingStartDate_;
    double pausedAccumulated_ = 0;
    std::optional<Clock::time_point> lastPauseTime_;
    std::optional<double> stopRequestedAt_;
    std::optional<std::filesystem::path> userDestinationURL_;
    std::optional<std::filesystem::path> outputFolder_;
    std::optional<std::filesystem::path> studioOutputBundlePath_;
    QFileSystemWatcher* deviceWatcher_ = nullptr;
};

} // namespace vantorel
