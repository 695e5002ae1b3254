#pragma once

#include "state/AudienceProjector.h"

namespace vantorel {

// What the screen states need of the companions that the compare view, the
// playlist player and voice notes own. Each is replaced by its real object when that part of the
// application exists; until then the plain ones below stand in and hold nothing.

// The side-by-side compare opened from a screen.
class CompareHost {
public:
    virtual ~CompareHost() = default;
    virtual bool hasSession() const { return false; }
    virtual void close() {}
};

// Shows imported video items over the playlist player.
class FootageStage {
public:
    virtual ~FootageStage() = default;
    virtual void unload() {}
};

// A voice-note recording open over a clip.
class VoiceNoteTake {
public:
    virtual ~VoiceNoteTake() = default;
    virtual void close() {}
};

} // namespace vantorel
