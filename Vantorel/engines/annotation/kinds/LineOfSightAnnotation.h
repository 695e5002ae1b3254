#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// What a player can see: a translucent cone from the player towards a target, a dashed centre
// line and a dot on the player.
class LineOfSightAnnotation final : public Annotation {
public:
    static constexpr double kNewSpread = 1.2;    // what the tool gives
    static constexpr double kStoredSpread = 0.4; // what a row without one reads as

    LineOfSightAnnotation(AnnotationCommon common, QPointF origin, QPointF target, double spreadAngle);

    AnnotationKind kind() const override { return AnnotationKind::lineOfSight; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<LineOfSightAnnotation>(*this); }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<LineOfSightAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPointF origin;
    QPointF target;
    double spreadAngle = kNewSpread; // full opening, radians
};

} // namespace vantorel
