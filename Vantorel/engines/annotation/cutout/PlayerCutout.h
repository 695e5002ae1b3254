#pragma once

#include "engines/annotation/cutout/FloorDepth.h"

#include <optional>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace vantorel {

// A player cut out of a video frame by the person segmentation.
struct PlayerCutout {
    QImage image;
    QRectF rect; // where it was cut, drawing coordinates
    std::optional<FloorDepth> depth;
    std::vector<QPointF> outline;

    // Carries `rect`'s bottom centre onto `anchor`, scaled by how tall a player looks there.
    QTransform placement(QPointF anchor) const;
};

} // namespace vantorel
