/*
 * Converts the rule set, court mode and orientation to and from their text names, and looks up
 * their display titles. The text names also form the catalogue keys for rule sets and modes, so
 * changing one affects parsing, written text and title lookup together. Parsing matches exactly,
 * including case, and gives nothing for unknown text.
 */
#include "court/CourtRules.h"

#include <array>
#include <utility>

#include "records/Localized.h"

namespace vantorel {

namespace {

// Read in both directions, so a name written by toString parses back to the same value.
constexpr std::array<std::pair<CourtRules, std::string_view>, 6> kRules = {{
    {CourtRules::fiba, "fiba"},
    {CourtRules::nba, "nba"},
    {CourtRules::wnba, "wnba"},
    {CourtRules::ncaa, "ncaa"},
    {CourtRules::highSchool, "highSchool"},
    {CourtRules::youth, "youth"},
}};

} // namespace

std::string toString(CourtRules rules) {
    for (const auto& [value, name] : kRules)
        if (value == rules) return std::string(name);
    // Reached just for a value that is not in the table.
    return "fiba";
}

std::optional<CourtRules> courtRulesFromString(std::string_view text) {
    for (const auto& [value, name] : kRules)
        if (name == text) return value;
    return std::nullopt;
}

std::string toString(CourtMode mode) { return mode == CourtMode::full ? "full" : "half"; }

std::optional<CourtMode> courtModeFromString(std::string_view text) {
    if (text == "half") return CourtMode::half;
    if (text == "full") return CourtMode::full;
    return std::nullopt;
}

std::string toString(CourtOrientation orientation) {
    return orientation == CourtOrientation::baselineRight ? "baselineRight" : "baselineTop";
}

std::optional<CourtOrientation> courtOrientationFromString(std::string_view text) {
    if (text == "baselineTop") return CourtOrientation::baselineTop;
    if (text == "baselineRight") return CourtOrientation::baselineRight;
    return std::nullopt;
}

// The older names are translated first: "baselineBottom" becomes baselineTop and "baselineLeft"
// becomes baselineRight. Current names fall through to the strict parser, which does not accept
// the older ones.
std::optional<CourtOrientation> courtOrientationFromStoredValue(std::string_view text) {
    if (text == "baselineBottom") return CourtOrientation::baselineTop;
    if (text == "baselineLeft") return CourtOrientation::baselineRight;
    return courtOrientationFromString(text);
}

std::string localizedTitle(CourtRules rules, std::string_view locale) {
    const std::string key = "court.rules." + toString(rules); // the catalogue holds one key per value
    return Localized::string(key, locale);
}

std::string localizedTitle(CourtMode mode, std::string_view locale) {
    const std::string key = "court.mode." + toString(mode); // the catalogue holds one key per value
    return Localized::string(key, locale);
}

std::string localizedTitle(CourtOrientation orientation, std::string_view locale) {
    // The keys differ from the toString names, so orientation titles do not depend on them.
    return Localized::string(orientation == CourtOrientation::baselineRight ? "court.orientation.sideways"
                                                                            : "court.orientation.vertical",
                             locale);
}

std::string courtRulesMenuTitle(CourtRules rules, std::string_view locale) {
    // Here the English sentence itself is the lookup key, so editing its wording changes the key
    // too.
    if (rules == CourtRules::youth) return Localized::string("Youth (typical \u2014 check your gym)", locale);
    return localizedTitle(rules, locale);
}

} // namespace vantorel
