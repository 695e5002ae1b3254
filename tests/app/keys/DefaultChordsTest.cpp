/*
 * Checks the default key table from both ends. Each entry is turned into the key pressed on this
 * desktop and back, and entries live in the same scope are compared so that no key has two
 * commands. matchedChords widens an entry by its tolerated modifiers before the comparison with
 * the menus. The second test pins the translation from stored chord to pressed key with fixed
 * pairs.
 */
#include <gtest/gtest.h>

#include "ModifierBits.h"
#include "keys/DefaultChords.h"

namespace vantorel {
namespace {

using namespace test;

// The stored chords a binding matches: its chord with every subset of the tolerated modifiers.
std::vector<KeyChord> matchedChords(const DefaultChord& entry) {
    // Subsets are counted as binary numbers over the tolerated bits. With Shift and Alt tolerated,
    // subsets 0 to 3 give the plain chord, Shift, Alt and both; with nothing tolerated the entry's
    // own chord is the only result.
    std::vector<int64_t> extra;
    for (int64_t bit : {kCmd, kShift, kAlt, kControl})
        if (entry.tolerated.contains(bit)) extra.push_back(bit);
    std::vector<KeyChord> chords;
    for (size_t subset = 0; subset < (size_t{1} << extra.size()); ++subset) {
        int64_t bits = entry.chord.modifiers.rawValue;
        for (size_t i = 0; i < extra.size(); ++i)
            if (subset & (size_t{1} << i)) bits |= extra[i];
        chords.push_back({entry.chord.key, KeyModifiers(bits)});
    }
    return chords;
}

std::string named(const DefaultChord& entry) { return entry.title + " (" + entry.pressed().text() + ")"; }

TEST(DefaultChords, EveryDefaultKeyIsOneThisDesktopLetsThroughAndNoContextHasTwoOnOneKey) {
    const auto& table = DefaultChords::all();
    // A table that came out empty would let every loop below pass without checking anything.
    ASSERT_GT(table.size(), 80u);
    for (const DefaultChord& entry : table) {
        SCOPED_TRACE(named(entry));
        const DesktopChord pressed = entry.pressed();
        const std::string text = pressed.text();
        EXPECT_EQ(text.find("Meta"), std::string::npos);
        EXPECT_EQ(text.find("Super"), std::string::npos);
        EXPECT_FALSE(DesktopKeys::isGlobal(pressed));
        EXPECT_FALSE(DesktopKeys::isMnemonic(pressed));
        // What is pressed comes back as the stored chord: no two stored chords share a key here.
        EXPECT_EQ(DesktopKeys::chord(pressed), entry.chord);
    }

    // Walks the scopes by number, so KeyScope values have to run from 0 to kKeyScopeCount - 1.
    for (int s = 0; s < kKeyScopeCount; ++s) {
        const auto scope = static_cast<KeyScope>(s);
        SCOPED_TRACE(toString(scope));
        std::vector<const DefaultChord*> live;
        for (const DefaultChord& entry : table)
            if (entry.liveIn(scope)) live.push_back(&entry);
        for (size_t i = 0; i < live.size(); ++i) {
            // Starting at i + 1 compares each pair once, which is why sameCommand has to look at
            // sameAs in both directions.
            for (size_t j = i + 1; j < live.size(); ++j) {
                const DefaultChord& a = *live[i];
                const DefaultChord& b = *live[j];
                const bool sameCommand = a.sameAs == b.title || b.sameAs == a.title;
                if (a.pressed() == b.pressed() && !sameCommand) ADD_FAILURE() << named(a) << " and " << named(b);
            }
        }
        // Keys reach the screens before the menu bar: no key a screen takes may be a menu's.
        if (!DefaultChords::hasMenuBar(scope)) continue;
        for (const DefaultChord* taker : live) {
            if (taker->kind != DefaultChord::Kind::action && taker->kind != DefaultChord::Kind::screen) continue;
            for (const KeyChord& chord : matchedChords(*taker)) {
                // Menus are compared by pressed key, so each tolerated variant is translated
                // first.
                const DesktopChord pressed = DesktopKeys::form(chord);
                for (const DefaultChord* menu : live)
                    if (menu->kind == DefaultChord::Kind::menu && menu->pressed() == pressed && taker->sameAs != menu->title)
                        ADD_FAILURE() << named(*taker) << " takes " << pressed.text() << " of " << named(*menu);
            }
        }
    }
}

TEST(DefaultChords, ControlChordsTakeCtrlAltAndTheTerminalsKeyMovesAside) {
    struct Case {
        KeyChord stored;
        std::string pressed;
    };
    // The T and P rows form a swap: stored Control+T is pressed as Ctrl+Alt+P and stored Control+P
    // as Ctrl+Alt+T, so the two stay distinct and can be mapped back.
    const Case cases[] = {
        {KeyChord::character("I", kControl), "Ctrl+Alt+I"},
        {KeyChord::character("O", kControl | kShift), "Ctrl+Alt+Shift+O"},
        {KeyChord::character("T", kControl), "Ctrl+Alt+P"},
        {KeyChord::character("P", kControl), "Ctrl+Alt+T"},
        {KeyChord::character("C", kControl), "Ctrl+Alt+C"},
        {KeyChord::character("K", kCmd | kShift), "Ctrl+Shift+K"},
        {KeyChord::named(NamedKey::up, kAlt), "Alt+↑"},
        // Bits from elsewhere survive and are not shown.
        {KeyChord::character("K", kCmd | 64), "Ctrl+K"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.stored.displayText(), c.pressed);
        EXPECT_EQ(DesktopKeys::form(c.stored).text(), c.pressed);
    }
    // Every desktop's terminal key is kept from the keymap, as the stored chord it arrives as.
    EXPECT_TRUE(DesktopKeys::isGlobal(DesktopKeys::form(KeyChord::character("P", kControl))));
    // Stored Control+T is pressed as Ctrl+Alt+P after the swap, so it stays free for the keymap.
    EXPECT_FALSE(DesktopKeys::isGlobal(DesktopKeys::form(KeyChord::character("T", kControl))));
}

} // namespace
} // namespace vantorel
