#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// A column the user adds to one game's moments table; its cells are layers whose layerType is
// the column's name.
struct CustomColumn {
    std::string id;
    std::string gameId;
    std::string name;
    std::string colorHex;
    int64_t sortOrder = 0;
    Date createdAt;
};

void to_json(nlohmann::json& j, const CustomColumn& column);
void from_json(const nlohmann::json& j, CustomColumn& column);

} // namespace vantorel
