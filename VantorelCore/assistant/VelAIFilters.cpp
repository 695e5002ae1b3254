/*
 * Reads the assistant's playlist filters from JSON. The decoder first checks that the value is an
 * object, then passes each key through one shared template together with the reader for its type.
 * The template leaves the field empty when the lookup finds nothing and otherwise hands the reader
 * the value and its extended path.
 */
#include "assistant/VelAIFilters.h"

#include "assistant/VelAIDecodingError.h"

namespace vantorel {

namespace {

// The result type follows from what the reader returns: with filterIntegers it is an optional
// vector of int64_t. A new filter type therefore needs only a reader taking a value and a path.
template <typename Read>
auto optionalFilter(const nlohmann::json& j, const std::string& path, const char* key, Read read)
    -> std::optional<decltype(read(j, path))> {
    const auto* value = velaiwire::optional(j, path, key);
    if (!value) return std::nullopt;
    return read(*value, velaiwire::keyPath(path, key));
}

std::vector<std::string> filterTexts(const nlohmann::json& v, const std::string& path) {
    return velaiwire::array(v, path, velaiwire::string);
}

std::vector<int64_t> filterIntegers(const nlohmann::json& v, const std::string& path) {
    return velaiwire::array(v, path, velaiwire::integer);
}

} // namespace

VelAIFilters VelAIFilters::decode(const nlohmann::json& j, const std::string& path) {
    velaiwire::expectObject(j, path);
    VelAIFilters f;
    f.games = optionalFilter(j, path, "games", filterTexts);
    f.momentCategories = optionalFilter(j, path, "moment_categories", filterTexts);
    f.layerValues = optionalFilter(j, path, "layer_values", filterTexts);
    f.quarters = optionalFilter(j, path, "quarters", filterIntegers);
    f.playerNames = optionalFilter(j, path, "player_names", filterTexts);
    f.minDurationS = optionalFilter(j, path, "min_duration_s", velaiwire::number);
    f.maxDurationS = optionalFilter(j, path, "max_duration_s", velaiwire::number);
    f.sortBy = optionalFilter(j, path, "sort_by", velaiwire::string);
    f.descending = optionalFilter(j, path, "descending", velaiwire::boolean);
    f.limit = optionalFilter(j, path, "limit", velaiwire::integer);
    return f;
}

} // namespace vantorel
