/*
 * Turns measuring drawings into distance badges. measurementSpans gives the mapped point lists to
 * be measured, measurementLabels converts them to court positions and sums their lengths in feet,
 * and drawMeasurementLabel paints the results. Calibration is needed only for the middle step,
 * which returns no labels without it or outside its frame.
 */
#include "engines/annotation/MeasurementLabels.h"

#include "engines/annotation/base/DrawingText.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

constexpr double kBadgeTextSize = 22;
constexpr double kBadgeRadius = 6;
constexpr double kBadgeOpacity = 0.75;

std::vector<QPointF> mapped(const std::vector<QPointF>& points, const QTransform& t) {
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points) out.push_back(t.map(p));
    return out;
}

} // namespace

// Points are mapped before anything is derived from them, so a move's route is smoothed in the
// transformed coordinates. Other kinds of drawing give no spans.
std::vector<std::vector<QPointF>> measurementSpans(const Annotation& a, bool animated, const QTransform& t, double atMs) {
    std::vector<std::vector<QPointF>> spans;
    switch (a.kind()) {
    case AnnotationKind::ruler: {
        const auto& ruler = static_cast<const RulerAnnotation&>(a);
        spans.push_back({t.map(ruler.startPoint), t.map(ruler.endPoint)});
        break;
    }
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        const auto points = mapped(link.nodePoints(animated, atMs), t);
        for (size_t i = 0; i + 1 < points.size(); ++i) spans.push_back({points[i], points[i + 1]});
        // Two nodes are already joined by the one link; closing them too would measure the same
        // line twice. Three closed nodes give three spans.
        if (link.isClosed && points.size() > 2) spans.push_back({points.back(), points.front()});
        break;
    }
    case AnnotationKind::playerMove: {
        const auto& move = static_cast<const PlayerMoveAnnotation&>(a);
        if (move.pathPoints.size() >= 2) spans.push_back(PlayerMoveAnnotation::smoothedRoute(mapped(move.pathPoints, t)));
        break;
    }
    default: break;
    }
    return spans;
}

std::vector<MeasurementLabel> measurementLabels(const Annotation& a, bool animated, const QTransform& transform, double atMs) {
    const MeasurableAnnotation* measuring = a.measurable();
    if (!measuring || !measuring->calibration() || !std::isfinite(atMs)) return {};
    const CourtCalibration& calibration = *measuring->calibration();
    // Conversion to int64_t is undefined for values out of range, so the time is bounded below
    // 2^63, about 9.22e18, before the cast.
    if (calibration.matrix.size() != 9 || std::abs(atMs) > 9e18) return {};
    const auto t = static_cast<int64_t>(atMs);
    const int64_t s = calibration.frameStartMs - 1;
    // With a start of 1000 and a length of 40, s is 999 and whole times 999 to 1038 pass. The
    // negated comparison also turns away a length that is NaN.
    if (t < s || !(static_cast<double>(t - s) < calibration.frameMs)) return {};

    std::vector<MeasurementLabel> labels;
    const bool isMove = a.kind() == AnnotationKind::playerMove;
    for (const auto& span : measurementSpans(a, animated, transform, atMs)) {
        if (span.size() < 2) continue;
        double feet = 0;
        bool onHorizon = false;
        // Lengths add up along the span: court steps of (3, 4) and (6, 8) make 5 + 10 = 15 feet.
        // One point without a court position drops the whole span, as a partial sum would read as
        // a full length.
        for (size_t i = 1; i < span.size() && !onHorizon; ++i) {
            const auto from = calibration.courtPosition(span[i - 1].x(), span[i - 1].y());
            const auto to = calibration.courtPosition(span[i].x(), span[i].y());
            if (!from || !to) onHorizon = true;
            else feet += std::hypot(to->first - from->first, to->second - from->second);
        }
        if (onHorizon) continue;
        // A straight span carries its label at the midpoint, a move at the end of its route, even
        // when that route has just two points.
        const QPointF at = span.size() == 2 && !isMove ? (span[0] + span[1]) / 2 : span.back();
        labels.push_back({feet, at});
    }
    return labels;
}

void drawMeasurementLabel(const std::vector<MeasurementLabel>& labels, QPainter& painter) {
    for (const auto& label : labels) {
        const QString text = QString::asprintf("%.1f ft", label.feet);
        const QSizeF size = DrawingText::measure(text, kBadgeTextSize, 900, 200);
        // The badge leaves 8 either side of the text and 4 above and below: text of 60 by 26 gets
        // a badge of 76 by 34 centred on the label's point. It is filled first so that the text
        // lies on top.
        const QRectF badge(label.at.x() - size.width() / 2 - 8, label.at.y() - (size.height() + 8) / 2, size.width() + 16,
                           size.height() + 8);
        QPainterPath shape;
        shape.addRoundedRect(badge, kBadgeRadius, kBadgeRadius);
        fillShape(painter, shape, FamilyStroke::black(kBadgeOpacity));
        DrawingText::draw(painter, text, kBadgeTextSize, Qt::white,
                          QRectF(badge.center().x() - size.width() / 2, badge.center().y() - size.height() / 2,
                                 size.width() + 1, size.height()),
                          true);
    }
}

} // namespace vantorel
