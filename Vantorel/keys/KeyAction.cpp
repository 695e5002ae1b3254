/*
 * Holds the fixed facts about the rebindable actions in one table and answers questions about them
 * from it. The lookups by action use the enum value as an index into the table, while the lookup
 * by stored name searches it. Titles and descriptions are kept in English and go through KeyText
 * when asked for, so the table itself does not depend on the language. Scopes and categories
 * follow the same pattern, with name arrays indexed by enum value. The JSON functions for a
 * binding rely on those of KeyChord for the chord inside it.
 */
#include "keys/KeyAction.h"

#include <cmath>

#include "keys/KeyText.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

using M = KeyModifiers;
constexpr int64_t kCmd = M::command, kShift = M::shift, kOpt = M::option, kCtrl = M::control;

// Indexed by the value of KeyScope, so the order must follow the enum. keyScopeFromString compares
// against the same names, so text written with an old name stops being recognised once an entry is
// renamed.
constexpr const char* kScopeNames[] = {"velView", "playback", "playlist", "moments", "annotation",
                                       "liveCapture", "liveCaptureReview", "blueprints", "playbook",
                                       "clipPopup", "presenting", "compare"};
// Indexed by the value of KeyActionCategory, so a new category needs its title at the same
// position as in the enum.
constexpr const char* kCategoryNames[] = {"Playback", "Clip Marking", "Navigation", "Annotation",
                                          "Clip Player", "Live Capture Review", "Compare"};

// Selects how KeyActionInfo::description builds its line: no line, the fixed word, a template
// filled with the small or large step in seconds, or plain text.
enum class Describe { none, velView, secondsSmall, secondsLarge, text };

struct ActionRow {
    KeyAction action;
    const char* raw;
    // English text, which KeyActionInfo::title passes to KeyText on each call.
    const char* title;
    KeyActionCategory category;
    KeyScopes scopes;
    Describe describe;
    // Null for Describe::none and Describe::velView, which do not read it. The other kinds pass it
    // on to KeyText, so their rows must have text here.
    const char* description;
    KeyBinding binding;
};

// Letters are given in upper case because KeyChord::fromQtKey upper-cases what was typed; a
// lower-case letter in a row would not equal the chord of a press.
KeyBinding ch(const char* c, int64_t mods, int64_t tolerated) {
    return {KeyChord::character(c, mods), KeyModifiers(tolerated)};
}
KeyBinding nk(NamedKey k, int64_t mods, int64_t tolerated) { return {KeyChord::named(k, mods), KeyModifiers(tolerated)}; }

// Built once, on first use, and kept until the program ends, which is why the functions below can
// hand out references into it.
const std::vector<ActionRow>& rows() {
    using C = KeyActionCategory;
    using S = KeyScope;
    static const std::vector<ActionRow> table = [] {
        const KeyScopes players = playerScopes();
        KeyScopes nudge = players;
        // Live capture review steps frames with its own actions, frameBack and frameForward on
        // comma and period, so nudging covers nine scopes instead of ten.
        nudge.erase(S::liveCaptureReview);
        const KeyScopes navigation = {S::playback, S::playlist, S::playbook, S::presenting};
        // These names refer to string literals, which outlive this lambda, so the pointers stored
        // in the rows stay valid. Building such a text in a local std::string would leave them
        // dangling.
        const auto& playing = "%@ while playing · 1 frame while paused";
        const auto& playingLarge = "%@ while playing · ¼s while paused";
        const auto& nudgeText = "About one frame, even while playing";
        const auto& navText = "Playback, Playlist, Playbook and while presenting";
        const auto& keyframes = "The selected shape's keyframes";
        const auto& sides = "The side Play and the arrows move while unlinked";
        // Rows must stand in the order of the KeyAction enum, since row() does not check the
        // action field. The tolerated modifiers keep neighbouring actions apart: Left tolerates
        // only control, because Left with shift is backLarge and Left with option is nudgeBack.
        // The same key may appear twice when the scopes differ, as "[" does for previousKeyframe
        // in annotation and speedDown in live capture review.
        std::vector<ActionRow> t = {
            {KeyAction::playPause, "playPause", "Play / Pause", C::playback, players, Describe::none, nullptr, nk(NamedKey::space, 0, kShift | kOpt | kCtrl)},
            {KeyAction::back, "back", "Back", C::playback, players, Describe::secondsSmall, playing, nk(NamedKey::left, 0, kCtrl)},
            {KeyAction::forward, "forward", "Forward (step)", C::playback, players, Describe::secondsSmall, playing, nk(NamedKey::right, 0, kCtrl)},
            {KeyAction::backLarge, "backLarge", "Back More", C::playback, players, Describe::secondsLarge, playingLarge, nk(NamedKey::left, kShift, kCtrl)},
            {KeyAction::forwardLarge, "forwardLarge", "Forward More", C::playback, players, Describe::secondsLarge, playingLarge, nk(NamedKey::right, kShift, kCtrl)},
            {KeyAction::nudgeBack, "nudgeBack", "Nudge Back", C::playback, nudge, Describe::text, nudgeText, nk(NamedKey::left, kOpt, kShift | kCtrl)},
            {KeyAction::nudgeForward, "nudgeForward", "Nudge Forward", C::playback, nudge, Describe::text, nudgeText, nk(NamedKey::right, kOpt, kShift | kCtrl)},
            {KeyAction::mute, "mute", "Mute / Unmute", C::playback, players, Describe::none, nullptr, ch("M", 0, kShift | kOpt | kCtrl)},
            {KeyAction::markIn, "markIn", "Mark In", C::clipMarking, {S::velView}, Describe::velView, nullptr, ch("I", 0, kShift | kOpt)},
            {KeyAction::markOut, "markOut", "Mark Out", C::clipMarking, {S::velView}, Describe::text, "VelView · creates the clip when both points are set", ch("O", 0, kShift | kOpt)},
            {KeyAction::createClip, "createClip", "Create Clip from Marks", C::clipMarking, {S::velView}, Describe::text, "VelView · names the clip between the marks", ch("C", 0, kShift | kOpt)},
            {KeyAction::clearMarks, "clearMarks", "Clear Marks", C::clipMarking, {S::velView}, Describe::velView, nullptr, ch("X", kShift, kOpt | kCtrl)},
            {KeyAction::previousItem, "previousItem", "Previous Moment or Clip", C::navigation, navigation, Describe::text, navText, nk(NamedKey::up, 0, kCmd | kShift | kOpt | kCtrl)},
            {KeyAction::nextItem, "nextItem", "Next Moment or Clip", C::navigation, navigation, Describe::text, navText, nk(NamedKey::down, 0, kCmd | kShift | kOpt | kCtrl)},
            {KeyAction::toolSelect, "toolSelect", "Select Tool", C::annotation, {S::annotation}, Describe::none, nullptr, ch("V", 0, 0)},
            {KeyAction::toolArrow, "toolArrow", "Arrow Tool", C::annotation, {S::annotation}, Describe::none, nullptr, ch("A", 0, 0)},
            {KeyAction::toolPen, "toolPen", "Pen Tool", C::annotation, {S::annotation}, Describe::none, nullptr, ch("P", 0, 0)},
            {KeyAction::toolCircle, "toolCircle", "Circle Tool", C::annotation, {S::annotation}, Describe::none, nullptr, ch("C", 0, 0)},
            {KeyAction::toolRectangle, "toolRectangle", "Rectangle Tool", C::annotation, {S::annotation}, Describe::none, nullptr, ch("R", 0, 0)},
            {KeyAction::previousKeyframe, "previousKeyframe", "Previous Keyframe", C::annotation, {S::annotation}, Describe::text, keyframes, ch("[", 0, 0)},
            {KeyAction::nextKeyframe, "nextKeyframe", "Next Keyframe", C::annotation, {S::annotation}, Describe::text, keyframes, ch("]", 0, 0)},
            {KeyAction::quickNote, "quickNote", "Add Note", C::clipPlayer, {S::clipPopup}, Describe::none, nullptr, ch("N", 0, kShift | kOpt | kCtrl)},
            {KeyAction::frameBack, "frameBack", "Previous Frame", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, ch(",", 0, 0)},
            {KeyAction::frameForward, "frameForward", "Next Frame", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, ch(".", 0, 0)},
            {KeyAction::speedDown, "speedDown", "Slower", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, ch("[", 0, 0)},
            {KeyAction::speedUp, "speedUp", "Faster", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, ch("]", 0, 0)},
            {KeyAction::volumeDown, "volumeDown", "Volume Down", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, nk(NamedKey::down, kOpt, 0)},
            {KeyAction::volumeUp, "volumeUp", "Volume Up", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, nk(NamedKey::up, kOpt, 0)},
            {KeyAction::goToStart, "goToStart", "Go to Start", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, nk(NamedKey::home, 0, 0)},
            {KeyAction::goToEnd, "goToEnd", "Go to End", C::liveCaptureReview, {S::liveCaptureReview}, Describe::none, nullptr, nk(NamedKey::end, 0, 0)},
            {KeyAction::compareLink, "compareLink", "Link / Unlink", C::compare, {S::compare}, Describe::text, "Play, scrub and step both clips together", ch("L", 0, 0)},
            {KeyAction::compareSideOne, "compareSideOne", "Side A", C::compare, {S::compare}, Describe::text, sides, ch("A", 0, 0)},
            {KeyAction::compareSideTwo, "compareSideTwo", "Side B", C::compare, {S::compare}, Describe::text, sides, ch("B", 0, 0)},
            {KeyAction::compareSwap, "compareSwap", "Swap Sides", C::compare, {S::compare}, Describe::none, nullptr, ch("X", 0, 0)},
        };
        return t;
    }();
    return table;
}

// No bounds check: an action needs a row at its own index, so the enum, the table and
// kKeyActionCount have to grow together.
const ActionRow& row(KeyAction action) { return rows()[static_cast<int>(action)]; }

} // namespace

std::string toString(KeyScope scope) { return kScopeNames[static_cast<int>(scope)]; }

// The match is exact and case-sensitive; unknown text gives no scope rather than a default.
std::optional<KeyScope> keyScopeFromString(const std::string& raw) {
    for (int i = 0; i < kKeyScopeCount; ++i)
        if (raw == kScopeNames[i]) return static_cast<KeyScope>(i);
    return std::nullopt;
}

const KeyScopes& playerScopes() {
    static const KeyScopes scopes = [] {
        KeyScopes s;
        // Starts from every scope and removes two, 12 - 2 = 10, so a new scope counts as a player
        // scope unless it is erased here as well.
        for (int i = 0; i < kKeyScopeCount; ++i) s.insert(static_cast<KeyScope>(i));
        s.erase(KeyScope::liveCapture);
        s.erase(KeyScope::blueprints);
        return s;
    }();
    return scopes;
}

std::string toString(KeyActionCategory category) { return kCategoryNames[static_cast<int>(category)]; }

const std::array<KeyAction, kKeyActionCount>& allKeyActions() {
    static const auto all = [] {
        std::array<KeyAction, kKeyActionCount> a{};
        // Casts 0 to 33 to actions, which holds only while the enum has no explicit values and
        // kKeyActionCount equals its number of cases.
        for (int i = 0; i < kKeyActionCount; ++i) a[i] = static_cast<KeyAction>(i);
        return a;
    }();
    return all;
}

std::string toString(KeyAction action) { return row(action).raw; }

// Compares with the raw name, not the title: "backLarge" is found, "Back More" is not.
std::optional<KeyAction> keyActionFromString(const std::string& raw) {
    for (const auto& r : rows())
        if (raw == r.raw) return r.action;
    return std::nullopt;
}

// The tolerated modifiers are written as one integer of stored bits; for playPause, shift, option
// and control give 2 + 4 + 8 = 14.
void to_json(nlohmann::json& j, const KeyBinding& binding) {
    j = {{"chord", binding.chord}, {"tolerated", binding.tolerated.rawValue}};
}

// Throws KeyDecodingError when a part is missing or has the wrong type. The type of "tolerated" is
// checked before the chord is read, and reading a chord changes it only once its own parts are
// valid, so a failed read leaves the binding as it was.
void from_json(const nlohmann::json& j, KeyBinding& binding) {
    if (!j.is_object() || !j.contains("chord") || !j.contains("tolerated"))
        throw KeyDecodingError("A binding needs \"chord\" and \"tolerated\".");
    if (!j.at("tolerated").is_number_integer()) throw KeyDecodingError("\"tolerated\" is not an integer.");
    j.at("chord").get_to(binding.chord);
    binding.tolerated = KeyModifiers(j.at("tolerated").get<int64_t>());
}

std::string KeyActionInfo::title(KeyAction action) { return KeyText::string(row(action).title); }

// Whole numbers lose their decimals: 5.0 gives "5" and 2.5 goes through the locale's decimal
// format with one digit. The number is then put into a translatable pattern, so a language can
// place the unit differently.
std::string KeyActionInfo::secondsText(double seconds, const std::optional<std::string>& locale) {
    std::string number;
    // Infinity equals its own floor, so the finite check is needed, and the limit of 1e15 stays
    // well inside long long; without them the cast could be undefined. Values that fail go to the
    // decimal format.
    if (std::isfinite(seconds) && seconds == std::floor(seconds) && std::fabs(seconds) < 1e15)
        number = std::to_string(static_cast<long long>(seconds));
    else
        number = Localized::decimal(seconds, locale.value_or(Localized::currentLocale()), 1, 1);
    return KeyText::format("%@s", locale, {number});
}

// The step sizes are set here, not in the table: small is 1 second and large is 5, so the line for
// back starts with "1s while playing" in English. A change to the steps the players make has to be
// repeated here.
std::optional<std::string> KeyActionInfo::description(KeyAction action, const std::optional<std::string>& locale) {
    const ActionRow& r = row(action);
    switch (r.describe) {
    case Describe::none: return std::nullopt;
    case Describe::velView: return std::string("VelView");
    case Describe::secondsSmall: return KeyText::format(r.description, locale, {secondsText(1, locale)});
    case Describe::secondsLarge: return KeyText::format(r.description, locale, {secondsText(5, locale)});
    case Describe::text: return KeyText::string(r.description, locale);
    }
    return std::nullopt;
}

KeyActionCategory KeyActionInfo::category(KeyAction action) { return row(action).category; }
// The reference points into the static table and stays valid, so callers may keep it without a
// copy.
const KeyScopes& KeyActionInfo::scopes(KeyAction action) { return row(action).scopes; }
const KeyBinding& KeyActionInfo::defaultBinding(KeyAction action) { return row(action).binding; }

} // namespace vantorel
