#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

struct Blueprint;

// How a moment of a button ends.
enum class MomentDurationType {
    autoDuration, // "auto": ends by itself autoDurationSeconds after its start
    eventBased,   // "eventBased": runs until the user, a link or a trigger ends it
};

std::string toString(MomentDurationType type);
std::optional<MomentDurationType> momentDurationTypeFromString(std::string_view raw);
void to_json(nlohmann::json& j, MomentDurationType type);
void from_json(const nlohmann::json& j, MomentDurationType& type);

// An event on which the tagging engine starts or stops a button by itself.
struct MomentEventTrigger {
    enum class Kind { manual, onMomentStart, onMomentEnd };
    Kind kind = Kind::manual;
    std::string buttonId; // the other moment button; empty for manual

    static MomentEventTrigger manual() { return {}; }
    static MomentEventTrigger onMomentStart(std::string id) { return {Kind::onMomentStart, std::move(id)}; }
    static MomentEventTrigger onMomentEnd(std::string id) { return {Kind::onMomentEnd, std::move(id)}; }

    bool isManual() const { return kind == Kind::manual; }
    bool operator==(const MomentEventTrigger&) const = default;
};

// Written as {"manual":{}} or {"onMomentStart":{"_0":"<id>"}}; reading fails unless exactly one
// case key is present.
void to_json(nlohmann::json& j, const MomentEventTrigger& trigger);
void from_json(const nlohmann::json& j, MomentEventTrigger& trigger);

enum class MomentButtonShape { sharp, rounded };

// A blueprint button that makes moments. Positions are the button's centre on the canvas.
struct MomentButton {
    std::string id;
    std::string name; // the category of the moments it makes
    std::string category;
    std::string color;
    std::optional<std::string> hotkey;
    bool isActive = false;
    MomentDurationType durationType = MomentDurationType::autoDuration;
    std::optional<int64_t> autoDurationSeconds;
    MomentEventTrigger activationTrigger;
    MomentEventTrigger deactivationTrigger;
    std::optional<std::vector<std::string>> activationLinks; // ids or names
    std::optional<std::vector<std::string>> deactivationLinks;
    std::optional<std::vector<std::string>> mutualExclusiveWith;
    std::optional<int64_t> leadTimeSeconds;
    std::optional<int64_t> lagTimeSeconds;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;

    // Member-wise, except that an absent name takes the category.
    static MomentButton make(std::string id, std::optional<std::string> name, std::string category,
                             std::string color, std::optional<std::string> hotkey, bool isActive,
                             MomentDurationType durationType, std::optional<int64_t> autoDurationSeconds,
                             MomentEventTrigger activationTrigger, MomentEventTrigger deactivationTrigger,
                             std::optional<std::vector<std::string>> activationLinks,
                             std::optional<std::vector<std::string>> deactivationLinks,
                             std::optional<std::vector<std::string>> mutualExclusiveWith,
                             std::optional<int64_t> leadTimeSeconds, std::optional<int64_t> lagTimeSeconds,
                             std::optional<double> x, std::optional<double> y, std::optional<double> width,
                             std::optional<double> height);

    // "Offense" and "Defense", excluding each other by name. Built once per process.
    static const std::vector<MomentButton>& starterButtons();
    // Eleven buttons for coding a basketball game. Built once per process.
    static const std::vector<MomentButton>& basketballButtons();

    // The blueprint's moment buttons that stop when this one is pressed: its exclusions and
    // deactivation links, plus every button that declares itself exclusive with this one.
    std::vector<MomentButton> buttonsToDeactivate(const Blueprint& blueprint) const;
    // The blueprint's moment buttons that this one starts, in blueprint order.
    std::vector<MomentButton> buttonsToActivate(const Blueprint& blueprint) const;
};

// Reading is lenient: only id, category, color (and name, which falls back to the category) are
// required; every other key takes its default when missing, null or unreadable.
void to_json(nlohmann::json& j, const MomentButton& button);
void from_json(const nlohmann::json& j, MomentButton& button);

} // namespace vantorel
