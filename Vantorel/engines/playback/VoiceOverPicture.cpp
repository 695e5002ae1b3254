/*
 * Turns the choice of clip sound under a voice note into a volume factor, and into text and back.
 */
#include "engines/playback/VoiceOverPicture.h"

namespace vantorel {

double clipSoundFactor(ClipSoundUnderVoice choice) {
    switch (choice) {
    case ClipSoundUnderVoice::silent: return 0.0;
    case ClipSoundUnderVoice::quiet: return 0.1;
    case ClipSoundUnderVoice::lower: return 0.3;
    }
    // Reached by a value that is none of the enumerators: the clip then keeps its full volume.
    return 1.0;
}

std::string toString(ClipSoundUnderVoice choice) {
    switch (choice) {
    case ClipSoundUnderVoice::silent: return "silent";
    case ClipSoundUnderVoice::quiet: return "quiet";
    case ClipSoundUnderVoice::lower: return "lower";
    }
    return "lower";
}

// Matches the exact spellings toString writes; other text gives nullopt, so the caller picks the
// fallback.
std::optional<ClipSoundUnderVoice> clipSoundUnderVoiceFromString(const std::string& raw) {
    if (raw == "silent") return ClipSoundUnderVoice::silent;
    if (raw == "quiet") return ClipSoundUnderVoice::quiet;
    if (raw == "lower") return ClipSoundUnderVoice::lower;
    return std::nullopt;
}

} // namespace vantorel
