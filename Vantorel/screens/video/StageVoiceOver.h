#pragma once

#include <cstdint>
#include <functional>

#include "records/VoiceNote.h"

namespace vantorel {

class MediaPlayer;
class StageVoiceOver;

// The picture side of a voice-over: what a voice note asks of the footage it plays over.
class VoiceOverPicture {
public:
    virtual ~VoiceOverPicture() = default;
    virtual void holdForVoice() = 0;
    virtual void resumeAfterVoice() = 0;
    virtual MediaPlayer* voicePlayer() const = 0;
    virtual void setClipSoundLowered(bool lowered) = 0;
    virtual bool isVoiceOver(const StageVoiceOver* voiceOver) const = 0;
};

// A voice note playing over footage, kept in step with the footage's clock; the voice-note
// player (screens/voice) is the one the application builds.
class StageVoiceOver {
public:
    virtual ~StageVoiceOver() = default;
    virtual void stop() = 0;
    virtual void sync(double clipTimeSeconds) = 0;
    // True when the voice still speaks at the clip's end; the picture is then held.
    virtual bool holdAtClipEnd() = 0;
    virtual void setFinishedAtEnd(std::function<void()> action) = 0;
    virtual void setVolume(float volume) = 0;
};

// Which voice note plays over a footage: the note, the clip's span in the game and where the clip
// starts on the footage's player.
struct StageVoiceArm {
    VoiceNote note;
    int64_t clipStartMs = 0;
    int64_t clipEndMs = 0;
    double startsOnPlayerAt = 0;
};

} // namespace vantorel
