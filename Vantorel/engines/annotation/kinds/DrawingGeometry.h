#pragma once

#include "records/Keyframe.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vantorel {

class Annotation;

// Small point helpers the drawings and their manager share.
inline double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
inline bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }
// The corners of the square of half-side `r` about `c`, clockwise from the top left.
inline std::vector<QPointF> squareAround(QPointF c, double r) {
    return {{c.x() - r, c.y() - r}, {c.x() + r, c.y() - r}, {c.x() + r, c.y() + r}, {c.x() - r, c.y() + r}};
}

// A drawing's animated state at one time: position relative to the caller's reference point.
struct KeyframeState {
    QPointF position;
    double scale = 1;
    double rotation = 0; // degrees
    double opacity = 1;
    bool operator==(const KeyframeState&) const = default;
};

// The geometry the renderer, the manager and the editors share for drawings of every kind.
// Pure functions; drawing coordinates.
struct DrawingGeometry {
    static QRectF bounds(const Annotation& annotation);
    // The pivot keyframes move, turn and scale a drawing about: the centre of its bounds (of the
    // plain route for a player move); none when those are the zero rectangle.
    static std::optional<QPointF> anchorPoint(const Annotation& annotation);
    static QRectF pointsBounds(const std::vector<QPointF>& points); // zero rectangle for none
    // The estimate of a text block the editors use: 0.6 em per character, 1.4 em per line.
    static QSizeF textBlockSize(const std::string& text, double fontSize);
    static bool polygonContains(const std::vector<QPointF>& vertices, QPointF point); // even-odd
    static std::vector<double> sortedTimestamps(const std::vector<Keyframe>& keyframes);
    // The keyframes' state at `atMs` (centripetal Catmull–Rom positions from three keyframes on,
    // linear scale, rotation and opacity); none without keyframes.
    static std::optional<KeyframeState> interpolatedProperties(const std::vector<Keyframe>& keyframes,
                                                               QPointF relativeTo, double atMs);
    // A player link's node positions at `atMs` from keyframes carrying one position per node.
    static std::optional<std::vector<QPointF>> applyKeyframes(const std::vector<Keyframe>& keyframes,
                                                              const std::vector<QPointF>& nodes, double atMs);
};

} // namespace vantorel
