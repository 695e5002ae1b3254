#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The filters of a playlist the assistant proposes; an absent field selects nothing out.
struct VelAIFilters {
    std::optional<std::vector<std::string>> games; // game labels
    std::optional<std::vector<std::string>> momentCategories;
    std::optional<std::vector<std::string>> layerValues; // types, values or "type = value"
    std::optional<std::vector<int64_t>> quarters;
    std::optional<std::vector<std::string>> playerNames;
    std::optional<double> minDurationS;
    std::optional<double> maxDurationS;
    std::optional<std::string> sortBy; // "duration" or "time"
    std::optional<bool> descending;
    std::optional<int64_t> limit;

    // Missing and null keys are absent; a value of the wrong type throws VelAIDecodingError.
    static VelAIFilters decode(const nlohmann::json& json, const std::string& path = "filters");

    bool operator==(const VelAIFilters&) const = default;
};

} // namespace vantorel
