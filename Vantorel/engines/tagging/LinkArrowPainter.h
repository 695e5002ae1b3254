#pragma once

#include <optional>

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace vantorel {

// The link arrows of the blueprint canvas: lines trimmed to the buttons' edges, optionally
// bent, with filled heads. Sizes are half extents; absent means 65 × 22.
struct LinkArrowPainter {
    static constexpr double kDefaultHalfWidth = 65;
    static constexpr double kDefaultHalfHeight = 22;
    static constexpr double kMinimumDistance = 20;

    // Where a link's drawn line starts and ends; none when the centres are too close.
    struct Ends {
        QPointF start;
        QPointF end;
    };
    static std::optional<Ends> ends(QPointF from, std::optional<QSizeF> fromHalfSize, QPointF to,
                                    std::optional<QSizeF> toHalfSize, double offset);

    // One-headed arrow from the button holding a link to its target.
    static void drawLinkArrow(QPainter& painter, const QColor& color, bool dashed, QPointF from,
                              std::optional<QSizeF> fromHalfSize, QPointF to, std::optional<QSizeF> toHalfSize,
                              double lineWidth, double curve, double offset);
    // Dashed straight line with a head at each end, for a mutual exclusion.
    static void drawExclusionLink(QPainter& painter, const QColor& color, QPointF from,
                                  std::optional<QSizeF> fromHalfSize, QPointF to, std::optional<QSizeF> toHalfSize,
                                  double lineWidth, double offset);
};

} // namespace vantorel
