/*
 * Runs the shortcut store against a real settings file and then drives the recorder on top of it.
 * A recorded chord passes the keymap's verdict, becomes an override and is saved as JSON bytes
 * under one settings key. Tests check what was saved by opening the same file again, either raw or
 * through a second store. A refused change must leave the keymap as it was.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include "keys/ShortcutRecorder.h"
#include "keys/ShortcutStore.h"
#include "ModifierBits.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using M = KeyModifiers;
using namespace test;

class ShortcutStoreTest : public ::testing::Test {
protected:
    // Each call opens a new QSettings on the same ini file. Objects on one file within a process
    // share their values, so a write through one is visible to the next without a sync.
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(QString::fromStdString((dir / "settings.ini").string()), QSettings::IniFormat);
    }
    // The document goes in as a QByteArray, since the store treats a stored text as unreadable.
    void store(const std::string& document) const {
        settings()->setValue(ShortcutStore::kSettingsKey, QByteArray::fromStdString(document));
    }
    QVariant stored() const { return settings()->value(ShortcutStore::kSettingsKey); }

    test::TempDir dir;
};

TEST_F(ShortcutStoreTest, NothingStoredGivesDefaultsAndResettingWritesNothing) {
    ShortcutStore store(settings());
    EXPECT_EQ(store.keymap(), Keymap());
    QSignalSpy changed(&store, &ShortcutStore::keymapChanged);
    // There are no overrides to clear, so the reset must neither signal a change nor create an
    // entry. An invalid QVariant means that the key is absent.
    store.resetAll();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(stored().isValid());
}

TEST_F(ShortcutStoreTest, ReadsTheStoredFormAndDropsOnlyBadEntries) {
    // Only playPause and mute survive. futureAction is no known action, back claims to be bound
    // and removed at once, and forward names a key that does not exist. Version 7 is higher than
    // the 2 that the store writes and is still read. Modifiers 3 stands for kCmd | kShift.
    store(R"({"version":7,"overrides":{"playPause":{"removed":{}},"futureAction":{"removed":{}},
             "mute":{"bound":{"_0":{"chord":{"key":{"character":{"_0":"M"}},"modifiers":3},"tolerated":0}}},
             "back":{"bound":{"_0":{}},"removed":{}},
             "forward":{"bound":{"_0":{"chord":{"key":{"named":{"_0":"nowhere"}},"modifiers":0},"tolerated":0}}}}})");
    // From here on the local store hides the fixture's store(), so the document had to be written
    // first.
    ShortcutStore store(settings());
    Keymap expected;
    expected.overrides[KeyAction::playPause] = Keymap::Removed{};
    expected.overrides[KeyAction::mute] = KeyBinding{KeyChord::character("M", kCmd | kShift), M()};
    EXPECT_EQ(store.keymap(), expected);
    // The next change keeps the entries that could be read.
    store.remove(KeyAction::toolPen);
    ShortcutStore reread(settings());
    // playPause and mute from the document plus the new toolPen removal make three; the dropped
    // entries do not return.
    EXPECT_EQ(reread.keymap().overrides.size(), 3u);
    EXPECT_TRUE(reread.keymap().overrides.contains(KeyAction::mute));
}

TEST_F(ShortcutStoreTest, UnreadableDocumentsGiveDefaults) {
    // In turn: no JSON at all, no version, no overrides, and an array instead of an object.
    for (const std::string document : {"not json", R"({"overrides":{}})", R"({"version":2})", "[]"}) {
        store(document);
        EXPECT_EQ(ShortcutStore(settings()).keymap(), Keymap()) << document;
    }
    settings()->setValue(ShortcutStore::kSettingsKey, QString("a text, not bytes"));
    EXPECT_EQ(ShortcutStore(settings()).keymap(), Keymap());
}

TEST_F(ShortcutStoreTest, ChangesPersistAndRefusalsWriteNothing) {
    ShortcutStore store(settings());
    EXPECT_EQ(store.record(KeyChord::character("Q", kCmd), KeyAction::mute),
              Keymap::Verdict(Keymap::Refused{"Ctrl+Q is Quit in the menu, so it can't be reassigned."}));
    EXPECT_EQ(store.record(KeyChord::character("V"), KeyAction::toolSelect), Keymap::Verdict(Keymap::Accepted{}));
    // Neither call wrote: Ctrl+Q was refused, and V is toolSelect's default, so accepting it
    // leaves no override to save.
    EXPECT_FALSE(stored().isValid());

    EXPECT_EQ(store.record(KeyChord::character("M", kCmd | kShift), KeyAction::mute), Keymap::Verdict(Keymap::Accepted{}));
    store.remove(KeyAction::back);
    // Parsing both sides makes the comparison independent of key order and spacing.
    const auto document = nlohmann::json::parse(stored().toByteArray().toStdString());
    EXPECT_EQ(document, nlohmann::json::parse(
                            R"({"version":2,"overrides":{"mute":{"bound":{"_0":{"chord":{"key":{"character":{"_0":"M"}},"modifiers":3},"tolerated":0}}},"back":{"removed":{}}}})"));
    EXPECT_EQ(ShortcutStore(settings()).keymap(), store.keymap());
}

TEST_F(ShortcutStoreTest, RestoreAndResetRefuseToLeaveACollision) {
    ShortcutStore store(settings());
    // Back has to give up Left first; otherwise recording Left for Mute would answer Taken instead
    // of Accepted.
    store.remove(KeyAction::back);
    ASSERT_EQ(store.record(KeyChord::named(NamedKey::left), KeyAction::mute), Keymap::Verdict(Keymap::Accepted{}));
    const Keymap before = store.keymap();
    EXPECT_EQ(store.restoreDefault(KeyAction::back),
              Keymap::Verdict(Keymap::Conflict{"Back and Mute / Unmute would both be ←. Change Mute / Unmute first."}));
    EXPECT_EQ(store.keymap(), before);

    store.record(KeyChord::character("Y"), KeyAction::compareSwap);
    // Only the compare category is cleared, so Mute's override on Left stays.
    EXPECT_EQ(store.resetCategory(KeyActionCategory::compare), Keymap::Verdict(Keymap::Accepted{}));
    EXPECT_FALSE(store.keymap().overrides.contains(KeyAction::compareSwap));
    EXPECT_TRUE(store.keymap().overrides.contains(KeyAction::mute));
}

TEST_F(ShortcutStoreTest, RecorderTransitions) {
    ShortcutStore store(settings());
    ShortcutRecorder recorder;
    const ShortcutRecorder::Hotkeys none;

    recorder.receive(KeyChord::character("K"), store, none); // idle: nothing happens
    EXPECT_EQ(recorder, ShortcutRecorder());

    recorder.begin(KeyAction::mute);
    recorder.receive(KeyChord::named(NamedKey::escape), store, none);
    EXPECT_EQ(recorder.state, ShortcutRecorder::State(ShortcutRecorder::Idle{}));
    EXPECT_EQ(store.keymap(), Keymap());

    recorder.begin(KeyAction::mute);
    // Plain Esc cancelled the recording above, but with Shift it counts as an attempted key and is
    // refused.
    recorder.receive(KeyChord::named(NamedKey::escape, kShift), store, none);
    EXPECT_EQ(recorder.state, ShortcutRecorder::State(ShortcutRecorder::Refused{
                                  KeyAction::mute, "Esc cancels, so it can't be reassigned."}));
    // A refusal keeps the recorder listening, so the next chord needs no new begin.
    recorder.receive(KeyChord::character("Q", kCmd), store, none);
    EXPECT_EQ(recorder.state, ShortcutRecorder::State(ShortcutRecorder::Refused{
                                  KeyAction::mute, "Ctrl+Q is Quit in the menu, so it can't be reassigned."}));
    recorder.receive(KeyChord::character("N"), store, none);
    EXPECT_EQ(recorder.state, ShortcutRecorder::State(ShortcutRecorder::OfferingSwap{
                                  KeyAction::mute, KeyChord::character("N"), KeyAction::quickNote}));
    recorder.keyboardLeft(); // the offer stays for its buttons
    EXPECT_TRUE(std::holds_alternative<ShortcutRecorder::OfferingSwap>(recorder.state));
    // A new chord replaces the open offer. K is free, so it is recorded at once.
    recorder.receive(KeyChord::character("K"), store, none);
    EXPECT_EQ(recorder.state, ShortcutRecorder::State(ShortcutRecorder::Idle{}));
    EXPECT_EQ(store.keymap().displayText(KeyAction::mute), "K");

    // Swap: Shift+← for Mute is Back More's; Mute then takes Shift+←, Back More takes K.
    recorder.begin(KeyAction::mute);
    recorder.receive(KeyChord::named(NamedKey::left, kShift), store, none);
    ASSERT_TRUE(std::holds_alternative<ShortcutRecorder::OfferingSwap>(recorder.state));
    recorder.swap(KeyAction::mute, KeyAction::backLarge, store);
    EXPECT_EQ(recorder.state, ShortcutRecorder::State(ShortcutRecorder::Idle{}));
    EXPECT_EQ(store.keymap().displayText(KeyAction::mute), "Shift+←");
    EXPECT_EQ(store.keymap().displayText(KeyAction::backLarge), "K");

    // A blueprint button on the same key leaves a notice under the row.
    recorder.begin(KeyAction::playPause);
    recorder.receive(KeyChord::character("J"), store, {{"Drive", "j"}});
    ASSERT_TRUE(recorder.notice.has_value());
    EXPECT_EQ(recorder.notice->action, KeyAction::playPause);

    // Restoring Back More while Mute holds Shift+← is refused through the notice.
    recorder.restore(KeyAction::backLarge, store);
    EXPECT_EQ(recorder.notice,
              (ShortcutRecorder::Notice{KeyAction::backLarge,
                                        "Back More and Mute / Unmute would both be Shift+←. Change Mute / Unmute first."}));
    // Resetting clears the notice as well as the overrides, leaving the recorder equal to a new
    // one.
    recorder.resetAll(store);
    EXPECT_EQ(recorder, ShortcutRecorder());
    EXPECT_EQ(store.keymap(), Keymap());
}

} // namespace
} // namespace vantorel
