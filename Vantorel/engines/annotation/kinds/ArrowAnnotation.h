#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The arrow's line ends. Stored as "Rounded" or "Square".
enum class EndCapStyle { rounded, square };
std::string_view toString(EndCapStyle style);
// "Square" gives square; anything else, or nothing, rounded (no stored arrow is refused).
EndCapStyle endCapStyleFromStored(std::string_view raw);

// A straight arrow from a tail to a tip with an open head of two arms.
class ArrowAnnotation final : public Annotation {
public:
    ArrowAnnotation(AnnotationCommon common, QPointF startPoint, QPointF endPoint, EndCapStyle endCapStyle);

    AnnotationKind kind() const override { return AnnotationKind::arrow; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<ArrowAnnotation>(*this); }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<ArrowAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPointF startPoint;
    QPointF endPoint;
    EndCapStyle endCapStyle = EndCapStyle::rounded;
};

} // namespace vantorel
