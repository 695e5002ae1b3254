#pragma once

#include <optional>
#include <string>

namespace vantorel {

// How loud a clip plays while a voice note speaks over it.
enum class ClipSoundUnderVoice { silent, quiet, lower };

double clipSoundFactor(ClipSoundUnderVoice choice);
std::string toString(ClipSoundUnderVoice choice);
std::optional<ClipSoundUnderVoice> clipSoundUnderVoiceFromString(const std::string& raw);

// A voice note played over footage, as the picture's owner sees it. The voice-note subsystem
// provides the real one.
class VoiceOver {
public:
    virtual ~VoiceOver() = default;
    virtual void stop() = 0;
    // Places the voice note against the clip time; true when it holds the picture there.
    virtual bool syncToClipTime(double seconds) = 0;
    virtual void setVolume(double volume) = 0;
};

} // namespace vantorel
