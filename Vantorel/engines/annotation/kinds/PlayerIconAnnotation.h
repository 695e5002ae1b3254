#pragma once

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/kinds/FloorMarker.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// One player marked on the floor: a ring or hexagon under the feet, with the jersey number in it.
class PlayerIconAnnotation final : public Annotation, public FloorMarkedAnnotation {
public:
    PlayerIconAnnotation(AnnotationCommon common, std::vector<QPointF> corners, std::string playerNumber,
                         FloorMarkerShape markerShape, FloorMarkerSpin spin);
    // The square of half-side iconSize / 2 around `position` (older stored rows).
    PlayerIconAnnotation(AnnotationCommon common, QPointF position, double iconSize, std::string playerNumber,
                         FloorMarkerShape markerShape, FloorMarkerSpin spin);

    AnnotationKind kind() const override { return AnnotationKind::playerIcon; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<PlayerIconAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override { return {}; }
    FloorMarkedAnnotation* floorMarked() override { return this; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<PlayerIconAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override { drawFloorMarked(painter, atMs, 0, 0, 1); }

    FloorMarkerShape markerShape() const override { return markerShape_; }
    void setMarkerShape(FloorMarkerShape shape) override { markerShape_ = shape; }
    FloorMarkerSpin spin() const override { return spin_; }
    void setSpin(FloorMarkerSpin spin) override { spin_ = spin; }
    void drawFloorMarked(QPainter& painter, double atMs, double spinPhase, double pulsePhase,
                         double closingProgress) const override;

    std::vector<QPointF> corners; // top-left, clockwise
    std::string playerNumber;     // empty shows no number

private:
    FloorMarkerShape markerShape_ = FloorMarkerShape::ring;
    FloorMarkerSpin spin_ = FloorMarkerSpin::off;
};

// A label of a floor marker: bold, at least 10 units, centred in the marker's ring.
void drawMarkerLabel(QPainter& painter, const std::string& label, const QRectF& ringRect, const QColor& color);

} // namespace vantorel
