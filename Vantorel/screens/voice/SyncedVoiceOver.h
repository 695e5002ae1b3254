#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "engines/playback/VoiceOverPicture.h"
#include "screens/voice/StageVoiceOverPlayer.h"

namespace vantorel {

class SyncedVideoPlayerManager;

// A voice note heard over the synchronized angle players: the manager keeps the voice in step with
// its clock, and the voice holds the manager's picture and lowers its sound. Main thread.
class SyncedVoiceOver final : public QObject, public VoiceOver, public VoiceOverPicture {
    Q_OBJECT
public:
    // None when the file holds no readable sound.
    static std::shared_ptr<SyncedVoiceOver> make(const StageVoiceArm& arm, const std::filesystem::path& file,
                                                 SyncedVideoPlayerManager& manager,
                                                 const MediaPlayer::Options& audio = StageVoiceOverPlayer::audioOnly());
    // Installs on the manager the voice-over of a clip's note, or none when the note has no file
    // that plays (the replaced one is stopped and the clip sound restored); true when one was.
    // `whenFinished` runs on a later turn when the voice ends while the picture waits at the
    // clip's end.
    static bool install(SyncedVideoPlayerManager& manager, const std::optional<VoiceNote>& note, int64_t clipStartMs,
                        int64_t clipEndMs, double startsOnPlayerAt, const std::optional<std::filesystem::path>& bundle,
                        std::function<void()> whenFinished);
    // Asked at the clip's end: true while the installed voice still speaks, the picture then
    // waiting for it.
    static bool holdsClipEnd(SyncedVideoPlayerManager& manager);
    // How the voice's players are made (tests silence them).
    static std::function<MediaPlayer::Options()> audioOptions;

    explicit SyncedVoiceOver(SyncedVideoPlayerManager& manager);
    ~SyncedVoiceOver() override;

    // VoiceOver
    void stop() override;
    bool syncToClipTime(double seconds) override;
    void setVolume(double volume) override;

    // VoiceOverPicture
    void holdForVoice() override;
    void resumeAfterVoice() override;
    MediaPlayer* voicePlayer() const override;
    void setClipSoundLowered(bool lowered) override;
    bool isVoiceOver(const StageVoiceOver* voiceOver) const override;

    StageVoiceOverPlayer& voice() { return *voice_; }

private:
    QPointer<SyncedVideoPlayerManager> manager_;
    std::unique_ptr<StageVoiceOverPlayer> voice_;
};

} // namespace vantorel
