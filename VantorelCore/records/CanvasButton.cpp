/*
 * Turns canvas buttons and their two enums into JSON and back, and picks the category label of a
 * button. Each enum has one table of value and text pairs, which the text and JSON functions
 * share, so both directions use the same spelling. The button's own converters rely on those enum
 * converters for buttonType and behaviorType. A field has to be written and read under the same
 * key, so changes to one converter belong in the other too.
 */
#include "records/CanvasButton.h"

#include <nlohmann/json.hpp>

#include "records/EnumText.h"
#include "records/RecordJson.h"

namespace vantorel {

namespace {

using namespace std::string_view_literals;

// These texts are the stored form of the enum. Renaming one changes what is written and stops
// older data with the former text from matching; a new enumerator needs a row here.
constexpr std::pair<CanvasButtonType, std::string_view> kButtonTypeNames[] = {
    {CanvasButtonType::moment, "moment"sv},
    {CanvasButtonType::layer, "layer"sv},
    {CanvasButtonType::inactive, "inactive"sv}};

constexpr std::pair<ButtonBehaviorType, std::string_view> kBehaviorNames[] = {
    {ButtonBehaviorType::toggle, "toggle"sv}, {ButtonBehaviorType::instant, "instant"sv}};

} // namespace

std::string toString(CanvasButtonType type) { return enumtext::toRaw<CanvasButtonType>(kButtonTypeNames, type); }
// Gives an optional, so a caller can handle text without a match, whereas from_json has to produce
// a value.
std::optional<CanvasButtonType> canvasButtonTypeFromString(std::string_view raw) {
    return enumtext::fromRaw<CanvasButtonType>(kButtonTypeNames, raw);
}
void to_json(nlohmann::json& j, CanvasButtonType type) { j = toString(type); }
void from_json(const nlohmann::json& j, CanvasButtonType& type) {
    type = enumtext::fromJson<CanvasButtonType>(kButtonTypeNames, j);
}

std::string toString(ButtonBehaviorType type) { return enumtext::toRaw<ButtonBehaviorType>(kBehaviorNames, type); }
std::optional<ButtonBehaviorType> buttonBehaviorTypeFromString(std::string_view raw) {
    return enumtext::fromRaw<ButtonBehaviorType>(kBehaviorNames, raw);
}
void to_json(nlohmann::json& j, ButtonBehaviorType type) { j = toString(type); }
void from_json(const nlohmann::json& j, ButtonBehaviorType& type) {
    type = enumtext::fromJson<ButtonBehaviorType>(kBehaviorNames, j);
}

// A categoryId that matches none of the given categories is treated like a missing one. A match
// wins even if its name is empty, so the fallback depends on the id, not on the text found.
std::string CanvasButton::categoryName(const std::vector<CanvasCategory>& categories) const {
    if (categoryId) {
        for (const auto& category : categories) {
            if (category.id == *categoryId) return category.name;
        }
    }
    return name;
}

// Starts from a fresh object, so anything j held before is gone. Optional fields go through put,
// the others are assigned directly.
void to_json(nlohmann::json& j, const CanvasButton& b) {
    using recordjson::put;
    j = nlohmann::json::object();
    j["id"] = b.id;
    j["blueprintId"] = b.blueprintId;
    j["buttonType"] = b.buttonType;
    put(j, "categoryId", b.categoryId);
    put(j, "setId", b.setId);
    j["name"] = b.name;
    j["color"] = b.color;
    put(j, "icon", b.icon);
    put(j, "hotkey", b.hotkey);
    j["x"] = b.x;
    j["y"] = b.y;
    j["width"] = b.width;
    j["height"] = b.height;
    put(j, "behaviorType", b.behaviorType);
    put(j, "instantDuration", b.instantDuration);
    put(j, "leadSeconds", b.leadSeconds);
    put(j, "lagSeconds", b.lagSeconds);
    put(j, "groupId", b.groupId);
    j["zIndex"] = b.zIndex;
    j["isLocked"] = b.isLocked;
    j["createdAt"] = b.createdAt;
    j["updatedAt"] = b.updatedAt;
}

void from_json(const nlohmann::json& j, CanvasButton& out) {
    using recordjson::optional;
    using recordjson::required;
    // Fields are read into a local button and moved to out at the end, so an exception halfway
    // leaves the caller's button as it was.
    CanvasButton b;
    b.id = required<std::string>(j, "id");
    b.blueprintId = required<std::string>(j, "blueprintId");
    b.buttonType = required<CanvasButtonType>(j, "buttonType");
    b.categoryId = optional<std::string>(j, "categoryId");
    b.setId = optional<std::string>(j, "setId");
    b.name = required<std::string>(j, "name");
    b.color = required<std::string>(j, "color");
    b.icon = optional<std::string>(j, "icon");
    b.hotkey = optional<std::string>(j, "hotkey");
    b.x = required<double>(j, "x");
    b.y = required<double>(j, "y");
    b.width = required<double>(j, "width");
    b.height = required<double>(j, "height");
    // Stays optional apart from buttonType: no check here ties behaviorType, instantDuration and
    // the type of button together, so code using them must handle combinations such as instant
    // without a duration.
    b.behaviorType = optional<ButtonBehaviorType>(j, "behaviorType");
    b.instantDuration = optional<double>(j, "instantDuration");
    b.leadSeconds = optional<int64_t>(j, "leadSeconds");
    b.lagSeconds = optional<int64_t>(j, "lagSeconds");
    b.groupId = optional<std::string>(j, "groupId");
    b.zIndex = required<int64_t>(j, "zIndex");
    b.isLocked = required<bool>(j, "isLocked");
    b.createdAt = required<Date>(j, "createdAt");
    b.updatedAt = required<Date>(j, "updatedAt");
    out = std::move(b);
}

} // namespace vantorel
