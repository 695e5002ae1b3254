/*
 * Bends part of a closed outline to follow a dragged handle, and paints the outline with its
 * handles. Picking and painting share one choice of handle indices, so from three points up the
 * handles drawn are the ones that can be hit. A drag reads the untouched base and writes the
 * outline; mapping to the drawings' space is a separate step.
 */
#include "engines/annotation/cutout/PlayerOutlineEdit.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

std::vector<int> PlayerOutlineEdit::handleIndices(const std::vector<QPointF>& outline) {
    const int n = int(outline.size());
    std::vector<int> result;
    if (n < 3) {
        for (int i = 0; i < n; ++i) result.push_back(i);
        return result;
    }
    // 28 points give 8, raised to 12; 100 give 29; 600 give 171, held to 40. As k never exceeds n,
    // the step is at least 1 and no index comes twice.
    int k = int(std::lround(n * 8.0 / 28.0));
    k = std::min(std::min(std::max(k, 12), n), 40);
    const double step = double(n) / k;
    for (int i = 0; i < k; ++i) result.push_back(int(std::lround(i * step)) % n);
    return result;
}

std::optional<int> PlayerOutlineEdit::handle(const std::vector<QPointF>& outline, QPointF at) {
    std::optional<int> best;
    double bestDistance = kHandleReach;
    for (int i : handleIndices(outline)) {
        const double d = std::hypot(outline[i].x() - at.x(), outline[i].y() - at.y());
        if (d <= bestDistance && (!best || d < bestDistance)) best = i, bestDistance = d;
    }
    return best;
}

void PlayerOutlineEdit::drag(QPointF to) {
    path.push_back(to);
    const int n = int(base.size());
    if (point < 0 || point >= n || outline.size() != base.size()) return;
    // Measured from the first drag point and applied to the base, so repeated calls do not add up.
    const QPointF d = to - path.front();
    const int s = std::max(span, 1);
    for (int i = -s; i <= s; ++i) {
        // Wraps round the closed outline: index -2 of 10 becomes 8. With span 4 the weights fall
        // 1, 0.75, 0.5, 0.25, 0 on either side.
        const int j = ((point + i) % n + n) % n;
        outline[j] = base[j] + (1.0 - std::abs(i) / double(s)) * d;
    }
}

std::vector<QPointF> PlayerOutlineEdit::outlineInFrame() const {
    std::vector<QPointF> result;
    for (const QPointF& p : outline) result.push_back(toFrame.map(p));
    return result;
}

void PlayerOutlineEdit::drawOverlay(const std::vector<QPointF>& outline, QPainter& painter, const QColor& color) {
    if (outline.size() < 3) return;
    QPainterPath path(outline.front());
    for (size_t i = 1; i < outline.size(); ++i) path.lineTo(outline[i]);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen rim(QColor(0, 0, 0, 128), 3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    rim.setMiterLimit(10);
    painter.strokePath(path, rim);
    QPen dashed(color, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    dashed.setDashPattern({5 / 1.5, 4 / 1.5}); // Qt counts dashes in pen widths
    dashed.setMiterLimit(10);
    painter.strokePath(path, dashed);
    for (int h : handleIndices(outline)) {
        const QRectF circle(outline[h].x() - 5.5, outline[h].y() - 5.5, 11, 11);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(color, 2));
        painter.drawEllipse(circle);
    }
    painter.restore();
}

} // namespace vantorel
