#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// A named, coloured group that buttons and moments are filed under.
struct MomentCategory {
    std::string id;
    std::string name;
    std::string color;
    int64_t sortOrder = 0;
    Date createdAt;
    std::optional<Date> modifiedAt; // absent until the category is changed

    bool operator==(const MomentCategory&) const = default;
};

void to_json(nlohmann::json& j, const MomentCategory& category);
void from_json(const nlohmann::json& j, MomentCategory& category);

// The two categories a new list starts from, each made once per run with a fresh id.
struct DefaultCategories {
    static const MomentCategory& offense();
    static const MomentCategory& defense();
    static std::vector<MomentCategory> all();
};

} // namespace vantorel
