/*
 * Writes play drawings as JSON and reads them back tolerantly, so that damage to one part costs as
 * little of the drawing as possible. The document reader takes the top-level fields, then hands
 * each list to readList, which calls a reader per element; frames repeat this for their own
 * actions, labels, shapes and strokes. Unreadable fields mostly fall back to defaults, while an
 * element that throws a JSON exception is dropped and logged by readList.
 */
#include "plays/PlayDocument.h"

#include <nlohmann/json.hpp>

#include "support/DiagnosticEvent.h"
#include "plays/PlayJson.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Reads each element on its own: one bad element is left out and logged, the others stay, so
// that the next save does not write the loss of a whole list.
template <typename T, typename Read>
std::vector<T> readList(const nlohmann::json& j, const char* key, Read read) {
    std::vector<T> out;
    const nlohmann::json* list = playjson::find(j, key);
    // An absent key gives an empty list without a log entry, unlike a key that holds something
    // other than a list.
    if (!list) return out;
    if (!list->is_array()) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::playDiagram,
                                std::string("Play drawing: \"") + key + "\" is not a list; read as empty");
        return out;
    }
    out.reserve(list->size());
    // The logged index is the position in the stored list, not in the result: if element 1 of 3
    // fails, the result has two elements and the old element 2 sits at index 1.
    for (size_t i = 0; i < list->size(); ++i) {
        try {
            out.push_back(read((*list)[i]));
        } catch (const nlohmann::json::exception& e) {
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::playDiagram,
                                    std::string("Play drawing: skipped unreadable element ") + std::to_string(i) +
                                        " of \"" + key + "\" — " + e.what());
        }
    }
    return out;
}

// A missing id is replaced by a new one on each read, so the same JSON read twice gives different
// ids until it is saved. Spots or actions elsewhere in the drawing cannot refer to an id made
// here.
std::string idOrFresh(const nlohmann::json& j) {
    auto id = playjson::lenientText(j, "id");
    return id ? std::move(*id) : newUuidString();
}

// Absent, null and malformed points all come back as no point, and nothing is logged.
std::optional<CourtPoint> lenientPoint(const nlohmann::json& j, const char* key) {
    const nlohmann::json* v = playjson::find(j, key);
    if (!v || v->is_null()) return std::nullopt;
    try {
        return v->get<CourtPoint>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void requireObject(const nlohmann::json& j, const char* what) {
    if (!j.is_object()) playjson::wrongType(j, what);
}

} // namespace

void to_json(nlohmann::json& j, const PlayToken& token) {
    j = nlohmann::json::object();
    j["id"] = token.id;
    j["side"] = toString(token.side);
    j["number"] = token.number;
    playjson::setOptional(j, "label", token.label);
    playjson::setOptional(j, "colorHex", token.colorHex);
    playjson::setOptional(j, "rosterPlayerId", token.rosterPlayerId);
    playjson::setOptional(j, "rosterName", token.rosterName);
}

PlayToken readPlayToken(const nlohmann::json& j) {
    requireObject(j, "a token is an object");
    PlayToken token;
    token.id = idOrFresh(j);
    const auto side = playjson::lenientText(j, "side");
    // Two cases end in offense: no readable side at all, and a side name that is not recognized.
    token.side = side ? playSideFromString(*side).value_or(PlaySide::offense) : PlaySide::offense;
    token.number = playjson::lenientInteger(j, "number").value_or(1);
    token.label = playjson::lenientText(j, "label");
    token.colorHex = playjson::lenientText(j, "colorHex");
    token.rosterPlayerId = playjson::lenientText(j, "rosterPlayerId");
    token.rosterName = playjson::lenientText(j, "rosterName");
    return token;
}

PlayAction readPlayAction(const nlohmann::json& j) {
    requireObject(j, "an action is an object");
    PlayAction action;
    action.id = idOrFresh(j);
    const auto kind = playjson::lenientText(j, "kind");
    // As with a token's side, both a missing and an unknown kind become a cut, so the action is
    // kept.
    action.kind = kind ? playActionKindFromString(*kind).value_or(PlayActionKind::cut) : PlayActionKind::cut;
    action.actorId = playjson::lenientText(j, "actorId");
    action.targetId = playjson::lenientText(j, "targetId");
    // An action whose path cannot be read keeps its other fields and gets a zero-length line at
    // the origin.
    action.path = playjson::lenient<PlayPath>(j, "path").value_or(PlayPath::straight({0, 0}, {0, 0}));
    action.colorHex = playjson::lenientText(j, "colorHex");
    action.note = playjson::lenientText(j, "note");
    action.timing = playjson::lenient<PlayActionTiming>(j, "timing");
    return action;
}

PlayFrame readPlayFrame(const nlohmann::json& j) {
    requireObject(j, "a frame is an object");
    PlayFrame frame;
    frame.id = idOrFresh(j);
    frame.title = playjson::lenientText(j, "title");
    // Spots are an object keyed by token id, not a list, so readList cannot be used; each entry
    // has its own try, and one bad point loses that token's spot alone. A value that is not an
    // object leaves the map empty.
    if (const nlohmann::json* spots = playjson::find(j, "spots"); spots && spots->is_object()) {
        for (const auto& [tokenId, value] : spots->items()) {
            try {
                // The right side of an assignment is evaluated before the left, so when get
                // throws, no default point has been inserted for this token.
                frame.spots[tokenId] = value.get<CourtPoint>();
            } catch (const nlohmann::json::exception& e) {
                CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::playDiagram,
                                        std::string("Play drawing: skipped an unreadable spot — ") + e.what());
            }
        }
    }
    frame.ballCarrierId = playjson::lenientText(j, "ballCarrierId");
    frame.ballSpot = lenientPoint(j, "ballSpot");
    frame.actions = readList<PlayAction>(j, "actions", readPlayAction);
    frame.labels = readList<PlayLabel>(j, "labels", [](const nlohmann::json& v) { return v.get<PlayLabel>(); });
    frame.shapes = readList<PlayShape>(j, "shapes", [](const nlohmann::json& v) { return v.get<PlayShape>(); });
    frame.freehand = readList<PlayStroke>(j, "freehand", [](const nlohmann::json& v) { return v.get<PlayStroke>(); });
    return frame;
}

void to_json(nlohmann::json& j, const PlayDocument& document) {
    j = nlohmann::json::object();
    // Versions below 3 are raised to the current one on saving, while 3 and above are written back
    // unchanged, so a drawing marked with a higher number than this code's own keeps it.
    j["version"] = document.version >= 3 ? document.version : PlayDocument::currentVersion;
    j["rules"] = toString(document.rules);
    j["mode"] = toString(document.mode);
    // Left out when unset, so that reading it back leaves it unset instead of choosing an
    // orientation.
    if (document.orientation) j["orientation"] = toString(*document.orientation);
    j["tokenDisplay"] = toString(document.tokenDisplay);
    j["offenseColorHex"] = document.offenseColorHex;
    j["defenseColorHex"] = document.defenseColorHex;
    j["tokens"] = document.tokens;
    j["props"] = document.props;
    j["frames"] = document.frames;
    playjson::setOptional(j, "rosterTeamId", document.rosterTeamId);
    playjson::setOptional(j, "defenseRosterTeamId", document.defenseRosterTeamId);
}

void from_json(const nlohmann::json& j, PlayDocument& document) {
    // Defaults stand in for single fields, not for a whole drawing: a value that is not an object
    // throws, so it cannot pass for an empty play.
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a play document is a JSON object", &j);
    PlayDocument out;
    out.version = playjson::lenientInteger(j, "version").value_or(PlayDocument::currentVersion);
    // With no readable text the member keeps its own initial value; text that names no known rules
    // gives fiba. Mode and token display follow the same pattern.
    if (auto rules = playjson::lenientText(j, "rules")) out.rules = courtRulesFromString(*rules).value_or(CourtRules::fiba);
    if (auto mode = playjson::lenientText(j, "mode")) out.mode = courtModeFromString(*mode).value_or(CourtMode::half);
    if (auto orientation = playjson::lenientText(j, "orientation"))
        out.orientation = courtOrientationFromStoredValue(*orientation); // older drawings' names too
    if (auto display = playjson::lenientText(j, "tokenDisplay"))
        out.tokenDisplay = playTokenDisplayFromString(*display).value_or(PlayTokenDisplay::numbers);
    out.setColorHex(PlaySide::offense,
                    playjson::lenientText(j, "offenseColorHex").value_or(std::string(PlayDocument::defaultOffenseColor)));
    out.setColorHex(PlaySide::defense,
                    playjson::lenientText(j, "defenseColorHex").value_or(std::string(PlayDocument::defaultDefenseColor)));
    // The lists are read independently and ids are not checked across them. If token "a" is
    // dropped as unreadable, a frame's spot or action for "a" stays, so code using the document
    // must allow for ids that match no token.
    out.tokens = readList<PlayToken>(j, "tokens", readPlayToken);
    out.props = readList<PlayProp>(j, "props", [](const nlohmann::json& v) { return v.get<PlayProp>(); });
    out.frames = readList<PlayFrame>(j, "frames", readPlayFrame);
    out.rosterTeamId = playjson::lenientText(j, "rosterTeamId");
    out.defenseRosterTeamId = playjson::lenientText(j, "defenseRosterTeamId");
    // Assigned last, so an exception thrown earlier leaves the caller's document untouched.
    document = std::move(out);
}

} // namespace vantorel
