#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>
#include <QSizeF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A caption: bold text on a dark rounded box; `opacity` is the box's strength, the letters are
// drawn in `color` as it is.
class TextAnnotation final : public Annotation {
public:
    static constexpr double kDefaultFontSize = 24;

    TextAnnotation(AnnotationCommon common, QPointF position, std::string text, double fontSize);

    AnnotationKind kind() const override { return AnnotationKind::text; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<TextAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override { return {}; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<TextAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    // The caption's size measured within 800 × 10000 drawing units.
    QSizeF measuredSize() const;

    QPointF position; // top-left of the text; the box reaches 8 beyond
    std::string text;
    double fontSize = kDefaultFontSize;

private:
    // Laying text out is the costly part of a frame; the last measurement is kept.
    mutable std::string measuredText_;
    mutable double measuredFontSize_ = -1;
    mutable QSizeF measured_;
};

} // namespace vantorel
