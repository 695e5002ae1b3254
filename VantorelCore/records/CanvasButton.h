#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/CanvasCategory.h"
#include "records/CanvasGeometry.h"
#include "support/Date.h"

namespace vantorel {

// What a canvas button stands for.
enum class CanvasButtonType { moment, layer, inactive };
inline constexpr CanvasButtonType kAllCanvasButtonTypes[] = {CanvasButtonType::moment, CanvasButtonType::layer,
                                                             CanvasButtonType::inactive};
std::string toString(CanvasButtonType type);
std::optional<CanvasButtonType> canvasButtonTypeFromString(std::string_view raw);
void to_json(nlohmann::json& j, CanvasButtonType type);
void from_json(const nlohmann::json& j, CanvasButtonType& type);

// How a moment button's moment ends: toggle runs until ended, instant lasts instantDuration.
enum class ButtonBehaviorType { toggle, instant };
inline constexpr ButtonBehaviorType kAllButtonBehaviorTypes[] = {ButtonBehaviorType::toggle,
                                                                 ButtonBehaviorType::instant};
std::string toString(ButtonBehaviorType type);
std::optional<ButtonBehaviorType> buttonBehaviorTypeFromString(std::string_view raw);
void to_json(nlohmann::json& j, ButtonBehaviorType type);
void from_json(const nlohmann::json& j, ButtonBehaviorType& type);

// One button placed on the blueprint canvas; x and y are its top-left corner.
struct CanvasButton {
    std::string id;
    std::string blueprintId;
    CanvasButtonType buttonType = CanvasButtonType::moment;
    std::optional<std::string> categoryId;
    std::optional<std::string> setId;
    std::string name;
    std::string color;
    std::optional<std::string> icon;
    std::optional<std::string> hotkey;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<ButtonBehaviorType> behaviorType;
    std::optional<double> instantDuration;
    std::optional<int64_t> leadSeconds;
    std::optional<int64_t> lagSeconds;
    std::optional<std::string> groupId;
    int64_t zIndex = 0;
    bool isLocked = false;
    Date createdAt;
    Date updatedAt;

    CanvasRect frame() const { return {x, y, width, height}; }
    CanvasPoint center() const { return {x + width / 2, y + height / 2}; }
    // The name of the first category with this button's categoryId, else the button's own name.
    std::string categoryName(const std::vector<CanvasCategory>& categories) const;

    bool operator==(const CanvasButton&) const = default;
};

void to_json(nlohmann::json& j, const CanvasButton& button);
void from_json(const nlohmann::json& j, CanvasButton& button);

} // namespace vantorel
