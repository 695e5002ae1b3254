#pragma once

#include <cstdint>
#include <optional>

namespace vantorel {

// While at least one player shows a playing video, the session's screen saver is held off, so the
// desktop neither blanks nor locks the screen under a game being watched. The first player that
// starts takes the hold and the last one that stops hands it back. Main thread only.
class PlayingVideoHold {
public:
    static void begin();
    static void end();
    static int playing() { return playing_; }
    static bool isHolding() { return cookie_.has_value(); }

private:
    static int playing_;
    static std::optional<uint32_t> cookie_;
    static bool toldUnavailable_;
};

} // namespace vantorel
