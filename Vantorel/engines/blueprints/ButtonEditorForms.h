#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engines/tagging/LinkRules.h"
#include "records/LayerButton.h"
#include "records/MomentButton.h"

namespace vantorel {

// The three behaviour links of a button being edited, as sets, with the buttons they may name.
// Both button editors share it: which targets are offered, which are locked, and how a change
// of one set takes contradicting ids out of the others.
struct LinkEditor {
    using Kind = LinkRules::Kind;

    std::string editedId;
    std::vector<MomentButton> existingMoments;
    std::vector<LayerButton> existingLayers;
    bool editsLayer = false;
    std::set<std::string> activation;
    std::set<std::string> deactivation;
    std::set<std::string> mutualExclusion;

    std::set<std::string>& set(Kind kind);
    const std::set<std::string>& set(Kind kind) const;
    // Buttons whose own exclusions name the edited one: never offered for activation.
    std::set<std::string> excludedByOthers() const;
    // The edited button's activation links and the buttons that activate it: never offered for exclusion.
    std::set<std::string> activationPartners() const;
    // Whether a target cannot be chosen in that set.
    bool isLocked(Kind kind, const std::string& id) const;
    // Adds or removes a target, then takes contradicting ids out; true when the rules removed
    // something, which the editor shows as a warning.
    bool toggle(Kind kind, const std::string& id);
    // The same check after `kind` changed in another way (a chip removed).
    bool resolve(Kind kind);

    struct Target {
        std::string id;
        std::string name;
        std::string color;
        bool isMoment = true;
    };
    // What a chip shows for an id; none when no listed button has it (the id is kept all the same).
    std::optional<Target> target(const std::string& id) const;
    // The menu's candidates: moments then layers, each sorted by name ignoring case.
    std::vector<Target> momentCandidates() const;
    std::vector<Target> layerCandidates() const;

    static std::optional<std::vector<std::string>> listOf(const std::set<std::string>& ids);
    static std::set<std::string> setOf(const std::optional<std::vector<std::string>>& ids);
};

// Why a hotkey cannot be saved, as a catalogue key and its arguments; none when it is fine. The
// tagging screen matches one character (blanks around it ignored, letter case too) and the first
// button with it wins, so a longer hotkey, or one another button holds, would never fire.
struct HotkeyRefusal {
    std::string key;
    std::vector<std::string> arguments;
};
std::optional<HotkeyRefusal> hotkeyRefusal(const std::string& hotkey, const std::string& editedId,
                                           const std::vector<MomentButton>& moments,
                                           const std::vector<LayerButton>& layers);

// What the moment button editor holds while it is open, and the button it saves.
struct MomentButtonForm {
    static constexpr int kDefaultAutoDuration = 5;
    static constexpr int64_t kMaxOffsetSeconds = 30;

    MomentButton original;
    bool isNew = false;
    std::string name;
    std::string color;
    std::string hotkey;
    std::string category;
    MomentDurationType durationType = MomentDurationType::eventBased;
    int autoDurationSeconds = kDefaultAutoDuration;
    int leadTimeSeconds = 0;
    int lagTimeSeconds = 0;
    LinkEditor links;
    std::optional<HotkeyRefusal> errorMessage;

    static MomentButtonForm editing(const MomentButton& button, bool isNew, std::vector<MomentButton> moments,
                                    std::vector<LayerButton> layers);
    // The known categories and those of the existing buttons, without empty names, sorted.
    static std::vector<std::string> allCategories(const std::vector<std::string>& known,
                                                  const std::vector<MomentButton>& moments);
    bool canSave() const { return !name.empty(); }
    // The button to hand back, or none with `errorMessage` set when the hotkey is refused.
    std::optional<MomentButton> save();
};

// The same for the layer button editor.
struct LayerButtonForm {
    static constexpr const char* kUngrouped = "Ungrouped";

    std::optional<LayerButton> original;
    std::string layerType;
    std::string category;
    std::string color;
    std::string hotkey;
    LinkEditor links;
    std::optional<HotkeyRefusal> errorMessage;

    static LayerButtonForm editing(const std::optional<LayerButton>& button, std::vector<MomentButton> moments,
                                   std::vector<LayerButton> layers);
    static std::vector<std::string> allCategories(const std::vector<std::string>& known,
                                                  const std::vector<LayerButton>& layers);
    bool canSave() const { return !layerType.empty(); }
    std::optional<LayerButton> save();
};

} // namespace vantorel
