/*
 * Maps camera angles to their raw value, slug and localization key, and reads them back from text.
 * One table supplies the names, and names() looks a row up by the enum's number. JSON reading
 * accepts raw values only, while the loose lookup serves angle names in any letter case, and
 * display falls back to text that is still readable.
 */
#include "records/CameraAngle.h"

#include "records/Localized.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

struct AngleNames {
    std::string_view raw;
    std::string_view key;
    std::string_view slug;
    std::string_view spaced; // the raw value in lower case, also accepted when reading
};

// Row order must match the order of CameraAngle, since the enum value is the index. A new angle
// needs a row here and an entry in kAllCameraAngles, which the lookups walk through.
constexpr AngleNames kAngleNames[] = {
    {"Baseline", "camera.baseline", "baseline", "baseline"},
    {"Sideline", "camera.sideline", "sideline", "sideline"},
    {"Elevated", "camera.elevated", "elevated", "elevated"},
    {"Broadcast", "camera.broadcast", "broadcast", "broadcast"},
    {"Bench", "camera.bench", "bench", "bench"},
    {"Endzone", "camera.endzone", "endzone", "endzone"},
    {"Tactical High", "camera.tacticalHigh", "tactical_high", "tactical high"},
    {"Tactical Wide", "camera.tacticalWide", "tactical_wide", "tactical wide"},
};

const AngleNames& names(CameraAngle angle) { return kAngleNames[static_cast<size_t>(angle)]; }

} // namespace

std::string_view toString(CameraAngle angle) { return names(angle).raw; }
std::string_view slug(CameraAngle angle) { return names(angle).slug; }
std::string_view localizationKey(CameraAngle angle) { return names(angle).key; }

std::optional<CameraAngle> cameraAngleFromString(std::string_view raw) {
    for (const auto angle : kAllCameraAngles) {
        if (names(angle).raw == raw) return angle;
    }
    return std::nullopt;
}

// "Tactical High" becomes "tactical high" and matches the spaced form; "TACTICAL_HIGH" matches the
// slug. The lambda takes an unsigned char because tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::optional<CameraAngle> cameraAngleFromLooseName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto angle : kAllCameraAngles) {
        if (lower == names(angle).slug || lower == names(angle).spaced) return angle;
    }
    return std::nullopt;
}

std::string localizedName(CameraAngle angle, std::string_view locale) {
    return Localized::string(localizationKey(angle), locale);
}

std::string localizedName(CameraAngle angle) { return Localized::string(localizationKey(angle)); }

std::string angleDisplayName(std::string_view stored, std::string_view locale) {
    const auto angle = cameraAngleFromLooseName(stored);
    // An unknown name is returned exactly as stored, not in lower case.
    if (!angle) return std::string(stored);
    const std::string name = localizedName(*angle, locale);
    // Without a catalogue the key would show; the raw value reads better.
    return name == localizationKey(*angle) ? std::string(toString(*angle)) : name;
}

std::string angleDisplayName(std::string_view stored) { return angleDisplayName(stored, Localized::currentLocale()); }

void to_json(nlohmann::json& j, CameraAngle angle) { j = std::string(toString(angle)); }

void from_json(const nlohmann::json& j, CameraAngle& angle) {
    const auto parsed = cameraAngleFromString(j.get<std::string>());
    // A slug such as "tactical_high" also ends here. A JSON value that is not a string already
    // throws in get. In both cases `angle` keeps its value.
    if (!parsed) throw nlohmann::json::other_error::create(501, "unknown camera angle", &j);
    angle = *parsed;
}

} // namespace vantorel
