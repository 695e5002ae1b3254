/*
 * Gives the parts of a play frame their text names, JSON forms, mirrored and duplicated copies,
 * and answers a few lookups on a frame. The three name tables at the top serve both directions, so
 * a kind that to_json writes is found again by the matching FromString function. The same names
 * also build the keys for localized titles, so renaming an entry changes stored JSON and title
 * lookup together. Copies are made by value and then adjusted, which leaves the source object as
 * it was. The from_json readers are strict and report bad input by throwing nlohmann exceptions.
 */
#include "plays/PlayFrame.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "plays/PlayJson.h"
#include "records/Localized.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

template <typename E, size_t N>
using Names = std::array<std::pair<E, std::string_view>, N>;

// The order here is the order PlayActionKinds::all() returns, and the first entry is what nameOf
// falls back to. The count must match the entries: with a larger N the tail would hold enum value
// zero and an empty name, so empty text would parse as cut.
constexpr Names<PlayActionKind, 6> kActionKinds = {{{PlayActionKind::cut, "cut"},
                                                     {PlayActionKind::pass, "pass"},
                                                     {PlayActionKind::dribble, "dribble"},
                                                     {PlayActionKind::screen, "screen"},
                                                     {PlayActionKind::handoff, "handoff"},
                                                     {PlayActionKind::shot, "shot"}}};
constexpr Names<PlayShapeKind, 4> kShapeKinds = {{{PlayShapeKind::zoneHighlight, "zoneHighlight"},
                                                   {PlayShapeKind::lineOfSight, "lineOfSight"},
                                                   {PlayShapeKind::ellipse, "ellipse"},
                                                   {PlayShapeKind::rectangle, "rectangle"}}};
constexpr Names<PlayPropKind, 3> kPropKinds = {
    {{PlayPropKind::cone, "cone"}, {PlayPropKind::chair, "chair"}, {PlayPropKind::ballRack, "ballRack"}}};

// Searches the table in order. A value that has no entry, such as one cast from an out-of-range
// integer, gets the first name instead of an error, so a new enumerator must also be added to its
// table or it would be written under another kind's name.
template <typename E, size_t N>
std::string nameOf(const Names<E, N>& names, E value) {
    for (const auto& [v, name] : names)
        if (v == value) return std::string(name);
    return std::string(names.front().second);
}

// The match is exact and case-sensitive: "pass" is found, "Pass" gives nothing. The caller decides
// whether an unknown name is an error.
template <typename E, size_t N>
std::optional<E> valueOf(const Names<E, N>& names, std::string_view text) {
    for (const auto& [v, name] : names)
        if (name == text) return v;
    return std::nullopt;
}

// An unset locale goes to the one-argument overload, which leaves the choice of language to
// Localized.
std::string lookUpFrameText(const std::string& key, const std::optional<std::string>& locale) {
    return locale ? Localized::string(key, *locale) : Localized::string(key);
}

// Reflects across the line x = 0, so {5, 12} becomes {-5, 12}. Mirroring twice gives back the
// original point.
CourtPoint mirror(CourtPoint p) { return {-p.x, p.y}; }

// Takes the vector by value, so the member passed in by a mirrored() method stays unchanged. The
// order of the points is kept.
std::vector<CourtPoint> mirror(std::vector<CourtPoint> points) {
    for (auto& p : points) p.x = -p.x;
    return points;
}

} // namespace

std::string toString(PlayActionKind kind) { return nameOf(kActionKinds, kind); }
std::optional<PlayActionKind> playActionKindFromString(std::string_view text) { return valueOf(kActionKinds, text); }
std::string toString(PlayShapeKind kind) { return nameOf(kShapeKinds, kind); }
std::optional<PlayShapeKind> playShapeKindFromString(std::string_view text) { return valueOf(kShapeKinds, text); }
std::string toString(PlayPropKind kind) { return nameOf(kPropKinds, kind); }
std::optional<PlayPropKind> playPropKindFromString(std::string_view text) { return valueOf(kPropKinds, text); }

std::string toString(PlayLineStyle style) {
    switch (style) {
    case PlayLineStyle::solid: return "solid";
    case PlayLineStyle::dashed: return "dashed";
    case PlayLineStyle::squiggle: return "squiggle";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new style is left out.
    return "solid";
}

std::string toString(PlayTerminator terminator) {
    switch (terminator) {
    case PlayTerminator::arrow: return "arrow";
    case PlayTerminator::bar: return "bar";
    case PlayTerminator::crosshair: return "crosshair";
    case PlayTerminator::none: return "none";
    }
    return "none";
}

namespace PlayActionKinds {

std::vector<PlayActionKind> all() {
    std::vector<PlayActionKind> out;
    for (const auto& entry : kActionKinds) out.push_back(entry.first);
    return out;
}

// Pass and shot share the dashed line and differ in the terminator; cut and handoff share line and
// arrow and differ in the ticks.
PlayNotation notation(PlayActionKind kind) {
    switch (kind) {
    case PlayActionKind::cut: return {PlayLineStyle::solid, PlayTerminator::arrow, false};
    case PlayActionKind::pass: return {PlayLineStyle::dashed, PlayTerminator::arrow, false};
    case PlayActionKind::dribble: return {PlayLineStyle::squiggle, PlayTerminator::arrow, false};
    case PlayActionKind::screen: return {PlayLineStyle::solid, PlayTerminator::bar, false};
    case PlayActionKind::handoff: return {PlayLineStyle::solid, PlayTerminator::arrow, true};
    case PlayActionKind::shot: return {PlayLineStyle::dashed, PlayTerminator::crosshair, false};
    }
    // The member defaults of PlayNotation apply here: a solid line, an arrow and no ticks, the
    // same as a cut.
    return {};
}

bool passesBall(PlayActionKind kind) { return kind == PlayActionKind::pass || kind == PlayActionKind::handoff; }

// Defined by exclusion, so a newly added kind counts as using the ball until it is listed here,
// while passesBall has to name it explicitly.
bool usesBall(PlayActionKind kind) { return kind != PlayActionKind::cut && kind != PlayActionKind::screen; }

std::string title(PlayActionKind kind, const std::optional<std::string>& locale) {
    return lookUpFrameText("play.action." + toString(kind), locale);
}

} // namespace PlayActionKinds

// The zone key is shorter than the JSON name: zoneHighlight looks up "play.shape.zone", while
// ellipse looks up "play.shape.ellipse".
std::string title(PlayShapeKind kind, const std::optional<std::string>& locale) {
    return lookUpFrameText(kind == PlayShapeKind::zoneHighlight ? std::string("play.shape.zone") : "play.shape." + toString(kind),
                  locale);
}

std::string title(PlayPropKind kind, const std::optional<std::string>& locale) {
    return lookUpFrameText("play.prop." + toString(kind), locale);
}

// ---- Mirroring and copies ----

PlayAction PlayAction::mirrored() const {
    PlayAction out = *this;
    out.path = path.mirrored();
    return out;
}

PlayLabel PlayLabel::mirrored() const {
    PlayLabel out = *this;
    out.position = mirror(position);
    return out;
}

PlayShape PlayShape::mirrored() const {
    PlayShape out = *this;
    out.points = mirror(points);
    return out;
}

PlayStroke PlayStroke::mirrored() const {
    PlayStroke out = *this;
    out.points = mirror(points);
    return out;
}

PlayProp PlayProp::mirrored() const {
    PlayProp out = *this;
    out.position = mirror(position);
    return out;
}

// Mirrors the geometry and leaves ids alone, so the keys of spots, the ball carrier and the actor
// and target references still name the same tokens.
PlayFrame PlayFrame::mirrored() const {
    PlayFrame out = *this;
    for (auto& [id, point] : out.spots) point = mirror(point);
    if (out.ballSpot) out.ballSpot = mirror(*out.ballSpot);
    for (auto& a : out.actions) a = a.mirrored();
    for (auto& l : out.labels) l = l.mirrored();
    for (auto& s : out.shapes) s = s.mirrored();
    for (auto& s : out.freehand) s = s.mirrored();
    return out;
}

// Equality compares ids, so the copy is not equal to its source even though it draws the same.
PlayFrame PlayFrame::duplicated() const {
    PlayFrame out = *this;
    out.id = newUuidString();
    for (auto& a : out.actions) a.id = newUuidString();
    for (auto& l : out.labels) l.id = newUuidString();
    for (auto& s : out.shapes) s.id = newUuidString();
    for (auto& s : out.freehand) s.id = newUuidString();
    return out;
}

std::optional<CourtPoint> PlayFrame::spot(const std::string& tokenId) const {
    const auto it = spots.find(tokenId);
    if (it == spots.end()) return std::nullopt;
    return it->second;
}

// Returns copies in the order of the frame's action list, so changing them does not change the
// frame. Actions without an actor match no token.
std::vector<PlayAction> PlayFrame::actionsBy(const std::string& tokenId) const {
    std::vector<PlayAction> out;
    for (const auto& a : actions)
        if (a.actorId && *a.actorId == tokenId) out.push_back(a);
    return out;
}

std::optional<CourtPoint> PlayFrame::ballPosition() const {
    if (ballCarrierId)
        if (auto s = spot(*ballCarrierId)) return s;
    // Also reached when the carrier has no entry in spots. The result is empty if ballSpot is
    // unset too.
    return ballSpot;
}

// The values follow the field order of PlayStroke, the last one being isCleanLine. Fewer than
// three points come back from simplify unchanged.
PlayStroke PlayStroke::freehand(const std::vector<CourtPoint>& points, const std::optional<std::string>& colorHex) {
    return {newUuidString(), PlayPathMath::simplify(points, simplifyTolerance), colorHex, defaultWidthFeet, false};
}

// ---- JSON ----

void to_json(nlohmann::json& j, const PlayActionTiming& timing) {
    j = nlohmann::json::object();
    j["startSeconds"] = timing.startSeconds;
    j["durationSeconds"] = timing.durationSeconds;
}

// Both keys are required. The braced value is built completely before it is assigned, so a throw
// leaves timing as it was; the other readers below work the same way.
void from_json(const nlohmann::json& j, PlayActionTiming& timing) {
    timing = {playjson::requiredNumber(j, "startSeconds"), playjson::requiredNumber(j, "durationSeconds")};
}

// The kind is stored by name, so reordering the enumerators does not change the meaning of saved
// data. Unset optionals leave their key out instead of writing null.
void to_json(nlohmann::json& j, const PlayAction& action) {
    j = nlohmann::json::object();
    j["id"] = action.id;
    j["kind"] = toString(action.kind);
    playjson::setOptional(j, "actorId", action.actorId);
    playjson::setOptional(j, "targetId", action.targetId);
    j["path"] = action.path;
    playjson::setOptional(j, "colorHex", action.colorHex);
    playjson::setOptional(j, "note", action.note);
    playjson::setOptional(j, "timing", action.timing);
}

void to_json(nlohmann::json& j, const PlayLabel& label) {
    j = nlohmann::json::object();
    j["id"] = label.id;
    j["text"] = label.text;
    j["position"] = label.position;
    j["scale"] = label.scale;
    playjson::setOptional(j, "colorHex", label.colorHex);
}

// A missing required key throws out_of_range from at(), a value of the wrong type throws
// type_error. Only colorHex may be missing or null.
void from_json(const nlohmann::json& j, PlayLabel& label) {
    label = {playjson::requiredText(j, "id"), playjson::requiredText(j, "text"),
             j.at("position").get<CourtPoint>(), playjson::requiredNumber(j, "scale"),
             playjson::optionalText(j, "colorHex")};
}

void to_json(nlohmann::json& j, const PlayShape& shape) {
    j = nlohmann::json::object();
    j["id"] = shape.id;
    j["kind"] = toString(shape.kind);
    j["points"] = shape.points;
    playjson::setOptional(j, "colorHex", shape.colorHex);
}

void from_json(const nlohmann::json& j, PlayShape& shape) {
    const auto& kindValue = j.at("kind");
    const auto kind = playShapeKindFromString(playjson::text(kindValue));
    // An unknown name fails with the same exception type as a value that is not a string.
    // wrongType does not return, so kind holds a value below.
    if (!kind) playjson::wrongType(kindValue, "kind names no shape kind");
    shape = {playjson::requiredText(j, "id"), *kind, j.at("points").get<std::vector<CourtPoint>>(),
             playjson::optionalText(j, "colorHex")};
}

void to_json(nlohmann::json& j, const PlayStroke& stroke) {
    j = nlohmann::json::object();
    j["id"] = stroke.id;
    j["points"] = stroke.points;
    playjson::setOptional(j, "colorHex", stroke.colorHex);
    j["widthFeet"] = stroke.widthFeet;
    j["isCleanLine"] = stroke.isCleanLine;
}

// The width is required here although the struct has a default for it; isCleanLine is the field
// that falls back to a default.
void from_json(const nlohmann::json& j, PlayStroke& stroke) {
    bool clean = false;
    // Missing and null both mean false, but a number such as 1 or a string is rejected instead of
    // being converted.
    if (const auto* v = playjson::find(j, "isCleanLine"); v && !v->is_null()) {
        if (!v->is_boolean()) playjson::wrongType(*v, "isCleanLine is not a boolean");
        clean = v->get<bool>();
    }
    stroke = {playjson::requiredText(j, "id"), j.at("points").get<std::vector<CourtPoint>>(),
              playjson::optionalText(j, "colorHex"), playjson::requiredNumber(j, "widthFeet"), clean};
}

void to_json(nlohmann::json& j, const PlayProp& prop) {
    j = nlohmann::json::object();
    j["id"] = prop.id;
    j["kind"] = toString(prop.kind);
    j["position"] = prop.position;
}

// Follows the PlayShape reader: the kind is resolved first, so an unknown kind is reported before
// a missing id or position.
void from_json(const nlohmann::json& j, PlayProp& prop) {
    const auto& kindValue = j.at("kind");
    const auto kind = playPropKindFromString(playjson::text(kindValue));
    if (!kind) playjson::wrongType(kindValue, "kind names no prop kind");
    prop = {playjson::requiredText(j, "id"), *kind, j.at("position").get<CourtPoint>()};
}

// The four lists are written even when empty, as [], whereas title, ballCarrierId and ballSpot
// appear only when set.
void to_json(nlohmann::json& j, const PlayFrame& frame) {
    j = nlohmann::json::object();
    j["id"] = frame.id;
    playjson::setOptional(j, "title", frame.title);
    // Starts as an object so that a frame without tokens writes {}; a default-constructed json
    // value would be written as null.
    nlohmann::json spots = nlohmann::json::object();
    for (const auto& [id, point] : frame.spots) spots[id] = point;
    j["spots"] = std::move(spots);
    playjson::setOptional(j, "ballCarrierId", frame.ballCarrierId);
    playjson::setOptional(j, "ballSpot", frame.ballSpot);
    j["actions"] = frame.actions;
    j["labels"] = frame.labels;
    j["shapes"] = frame.shapes;
    j["freehand"] = frame.freehand;
}

} // namespace vantorel
