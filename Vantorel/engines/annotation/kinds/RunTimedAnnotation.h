#pragma once

#include <cstdint>

namespace vantorel {

// A drawing that runs for a time of its own once playback reaches it: the player move.
class RunTimedAnnotation {
public:
    virtual ~RunTimedAnnotation() = default;
    virtual int64_t runMs() const = 0;
    virtual void setRunMs(int64_t runMs) = 0;
    virtual int64_t effectiveRunMs() const = 0;
    virtual bool startsOnCutoutFrame() const = 0;
};

} // namespace vantorel
