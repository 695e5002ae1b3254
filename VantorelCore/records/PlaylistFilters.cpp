/*
 * Describes and stores the criteria a playlist was generated from. An absent list and an empty one
 * are treated alike when asking whether filters are active and when building the summary, both
 * through nonEmpty(). The clips themselves are not filtered here.
 */
#include "records/PlaylistFilters.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

namespace {

template <typename T>
bool nonEmpty(const std::optional<std::vector<T>>& list) {
    return list && !list->empty();
}

// Puts the separator between items only, so one item comes back unchanged and an empty list gives
// an empty text.
std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

} // namespace

bool PlaylistFilters::hasActiveFilters() const {
    // The durations are tested for presence and not for value, so a minimum of 0 counts as an
    // active filter.
    return nonEmpty(playerIds) || nonEmpty(momentCategories) || nonEmpty(layerTypes) || nonEmpty(quarters) ||
           nonEmpty(outcomes) || nonEmpty(sets) || minDuration || maxDuration;
}

std::string PlaylistFilters::summary() const {
    std::vector<std::string> parts;
    if (nonEmpty(playerIds)) parts.push_back(std::to_string(playerIds->size()) + " player(s)");
    if (nonEmpty(momentCategories)) parts.push_back(joined(*momentCategories, ", "));
    if (nonEmpty(layerTypes)) parts.push_back(joined(*layerTypes, ", "));
    if (nonEmpty(quarters)) {
        std::vector<std::string> numbers;
        for (const auto q : *quarters) numbers.push_back(std::to_string(q));
        // The first "Q" comes from the prefix and the others from the separator: 1 and 3 give "Q1,
        // Q3".
        parts.push_back("Q" + joined(numbers, ", Q"));
    }
    if (nonEmpty(outcomes)) parts.push_back(joined(*outcomes, ", "));
    if (parts.empty()) return "No filters";
    // Commas separate values within one criterion and the middle dot separates criteria, so the
    // groups stay distinguishable.
    return joined(parts, " \u00B7 ");
}

void to_json(nlohmann::json& j, const PlaylistFilters& f) {
    using recordjson::put;
    j = nlohmann::json::object();
    put(j, "playerIds", f.playerIds);
    put(j, "momentCategories", f.momentCategories);
    put(j, "layerTypes", f.layerTypes);
    put(j, "quarters", f.quarters);
    put(j, "outcomes", f.outcomes);
    put(j, "sets", f.sets);
    put(j, "minDuration", f.minDuration);
    put(j, "maxDuration", f.maxDuration);
}

void from_json(const nlohmann::json& j, PlaylistFilters& out) {
    using recordjson::optional;
    // Every key is optional, so no required read would turn away a value of another kind, such as
    // an array; the type is therefore checked first. An empty object is valid and means no
    // conditions.
    if (!j.is_object()) recordjson::wrongType(j, "object");
    PlaylistFilters f;
    f.playerIds = optional<std::vector<std::string>>(j, "playerIds");
    f.momentCategories = optional<std::vector<std::string>>(j, "momentCategories");
    f.layerTypes = optional<std::vector<std::string>>(j, "layerTypes");
    f.quarters = optional<std::vector<int64_t>>(j, "quarters");
    f.outcomes = optional<std::vector<std::string>>(j, "outcomes");
    f.sets = optional<std::vector<std::string>>(j, "sets");
    f.minDuration = optional<double>(j, "minDuration");
    f.maxDuration = optional<double>(j, "maxDuration");
    out = std::move(f);
}

} // namespace vantorel
