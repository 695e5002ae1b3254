#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QTransform>

#include "engines/annotation/cutout/PlayerCutoutSource.h"

class QPainter;

namespace vantorel {

// One hand correction of a cut-out player's outline: a handle dragged, the stretch of outline
// around it following with a weight that falls off towards the next handles. View coordinates;
// `toFrame` maps back into the drawings' reference space.
struct PlayerOutlineEdit {
    static constexpr double kHandleReach = 8;
    PlayerCutoutSource source;
    std::vector<QPointF> base;
    std::vector<QPointF> outline;
    QTransform toFrame;
    int point = 0;
    int span = 1;
    std::vector<QPointF> path;

    // Indices carrying handles: every point below 3, else about one per 3.5 points, 12 to 40.
    static std::vector<int> handleIndices(const std::vector<QPointF>& outline);
    // The nearest handle within 8 points of `at` (the earlier on a tie).
    static std::optional<int> handle(const std::vector<QPointF>& outline, QPointF at);
    void drag(QPointF to);
    std::vector<QPointF> outlineInFrame() const;
    // The outline dashed in `color` over a dark rim, with its round handles.
    static void drawOverlay(const std::vector<QPointF>& outline, QPainter& painter, const QColor& color);
    bool operator==(const PlayerOutlineEdit&) const = default;
};

} // namespace vantorel
