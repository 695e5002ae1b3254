#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "platform/capture/AudioCapture.h"
#include "records/VoiceNotePauses.h"

namespace vantorel {

// Records one voice note from the sound input into a staging file: at most two minutes, metered
// twenty times a second, and a take in which the input never gave a sound is thrown away. Linux
// asks no permission for the microphone; an input that will not open makes the recorder fail.
// Main thread; the capture runs on a thread of its own.
class VoiceNoteRecorder final : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, preparing, asking, ready, recording, atTheLimit, denied, failed };
    struct Outcome {
        enum class Kind { kept, silent, failed };
        Kind kind = Kind::failed;
        std::filesystem::path file; // kept: the staged recording, now the caller's
        bool operator==(const Outcome&) const = default;
    };
    static constexpr double kLimitSeconds = 120;

    // Whether the microphone may be used; the desktop asks nothing, so it answers yes.
    static std::function<bool()> microphonePermission;

    explicit VoiceNoteRecorder(QObject* parent = nullptr);
    ~VoiceNoteRecorder() override;

    Phase phase() const { return phase_; }
    const VoiceNoteLevels& levels() const { return levels_; }
    double elapsed() const { return elapsed_; }
    // The recording's time now: finer than `elapsed`, which follows the meter, while recording.
    double currentTime() const;
    double limitSeconds = kLimitSeconds;

    void prepare(const std::filesystem::path& stagingFolder);
    void start();
    Outcome finish();
    void discard();

    // Some live recorder records; some is preparing, ready, recording or at its limit.
    static bool isAnyRecording();
    static bool isAnyInUse();

signals:
    void changed(); // phase, levels or elapsed

private:
    void setPhase(Phase phase);

    Phase phase_ = Phase::idle;
    VoiceNoteLevels levels_;
    double elapsed_ = 0;
    std::unique_ptr<AudioCapture> capture_;
    std::optional<std::filesystem::path> staged_;
};

} // namespace vantorel
