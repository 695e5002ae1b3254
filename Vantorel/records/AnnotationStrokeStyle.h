#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// How a drawing's outline is stroked. Stored as "solid", "dashed", "shaded".
enum class AnnotationStrokeStyle { solid, dashed, shaded };

inline constexpr std::array<AnnotationStrokeStyle, 3> kAllAnnotationStrokeStyles = {
    AnnotationStrokeStyle::solid, AnnotationStrokeStyle::dashed, AnnotationStrokeStyle::shaded};

std::string_view toString(AnnotationStrokeStyle style);
std::optional<AnnotationStrokeStyle> annotationStrokeStyleFromString(std::string_view raw);
// The English name, which is also the translation id ("Dashed").
const char* displayKey(AnnotationStrokeStyle style);
// The name in the language chosen in the settings.
QString displayName(AnnotationStrokeStyle style);

void to_json(nlohmann::json& j, AnnotationStrokeStyle style);
void from_json(const nlohmann::json& j, AnnotationStrokeStyle& style);

} // namespace vantorel
