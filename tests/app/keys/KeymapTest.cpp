/*
 * Checks how a chord and a scope resolve to an action, and how that changes once a user's bindings
 * are laid over the defaults. No Keymap is shared between tests. Changes go in through assign or
 * swap, or straight into the overrides map, and are read back as actions, bindings, verdicts and
 * hint texts. Code that fills overrides by hand must call computeYielded before it looks at which
 * defaults gave way.
 */
#include <gtest/gtest.h>

#include "ModifierBits.h"
#include "keys/Keymap.h"

namespace vantorel {
namespace {

using M = KeyModifiers;
using namespace test;

KeyChord key(const char* c, int64_t m = 0) { return KeyChord::character(c, m); }
KeyChord named(NamedKey k, int64_t m = 0) { return KeyChord::named(k, m); }

// Each row asks a default Keymap for one chord in one scope; nullopt means the chord does nothing
// there. The rows pin which extra modifiers a default tolerates: Space still plays with Shift, Alt
// or Ctrl+Alt held, but not with Ctrl. Left keeps Back under Ctrl+Alt, while Shift turns it into
// backLarge and Alt into nudgeBack, which wins when both are held.
TEST(Keymap, DefaultLookupTable) {
    const Keymap keymap;
    struct Case {
        KeyChord chord;
        KeyScope scope;
        std::optional<KeyAction> action;
    };
    const std::vector<Case> cases = {
        {named(NamedKey::space), KeyScope::playback, KeyAction::playPause},
        {named(NamedKey::space, kShift), KeyScope::playback, KeyAction::playPause},
        {named(NamedKey::space, kAlt), KeyScope::playback, KeyAction::playPause},
        {named(NamedKey::space, kControl), KeyScope::playback, KeyAction::playPause},
        {named(NamedKey::space, kCmd), KeyScope::playback, std::nullopt},
        {named(NamedKey::left), KeyScope::playback, KeyAction::back},
        {named(NamedKey::left, kControl), KeyScope::playback, KeyAction::back},
        {named(NamedKey::left, kShift), KeyScope::playback, KeyAction::backLarge},
        {named(NamedKey::left, kAlt), KeyScope::playback, KeyAction::nudgeBack},
        {named(NamedKey::left, kAlt | kShift), KeyScope::playback, KeyAction::nudgeBack},
        {named(NamedKey::left, kCmd), KeyScope::playback, std::nullopt},
        {named(NamedKey::up, kAlt), KeyScope::liveCaptureReview, KeyAction::volumeUp},
        {named(NamedKey::up, kCmd), KeyScope::playlist, KeyAction::previousItem},
        {named(NamedKey::up, kCmd | kShift | kAlt), KeyScope::presenting, KeyAction::previousItem},
        {named(NamedKey::up), KeyScope::compare, std::nullopt},
        // The same key in two scopes.
        {key("C"), KeyScope::velView, KeyAction::createClip},
        {key("C"), KeyScope::annotation, KeyAction::toolCircle},
        {key("C", kCmd), KeyScope::velView, std::nullopt},
        {key("C", kCmd), KeyScope::annotation, std::nullopt},
        {key("["), KeyScope::annotation, KeyAction::previousKeyframe},
        {key("["), KeyScope::liveCaptureReview, KeyAction::speedDown},
        {named(NamedKey::space), KeyScope::liveCapture, std::nullopt},
        {key("V"), KeyScope::blueprints, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keymap.action(c.chord, c.scope), c.action) << c.chord.displayText() << " in " << toString(c.scope);
    // The text names only the binding's own chord, so playPause reads "Space" although Shift+Space
    // triggers it too.
    EXPECT_EQ(keymap.displayText(KeyAction::playPause), "Space");
    EXPECT_EQ(keymap.displayText(KeyAction::backLarge), "Shift+←");
    EXPECT_EQ(keymap.displayText(KeyAction::volumeUp), "Alt+↑");
}

TEST(Keymap, CheckRefusesFixedAndReservedKeys) {
    const Keymap keymap;
    struct Case {
        KeyChord chord;
        std::string reason;
    };
    // The first four rows are fixed keys, refused here even with a modifier added, as with
    // Shift+Tab. The rest are reserved chords, and the key text in the reason can differ from the
    // chord's letter: Control with P is reported as Ctrl+Alt+T, and Control with T as Ctrl+Alt+P.
    const std::vector<Case> cases = {
        {named(NamedKey::tab, kShift), "Tab moves between moments and clips, so it can't be reassigned."},
        {named(NamedKey::returnKey, kCmd), "Return edits the selected moment, so it can't be reassigned."},
        {named(NamedKey::escape), "Esc cancels, so it can't be reassigned."},
        {named(NamedKey::forwardDelete), "Delete removes the selection, so it can't be reassigned."},
        {named(NamedKey::space, kCmd), "Ctrl+Space is Switch Input Source in the menu, so it can't be reassigned."},
        {key("L", kControl), "Ctrl+Alt+L is Lock Screen in the menu, so it can't be reassigned."},
        {key("P", kControl), "Ctrl+Alt+T is Open Terminal in the menu, so it can't be reassigned."},
        {named(NamedKey::right, kControl), "Ctrl+Alt+→ is Switch Workspace in the menu, so it can't be reassigned."},
        {key("Q", kCmd), "Ctrl+Q is Quit in the menu, so it can't be reassigned."},
        {named(NamedKey::f4, kAlt), "Alt+F4 is Close Window in the menu, so it can't be reassigned."},
        {key("3", kCmd), "Ctrl+3 is Playback in the menu, so it can't be reassigned."},
        {key("T", kControl), "Ctrl+Alt+P is Trim to Playhead in the menu, so it can't be reassigned."},
        {key("C", kControl), "Ctrl+Alt+C is Copy Clips in the menu, so it can't be reassigned."},
        {key("S", kCmd), "Ctrl+S is Save Playbook in the menu, so it can't be reassigned."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keymap.check(c.chord, KeyAction::mute), Keymap::Verdict(Keymap::Refused{c.reason}))
            << c.chord.displayText();
    // Exact modifiers only: Ctrl+Shift+Q is no reserved key.
    EXPECT_EQ(keymap.check(key("Q", kCmd | kShift), KeyAction::mute), Keymap::Verdict(Keymap::Accepted{}));
}

TEST(Keymap, CheckFindsTheActionThatHoldsTheKey) {
    const Keymap keymap;
    EXPECT_EQ(keymap.check(named(NamedKey::left), KeyAction::mute), Keymap::Verdict(Keymap::Taken{KeyAction::back}));
    EXPECT_EQ(keymap.check(named(NamedKey::up), KeyAction::mute), Keymap::Verdict(Keymap::Taken{KeyAction::previousItem}));
    EXPECT_EQ(keymap.check(key("L"), KeyAction::playPause), Keymap::Verdict(Keymap::Taken{KeyAction::compareLink}));
    // V is already toolSelect's default, and an action's own key is no conflict for it.
    EXPECT_EQ(keymap.check(key("V"), KeyAction::toolSelect), Keymap::Verdict(Keymap::Accepted{}));
}

TEST(Keymap, AssignKeepsOverridesOnlyWhereTheyDifferFromTheDefault) {
    Keymap keymap;
    keymap.assign(key("V"), KeyAction::toolSelect);
    EXPECT_TRUE(keymap.overrides.empty());
    // Plain Space is not the same binding as the default, which also tolerates Shift, Alt and
    // Ctrl+Alt. Assigning it stores an override with no tolerated modifiers, so Shift+Space stops
    // playing while Space alone still does.
    keymap.assign(named(NamedKey::space), KeyAction::playPause);
    ASSERT_TRUE(keymap.overrides.contains(KeyAction::playPause));
    EXPECT_EQ(keymap.action(named(NamedKey::space, kShift), KeyScope::playback), std::nullopt);
    EXPECT_EQ(keymap.action(named(NamedKey::space), KeyScope::playback), KeyAction::playPause);
}

TEST(Keymap, RemovedSwappedAndYieldedKeys) {
    Keymap removed;
    // Removed is an entry of its own; a missing entry would leave the default in force. Back then
    // has no display text and no longer answers to Left.
    removed.overrides[KeyAction::back] = Keymap::Removed{};
    EXPECT_EQ(removed.displayText(KeyAction::back), std::nullopt);
    EXPECT_EQ(removed.action(named(NamedKey::left), KeyScope::playback), std::nullopt);

    Keymap swapped;
    // Swapping exchanges the chords alone: Back's default tolerates Ctrl+Alt, yet both results
    // carry an empty M() as their tolerated modifiers.
    swapped.swap(KeyAction::back, KeyAction::forward);
    EXPECT_EQ(swapped.binding(KeyAction::back), (KeyBinding{named(NamedKey::right), M()}));
    EXPECT_EQ(swapped.binding(KeyAction::forward), (KeyBinding{named(NamedKey::left), M()}));

    // Read from storage: a user's Mute on ← makes Back's default give way.
    Keymap stored;
    stored.overrides[KeyAction::mute] = KeyBinding{named(NamedKey::left), M()};
    // The override was written directly, so the yielded set has to be worked out before the
    // lookups. Back has no override of its own, but Mute now holds its default Left, so Back ends
    // up without a key.
    stored.computeYielded();
    EXPECT_TRUE(stored.yielded.contains(KeyAction::back));
    EXPECT_EQ(stored.action(named(NamedKey::left), KeyScope::playback), KeyAction::mute);
    EXPECT_EQ(stored.displayText(KeyAction::back), std::nullopt);

    // Two defaults never conflict; a user binding against a default does.
    EXPECT_EQ(Keymap().firstConflict({KeyAction::previousItem, KeyAction::volumeUp}), std::nullopt);
    // No computeYielded is needed here: conflictMessage itself finds that Back's default clashes
    // with Mute's override. The sentence names the asked action first and tells the user to change
    // the other one.
    Keymap conflicting;
    conflicting.overrides[KeyAction::mute] = KeyBinding{named(NamedKey::left), M()};
    const auto message = conflicting.conflictMessage({KeyAction::back});
    EXPECT_EQ(message, Keymap::Verdict(Keymap::Conflict{"Back and Mute / Unmute would both be ←. Change Mute / Unmute first."}));
}

TEST(Keymap, BlueprintNoticeOnlyWhereButtonsTakePriority) {
    // The hotkey text is matched without its surrounding spaces and without regard to case or
    // Shift, so " k " matches Shift+K. Alt makes it a different key, and toolSelect gets no notice
    // even for a plain K.
    const std::vector<std::pair<std::string, std::string>> hotkeys = {{"Drive", " k "}};
    const auto notice = Keymap::blueprintNotice(key("K", kShift), KeyAction::playPause, hotkeys);
    EXPECT_EQ(notice, "Your blueprint uses Shift+K for Drive — on Moments and Live Capture the button takes priority.");
    EXPECT_EQ(Keymap::blueprintNotice(key("K", kAlt), KeyAction::playPause, hotkeys), std::nullopt);
    EXPECT_EQ(Keymap::blueprintNotice(key("K"), KeyAction::toolSelect, hotkeys), std::nullopt);
}

TEST(Keymap, HintsNameTheCurrentKeys) {
    Keymap keymap;
    EXPECT_EQ(keymap.markHint("en_US"), "Press I/O to mark, C to create");
    EXPECT_EQ(keymap.muteHelp(), "Toggle mute (M)");
    using Hints = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(keymap.clipPlayerHints(false, "en_US"),
              (Hints{{"⇥", "Next clip"}, {"←/→", "Skip · frame when paused"}, {"N", "Add note"}, {"M", "Mute"}, {"Esc", "Close"}}));
    // A removed key takes its part of the text with it: the create clause, the "(M)" and the Mute
    // row disappear. Back's new chord replaces only the left half of its pair, giving "Alt+B/→".
    keymap.overrides[KeyAction::createClip] = Keymap::Removed{};
    keymap.overrides[KeyAction::mute] = Keymap::Removed{};
    keymap.overrides[KeyAction::back] = KeyBinding{key("B", kAlt), M()};
    EXPECT_EQ(keymap.markHint("en_US"), "Press I/O to mark");
    EXPECT_EQ(keymap.muteHelp(), "Toggle mute");
    EXPECT_EQ(keymap.clipPlayerHints(true, "en_US"),
              (Hints{{"Alt+B/→", "Skip · frame when paused"}, {"N", "Add note"}, {"Esc", "Close"}}));
    // With one of the two mark keys gone, the hint falls back to a sentence that names no keys.
    keymap.overrides[KeyAction::markIn] = Keymap::Removed{};
    EXPECT_EQ(keymap.markHint("en_US"), "Mark In and Out to make a clip");
}

} // namespace
} // namespace vantorel
