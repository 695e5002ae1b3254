/*
 * Converts moment buttons, their duration type and their triggers to and from JSON, and builds
 * buttons from separate values. Two tables pair enum cases with their texts, and writing and
 * reading both go through them. A trigger read on its own is strict and throws unless its object
 * names exactly one case. The button reader catches that and settles for a manual trigger, so one
 * damaged trigger doesn't cost the whole button.
 */
#include "records/MomentButton.h"

#include <nlohmann/json.hpp>

#include "records/EnumText.h"
#include "records/RecordJson.h"

namespace vantorel {

namespace {

using namespace std::string_view_literals;

// The texts are what stored JSON holds. If "eventBased" were renamed here, buttons written earlier
// would load as autoDuration, because the button reader falls back to that for a text it can't
// find.
constexpr std::pair<MomentDurationType, std::string_view> kDurationTypeNames[] = {
    {MomentDurationType::autoDuration, "auto"sv}, {MomentDurationType::eventBased, "eventBased"sv}};

// Each text is the single key of a trigger's JSON object, not a value inside it.
constexpr std::pair<MomentEventTrigger::Kind, std::string_view> kTriggerKeys[] = {
    {MomentEventTrigger::Kind::manual, "manual"sv},
    {MomentEventTrigger::Kind::onMomentStart, "onMomentStart"sv},
    {MomentEventTrigger::Kind::onMomentEnd, "onMomentEnd"sv}};

} // namespace

std::string toString(MomentDurationType type) {
    return enumtext::toRaw<MomentDurationType>(kDurationTypeNames, type);
}
std::optional<MomentDurationType> momentDurationTypeFromString(std::string_view raw) {
    return enumtext::fromRaw<MomentDurationType>(kDurationTypeNames, raw);
}
void to_json(nlohmann::json& j, MomentDurationType type) { j = toString(type); }
// The button reader doesn't come through here: it uses momentDurationTypeFromString, whose empty
// result lets it choose a default.
void from_json(const nlohmann::json& j, MomentDurationType& type) {
    type = enumtext::fromJson<MomentDurationType>(kDurationTypeNames, j);
}

void to_json(nlohmann::json& j, const MomentEventTrigger& trigger) {
    const auto key = enumtext::toRaw<MomentEventTrigger::Kind>(kTriggerKeys, trigger.kind);
    nlohmann::json payload = nlohmann::json::object();
    // A manual trigger gets an empty payload. A buttonId set on one isn't written and is lost when
    // the trigger is read back.
    if (!trigger.isManual()) payload["_0"] = trigger.buttonId;
    j = nlohmann::json::object();
    j[key] = std::move(payload);
}

void from_json(const nlohmann::json& j, MomentEventTrigger& trigger) {
    if (!j.is_object()) recordjson::wrongType(j, "object");
    std::optional<MomentEventTrigger::Kind> found;
    int count = 0;
    // Goes through the whole table instead of stopping at the first match, so an object with both
    // "manual" and "onMomentEnd" counts 2 and is refused rather than settled by table order. Keys
    // that aren't in the table don't count.
    for (const auto& [kind, key] : kTriggerKeys) {
        if (j.contains(std::string(key))) {
            found = kind;
            ++count;
        }
    }
    // Past this check found holds a value, because it is set whenever count rises; the dereference
    // below depends on that.
    if (count != 1)
        throw nlohmann::json::type_error::create(302, "Invalid number of keys found, expected one.", &j);
    MomentEventTrigger t;
    t.kind = *found;
    // The payload of a manual trigger is never looked at, so {"manual":null} also reads as manual.
    if (!t.isManual()) {
        const auto& payload = j.at(std::string(enumtext::toRaw<MomentEventTrigger::Kind>(kTriggerKeys, t.kind)));
        if (!payload.is_object()) recordjson::wrongType(payload, "object");
        t.buttonId = recordjson::required<std::string>(payload, "_0");
    }
    // Assigned only after every check has passed, so a failed read leaves the caller's trigger as
    // it was.
    trigger = std::move(t);
}

MomentButton MomentButton::make(std::string id, std::optional<std::string> name, std::string category,
                                std::string color, std::optional<std::string> hotkey, bool isActive,
                                MomentDurationType durationType, std::optional<int64_t> autoDurationSeconds,
                                MomentEventTrigger activationTrigger, MomentEventTrigger deactivationTrigger,
                                std::optional<std::vector<std::string>> activationLinks,
                                std::optional<std::vector<std::string>> deactivationLinks,
                                std::optional<std::vector<std::string>> mutualExclusiveWith,
                                std::optional<int64_t> leadTimeSeconds, std::optional<int64_t> lagTimeSeconds,
                                std::optional<double> x, std::optional<double> y, std::optional<double> width,
                                std::optional<double> height) {
    MomentButton b;
    b.id = std::move(id);
    // Has to come before category is moved from on the next line, or the fallback would copy a
    // moved-from string. With no name and the category "Rebound", both fields become "Rebound". A
    // name that is present but empty is kept.
    b.name = name ? std::move(*name) : category;
    b.category = std::move(category);
    b.color = std::move(color);
    b.hotkey = std::move(hotkey);
    b.isActive = isActive;
    b.durationType = durationType;
    // Stored as given, whatever durationType says; no check here ties the two together.
    b.autoDurationSeconds = autoDurationSeconds;
    b.activationTrigger = std::move(activationTrigger);
    b.deactivationTrigger = std::move(deactivationTrigger);
    b.activationLinks = std::move(activationLinks);
    b.deactivationLinks = std::move(deactivationLinks);
    b.mutualExclusiveWith = std::move(mutualExclusiveWith);
    b.leadTimeSeconds = leadTimeSeconds;
    b.lagTimeSeconds = lagTimeSeconds;
    b.x = x;
    b.y = y;
    b.width = width;
    b.height = height;
    return b;
}

void to_json(nlohmann::json& j, const MomentButton& b) {
    using recordjson::put;
    j = nlohmann::json::object();
    j["id"] = b.id;
    j["name"] = b.name;
    j["category"] = b.category;
    j["color"] = b.color;
    put(j, "hotkey", b.hotkey);
    j["isActive"] = b.isActive;
    j["durationType"] = b.durationType;
    put(j, "autoDurationSeconds", b.autoDurationSeconds);
    // Triggers are written even when manual, as an object with the "manual" key.
    j["activationTrigger"] = b.activationTrigger;
    j["deactivationTrigger"] = b.deactivationTrigger;
    put(j, "activationLinks", b.activationLinks);
    put(j, "deactivationLinks", b.deactivationLinks);
    put(j, "mutualExclusiveWith", b.mutualExclusiveWith);
    put(j, "leadTimeSeconds", b.leadTimeSeconds);
    put(j, "lagTimeSeconds", b.lagTimeSeconds);
    put(j, "x", b.x);
    put(j, "y", b.y);
    put(j, "width", b.width);
    put(j, "height", b.height);
}

namespace {

// Reads a trigger without letting a bad one fail the button: a missing key, a null and a malformed
// object all end as manual. Only exceptions of the JSON library are caught, so others, such as a
// failed allocation, still reach the caller.
MomentEventTrigger lenientTrigger(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return MomentEventTrigger::manual();
    try {
        return it->get<MomentEventTrigger>();
    } catch (const nlohmann::json::exception&) {
        return MomentEventTrigger::manual();
    }
}

} // namespace

void from_json(const nlohmann::json& j, MomentButton& out) {
    using recordjson::lenient;
    using recordjson::lenientOptional;
    using recordjson::required;
    MomentButton b;
    b.id = required<std::string>(j, "id");
    // Read before name, which takes this value as its fallback: a button with the category
    // "Rebound" and no name is named "Rebound".
    b.category = required<std::string>(j, "category");
    b.name = lenient<std::string>(j, "name", b.category);
    b.color = required<std::string>(j, "color");
    b.hotkey = lenientOptional<std::string>(j, "hotkey");
    b.isActive = lenient<bool>(j, "isActive", false);
    // Read as text and then looked up, so a text the table doesn't list, such as "timed", gives
    // autoDuration instead of an error.
    b.durationType = momentDurationTypeFromString(lenient<std::string>(j, "durationType", ""))
                         .value_or(MomentDurationType::autoDuration);
    b.autoDurationSeconds = lenientOptional<int64_t>(j, "autoDurationSeconds");
    b.activationTrigger = lenientTrigger(j, "activationTrigger");
    b.deactivationTrigger = lenientTrigger(j, "deactivationTrigger");
    b.activationLinks = lenientOptional<std::vector<std::string>>(j, "activationLinks");
    b.deactivationLinks = lenientOptional<std::vector<std::string>>(j, "deactivationLinks");
    b.mutualExclusiveWith = lenientOptional<std::vector<std::string>>(j, "mutualExclusiveWith");
    b.leadTimeSeconds = lenientOptional<int64_t>(j, "leadTimeSeconds");
    b.lagTimeSeconds = lenientOptional<int64_t>(j, "lagTimeSeconds");
    b.x = lenientOptional<double>(j, "x");
    b.y = lenientOptional<double>(j, "y");
    b.width = lenientOptional<double>(j, "width");
    b.height = lenientOptional<double>(j, "height");
    // The caller's button changes only here, once the required keys have been read.
    out = std::move(b);
}

} // namespace vantorel
