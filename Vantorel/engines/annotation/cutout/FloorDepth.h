#pragma once

#include <vector>

namespace vantorel {

// A person seen on a frame: where the feet are and how tall the person looks, drawing units.
struct PlayerSighting {
    double feetY = 0;
    double height = 0;
    bool operator==(const PlayerSighting&) const = default;
};

// How tall a person looks with the feet at y: slope · y + intercept. A cut-out player is sized
// with it as the player runs up or down the frame.
struct FloorDepth {
    double slope = 1;
    double intercept = 0;

    double size(double feetY) const { return slope * feetY + intercept; }
    // A line through the sightings when they spread over a fifth of the frame and rise with y
    // down to a horizon above them; otherwise the proportional fallback.
    static FloorDepth fit(const std::vector<PlayerSighting>& sightings, double frameHeight);
    // Height proportional to feet y: the mean ratio (1 without usable sightings).
    static FloorDepth proportional(const std::vector<PlayerSighting>& sightings);

    bool operator==(const FloorDepth&) const = default;
};

} // namespace vantorel
