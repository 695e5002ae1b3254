#include "engines/annotation/kinds/PlayerIconAnnotation.h"

#include "engines/annotation/base/DrawingText.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/DrawingGeometry.h"

#include <algorithm>

#include <QPainter>

namespace vantorel {

PlayerIconAnnotation::PlayerIconAnnotation(AnnotationCommon common, std::vector<QPointF> c, std::string number,
                                           FloorMarkerShape shape, FloorMarkerSpin spin)
    : Annotation(std::move(common)), corners(std::move(c)), playerNumber(std::move(number)), markerShape_(shape),
      spin_(spin) {}

PlayerIconAnnotation::PlayerIconAnnotation(AnnotationCommon common, QPointF p, double size, std::string number,
                                           FloorMarkerShape shape, FloorMarkerSpin spin)
    : PlayerIconAnnotation(std::move(common),
                           {{p.x() - size / 2, p.y() - size / 2}, {p.x() + size / 2, p.y() - size / 2},
                            {p.x() + size / 2, p.y() + size / 2}, {p.x() - size / 2, p.y() + size / 2}},
                           std::move(number), shape, spin) {}

void PlayerIconAnnotation::drawFloorMarked(QPainter& painter, double, double spinPhase, double, double) const {
    if (!isVisible || corners.size() != 4) return;
    const QRectF box = DrawingGeometry::pointsBounds(corners);
    drawFloorMarkerLayer(painter, box, strokeWidth, markerShape_, spin_ != FloorMarkerSpin::off, color, spinPhase, opacity);
    if (playerNumber.empty()) return;
    drawMarkerLabel(painter, playerNumber, floorMarkerLayout(markerShape_, box, strokeWidth).ringRect,
                    FamilyStroke::faded(color, opacity));
}

void drawMarkerLabel(QPainter& painter, const std::string& label, const QRectF& ringRect, const QColor& color) {
    DrawingText::draw(painter, QString::fromStdString(label), markerLabelSize(ringRect), color,
                      markerLabelRect(label, ringRect), true);
}

} // namespace vantorel
