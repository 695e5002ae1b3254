/*
 * Converts stroke styles to and from their stored words and to the names shown to the user. The
 * stored words are apart from the display names, so a translation never touches saved data.
 */
#include "records/AnnotationStrokeStyle.h"
#include "records/Localized.h"

#include <QtGlobal>
#include <nlohmann/json.hpp>

namespace vantorel {

std::string_view toString(AnnotationStrokeStyle style) {
    switch (style) {
    case AnnotationStrokeStyle::solid: return "solid";
    case AnnotationStrokeStyle::dashed: return "dashed";
    case AnnotationStrokeStyle::shaded: return "shaded";
    }
    return "solid";
}

std::optional<AnnotationStrokeStyle> annotationStrokeStyleFromString(std::string_view raw) {
    // Searches the list of all styles through `toString`, so reading and writing share one
    // spelling. A style left out of that list could be written but not read back.
    for (const auto style : kAllAnnotationStrokeStyles) {
        if (toString(style) == raw) return style;
    }
    return std::nullopt;
}

const char* displayKey(AnnotationStrokeStyle style) {
    switch (style) {
    case AnnotationStrokeStyle::solid: return "Solid";
    case AnnotationStrokeStyle::dashed: return "Dashed";
    case AnnotationStrokeStyle::shaded: return "Shaded";
    }
    return "Solid";
}

QString displayName(AnnotationStrokeStyle style) { return QString::fromStdString(Localized::string(displayKey(style))); }

void to_json(nlohmann::json& j, AnnotationStrokeStyle style) { j = std::string(toString(style)); }

void from_json(const nlohmann::json& j, AnnotationStrokeStyle& style) {
    const auto parsed = annotationStrokeStyleFromString(j.get<std::string>());
    // An unknown word throws before `style` is assigned, so the caller's value stays as it was.
    if (!parsed) throw nlohmann::json::other_error::create(501, "unknown stroke style", &j);
    style = *parsed;
}

} // namespace vantorel
