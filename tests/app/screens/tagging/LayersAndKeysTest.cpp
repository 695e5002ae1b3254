/*
 * Exercises a tagging session through a fixture with a real store, a playhead set by hand and
 * recorded toasts, notifications and logs: where a layer lands, what keys do, clearing with undo,
 * and blueprint files. Tests put buttons in place with useButtons, act through tagging, then read
 * back the stored moments and the last toast. Moments written straight to the database are
 * followed by loadTags where the session has to find them under the playhead. The suites are
 * aliases of one fixture, so they share its state members but each test starts afresh.
 */
#include <fstream>

#include "TaggingFixture.h"
#include "engines/blueprints/BlueprintFile.h"
#include "support/Uuid.h"

namespace vantorel {
namespace {

using test::layerButton;
using test::momentButton;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Layers = test::TaggingFixture;
using Keys = test::TaggingFixture;
using ClearAll = test::TaggingFixture;
using BlueprintFiles = test::TaggingFixture;

// Reduces layers to type and value, keeping their order and dropping their times, so that
// ElementsAre can compare them in one go.
std::vector<std::pair<std::string, std::optional<std::string>>> layersOf(const Moment& moment) {
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    for (const auto& layer : moment.layers) out.emplace_back(layer.layerType, layer.value);
    return out;
}

// A layer has three possible targets, and the selection comes first: Drive is running, yet only
// the three selected shots receive Made.
TEST_F(Layers, TheSelectionGetsTheLayerOnceInOneStepBeforeTheRunningMoment) {
    const auto drive = momentButton("Drive");
    const auto made = layerButton("Made", "Shot Result");
    useButtons({drive}, {made});
    std::vector<std::string> ids;
    for (int64_t start : {1000, 2000, 3000})
        ids.push_back(database->createTag(newUuidString(), gameId, "Shot", start, start + 500, std::nullopt, std::nullopt)
                          ->id);
    pressAt(10, drive);
    session.timelineSelectedMomentIds = std::set<std::string>(ids.begin(), ids.end());
    // The press on Drive has already sent its own notification. With that dropped, a single
    // TagCreated for three layers shows that they were added as one step.
    notifications.clear();
    tagging->addLabelToActiveTag(made);
    EXPECT_EQ(shown.back(), "Made \u2192 3 clips");
    EXPECT_THAT(notifications, ElementsAre("TagCreated"));
    for (const auto& m : moments()) {
        if (m.momentCategory == "Drive") EXPECT_THAT(m.layers, IsEmpty());
        else EXPECT_THAT(layersOf(m), ElementsAre(std::pair<std::string, std::optional<std::string>>{"Shot Result", "Made"}));
    }
    // Pressed again: nothing is added twice, and the toast does not claim it was.
    tagging->addLabelToActiveTag(made);
    EXPECT_EQ(shown.back(), "Made is already on the selected clips");
    for (const auto& m : moments())
        if (m.momentCategory == "Shot") EXPECT_EQ(m.layers.size(), 1u);
    // Adding a layer leaves the selection in place, which is what lets the second press reach the
    // same three clips.
    EXPECT_EQ(session.timelineSelectedMomentIds->size(), 3u);
}

TEST_F(Layers, TheRunningMomentThenTheMomentUnderThePlayheadWithInclusiveBounds) {
    const auto drive = momentButton("Drive");
    const auto made = layerButton("Made", "Shot Result");
    useButtons({drive}, {made});
    pressAt(1, drive);
    tagging->addLabelToActiveTag(made);
    EXPECT_EQ(shown.back(), "Made");
    auto running = database->getMoment(session.activeTag.get()->id);
    ASSERT_EQ(running->layers.size(), 1u);
    // A layer put on the running moment carries no time of its own, whereas one placed by the
    // playhead below is stored with its position, 42 s as 42000.
    EXPECT_EQ(running->layers[0].timestampMs, std::nullopt);
    // Drive has to be ended first, or it would take the layer ahead of the moment under the
    // playhead.
    pressAt(2, drive); // ended

    (void)database->createTag(newUuidString(), gameId, "Post", 40000, 45000, std::nullopt, std::nullopt);
    tagging->loadTags();
    struct Case {
        double at;
        bool lands;
    };
    // Post ends at 45000 ms, so 45 s still lands on it and 45.001 s, one millisecond later, does
    // not.
    for (const Case c : {Case{42, true}, Case{45, true}, Case{45.001, false}}) {
        playhead = c.at;
        tagging->addLabelToActiveTag(made);
        EXPECT_EQ(shown.back(), c.lands ? "Made \u2192 Post" : "No moment at current time") << c.at;
    }
    const auto post = *named(moments(), "Post");
    // Both hits are kept, at 42 s and at 45 s: the same label may be on a moment twice when placed
    // by the playhead, unlike a repeat on a selection.
    ASSERT_EQ(post.layers.size(), 2u);
    EXPECT_EQ(post.layers[0].timestampMs, 42000);

    projectOpen = false;
    tagging->addLabelToActiveTag(made);
    EXPECT_EQ(shown.back(), "No game selected");
}

TEST_F(Layers, LinksAddAndRemoveOtherLayersOneStepDeep) {
    auto made = layerButton("Made", "Shot Result");
    auto missed = layerButton("Missed", "Shot Result");
    auto three = layerButton("Three", "Shot Type");
    made.activationLinks = std::vector<std::string>{three.id};
    made.deactivationLinks = std::vector<std::string>{missed.id};
    three.activationLinks = std::vector<std::string>{missed.id}; // not followed from Made
    useButtons({}, {made, missed, three});
    // The shot starts out with Missed so that its removal can be seen. Made takes Missed off and
    // brings Three along; were Three's own link followed too, Missed would be in the list again.
    const auto id = database->createTag(newUuidString(), gameId, "Shot", 0, 9000, std::nullopt, std::nullopt)->id;
    (void)database->addLayer(id, "Shot Result", "Missed", std::nullopt);
    tagging->loadTags();
    playhead = 4;
    tagging->addLabelToActiveTag(made);
    EXPECT_THAT(layersOf(*database->getMoment(id)),
                ElementsAre(std::pair<std::string, std::optional<std::string>>{"Shot Result", "Made"},
                            std::pair<std::string, std::optional<std::string>>{"Shot Type", "Three"}));
}

// As the dispatcher makes them: the chord holds the upper-case key, the typed text as typed.
RoutedKey key(std::string character, int64_t modifiers = 0, bool typing = false) {
    RoutedKey k;
    // QString does the upper-casing because it knows letters outside ASCII: é becomes É, which a
    // bytewise conversion of the UTF-8 text would miss.
    k.chord = KeyChord::character(QString::fromStdString(character).toUpper().toStdString(), modifiers);
    k.typedCharacter = character;
    k.isTyping = typing;
    return k;
}

// The typed text stays at its default here, since such a key is known by its name and not by a
// character.
RoutedKey namedKey(NamedKey named, int64_t modifiers = 0) {
    RoutedKey k;
    k.chord = KeyChord::named(named, modifiers);
    return k;
}

TEST_F(Keys, HotkeysFireWithoutModifiersShiftAside) {
    struct Case {
        std::optional<std::string> hotkey;
        RoutedKey key;
        bool fires;
    };
    // Blanks around the hotkey and the case of the letter do not matter, and Shift is let through,
    // while Command, Option or Control blocks the match. A hotkey of two characters does not match
    // its first one, and a blank hotkey does not catch the space bar.
    const Case cases[] = {
        {"a", key("a"), true},
        {" a ", key("A", KeyModifiers::shift), true},
        {"A", key("a"), true},
        {"a", key("a", KeyModifiers::command), false},
        {"a", key("a", KeyModifiers::option), false},
        {"a", key("a", KeyModifiers::control), false},
        {"ab", key("a"), false},
        {" ", namedKey(NamedKey::space), false},
        {std::nullopt, key("a"), false},
        {"é", key("É"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TaggingSession::hotkeyMatches(c.hotkey, c.key), c.fires) << c.hotkey.value_or("none");
}

TEST_F(Keys, TheMomentButtonBeatsTheLayerButtonAndMuteAndNothingFiresWhileTyping) {
    const auto drive = momentButton("Drive", "m");
    const auto made = layerButton("Made", "Shot Result", "m");
    useButtons({drive}, {made});
    int mutes = 0;
    tagging->transport.toggleMute = [&] { ++mutes; };
    playhead = 3;
    // A refused key returns false and leaves no moment behind, so a letter typed into a field
    // stays plain text.
    EXPECT_FALSE(tagging->handleKey(key("m", 0, /*typing=*/true)));
    EXPECT_THAT(moments(), IsEmpty());
    EXPECT_TRUE(tagging->handleKey(key("m")));
    ASSERT_EQ(moments().size(), 1u);
    // One press of m could have meant three things. The moment has started, but its empty layer
    // list and the mute count of 0 show that handling stopped at the first match.
    EXPECT_THAT(moments()[0].layers, IsEmpty());
    EXPECT_EQ(mutes, 0);

    useButtons({}, {}); // without the hotkey, "m" is the keymap's mute
    EXPECT_TRUE(tagging->handleKey(key("m")));
    EXPECT_EQ(mutes, 1);
}

TEST_F(Keys, TransportKeysSeekWhilePlayingAndStepWhilePaused) {
    useButtons({});
    bool playing = false;
    std::vector<double> seeks;
    std::vector<int> steps;
    int toggles = 0;
    tagging->transport.isPlaying = [&] { return playing; };
    tagging->transport.togglePlayPause = [&] { ++toggles; };
    tagging->transport.seekBy = [&](double s) { seeks.push_back(s); };
    tagging->transport.step = [&](int f) { steps.push_back(f); };
    // The arrows depend on the playing state. Paused, Left steps 1 frame back and Shift makes it
    // 8; playing, Right seeks 1 s on and Option makes it 0.033 s, about one frame at this rate.
    tagging->transport.frameRate = [] { return 30.0; };
    EXPECT_TRUE(tagging->handleKey(namedKey(NamedKey::space)));
    EXPECT_TRUE(tagging->handleKey(namedKey(NamedKey::left)));
    EXPECT_TRUE(tagging->handleKey(namedKey(NamedKey::left, KeyModifiers::shift)));
    playing = true;
    EXPECT_TRUE(tagging->handleKey(namedKey(NamedKey::right)));
    EXPECT_TRUE(tagging->handleKey(namedKey(NamedKey::right, KeyModifiers::option)));
    EXPECT_EQ(toggles, 1);
    EXPECT_THAT(steps, ElementsAre(-1, -8));
    // ElementsAre compares doubles exactly, so a step computed as 1.0 / 30 would not equal 0.033
    // and would fail here.
    EXPECT_THAT(seeks, ElementsAre(1.0, 0.033));
}

TEST_F(Keys, EscapeEndsTheCurrentMomentOnlyWhenThereIsOne) {
    const auto drive = momentButton("Drive");
    useButtons({drive});
    // With nothing running Escape is reported as not handled, which leaves the key free for
    // another use.
    EXPECT_FALSE(tagging->handleKey(namedKey(NamedKey::escape)));
    pressAt(2, drive);
    playhead = 6;
    EXPECT_TRUE(tagging->handleKey(namedKey(NamedKey::escape)));
    ASSERT_EQ(moments().size(), 1u);
    EXPECT_EQ(moments()[0].endTimestampMs, 6000);
    // Ending by Escape makes the clip as well, just as a second press on the button does.
    EXPECT_EQ(database->getClips(gameId).size(), 1u);
    EXPECT_FALSE(session.activeTag.get());
}

TEST_F(Keys, JumpToTagSeeksOnlyForThisWindowOrNone) {
    std::vector<double> seeks;
    tagging->transport.seekTo = [&](double s) { seeks.push_back(s); };
    // These two stand for windows and serve only as identities to compare.
    QObject mine, other;
    const auto info = [](QObject* object, QVariant ms) {
        QVariantMap map{{"timestampMs", ms}};
        // The entry is left out altogether when there is no object, which is the form a message
        // meant for no particular window takes.
        if (object) map.insert("object", QVariant::fromValue(object));
        return map;
    };
    // Of the four calls two seek: 4500 ms for this window gives 4.5 s, and 2000 ms without a
    // window gives 2.0 s. The message for the other window is ignored, and so is the time given as
    // the double 2.5 instead of an integer.
    tagging->jumpToTag(info(&mine, QVariant::fromValue<qlonglong>(4500)), &mine);
    tagging->jumpToTag(info(&other, QVariant::fromValue<qlonglong>(1000)), &mine);
    tagging->jumpToTag(info(nullptr, QVariant::fromValue<qlonglong>(2000)), &mine);
    tagging->jumpToTag(info(nullptr, QVariant(2.5)), &mine);
    EXPECT_THAT(seeks, ElementsAre(4.5, 2.0));
}

// The timeline's chosen clip opens in the clip player when the game has it; else it is logged.
TEST_F(Keys, AClipChosenOnTheTimelineOpensInTheClipPlayer) {
    const Clip clip = database->createClip(gameId, 1000, 3000, "Drive", "", {}).value();
    const struct {
        const char* what;
        std::string id;
        bool project;
        std::vector<std::string> opened;
        std::string log;
    } cases[] = {
        {"a clip of the game", clip.id, true, {clip.id}, ""},
        {"an id the game lacks", "nope", true, {}, "Could not find clip with ID nope"},
        {"no analysis", clip.id, false, {}, "No project/game available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are emptied for each case, since the fixture is shared by the whole loop
        // and an earlier result would otherwise count again.
        openedClips.clear();
        logged.clear();
        projectOpen = c.project;
        tagging->openClipPlayerForId(c.id);
        EXPECT_EQ(openedClips, c.opened);
        if (!c.log.empty()) EXPECT_TRUE(loggedLine(c.log));
    }
    projectOpen = true;
}

TEST_F(Keys, TheSearchNarrowsMomentsByNameCategoryOrHotkeyAndLayersByLabelOrHotkey) {
    auto offense = momentButton("Offense", "o");
    auto transition = momentButton("Transition");
    transition.category = "offense";
    const auto made = layerButton("Made", "Offense Result");
    useButtons({offense, transition, momentButton("Defense")}, {made});
    struct Case {
        std::string search;
        size_t moments, layers;
    };
    // Case is ignored: OFF finds Offense by name and Transition by its category. The layer Made
    // has the type Offense Result and is still not found by it, because types are not searched. A
    // single blank is not trimmed to an empty search, so it finds nothing, while the empty search
    // keeps everything.
    for (const auto& c : {Case{"", 3, 1}, Case{"OFF", 2, 0}, Case{"o", 2, 0}, Case{" ", 0, 0}, Case{"mad", 0, 1}}) {
        session.searchText = c.search;
        EXPECT_EQ(tagging->filteredMoments().size(), c.moments) << c.search;
        EXPECT_EQ(tagging->filteredLayers().size(), c.layers) << c.search;
    }
}

TEST_F(ClearAll, AsksFirstAndCanBeUndone) {
    const auto drive = momentButton("Drive");
    useButtons({drive});
    // Three presses leave one ended Drive, from 1 s to 3 s, and one still running from 5 s, so
    // that undo has both kinds to bring back.
    pressAt(1, drive);
    pressAt(3, drive);
    (void)database->addLayer(moments()[0].id, "Result", "Made", std::nullopt);
    pressAt(5, drive);
    ASSERT_EQ(moments().size(), 2u);

    // A refusal must leave both moments as they were; the counter proves that the question was
    // really asked.
    confirmAnswer = false;
    tagging->clearAllTags();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(moments().size(), 2u);

    confirmAnswer = true;
    notifications.clear();
    tagging->clearAllTags();
    EXPECT_EQ(confirmations, 2);
    EXPECT_THAT(moments(), IsEmpty());
    EXPECT_THAT(session.allTags.get(), IsEmpty());
    EXPECT_EQ(shown.back(), "All tags cleared");
    EXPECT_THAT(notifications, ElementsAre("TagCreated", "ClipCreated"));

    // Undo has to restore more than the rows: the layer on the first moment, the open end of the
    // second, and the session's own list along with the database.
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    const auto back = moments();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].layers.size(), 1u);
    EXPECT_TRUE(back[1].isOpen());
    EXPECT_EQ(session.allTags->size(), 2u);
    undo.redo();
    EXPECT_THAT(moments(), IsEmpty());

    confirmSetting = false; // the user turned the question off
    undo.undo();
    tagging->clearAllTags();
    // The answer is still set to yes, so only the unchanged count of 2 tells that the question was
    // skipped rather than asked and accepted.
    EXPECT_EQ(confirmations, 2);
    EXPECT_THAT(moments(), IsEmpty());
}

TEST_F(ClearAll, WithoutAGameItOnlySaysSo) {
    projectOpen = false;
    tagging->clearAllTags();
    EXPECT_THAT(shown, ElementsAre("No game loaded"));
    // The check for a game comes before the question, so the user is not asked to confirm
    // something that cannot happen.
    EXPECT_EQ(confirmations, 0);
}

TEST_F(BlueprintFiles, ExportAndImportTellWhatHappened) {
    useButtons({momentButton("Drive", "d")});
    exportFile = root / "out.json";
    {
        // The file already exists with other content, so the export has to replace it. The stream
        // is a temporary, closed and flushed at the end of the statement, before the export writes
        // to the same path.
        std::ofstream(*exportFile) << "old";
    }
    tagging->exportBlueprintToFile();
    EXPECT_EQ(shown.back(), "Exported \u201cTest\u201d");
    const auto written = BlueprintFile::read(*exportFile);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->moments.size(), 1u);
    // No partial file may remain beside the finished one after a successful export.
    EXPECT_FALSE(std::filesystem::exists(root / "out.json.partial"));

    importFile = *exportFile;
    tagging->importBlueprintFromFile();
    EXPECT_EQ(shown.back(), "Imported \u201cTest (Imported)\u201d");
    // The import does not replace the blueprint of the same name: it arrives under a changed name
    // and becomes the current one.
    EXPECT_EQ(blueprint->blueprint()->name, "Test (Imported)");

    importFile = root / "not.json";
    {
        // This is well-formed JSON that is not a blueprint, so parsing alone is not enough to
        // accept a file.
        std::ofstream(*importFile) << "{\"hello\": 1}";
    }
    tagging->importBlueprintFromFile();
    EXPECT_EQ(shown.back(), "Not a valid blueprint file");

    // The number of toasts is compared, because a repeat of the last text would go unnoticed if
    // only that were checked.
    const size_t before = shown.size();
    importFile.reset();
    exportFile.reset();
    tagging->importBlueprintFromFile();
    tagging->exportBlueprintToFile();
    EXPECT_EQ(shown.size(), before); // cancelled panels say nothing

    lib->blueprints.clear();
    // The reload is needed for the emptied library to reach the blueprint the session works with.
    blueprint->reload();
    tagging->exportBlueprintToFile();
    EXPECT_EQ(shown.back(), "No blueprint selected");
}

TEST_F(BlueprintFiles, ARefusedSaveKeepsTheEditAndSaysSo) {
    useButtons({momentButton("Drive")});
    auto created = TaggingSession::newMomentPlaceholder();
    created.name = "Steal";
    EXPECT_TRUE(tagging->saveMomentButton(created));
    ASSERT_EQ(blueprint->blueprint()->moments.size(), 2u);
    // The placeholder id is swapped for another one on saving; if it were kept, two new buttons
    // would end up sharing an id.
    EXPECT_NE(blueprint->blueprint()->moments[1].id, "new-moment-placeholder");
    lib->failUpdate = true;
    lib->failSave = true;
    // A refused save is told twice, by the false result for the caller and by a toast for the
    // user.
    EXPECT_FALSE(tagging->saveMomentButton(momentButton("Block")));
    EXPECT_EQ(shown.back(), "Failed to save blueprint");
}

} // namespace
} // namespace vantorel
