/*
 * Sorts free category names into offense or defense and decides whether a filter on such names
 * takes in a given category. Names are trimmed and lower-cased, then looked up in two fixed
 * tables. The caller first gathers the exact sides from the categories in play with
 * exactPossessionSides, and passes that set on to possessionSide or possessionSideMatches, where
 * it switches off the synonyms of those sides.
 */
#include "assistant/PossessionSide.h"

#include <algorithm>
#include <array>

#include "assistant/QueryText.h"

namespace vantorel {

namespace {

// Entries must be in lower case, since they are compared with a lower-cased key. The plain side
// name has to stay in its table too, because possessionSide starts from this lookup even for exact
// names.
constexpr std::array kOffenseNames = {"offense", "offence", "half court offence", "transition offence",
                                      "press break", "set play"};
constexpr std::array kDefenseNames = {"defense", "defence", "out of possession", "defensive set"};

// Spaces and tabs only: a line break is part of the name.
std::string_view trimmedSide(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank or empty text gives an empty view, which equals no side and no synonym.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool sameLettersIgnoringCase(std::string_view a, std::string_view b) {
    return querytext::lowerCased(a) == querytext::lowerCased(b);
}

std::string loweredSide(std::string_view text) { return querytext::lowerCased(text); }

} // namespace

std::string toString(PossessionSide side) { return side == PossessionSide::offense ? "Offense" : "Defense"; }

std::optional<PossessionSide> possessionSideFromString(std::string_view raw) {
    for (auto side : kAllPossessionSides)
        if (toString(side) == raw) return side;
    return std::nullopt;
}

std::optional<PossessionSide> exactPossessionSide(std::string_view name) {
    const auto core = trimmedSide(name);
    for (auto side : kAllPossessionSides)
        if (sameLettersIgnoringCase(core, toString(side))) return side;
    return std::nullopt;
}

std::set<PossessionSide> exactPossessionSides(const std::vector<std::string>& names) {
    std::set<PossessionSide> sides;
    for (const auto& name : names)
        if (auto side = exactPossessionSide(name)) sides.insert(*side);
    return sides;
}

std::optional<PossessionSide> possessionSideOfCategory(std::string_view name) {
    const std::string key = loweredSide(trimmedSide(name));
    if (std::find(kOffenseNames.begin(), kOffenseNames.end(), key) != kOffenseNames.end())
        return PossessionSide::offense;
    if (std::find(kDefenseNames.begin(), kDefenseNames.end(), key) != kDefenseNames.end())
        return PossessionSide::defense;
    return std::nullopt;
}

std::optional<PossessionSide> possessionSide(std::string_view category, const std::set<PossessionSide>& exactSides) {
    const auto side = possessionSideOfCategory(category);
    // With offense among the exact sides, "Press Break" gets no side while " offense " keeps its
    // own. With an empty set, both are offense.
    if (!side || !exactSides.contains(*side)) return side;
    if (sameLettersIgnoringCase(trimmedSide(category), toString(*side))) return side;
    return std::nullopt;
}

bool possessionSideMatches(std::string_view category, const std::vector<std::string>& selected,
                           const std::set<PossessionSide>& exactSides) {
    // A category picked by its own name matches whatever its side, even when it has none. Neither
    // text is trimmed here.
    for (const auto& name : selected)
        if (sameLettersIgnoringCase(name, category)) return true;
    const auto side = possessionSide(category, exactSides);
    if (!side) return false;
    // The side route needs the exact spelling from toString among the selected names: selecting
    // "Offense" takes in "Set Play" as long as offense is not an exact side.
    return std::find(selected.begin(), selected.end(), toString(*side)) != selected.end();
}

} // namespace vantorel
