#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/media/MediaPlayer.h"
#include "records/ClipPresentation.h"
#include "screens/video/StageVoiceOver.h"

namespace vantorel {

// A voice note heard over a picture it does not own: the voice starts where the picture is after
// every start or jump, the picture stands still on the recorded holds while the voice talks on and
// waits at the clip's end until the voice is done, and the clip's own sound is lowered while the
// voice is heard. The recording plays on an audio-only player. Main thread.
class StageVoiceOverPlayer final : public QObject, public StageVoiceOver {
    Q_OBJECT
public:
    // None when the file holds no readable sound.
    static std::unique_ptr<StageVoiceOverPlayer> make(const StageVoiceArm& arm, const std::filesystem::path& file,
                                                      VoiceOverPicture& picture,
                                                      const MediaPlayer::Options& audio = audioOnly());
    static MediaPlayer::Options audioOnly();

    StageVoiceOverPlayer(const StageVoiceArm& arm, const std::filesystem::path& file, double voiceSeconds,
                         VoiceOverPicture& picture, const MediaPlayer::Options& audio);
    ~StageVoiceOverPlayer() override;

    void stop() override;
    void sync(double playerTimeSeconds) override;
    bool holdAtClipEnd() override;
    void setFinishedAtEnd(std::function<void()> action) override { finishedAtEnd_ = std::move(action); }
    void setVolume(float volume) override;

    const ClipPresentation& presentation() const { return presentation_; }
    bool isHeard() const;
    bool isHolding() const { return holding_; }
    bool isWaitingAtEnd() const { return waitingAtEnd_; } // for tests
    // Where the voice was placed by the latest sync (seconds of the recording; negative: it comes
    // in that much later).
    double placedAt() const { return placedAt_; }
    MediaPlayer& audio() { return audio_; }

private:
    void cancelPending();
    void armNextHold(int64_t clipMs);
    void beginHold(int64_t atMs, int64_t endPresentationMs);
    void updateDucking();
    void audioFinished();

    MediaPlayer audio_;
    QPointer<QObject> pictureObject_;
    VoiceOverPicture& picture_;
    double clipStart_ = 0;
    double voiceSeconds_ = 0;
    ClipPresentation presentation_;
    std::function<void()> finishedAtEnd_;
    QTimer resume_;
    QTimer comingIn_;
    QMetaObject::Connection holdWatch_;
    bool holding_ = false;
    bool waitingAtEnd_ = false;
    bool playing_ = false;
    bool ducked_ = false;
    double placedAt_ = 0;
};

} // namespace vantorel
