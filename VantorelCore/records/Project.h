#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// An analysis's own row in its project database.
struct Project {
    std::string id;
    std::string name;
    std::optional<std::string> season;
    std::string sport;
    Date createdAt;
    Date modifiedAt;

    // The name, then a blank and the season when there is one.
    std::string displayName() const;

    bool operator==(const Project&) const = default;
};

void to_json(nlohmann::json& j, const Project& project);
void from_json(const nlohmann::json& j, Project& project);

} // namespace vantorel
