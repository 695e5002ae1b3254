#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>

#include "keys/KeyChord.h"

namespace vantorel {

// Where a rebindable shortcut applies.
enum class KeyScope {
    velView, playback, playlist, moments, annotation, liveCapture, liveCaptureReview, blueprints,
    playbook, clipPopup, presenting, compare
};
inline constexpr int kKeyScopeCount = 12;
std::string toString(KeyScope scope);
std::optional<KeyScope> keyScopeFromString(const std::string& raw);
using KeyScopes = std::set<KeyScope>;
// The ten scopes in which a video player has the keyboard.
const KeyScopes& playerScopes();

// The groups of the shortcuts settings; the raw value is the title.
enum class KeyActionCategory { playback, clipMarking, navigation, annotation, clipPlayer, liveCaptureReview, compare };
inline constexpr std::array<KeyActionCategory, 7> kAllKeyActionCategories = {
    KeyActionCategory::playback, KeyActionCategory::clipMarking, KeyActionCategory::navigation,
    KeyActionCategory::annotation, KeyActionCategory::clipPlayer, KeyActionCategory::liveCaptureReview,
    KeyActionCategory::compare};
std::string toString(KeyActionCategory category); // "Clip Marking"

// The rebindable shortcut actions. The raw value (the case name) is stored and never changes.
enum class KeyAction {
    playPause, back, forward, backLarge, forwardLarge, nudgeBack, nudgeForward, mute,
    markIn, markOut, createClip, clearMarks, previousItem, nextItem,
    toolSelect, toolArrow, toolPen, toolCircle, toolRectangle, previousKeyframe, nextKeyframe,
    quickNote, frameBack, frameForward, speedDown, speedUp, volumeDown, volumeUp, goToStart, goToEnd,
    compareLink, compareSideOne, compareSideTwo, compareSwap
};
inline constexpr int kKeyActionCount = 34;
const std::array<KeyAction, kKeyActionCount>& allKeyActions();

std::string toString(KeyAction action);
std::optional<KeyAction> keyActionFromString(const std::string& raw);

// A chord and the further modifiers that may be held without stopping it from matching.
struct KeyBinding {
    KeyChord chord;
    KeyModifiers tolerated;
    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};
void to_json(nlohmann::json& j, const KeyBinding& binding);
void from_json(const nlohmann::json& j, KeyBinding& binding);

struct KeyActionInfo {
    static std::string title(KeyAction action); // in the chosen language
    // The one-line description, or none; "VelView" is never translated.
    static std::optional<std::string> description(KeyAction action,
                                                  const std::optional<std::string>& locale = std::nullopt);
    static KeyActionCategory category(KeyAction action);
    static const KeyScopes& scopes(KeyAction action);
    static const KeyBinding& defaultBinding(KeyAction action);
    // "1" for whole seconds, else "%.1f" in the locale.
    static std::string secondsText(double seconds, const std::optional<std::string>& locale);
};

} // namespace vantorel
