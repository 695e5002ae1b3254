#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "engines/playback/AngleAsset.h"
#include "engines/playback/StretchPlayer.h"
#include "engines/voicenotes/VoiceNoteRecorder.h"
#include "engines/voicenotes/VoiceNoteTakeResult.h"
#include "records/VoiceNotePauses.h"
#include "services/Published.h"
#include "ui/GlobalToast.h"

namespace vantorel {

class BuiltGameFootage;
class DatabaseManager;
class SoftwareVideoRenderer;
class ToastManager;

// The clip entry a voice note is recorded for; its trims already applied.
struct VoiceNoteTarget {
    std::string playlistId;
    std::string clipId;
    std::string title;
    int64_t startMs = 0;
    int64_t endMs = 0;
    bool operator==(const VoiceNoteTarget&) const = default;
};

// What the picture of a take shows: the clip's stretch of an asset, and how to get the asset.
struct VoiceNotePicture {
    struct Footage {
        AngleAssetPtr asset;
        bool isPlaceholder = false;
    };
    // Answers on the main thread; none when there is no footage to show.
    using Answer = std::function<void(std::optional<Footage>)>;
    using Load = std::function<void(Answer)>;

    StretchPlayer::Range range; // seconds
    Load load;

    // A clip file of its own (playbooks): the file when it exists.
    static Load asset(std::filesystem::path file);
    // A camera angle of a game's footage (project playlists); the first angle when `angle` is out
    // of range, none when the game has no angles.
    static Load footageAngle(int angle, std::string gameId, BuiltGameFootage* footage, DatabaseManager* database,
                             std::filesystem::path bundle);
};

// How a finished take is told: a toast and an English log line.
struct VoiceNoteReport {
    bool succeeded = false;
    ToastText text;
    std::string log;

    // Logs the line, then shows the toast for 2.5 seconds.
    void show(ToastManager& toasts) const;
    bool operator==(const VoiceNoteReport&) const = default;
};

// Why a take may not open now.
struct VoiceNoteRefusal {
    ToastText text;
    std::string log;
    bool operator==(const VoiceNoteRefusal&) const = default;
};

// One attempt at recording a voice note over one clip entry: the clip's picture plays muted while
// the microphone records, the analyst may hold the frame and play on, and Done hands the staged
// recording with its holds to the caller. Main thread only.
class VoiceNoteTake : public QObject {
    Q_OBJECT
public:
    enum class Stage { countdown, preparing, ready, recording, holding, denied, failed };
    struct Phase {
        Stage stage = Stage::preparing;
        int count = 0; // the countdown's number
        static Phase of(Stage stage) { return {stage, 0}; }
        static Phase countdown(int n) { return {Stage::countdown, n}; }
        bool is(Stage s) const { return stage == s; }
        bool operator==(const Phase&) const = default;
    };
    static constexpr double kPastTheEndMargin = 0.05;
    static constexpr double kSilentAfterSeconds = 2.0;
    // Between the countdown's numbers; tests shorten it.
    static double countdownStepSeconds;

    // Starts nothing. Without a recorder the take makes its own. The picture renders frames for a
    // panel when `players` asks for them.
    VoiceNoteTake(VoiceNoteTarget target, VoiceNotePicture picture, std::filesystem::path mediaDirectory,
                  std::unique_ptr<VoiceNoteRecorder> recorder = nullptr, const MediaPlayer::Options& players = {},
                  QObject* parent = nullptr);
    ~VoiceNoteTake() override;

    const VoiceNoteTarget& target() const { return target_; }
    StretchPlayer& picture() { return *picture_; }
    const StretchPlayer& picture() const { return *picture_; }
    // The picture's frames; none when the players draw nothing.
    SoftwareVideoRenderer* frames() const { return frames_; }
    VoiceNoteRecorder& recorder() { return *recorder_; }
    const VoiceNotePicture& source() const { return source_; }

    Phase phase() const { return phase_; }
    bool isPastTheEnd() const { return isPastTheEnd_; }
    bool isSilent() const { return isSilent_; }
    bool isAskingForMicrophone() const { return isAskingForMicrophone_; }
    bool limitReached() const { return limitReached_; }
    bool isClosed() const { return isClosed_; }
    const VoiceNotePauses& pauses() const { return pauses_; } // for tests
    // Recording or holding, and the clip has not ended.
    bool canHold() const;

    // Makes picture and microphone ready, once.
    void prepare();
    // 3, 2, 1 at 0.8-second steps, then recording; only from `ready`.
    void startCountdown();
    // Hold Frame while recording, Play On while holding.
    void toggleHold();
    std::pair<std::optional<VoiceNoteTakeResult>, VoiceNoteRecorder::Outcome> stopRecording();
    // Stops, hands a kept recording to `save` (true when stored) and closes; the report tells how it
    // ended.
    std::optional<VoiceNoteReport> keep(const std::function<bool(const VoiceNoteTakeResult&)>& save);
    // Ends the take, keeping nothing; safe to call more than once.
    void close();

    // The first reason a take may not open, none when it may.
    static std::optional<VoiceNoteRefusal> refusal(bool presenting);

signals:
    // Phase, flags or the picture's state changed.
    void changed();

private:
    void setPhase(Phase phase);
    void pictureTimeChanged(double seconds);
    void recorderChanged();
    void preparedBoth();
    void countdownStep(uint64_t run, int next);
    double voiceTime() const;
    int64_t clipMsAt(double pictureSeconds) const;

    VoiceNoteTarget target_;
    VoiceNotePicture source_;
    std::filesystem::path mediaDirectory_;
    std::unique_ptr<VoiceNoteRecorder> recorder_;
    StretchPlayer* picture_;
    SoftwareVideoRenderer* frames_ = nullptr;
    Phase phase_;
    bool isPastTheEnd_ = false;
    bool isSilent_ = false;
    bool isAskingForMicrophone_ = false;
    bool limitReached_ = false;
    bool isClosed_ = false;
    bool hasPrepared_ = false;
    bool pictureReady_ = false;
    bool recorderReady_ = false;
    VoiceNotePauses pauses_;
    uint64_t countdownRun_ = 0; // a newer run or a close cancels the older
    uint64_t holdRun_ = 0;      // the hold whose frame the picture is still telling
    std::vector<QMetaObject::Connection> watch_;
};

// The owner of at most one open take on a screen: the playlist screen's session and the playbook
// window's voice notes. `voiceNoteToDelete` is the clip whose delete question is open.
class VoiceNoteTakeHolding : public SessionObject {
    Q_OBJECT
public:
    using SessionObject::SessionObject;
    Published<std::shared_ptr<VoiceNoteTake>> voiceTake{this};
    Published<std::optional<std::string>> voiceNoteToDelete{this};
};

} // namespace vantorel
