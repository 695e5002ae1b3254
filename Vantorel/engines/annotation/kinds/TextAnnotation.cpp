/*
 * Measures a caption, paints a rounded box around the measured size and lays the letters over it.
 * Measuring and drawing use the same text and font size, which keeps box and letters matched.
 */
#include "engines/annotation/kinds/TextAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/DrawingText.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

constexpr double kPadding = 8;
constexpr double kCornerRadius = 4;
constexpr double kBoxOpacity = 0.6;
constexpr double kMaxWidth = 800;
constexpr double kMaxHeight = 10000;

} // namespace

TextAnnotation::TextAnnotation(AnnotationCommon common, QPointF p, std::string t, double size)
    : Annotation(std::move(common)), position(p), text(std::move(t)), fontSize(size) {}

QSizeF TextAnnotation::measuredSize() const {
    // The text and font size are public and change without a setter, so they are compared here at
    // each call. The starting size of -1 forces a first measurement even for an empty text. A new
    // input to the measurement must join this comparison, or a stale size would be returned.
    if (measuredText_ != text || measuredFontSize_ != fontSize) {
        measured_ = DrawingText::measure(QString::fromStdString(text), fontSize, kMaxWidth, kMaxHeight);
        measuredText_ = text;
        measuredFontSize_ = fontSize;
    }
    return measured_;
}

std::shared_ptr<TextAnnotation> TextAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number, drawing_data::text;
    const auto position = point(member(data, "position"));
    // A caption needs a place; its text and font size have defaults.
    if (!position) return nullptr;
    return std::make_shared<TextAnnotation>(std::move(common), *position, text(member(data, "text")).value_or("Text"),
                                            number(member(data, "fontSize")).value_or(24));
}

void TextAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible) return;
    const QSizeF size = measuredSize();
    QPainterPath box;
    // Padding counts twice in the size: a 100 × 30 text at (20, 20) gets a 116 × 46 box from (12,
    // 12).
    box.addRoundedRect(QRectF(position.x() - kPadding, position.y() - kPadding, size.width() + 2 * kPadding,
                              size.height() + 2 * kPadding),
                       kCornerRadius, kCornerRadius);
    // The box goes first, as later painting covers earlier.
    fillShape(painter, box, FamilyStroke::black(kBoxOpacity * opacity));
    DrawingText::draw(painter, QString::fromStdString(text), fontSize, color, QRectF(position, size), false);
}

} // namespace vantorel
