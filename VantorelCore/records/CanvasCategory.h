#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// A named colour group of buttons on a blueprint canvas.
struct CanvasCategory {
    std::string id;
    std::string blueprintId;
    std::string name;
    std::string color;
    int64_t displayOrder = 0;
    Date createdAt;
    Date updatedAt;

    bool operator==(const CanvasCategory&) const = default;
};

void to_json(nlohmann::json& j, const CanvasCategory& category);
void from_json(const nlohmann::json& j, CanvasCategory& category);

} // namespace vantorel
