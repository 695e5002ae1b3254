#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The criteria a playlist was generated from. An absent list and an empty one both place no
// condition; `sets` is recorded but matches nothing.
struct PlaylistFilters {
    std::optional<std::vector<std::string>> playerIds;
    std::optional<std::vector<std::string>> momentCategories;
    std::optional<std::vector<std::string>> layerTypes;
    std::optional<std::vector<int64_t>> quarters;
    std::optional<std::vector<std::string>> outcomes;
    std::optional<std::vector<std::string>> sets;
    std::optional<double> minDuration; // seconds
    std::optional<double> maxDuration; // seconds

    bool hasActiveFilters() const;
    // "2 player(s) · A, B · Q1, Q3", or "No filters".
    std::string summary() const;

    bool operator==(const PlaylistFilters&) const = default;
};

void to_json(nlohmann::json& j, const PlaylistFilters& filters);
void from_json(const nlohmann::json& j, PlaylistFilters& filters);

} // namespace vantorel
