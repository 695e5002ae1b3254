/*
 * Turns the JSON of one proposed action into the typed variant. The action's from_json reads the
 * type text, and readKnown matches it against the known kinds and builds the matching alternative
 * through the strict wire readers. Those throw on a missing key or a wrong type, while readKnown
 * returns nothing for a type it does not know; both outcomes end as Unsupported. The from_json for
 * filters alone catches nothing, so its errors reach the caller.
 */
#include "engines/assistant/ProposedAction.h"

#include "engines/assistant/WireReading.h"

namespace vantorel {

namespace {

using nlohmann::json;

// The list's name also goes to the element reader, so for "games": ["A", 3] the error says a
// string was expected for games, and the whole list is lost.
auto strings(const json& value, const char* what) { return wire::array<std::string>(value, what, wire::string); }
auto integers(const json& value, const char* what) { return wire::array<int64_t>(value, what, wire::integer); }

// A missing or null filter sets no condition, but one of the wrong type throws, which costs the
// whole action and not just that filter. An empty array stays a present, empty list, distinct from
// an absent one.
ProposedActionFilters readFilters(const json& j, const char* what) {
    wire::expectObject(j, what);
    ProposedActionFilters f;
    f.games = wire::optionalValue(j, "games", strings);
    f.momentCategories = wire::optionalValue(j, "moment_categories", strings);
    f.layerValues = wire::optionalValue(j, "layer_values", strings);
    f.quarters = wire::optionalValue(j, "quarters", integers);
    f.playerNames = wire::optionalValue(j, "player_names", strings);
    f.minDurationSeconds = wire::optionalValue(j, "min_duration_s", wire::number);
    f.maxDurationSeconds = wire::optionalValue(j, "max_duration_s", wire::number);
    f.sortBy = wire::optionalValue(j, "sort_by", wire::string);
    f.descending = wire::optionalValue(j, "descending", wire::boolean);
    f.limit = wire::optionalValue(j, "limit", wire::integer);
    return f;
}

ProposedAction::BlueprintMomentButton readMomentButton(const json& j, const char* what) {
    wire::expectObject(j, what);
    // The braces fill the fields by position, so the order here must follow the struct; colour and
    // hotkey share a type, and swapping them would still compile.
    return {wire::string(wire::required(j, "name"), "name"), wire::optionalValue(j, "color", wire::string),
            wire::optionalValue(j, "hotkey", wire::string), wire::optionalValue(j, "auto_duration_s", wire::number)};
}

// The moment name is taken as text only; it is not compared with the draft's moment buttons.
ProposedAction::BlueprintLayerButton readLayerButton(const json& j, const char* what) {
    wire::expectObject(j, what);
    return {wire::string(wire::required(j, "layer_type"), "layer_type"),
            wire::string(wire::required(j, "for_moment"), "for_moment")};
}

// The arguments of a known kind; throws when they cannot be read.
std::optional<ProposedAction::Kind> readKnown(const std::string& type, const json& action) {
    using A = ProposedAction;
    if (type == "create_playlist") {
        const json& args = wire::required(action, "args");
        return A::CreatePlaylist{wire::string(wire::required(args, "name"), "name"),
                                 readFilters(wire::required(args, "filters"), "filters")};
    }
    if (type == "play_moments") {
        const json& args = wire::required(action, "args");
        return A::PlayMoments{readFilters(wire::required(args, "filters"), "filters")};
    }
    if (type == "jump_to_time") {
        const json& args = wire::required(action, "args");
        return A::JumpToTime{wire::string(wire::required(args, "game"), "game"),
                             wire::number(wire::required(args, "video_time_s"), "video_time_s")};
    }
    if (type == "draft_blueprint") {
        const json& args = wire::required(action, "args");
        A::DraftBlueprint draft;
        draft.name = wire::string(wire::required(args, "name"), "name");
        draft.momentButtons = wire::array<A::BlueprintMomentButton>(wire::required(args, "moment_buttons"),
                                                                    "moment_buttons", readMomentButton);
        // Without layer buttons, or with null, the draft keeps an empty list, whereas the moment
        // buttons above must be an array, though it may be empty.
        if (const json* layers = wire::optional(args, "layer_buttons"))
            draft.layerButtons = wire::array<A::BlueprintLayerButton>(*layers, "layer_buttons", readLayerButton);
        return draft;
    }
    if (type == "add_game_note") {
        const json& args = wire::required(action, "args");
        return A::AddGameNote{wire::string(wire::required(args, "game"), "game"),
                              wire::string(wire::required(args, "text"), "text")};
    }
    return std::nullopt;
}

} // namespace

void from_json(const json& j, ProposedActionFilters& filters) { filters = readFilters(j, "filters"); }

void from_json(const json& j, ProposedAction& action) {
    // Stays outside the try, because without a type text there would be nothing for Unsupported to
    // keep.
    const std::string type = wire::string(wire::required(j, "type"), "type");
    try {
        if (auto known = readKnown(type, j)) {
            action.kind = std::move(*known);
            return;
        }
    } catch (const AIAssistantDecodingError&) {
        // Unreadable arguments: the reply still reads, and the card says the action is unsupported.
    }
    action.kind = ProposedAction::Unsupported{type};
}

} // namespace vantorel
