#pragma once

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/kinds/FrameDimmingAnnotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A round lens: the renderer puts the enlarged picture inside; the drawing is the ring and a
// small crosshair, and the rest of the frame is slightly darkened.
class MagnifierAnnotation final : public Annotation, public FrameDimmingAnnotation {
public:
    static constexpr double kDefaultZoom = 2;

    MagnifierAnnotation(AnnotationCommon common, std::vector<QPointF> corners, double zoomFactor);
    // The square of half-side `radius` around `center`.
    MagnifierAnnotation(AnnotationCommon common, QPointF center, double radius, double zoomFactor);

    AnnotationKind kind() const override { return AnnotationKind::magnifier; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<MagnifierAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override { return {}; }
    FrameDimmingAnnotation* frameDimming() override { return this; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<MagnifierAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPointF lensCenter() const;
    double lensRadius() const; // half the box's width
    QRectF lensSquare() const;

    QPainterPath dimmingCutout() const override;
    double dimmingOpacity() const override;

    std::vector<QPointF> corners;
    double zoomFactor = kDefaultZoom;
};

// Draws `image` into `rect` within `circle` (both in the painter's coordinates), as the painter
// draws it clipped to the circle with smooth pixmap transforms: the same bilinear samples, put
// down through the circle's coverage. Only the circle's pixels are sampled. False (nothing
// drawn) where the painter must draw it: outside the plain case of CoverageFill.h, a painter at
// less than full opacity, a placement that is not upright, enlarges more than eightfold or reduces
// to less than half, a picture other than 32-bit premultiplied or opaque.
bool drawLensPicture(QPainter& painter, const QPainterPath& circle, const QImage& image, const QRectF& rect);

} // namespace vantorel
