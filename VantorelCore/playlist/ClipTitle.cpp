/*
 * Builds a clip's title by collecting parts in a fixed order and joining them with a separator.
 * Layers are recognised by exact, case-sensitive type names, and where several shot or result
 * layers exist the first in the moment's list counts.
 */
#include "playlist/ClipTitle.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace vantorel {

namespace {

constexpr std::array<std::string_view, 3> kShotTypes = {"1-Point", "2-Point", "3-Point"};
constexpr std::string_view kDefaultShotType = "Play";
constexpr std::string_view kSeparator = " - ";

bool hasLayer(const Moment& moment, std::string_view type) {
    return std::ranges::any_of(moment.layers, [&](const Layer& l) { return l.layerType == type; });
}

} // namespace

std::string clipTitle(const Moment& moment) {
    std::string shotType(kDefaultShotType);
    if (const auto it = std::ranges::find_if(
            moment.layers, [](const Layer& l) { return std::ranges::find(kShotTypes, l.layerType) != kShotTypes.end(); });
        it != moment.layers.end())
        shotType = it->layerType;
    std::optional<std::string> result;
    if (const auto it = std::ranges::find_if(
            moment.layers, [](const Layer& l) { return l.layerType == "Made" || l.layerType == "Missed"; });
        it != moment.layers.end())
        result = it->layerType;

    std::vector<std::string> parts;
    if (hasLayer(moment, "Transition")) parts.emplace_back("Transition");
    parts.push_back(moment.momentCategory);
    // A result pulls in the default shot type: "Made" alone gives "Play Made", "2-Point" with
    // "Missed" gives "2-Point Missed". Without a result only a real shot type is shown.
    if (result) parts.push_back(shotType + " " + *result);
    else if (shotType != kDefaultShotType) parts.push_back(shotType);
    if (hasLayer(moment, "Assist") && result == "Made") parts.emplace_back("(Assist)");

    std::string title;
    for (const std::string& part : parts) {
        // Comparing addresses finds the first part even when its text is empty, so an empty
        // category still gets a separator after it.
        if (!title.empty() || &part != &parts.front()) title += kSeparator;
        title += part;
    }
    return title;
}

} // namespace vantorel
