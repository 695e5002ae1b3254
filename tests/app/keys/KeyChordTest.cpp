/*
 * Pins how a KeyChord is made, stored and written. Chords come from JSON, from key codes with
 * characters, or from Qt keys and events, and each route must arrive at the same value for the
 * same key. The text tests then fix the display, spoken and glyph forms. The last two tests check
 * the tables built on chords: the menu shortcuts with their order, and the key actions with their
 * scopes, categories and localized descriptions.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "keys/KeyAction.h"
#include "keys/KeyChord.h"
#include "ModifierBits.h"
#include "keys/MenuShortcut.h"

namespace vantorel {
namespace {

using M = KeyModifiers;
using namespace test;

TEST(KeyChord, StoredFormRoundTripsAndMatchesTheSharedLayout) {
    // Modifiers are stored as one number with a bit for each: Cmd and Shift together make 3, and
    // Alt alone makes 4 in the Page Down case below.
    const KeyChord cmdShiftK = KeyChord::character("K", kCmd | kShift);
    const nlohmann::json stored = cmdShiftK;
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"key":{"character":{"_0":"K"}},"modifiers":3})"));
    EXPECT_EQ(stored.get<KeyChord>(), cmdShiftK);

    const KeyChord escape = KeyChord::named(NamedKey::escape);
    EXPECT_EQ(nlohmann::json(escape), nlohmann::json::parse(R"({"key":{"named":{"_0":"escape"}},"modifiers":0})"));
    // Going through every named key catches one whose stored name is written but cannot be read
    // back.
    for (NamedKey key : kAllNamedKeys) {
        const KeyChord chord = KeyChord::named(key, kAlt | 64); // unknown bits survive
        EXPECT_EQ(nlohmann::json(chord).get<KeyChord>(), chord) << toString(key);
    }
    // Starts from literal JSON to fix the spelling of the name. A round trip alone would still
    // pass if writing and reading changed together.
    const auto pageDown = nlohmann::json::parse(R"({"key":{"named":{"_0":"pageDown"}},"modifiers":4})").get<KeyChord>();
    EXPECT_EQ(pageDown, KeyChord::named(NamedKey::pageDown, kAlt));
    EXPECT_EQ(pageDown.displayText(), "Alt+Page Down");
}

TEST(KeyChord, RefusesKeysWithoutExactlyOneMember) {
    // No member and two members are both refused with the same message, so a chord is never built
    // by picking one of two keys.
    for (const char* text : {R"({"key":{},"modifiers":0})",
                             R"({"key":{"character":{"_0":"K"},"named":{"_0":"tab"}},"modifiers":0})"}) {
        // Caught by hand because the message is checked as well as the type. Reaching ADD_FAILURE
        // means the decoding returned a chord.
        try {
            (void)nlohmann::json::parse(text).get<KeyChord>();
            ADD_FAILURE() << text;
        } catch (const KeyDecodingError& error) {
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
        }
    }
    // An unknown key name is refused with the same error type as a malformed key.
    EXPECT_THROW((void)nlohmann::json::parse(R"({"key":{"named":{"_0":"enter"}},"modifiers":0})").get<KeyChord>(),
                 KeyDecodingError);
    // Missing modifiers are an error and are not read as 0.
    EXPECT_THROW((void)nlohmann::json::parse(R"({"key":{"character":{"_0":"K"}}})").get<KeyChord>(), KeyDecodingError);
    // A binding needs both members.
    EXPECT_THROW((void)nlohmann::json::parse(R"({"chord":{"key":{"named":{"_0":"left"}},"modifiers":0}})").get<KeyBinding>(),
                 KeyDecodingError);
}

TEST(KeyChord, FromKeyCodeAndCharacters) {
    // Tab is recognized by its code, and its control character does not become a character chord.
    EXPECT_EQ(KeyChord::fromKeyCode(48, M(kShift), "\t"), KeyChord::named(NamedKey::tab, kShift));
    EXPECT_EQ(KeyChord::fromKeyCode(49, M(), " "), KeyChord::named(NamedKey::space));
    // The text does not decide for Space: " " with code 49 is the named key, while the same text
    // with code 200 gives no chord.
    EXPECT_EQ(KeyChord::fromKeyCode(200, M(), " "), std::nullopt);
    EXPECT_EQ(KeyChord::fromKeyCode(76, M(), "\x03"), std::nullopt); // keypad Enter
    // Letters are stored in upper case with or without Shift, so Shift is known only from the
    // modifiers.
    EXPECT_EQ(KeyChord::fromKeyCode(0, M(kShift), "a"), KeyChord::character("A", kShift));
    EXPECT_EQ(KeyChord::fromKeyCode(0, M(), "ab"), std::nullopt);
    // The letter and its combining accent are two code points but count as one character and are
    // upper-cased together, while "ab" above is two characters and is refused.
    EXPECT_EQ(KeyChord::fromKeyCode(0, M(), "e\u0301"), KeyChord::character("E\u0301")); // one perceived character
    EXPECT_EQ(KeyChord::fromKeyCode(0, M(), std::nullopt), std::nullopt);
}

TEST(KeyChord, FromQtKeysIgnoresShiftUnlessCtrlIsHeld) {
    // text is what the key typed with its modifiers held, and base is what the same key types
    // without them. An empty chord means the key must be ignored.
    struct Case {
        int key;
        int modifiers;
        std::string text;
        std::string base;
        std::optional<KeyChord> chord;
    };
    // Shift+1 arrives as "!" with base "1" and is stored as 1 with Shift. The key typing "?" over
    // "/" shows the split: with Shift alone it is stored as "/", with Ctrl+Shift as "?". Shift
    // stays in the modifiers in both cases.
    const std::vector<Case> cases = {
        {Qt::Key_A, Qt::ShiftModifier, "A", "a", KeyChord::character("A", kShift)},
        {Qt::Key_A, Qt::NoModifier, "a", "a", KeyChord::character("A")},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", "1", KeyChord::character("1", kShift)},
        {Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, "?", "/", KeyChord::character("?", kCmd | kShift)},
        {Qt::Key_Question, Qt::ShiftModifier, "?", "/", KeyChord::character("/", kShift)},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", "", KeyChord::named(NamedKey::tab, kShift)},
        {Qt::Key_Space, Qt::NoModifier, " ", " ", KeyChord::named(NamedKey::space)},
        {Qt::Key_Backspace, Qt::ControlModifier, "", "", KeyChord::named(NamedKey::delete_, kCmd)},
        {Qt::Key_Delete, Qt::NoModifier, "", "", KeyChord::named(NamedKey::forwardDelete)},
        // Ctrl with Alt is the stored control bit; Super belongs to the desktop; Alt with a letter
        // opens a menu, with a digit or an arrow it is a key.
        {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, "", "",
         KeyChord::named(NamedKey::f5, kControl | kShift)},
        {Qt::Key_I, Qt::ControlModifier | Qt::AltModifier, "", "i", KeyChord::character("I", kControl)},
        {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, "", "p", KeyChord::character("T", kControl)},
        {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "", "t", KeyChord::character("P", kControl)},
        {Qt::Key_I, Qt::MetaModifier, "i", "i", std::nullopt},
        {Qt::Key_F5, Qt::ControlModifier | Qt::MetaModifier, "", "", std::nullopt},
        {Qt::Key_M, Qt::AltModifier, "m", "m", std::nullopt},
        {Qt::Key_M, Qt::AltModifier | Qt::ShiftModifier, "M", "m", std::nullopt},
        {Qt::Key_1, Qt::AltModifier, "1", "1", KeyChord::character("1", kAlt)},
        {Qt::Key_Left, Qt::AltModifier, "", "", KeyChord::named(NamedKey::left, kAlt)},
        {Qt::Key_Shift, Qt::ShiftModifier, "", "", std::nullopt},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", "", std::nullopt},
    };
    for (const auto& c : cases) {
        auto chord = KeyChord::fromQtKey(c.key, c.modifiers, c.text, c.base);
        // The keypad Enter row goes through a real event instead, and that result replaces the one
        // from fromQtKey. It must give no chord although the event carries "\r".
        if (c.key == Qt::Key_Enter) {
            QKeyEvent event(QEvent::KeyPress, c.key, Qt::KeyboardModifiers(c.modifiers), QString::fromStdString(c.text));
            chord = KeyChord::fromEvent(event);
        }
        EXPECT_EQ(chord, c.chord) << c.key << " " << c.text;
    }
    QEvent notAKey(QEvent::MouseButtonPress);
    // fromEvent does not look at whether the key went down or up, so a release yields the same
    // chord as a press. Callers that care have to check the event type themselves.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, "k");
    EXPECT_EQ(KeyChord::fromEvent(release), KeyChord::character("K"));
}

TEST(KeyChord, TextsNameTheKeysTheWayThisDesktopWritesThem) {
    EXPECT_EQ(KeyChord::character("K", kCmd | kShift).displayText(), "Ctrl+Shift+K");
    EXPECT_EQ(KeyChord::named(NamedKey::right, kAlt).displayText(), "Alt+→");
    EXPECT_EQ(KeyChord::named(NamedKey::space, kShift).displayText(), "Shift+Space");
    EXPECT_EQ(KeyChord::named(NamedKey::escape).displayText(), "Esc");
    EXPECT_EQ(KeyChord::named(NamedKey::tab, kShift).displayText(), "Shift+⇥");
    EXPECT_EQ(KeyChord::named(NamedKey::tab, kShift).spokenText(), "Shift Tab");
    // Four stored bits give only three written names: Cmd is written Ctrl, Control is written
    // Ctrl+Alt, and Alt adds nothing new to that.
    const KeyChord all = KeyChord::named(NamedKey::f5, kCmd | kShift | kAlt | kControl);
    EXPECT_EQ(all.displayText(), "Ctrl+Alt+Shift+F5");
    EXPECT_EQ(all.spokenText(), "Control Alt Shift F5");
    EXPECT_EQ(KeyChord::character("I", kControl).displayText(), "Ctrl+Alt+I");
    // The text shows the key to press, not the stored letter, so Control+T reads as P in both the
    // display and the spoken form.
    EXPECT_EQ(KeyChord::character("T", kControl).displayText(), "Ctrl+Alt+P");
    EXPECT_EQ(KeyChord::character("T", kControl).spokenText(), "Control Alt P");
    EXPECT_EQ(KeyChord::named(NamedKey::escape).spokenText(), "Escape");
    EXPECT_TRUE(KeyChord::named(NamedKey::forwardDelete, kAlt).isDelete());
    EXPECT_TRUE(KeyChord::named(NamedKey::delete_).isDelete());
    // A character chord that looks like a named key's glyph is still a different chord. Tab is
    // displayed as "⇥", yet the character "⇥" is not equal to it.
    EXPECT_FALSE(KeyChord::character("⌫").isDelete());
    EXPECT_NE(KeyChord::character("⇥"), KeyChord::named(NamedKey::tab));

    // The two halves of that text: the modifiers, in the desktop's order, then the key.
    EXPECT_EQ(KeyModifiers(kCmd | kShift | kAlt | kControl).glyphs() + KeyChord::named(NamedKey::f5).keyGlyph(),
              all.displayText());
    // Alt comes before Shift whatever the order of the bits, and the trailing plus lets the key
    // glyph be appended directly. Without modifiers the result is empty, with no stray plus.
    EXPECT_EQ(KeyModifiers(kShift | kAlt).glyphs(), "Alt+Shift+");
    EXPECT_EQ(KeyModifiers().glyphs(), "");
    EXPECT_EQ(KeyChord::character("K", kCmd).keyGlyph(), "K");
    EXPECT_EQ(KeyChord::named(NamedKey::right, kAlt).keyGlyph(), "→");
    EXPECT_EQ(KeyChord::named(NamedKey::escape).keyGlyph(), KeyChord::named(NamedKey::escape).displayText());
}

TEST(MenuShortcut, AllChordsListsTheMenuThenTheTrimKeys) {
    const auto all = MenuShortcuts::allChords();
    // Stops here on a wrong size, since the fixed positions below would read past the end of a
    // shorter list. Those positions pin the order, so a shortcut inserted in the middle shows up
    // as a failure.
    ASSERT_EQ(all.size(), 36u);
    EXPECT_EQ(all[18].first, KeyChord::named(NamedKey::delete_, kCmd));
    EXPECT_EQ(all[18].second, "Delete Moment");
    EXPECT_EQ(all[34].first, KeyChord::character("I", kControl | kShift));
    EXPECT_EQ(all[34].second, "Extend Start Time");
    EXPECT_EQ(MenuShortcuts::labelled(MenuShortcut::compareSideBySide, "Compare"), "Compare (Ctrl+Alt+Shift+C)");
    EXPECT_EQ(MenuShortcuts::labelled(MenuShortcut::deleteMoment, "Delete"), "Delete (Ctrl+⌫)");
    // Ctrl+9 must not appear anywhere in the list.
    const auto nine = KeyChord::character("9", kCmd);
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const auto& p) { return p.first == nine; }));
}

TEST(KeyAction, TableOfScopesCategoriesAndDescriptions) {
    // Names are matched exactly, including case, and an unknown name gives nullopt instead of a
    // default.
    EXPECT_EQ(keyActionFromString("compareSwap"), KeyAction::compareSwap);
    EXPECT_EQ(keyActionFromString("CompareSwap"), std::nullopt);
    EXPECT_EQ(keyScopeFromString("velview"), std::nullopt);
    EXPECT_EQ(playerScopes().size(), 10u);
    EXPECT_FALSE(playerScopes().contains(KeyScope::liveCapture));
    EXPECT_EQ(KeyActionInfo::scopes(KeyAction::nudgeBack).size(), 9u);
    // Indexing the map creates a zero for a category without actions, so a category that lost them
    // all shows as 0 in the comparison below.
    std::map<KeyActionCategory, int> counts;
    for (KeyAction a : allKeyActions()) {
        EXPECT_FALSE(KeyActionInfo::scopes(a).contains(KeyScope::liveCapture));
        EXPECT_FALSE(KeyActionInfo::scopes(a).contains(KeyScope::blueprints));
        ++counts[KeyActionInfo::category(a)];
    }
    EXPECT_EQ((std::vector<int>{counts[KeyActionCategory::playback], counts[KeyActionCategory::clipMarking],
                                counts[KeyActionCategory::navigation], counts[KeyActionCategory::annotation],
                                counts[KeyActionCategory::clipPlayer], counts[KeyActionCategory::liveCaptureReview],
                                counts[KeyActionCategory::compare]}),
              (std::vector<int>{8, 4, 2, 7, 1, 8, 4}));
    // Descriptions depend on the locale, and some actions have none, which is nullopt and not an
    // empty string.
    EXPECT_EQ(KeyActionInfo::description(KeyAction::back, "en_US"), "1s while playing · 1 frame while paused");
    EXPECT_EQ(KeyActionInfo::description(KeyAction::forwardLarge, "en_US"), "5s while playing · ¼s while paused");
    EXPECT_EQ(KeyActionInfo::description(KeyAction::playPause), std::nullopt);
    EXPECT_EQ(KeyActionInfo::description(KeyAction::compareSwap), std::nullopt);
    EXPECT_EQ(KeyActionInfo::description(KeyAction::markIn, "fr_FR"), "VelView");
    EXPECT_NE(KeyActionInfo::description(KeyAction::markOut, "fr_FR"),
              KeyActionInfo::description(KeyAction::markOut, "en_US"));
    // The chords are equal and only the second member differs, so bindings compare by both
    // members.
    const KeyBinding a{KeyChord::named(NamedKey::left), M()};
    const KeyBinding b{KeyChord::named(NamedKey::left), M(kControl)};
    EXPECT_NE(a, b);
}

} // namespace
} // namespace vantorel
