// The built-in button lists. Each is built once, on first read, with fresh ids.
#include "records/LayerButton.h"
#include "records/MomentButton.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// The name fills two arguments of make. Color and hotkey are both plain text, so swapping them
// would still compile.
MomentButton builtInMomentButton(const char* name, const char* color, const char* hotkey,
                                 std::optional<std::vector<std::string>> exclusions = std::nullopt) {
    return MomentButton::make(newUuidString(), name, name, color, hotkey, false, MomentDurationType::eventBased,
                              std::nullopt, MomentEventTrigger::manual(), MomentEventTrigger::manual(),
                              std::nullopt, std::nullopt, std::move(exclusions), std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

} // namespace

// The list is a function-local static: the first call builds it, and C++ guarantees that
// concurrent first calls build it once. The returned reference stays valid, and the ids stay the
// same until the program ends, but differ in the next run. Each button refers to the other by
// name, because the ids are made at run time; a renamed button needs the other's entry changed
// too.
const std::vector<MomentButton>& MomentButton::starterButtons() {
    static const std::vector<MomentButton> buttons = {
        builtInMomentButton("Offense", "5adc8c", "1", std::vector<std::string>{"Defense"}),
        builtInMomentButton("Defense", "ff5252", "2", std::vector<std::string>{"Offense"}),
    };
    return buttons;
}

const std::vector<MomentButton>& MomentButton::basketballButtons() {
    // No exclusions are passed here, so each button gets none. The hotkeys are distinct within
    // this list.
    static const std::vector<MomentButton> buttons = {
        builtInMomentButton("Half Court Offence", "3B82B8", "Q"),
        builtInMomentButton("Transition Offence", "4A9B6E", "W"),
        builtInMomentButton("Press Break", "5B8DB5", "E"),
        builtInMomentButton("Set Play", "6A7FC1", "R"),
        builtInMomentButton("Out of Possession", "C45C5C", "A"),
        builtInMomentButton("Defensive Set", "B56A8A", "S"),
        builtInMomentButton("Turnover Caused", "7B9E4D", "D"),
        builtInMomentButton("Turnover Given", "D47B4E", "F"),
        builtInMomentButton("Foul", "9E6B4A", "Z"),
        builtInMomentButton("Timeout", "6B7B8D", "X"),
        builtInMomentButton("Free Throw", "C4A24E", "C"),
    };
    return buttons;
}

const std::vector<LayerButton>& LayerButton::standardLayers() {
    // The lambda is called on the spot, so the loop that fills the list runs only once, as part of
    // initialising the static.
    static const std::vector<LayerButton> buttons = [] {
        struct Row {
            const char* layerType;
            const char* category;
            const char* color;
            const char* hotkey;
        };
        // The rows hold only literals and can be constant; ids are made at run time and are added
        // in the loop below.
        static constexpr Row kRows[] = {
            {"Transition", "Play Type", "ffd24c", "T"}, {"Shot", "Play Type", "2979ff", "S"},
            {"1-Point", "Shot Type", "ff9800", "Q"},    {"2-Point", "Shot Type", "03a9f4", "W"},
            {"3-Point", "Shot Type", "9c27b0", "E"},    {"Made", "Result", "5adc8c", "M"},
            {"Missed", "Result", "ff5252", "X"},       {"Assist", "Play Type", "00bcd4", "A"},
        };
        std::vector<LayerButton> out;
        for (const auto& row : kRows) {
            // Fields not assigned here keep the defaults of LayerButton.
            LayerButton b;
            b.id = newUuidString();
            b.layerType = row.layerType;
            b.category = row.category;
            b.color = row.color;
            b.hotkey = row.hotkey;
            out.push_back(std::move(b));
        }
        return out;
    }();
    return buttons;
}

} // namespace vantorel
