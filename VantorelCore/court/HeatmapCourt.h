#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "geometry/PathGeometry.h"

namespace vantorel {

// The heatmap court: one fixed 28 × 15 m floor, x along it from the left baseline as the video
// shows it, y across from the far sideline (top of the picture). Never mixed with the feet of
// CourtSpec.
struct HeatmapLandmark {
    std::string id;   // the key of picks, diagram dots and the anchors file
    std::string name; // the phrase that says which point to click (a catalogue key)
    GeoPoint court;   // metres

    static constexpr double courtLength = 28;
    static constexpr double courtWidth = 15;

    // The 15 landmarks in the order a frame asks for them.
    static const std::vector<HeatmapLandmark>& all();
    // Exact, case-sensitive.
    static const HeatmapLandmark* lookup(std::string_view id);
};

struct HeatmapSegment {
    GeoPoint from, to;
};
// The 135 straight segments of the court's markings in metres.
std::vector<HeatmapSegment> heatmapCourtLines();

// One saved calibration frame of the anchors file beside a video ("<video path>.anchors.json").
struct AnchorFrame {
    double time = 0;                        // seconds from the start of the video file
    std::map<std::string, GeoPoint> picked; // frame pixels, y down
    std::vector<std::string> order;         // the ids of `picked` as read
};

namespace HeatmapAnchors {

inline constexpr const char* fileSuffix = ".anchors.json";

// The saved frames of an anchors file's text, sorted by time (a stable sort); unusable entries,
// points and frames are dropped, and a file that is no array of objects gives none.
std::vector<AnchorFrame> read(std::string_view text);
// One frame of the file; none when its "t" or "points" is unusable or no point is left.
std::optional<AnchorFrame> frame(const nlohmann::json& entry);
// Pretty-printed with sorted keys: [{"points": {id: [x, y]}, "t": seconds}].
std::string write(const std::vector<AnchorFrame>& frames);
// The number of top-level elements, the frame count; 0 for anything but an array.
int count(std::string_view text);

} // namespace HeatmapAnchors
} // namespace vantorel
