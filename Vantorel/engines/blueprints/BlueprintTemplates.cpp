/*
 * Turns constant tables of button rows, chosen by sport, into button lists and wraps them into new
 * blueprints. Ids and the creation date are made at call time, and a finished blueprint passes
 * through the grid layout when none of its buttons has a position. The sport's default name is
 * built in two places, which must agree for an existing default to be found again.
 */
#include "engines/blueprints/BlueprintTemplates.h"

#include <algorithm>
#include <cctype>

#include "engines/blueprints/BlueprintLayout.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

struct MomentRow {
    const char* name;
    const char* color;
    const char* hotkey; // null: none
};

// A null hotkey means none, as in MomentRow.
struct LayerRow {
    const char* layerType;
    const char* category;
    const char* color;
    const char* hotkey;
};

// Only layers are tabled for basketball; its moment buttons come from
// MomentButton::basketballButtons.
constexpr LayerRow kBasketballLayers[] = {
    {"2-Point", "Shot Type", "03A9F4", "2"}, {"3-Point", "Shot Type", "9C27B0", "3"},
    {"Made", "Result", "5ADC8C", "J"},       {"Missed", "Result", "FF5252", "K"},
    {"Shot", "Play Type", "2979FF", "U"},    {"Assist", "Play Type", "00BCD4", "I"},
    {"Q1", "Quarter", "9C27B0", nullptr},    {"Q2", "Quarter", "9C27B0", nullptr},
    {"Q3", "Quarter", "9C27B0", nullptr},    {"Q4", "Quarter", "9C27B0", nullptr},
};

// Row order is the order in the grid: the first four fill the top row, and "Free Kick" begins the
// second.
constexpr MomentRow kSoccerMoments[] = {
    {"Attack", "5ADC8C", "A"}, {"Defense", "FF5252", "D"}, {"Set Piece", "2979FF", "S"}, {"Corner", "FFD24C", "C"},
    {"Free Kick", "9C27B0", "F"}, {"Goal", "4CAF50", "G"}, {"Shot", "FF9800", nullptr},
};
constexpr LayerRow kSoccerLayers[] = {
    {"Goal", "Result", "4CAF50", nullptr}, {"Save", "Result", "FF5252", nullptr}, {"Miss", "Result", "FF9800", nullptr},
    {"Left", "Zone", "2979FF", nullptr},   {"Center", "Zone", "2979FF", nullptr}, {"Right", "Zone", "2979FF", nullptr},
    {"1st Half", "Half", "9C27B0", nullptr}, {"2nd Half", "Half", "9C27B0", nullptr},
};

constexpr MomentRow kGenericMoments[] = {
    {"Offense", "5ADC8C", "O"}, {"Defense", "FF5252", "D"}, {"Highlight", "FFD24C", "H"}, {"Review", "2979FF", "R"}};
constexpr LayerRow kGenericLayers[] = {
    {"Good", "Result", "5ADC8C", nullptr}, {"Bad", "Result", "FF5252", nullptr},
    {"Key Play", "Type", "2979FF", nullptr}, {"Turnover", "Type", "FF9800", nullptr}};

// The name is passed twice and therefore not moved, while colour and hotkey are used once and can
// be.
MomentButton momentButton(std::string name, std::string color, std::optional<std::string> hotkey) {
    return MomentButton::make(newUuidString(), name, name, std::move(color), std::move(hotkey), false,
                              MomentDurationType::eventBased, std::nullopt, MomentEventTrigger::manual(),
                              MomentEventTrigger::manual(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

// The row count is deduced from the array, so a table can grow without a change here. A null
// hotkey must become an empty optional first, since a std::string cannot be built from a null
// pointer.
template <size_t N>
std::vector<MomentButton> moments(const MomentRow (&rows)[N]) {
    std::vector<MomentButton> out;
    for (const auto& r : rows)
        out.push_back(momentButton(r.name, r.color, r.hotkey ? std::optional<std::string>(r.hotkey) : std::nullopt));
    return out;
}

template <size_t N>
std::vector<LayerButton> layers(const LayerRow (&rows)[N]) {
    std::vector<LayerButton> out;
    for (const auto& r : rows) {
        LayerButton b;
        b.id = newUuidString();
        b.layerType = r.layerType;
        b.category = r.category;
        b.color = r.color;
        // Assigning a null pointer to the string would be undefined, so the field is left unset
        // instead.
        if (r.hotkey) b.hotkey = r.hotkey;
        out.push_back(std::move(b));
    }
    return out;
}

std::string lowerCased(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes beyond ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Buttons that arrive with a position keep it: one placed button is enough to skip the grid.
Blueprint laidOut(Blueprint blueprint) {
    return BlueprintLayout::needsInitialLayout(blueprint) ? BlueprintLayout::arrangedInGrid(blueprint, false)
                                                          : blueprint;
}

} // namespace

std::pair<std::vector<MomentButton>, std::vector<LayerButton>> BlueprintTemplates::sportTemplate(
    const std::string& sport) {
    const auto key = lowerCased(sport);
    if (key == "basketball") {
        // Only name, colour and hotkey are taken over; going through momentButton gives each
        // button a new id and manual triggers.
        std::vector<MomentButton> out;
        for (const auto& b : MomentButton::basketballButtons())
            out.push_back(momentButton(b.name, b.color, b.hotkey));
        return {out, layers(kBasketballLayers)};
    }
    if (key == "soccer" || key == "football") return {moments(kSoccerMoments), layers(kSoccerLayers)};
    return {moments(kGenericMoments), layers(kGenericLayers)};
}

Blueprint BlueprintTemplates::sportDefault(const std::string& sport, bool isDefault) {
    // These two names hide the helper templates moments and layers for the rest of the function.
    auto [moments, layers] = sportTemplate(sport);
    Blueprint b;
    b.id = newUuidString();
    // The sport is used as spelled by the caller, so "Soccer" and "soccer" share a button set but
    // give differently named blueprints. sportDefaultEntry looks for this same text.
    b.name = sport + " Default";
    b.moments = std::move(moments);
    b.layers = std::move(layers);
    b.createdAt = Date::now();
    b.isDefault = isDefault;
    return laidOut(std::move(b));
}

// The given moment buttons keep their ids and any positions. If one of them is placed, the
// blueprint is returned without a grid layout.
Blueprint BlueprintTemplates::defaultBlueprint(std::vector<MomentButton> moments, const std::string& sport) {
    if (moments.empty()) return sportDefault(sport, true);
    Blueprint b;
    b.id = newUuidString();
    b.name = "Default Blueprint";
    b.moments = std::move(moments);
    b.layers = LayerButton::standardLayers();
    b.createdAt = Date::now();
    return laidOut(std::move(b));
}

std::variant<BlueprintTemplates::ExistingId, BlueprintTemplates::NameToCreate> BlueprintTemplates::sportDefaultEntry(
    const std::string& sport, const std::vector<Blueprint>& library) {
    const std::string name = sport + " Default";
    // The first match in library order wins, and case counts: "soccer" does not find "Soccer
    // Default".
    for (const auto& b : library)
        if (b.name == name) return ExistingId{b.id};
    return NameToCreate{name};
}

} // namespace vantorel
