#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "state/AppScreen.h"

namespace vantorel {

// Which controls a unified player shows and how it plays; a plain value.
struct VideoPlayerConfiguration {
    enum class ControlsPosition { bottom, overlay, hidden };
    enum class ControlsStyle { standard, minimal, compact };
    enum class Gravity { resizeAspect, resizeAspectFill, resize };

    bool showControls = true;
    bool showTimeline = true;
    bool showVolumeControl = true;
    bool showSpeedControl = true;
    bool showFrameControls = true;
    bool showSkipButtons = true;
    bool showTimeDisplay = true;
    bool showClipAdjustment = true;
    bool showFullscreenButton = true;
    bool autoPlay = true;
    bool loopPlayback = true;
    bool respectClipBoundaries = true;
    std::optional<AppScreen> keyScreen;
    bool pauseOnBlur = true; // carried; nothing acts on it yet
    bool showLoadingIndicator = true;
    std::optional<int64_t> clipStartMs;
    std::optional<int64_t> clipEndMs;
    ControlsPosition controlsPosition = ControlsPosition::bottom;
    ControlsStyle controlsStyle = ControlsStyle::standard; // carried
    Gravity aspectRatio = Gravity::resizeAspect;
    double controlsHeight = 60; // carried
    std::string backgroundColor = "101012";

    // The clip player's preset: every control, autoplay, looping, kept to the clip.
    static const VideoPlayerConfiguration& clipPlayer() {
        static const VideoPlayerConfiguration preset;
        return preset;
    }
    bool operator==(const VideoPlayerConfiguration&) const = default;
};

} // namespace vantorel
