#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A pen stroke: the points the pointer passed through, joined by straight segments, unsmoothed.
class FreehandAnnotation final : public Annotation {
public:
    // The most points a stroke holds: a pen a minute on the canvas gives a few tens of thousands,
    // and each point costs every paint. A stroke ends there; a stored one past it is not read.
    static constexpr size_t kMaxPoints = 100'000;

    FreehandAnnotation(AnnotationCommon common, std::vector<QPointF> points);

    AnnotationKind kind() const override { return AnnotationKind::freehand; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<FreehandAnnotation>(*this); }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<FreehandAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    std::vector<QPointF> points;
};

} // namespace vantorel
