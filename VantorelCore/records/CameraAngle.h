#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The camera position a video of a game shows. JSON carries the raw value ("Tactical High"),
// video rows the slug ("tactical_high").
enum class CameraAngle { baseline, sideline, elevated, broadcast, bench, endzone, tacticalHigh, tacticalWide };

inline constexpr std::array<CameraAngle, 8> kAllCameraAngles = {
    CameraAngle::baseline, CameraAngle::sideline,     CameraAngle::elevated,    CameraAngle::broadcast,
    CameraAngle::bench,    CameraAngle::endzone,      CameraAngle::tacticalHigh, CameraAngle::tacticalWide};

std::string_view toString(CameraAngle angle); // the raw value
// Exact, case-sensitive match of a raw value.
std::optional<CameraAngle> cameraAngleFromString(std::string_view raw);
// Any letter case of a raw value or slug; no trimming ("Tactical_High" → tacticalHigh).
std::optional<CameraAngle> cameraAngleFromLooseName(std::string_view name);

std::string_view slug(CameraAngle angle);
std::string_view localizationKey(CameraAngle angle); // "camera.tacticalHigh"
std::string localizedName(CameraAngle angle, std::string_view locale);
std::string localizedName(CameraAngle angle);
// A stored angle name as the user reads it: a known angle in any letter case or as its slug
// ("sideline") by its name in `locale`; any other name as it was typed.
std::string angleDisplayName(std::string_view stored, std::string_view locale);
std::string angleDisplayName(std::string_view stored);

void to_json(nlohmann::json& j, CameraAngle angle);
void from_json(const nlohmann::json& j, CameraAngle& angle);

} // namespace vantorel
