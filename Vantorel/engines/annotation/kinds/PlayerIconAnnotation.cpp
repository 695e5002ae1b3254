/*
 * Paints a floor marker in the box around four corners and, when there is one, a text label placed
 * from the marker's ring. fromData takes its corners from the stored data, with a square around a
 * stored position as the alternative. drawFloorMarked then works from the corners alone, so a
 * position and size are not kept once the object is built.
 */
#include "engines/annotation/kinds/PlayerIconAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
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

// p is the middle and size the full side: p = (100, 100) with size 40 gives corners from 80 to
// 120, clockwise on screen from the top left.
PlayerIconAnnotation::PlayerIconAnnotation(AnnotationCommon common, QPointF p, double size, std::string number,
                                           FloorMarkerShape shape, FloorMarkerSpin spin)
    : PlayerIconAnnotation(std::move(common),
                           {{p.x() - size / 2, p.y() - size / 2}, {p.x() + size / 2, p.y() - size / 2},
                            {p.x() + size / 2, p.y() + size / 2}, {p.x() - size / 2, p.y() + size / 2}},
                           std::move(number), shape, spin) {}

std::shared_ptr<PlayerIconAnnotation> PlayerIconAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number, drawing_data::text;
    const auto corners = drawing_data::storedCorners(data, [&]() -> std::optional<std::vector<QPointF>> {
        const auto position = point(member(data, "position"));
        if (!position) return std::nullopt;
        const auto size = number(member(data, "iconSize"));
        // The stored size is a full side and is halved here: 60 gives 30, while a missing size
        // gives 40, the same as a stored 80.
        return squareAround(*position, size ? *size * 0.5 : 40);
    });
    if (!corners) return nullptr;
    // A missing number becomes "0", which is drawn as a label; only an empty string leaves the
    // marker bare.
    return std::make_shared<PlayerIconAnnotation>(std::move(common), *corners,
                                                  text(member(data, "playerNumber")).value_or("0"),
                                                  storedMarkerShape(data), storedSpin(data));
}

void PlayerIconAnnotation::drawFloorMarked(QPainter& painter, double, double spinPhase, double, double) const {
    // Any count of corners other than four draws nothing.
    if (!isVisible || corners.size() != 4) return;
    const QRectF box = DrawingGeometry::pointsBounds(corners);
    // The marker goes down first so that the label lies over it. It takes colour and opacity
    // separately, while the label's colour has the opacity already worked in.
    drawFloorMarkerLayer(painter, box, strokeWidth, markerShape_, spin_ != FloorMarkerSpin::off, color, spinPhase, opacity);
    if (playerNumber.empty()) return;
    // The layout must get the same shape, box and stroke width as the marker above, or the label
    // would be placed for a different ring.
    drawMarkerLabel(painter, playerNumber, floorMarkerLayout(markerShape_, box, strokeWidth).ringRect,
                    FamilyStroke::faded(color, opacity));
}

// The text size follows from the ring alone, the text's rectangle from the label as well. The
// label is read as UTF-8.
void drawMarkerLabel(QPainter& painter, const std::string& label, const QRectF& ringRect, const QColor& color) {
    DrawingText::draw(painter, QString::fromStdString(label), markerLabelSize(ringRect), color,
                      markerLabelRect(label, ringRect), true);
}

} // namespace vantorel
