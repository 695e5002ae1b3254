#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QPointF>

#include "engines/annotation/cutout/FloorDepth.h"
#include "engines/annotation/cutout/PlayerCutout.h"

namespace vantorel {

struct PlayerCutoutSource;

// What the cutter is asked: a point on the player, an optional loop around it (drawing space),
// whether to keep to the segmented body, and a floor depth to reuse (none: estimate it).
struct PlayerCutRequest {
    QPointF seed;
    std::optional<std::vector<QPointF>> outline;
    bool keepingToTheBody = true;
    std::optional<FloorDepth> depth;

    PlayerCutRequest() = default;
    // As the canvas asks after an outline edit: keeping to the body by the source's choice (or,
    // unrecorded, when it has no loop), seeded on the source's point or the loop's centroid.
    PlayerCutRequest(const PlayerCutoutSource& source, std::optional<std::vector<QPointF>> loop,
                     std::optional<FloorDepth> reused);
    // As the cut-out cache asks: the source's own loop and seed, no depth.
    static PlayerCutRequest fromSource(const PlayerCutoutSource& source);
};

// Lifts one player out of a still frame. Synchronous and stateless: callers run it off the main
// thread. None when no player could be cut.
class PlayerCutting {
public:
    virtual ~PlayerCutting() = default;
    virtual std::optional<PlayerCutout> cutout(const PlayerCutRequest& request, const QImage& frame) const = 0;
};

} // namespace vantorel
