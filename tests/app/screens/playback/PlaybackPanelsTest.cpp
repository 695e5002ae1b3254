/*
 * Runs the playback controller and its panels over a test database: a test writes moments, layers,
 * notes or players, calls the controller or clicks a widget, then reads the session, selection and
 * table state that results. Moments are read in the background and land through the event loop, so
 * tests that start a reload themselves wait for the `reloads` counter to rise. PanelsGame rebuilds
 * the controller around a roster held in the fixture, and PanelsScreen puts the real view on top
 * of it. The last suite needs no game and checks the layout of the filter chips alone.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <sqlite3.h>

#include "PlaybackTestSupport.h"
#include "records/OverlayLines.h"
#include "records/PlaybackColumns.h"
#include "screens/playback/ColumnConfiguration.h"
#include "screens/playback/DetailsPanel.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/FilterPopover.h"
#include "screens/playback/FilterSidebar.h"
#include "screens/playback/PlaybackView.h"
#include "services/NotificationCenter.h"

namespace vantorel {
namespace {

using test::settleFor;
using test::waitFor;

// Records the text key of each toast the session asks for. The slot holds `this`, so the object
// must stay where it is, uncopied, for as long as the session can still emit.
struct Toasts {
    std::vector<std::string> shown;
    explicit Toasts(PlaybackSession& session) {
        QObject::connect(&session, &PlaybackSession::toastRequested,
                         [this](const ToastText& text, const QString&, const QString&) { shown.push_back(text.text); });
    }
    // Looks for an exact key. A text with a placeholder is recorded unfilled, so it has to be
    // looked up with its "%@" still in it.
    bool has(const std::string& key) const { return std::ranges::find(shown, key) != shown.end(); }
};

// A game with a roster the test chooses: one team, a player stored with a lower-case UUID and
// one whose id is no UUID at all.
struct PanelsGame : test::PlaybackGame {
    // The environment hands out a copy of this on each call, so a test that edits it changes what
    // the controller gets the next time it asks.
    PlaybackRoster roster;

    // The base class has to run first, since it builds the controller whose environment is copied
    // here. What was set on that controller itself goes with it, so the player factory, the
    // confirmation answer and the reload counter are set on the new one.
    void SetUp() override {
        PlaybackGame::SetUp();
        roster.teams = {Team{"team-1", "Lions", std::nullopt, std::nullopt, "basketball", "ff0000"}};
        PlayerInfo lower, named;
        // Lower case on purpose: tests link the same player under the upper-case form and expect
        // the two to match.
        lower.id = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
        lower.teamId = "team-1";
        lower.name = "Ada";
        lower.jerseyNumber = 7;
        // No jersey number is set, which lets the menu test see a player listed by name alone.
        named.id = "player-23";
        named.teamId = "team-1";
        named.name = "Bo";
        roster.players = {lower, named};
        // Copied while the old controller still exists. Only the roster source is exchanged, so
        // the new controller works on the same database, session and selection as before.
        PlaybackController::Environment env = controller->environment();
        env.roster = [this] { return roster; };
        controller = std::make_unique<PlaybackController>(std::move(env));
        controller->makePlayer = [](const std::string&, QObject* owner) {
            // No test in this group looks at a picture, so the players throw the video away.
            return new MediaPlayer({MediaPlayer::VideoOutput::discard, QStringLiteral("null")}, owner);
        };
        // Answers yes to any confirmation, so that a deletion runs straight through without a
        // dialog to wait for.
        controller->confirm = [](const ConfirmationText&) { return true; };
        // The connection hangs on this controller object. A test that builds another one must
        // connect again, or `reloads` stands still and its waits run out.
        QObject::connect(controller.get(), &PlaybackController::dataReloaded, [this] { ++reloads; });
    }

    // Gives the categories of the rows, not their ids, so that an expected order reads as "A",
    // "B". Two moments of the same category cannot be told apart in the result.
    std::vector<std::string> ids(const std::vector<Moment>& rows) {
        std::vector<std::string> out;
        for (const Moment& m : rows) out.push_back(m.momentCategory);
        return out;
    }
};

TEST_F(PanelsGame, TheNewestOfTwoQuickReloadsWins) {
    addMoment("First game", 1000, 2000);
    const std::string first = gameId;
    const std::string second = database->createGame(projectId, "Second", 0, Date::now(), GameVideoMode::angles).value();
    gameId = second;
    addMoment("Second game", 1000, 2000);
    // Together with "Second game" these make the 4 moments expected below, while the first game
    // has 1, so the count tells which read landed. They start at 3000 ms and later, which leaves
    // "Second game" at 1000 ms the earliest.
    for (int i = 0; i < 3; ++i) (void)database->createTag(newUuidString(), second, "More", 3000 + i, 4000, std::nullopt, std::nullopt);
    gameId = first;
    // Started but not waited for: the game is switched while this read is still on its way.
    controller->reloadData();
    gameId = second;
    reload();
    settleFor(300); // the older read, if it came late, must not land
    EXPECT_EQ(session.allMoments->size(), 4u);
    EXPECT_EQ(session.momentsLoadedForGameId.get(), std::optional(second));
    // The first load selects the earliest moment and asks for it to be revealed.
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->momentCategory, "Second game");
}

// The chip caches are built beside the read from the blueprint as it was when the reload began;
// a blueprint changed before the read lands sends them back to a rebuild.
TEST_F(PanelsGame, ChipColoursFollowABlueprintChangedWhileTheGameWasRead) {
    const Moment m = addMoment("Drive", 1000, 2000);
    ASSERT_TRUE(database->addLayer(m.id, "Result", std::string("Made"), std::nullopt));
    LayerButton button;
    button.layerType = "Result";
    button.category = "Ungrouped";
    button.color = "111111";
    std::vector<LayerButton> buttons = {button};
    PlaybackController::Environment env = controller->environment();
    // The vector is captured by reference, so a colour changed later in the test is what the
    // controller sees at its next call.
    env.blueprintLayerButtons = [&buttons] { return buttons; };
    controller = std::make_unique<PlaybackController>(std::move(env));
    // The controller was replaced again, and the connection made in SetUp went with the old one.
    QObject::connect(controller.get(), &PlaybackController::dataReloaded, [this] { ++reloads; });
    reload();
    EXPECT_EQ(table.cachedLayerValueColors->at("Made"), "111111");

    // The count is taken before the reload starts, so that the wait below ends on this reload and
    // not on an earlier one.
    const int before = reloads;
    controller->reloadData();
    buttons.front().color = "222222"; // before the read can land: it lands through the event loop
    ASSERT_TRUE(waitFor([&] { return reloads > before; }));
    EXPECT_EQ(table.cachedLayerValueColors->at("Made"), "222222");
    // The colour changed but the layer value did not, so the list of chips stays at the single
    // "Made".
    EXPECT_EQ(table.cachedAvailableLayerValues.get(), std::vector<std::string>{"Made"});
}

// The chips' working set is worked out beside the read for the chips as they were; a chip
// clicked before the read lands shapes the rows it brings.
TEST_F(PanelsGame, AChipClickedWhileTheGameWasReadShapesTheRowsItBrings) {
    addMoment("A", 1000, 2000);
    addMoment("B", 2000, 3000);
    reload();
    ASSERT_EQ(ids(table.tableRows), (std::vector<std::string>{"A", "B"}));
    // Stored in the database but not yet in the table: the rows still show A, B until the next
    // read lands.
    addMoment("A", 3000, 4000);

    const int before = reloads;
    controller->reloadData();
    // Nothing between these two calls runs the event loop, so the click takes effect before the
    // read can deliver its rows.
    controller->handleFilterChipClick(FilterKey::category("A"), Qt::NoModifier); // lands first
    ASSERT_TRUE(waitFor([&] { return reloads > before; }));
    EXPECT_EQ(ids(table.tableRows), (std::vector<std::string>{"A", "A"}));
    // Both A moments, the old one and the one just read. A working set left over from before the
    // read would hold 1.
    EXPECT_EQ(session.filterModel.workingSetIds->size(), 2u);
    // The chip of a category that is filtered out keeps its entry, with a count of 0, so `at`
    // finds it.
    EXPECT_EQ(table.cachedCategoryCounts->at("B"), 0);
}

TEST_F(PanelsGame, ChipsPlayersSearchAndManualOrderShapeTheRows) {
    const Moment a = addMoment("A", 1000, 2000), b = addMoment("B", 2000, 3000), c = addMoment("C", 3000, 4000),
                 d = addMoment("D", 4000, 5000);
    // A and C carry the layer "Made" while B and D do not, which makes the chip results below easy
    // to work out by hand.
    ASSERT_TRUE(database->addLayer(a.id, "Result", std::string("Made"), std::nullopt));
    ASSERT_TRUE(database->addLayer(c.id, "Result", std::string("Made"), std::nullopt));
    reload();
    EXPECT_EQ(table.cachedAvailableCategories.get(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // Union A, B, then the layer Made cross-referenced by a double click.
    controller->handleFilterChipClick(FilterKey::category("A"), Qt::NoModifier);
    controller->handleFilterChipClick(FilterKey::category("B"), Qt::NoModifier);
    // Two clicks on the same chip within the double-click interval turn it into a reference chip,
    // which narrows the union instead of adding to it.
    controller->handleFilterChipClick(FilterKey::layerValue("Made"), Qt::NoModifier);
    controller->handleFilterChipClick(FilterKey::layerValue("Made"), Qt::NoModifier);
    // The union of A and B, crossed with the moments that carry "Made" (A and C), leaves A.
    EXPECT_EQ(ids(table.eventLogRows), (std::vector<std::string>{"A"}));
    EXPECT_EQ(table.cachedCategoryCounts->at("A"), 1);
    // C carries "Made" but is outside the union, so its count drops to 0. The counts follow the
    // filtered rows.
    EXPECT_EQ(table.cachedCategoryCounts->at("C"), 0);
    EXPECT_EQ(session.filterModel.mode(FilterKey::layerValue("Made")), FilterChipMode::reference);
    // A double click on a reference chip removes it, as its tooltip says.
    settleFor(QApplication::doubleClickInterval() + 50);
    // The wait above lets the double-click interval run out. Without it this click could pair with
    // the earlier ones and the two clicks here would not form a double click of their own.
    controller->handleFilterChipClick(FilterKey::layerValue("Made"), Qt::NoModifier);
    controller->handleFilterChipClick(FilterKey::layerValue("Made"), Qt::NoModifier);
    EXPECT_EQ(session.filterModel.mode(FilterKey::layerValue("Made")), FilterChipMode::inactive);
    // With the reference gone, the plain union of A and B is back.
    EXPECT_EQ(ids(table.eventLogRows), (std::vector<std::string>{"A", "B"}));
    // A Shift-click never completes a double click.
    controller->handleFilterChipClick(FilterKey::category("D"), Qt::ShiftModifier);
    // The second Shift-click takes back the first. Had the pair counted as a double click, D would
    // now be a reference chip.
    controller->handleFilterChipClick(FilterKey::category("D"), Qt::ShiftModifier);
    EXPECT_EQ(session.filterModel.mode(FilterKey::category("D")), FilterChipMode::inactive);
    controller->clearAllFilters();
    controller->applyFilters();

    // A player with no moments hides everything; the footer counts follow.
    controller->selectFilterPlayer(roster.players[1]);
    // The player is Bo, and no moment in this test is linked to him.
    EXPECT_TRUE(table.eventLogRows->empty());
    EXPECT_EQ(controller->activeFilterCount(), 1);
    controller->clearPlayerFilter();
    // The text is written straight into the session, so the filters have to be applied by hand for
    // the rows to follow.
    session.searchText = std::string("made");
    controller->applyFilters();
    // No category contains "made". The match comes from the layer value "Made" on A and C, so the
    // search covers layer values and ignores case.
    EXPECT_EQ(ids(table.eventLogRows), (std::vector<std::string>{"A", "C"}));
    session.searchText = std::string();
    controller->applyFilters();

    // A dragged onto C: B, C, A, D; a moment pasted after that comes last.
    controller->moveMoment(a.id, c.id);
    EXPECT_EQ(ids(table.tableRows), (std::vector<std::string>{"B", "C", "A", "D"}));
    // Starts at 0 ms, before the other four. It would come first if sorted by time, so its last
    // place shows that the manual order holds across a reload.
    addMoment("Pasted", 0, 500);
    reload();
    EXPECT_EQ(ids(table.tableRows), (std::vector<std::string>{"B", "C", "A", "D", "Pasted"}));
    (void)b;
    (void)d;
}

TEST_F(PanelsGame, AddedLayerLandsAtThePlayheadAndADeletedOneComesBackWithUndo) {
    Toasts toasts(session);
    // The moment starts at 60000 ms. With the playhead 2.5 s into the clip, the layer has to be
    // stored at 60000 + 2500 = 62500 ms, in footage time and not clip time.
    const Moment moment = addMoment("Drive", 60000, 70000);
    reload();
    selection.selectedMoment = moment;
    session.timeState.currentTime = 2.5;
    controller->selectNewLayerCategory("Ungrouped");
    // The trailing space is there to be trimmed: the stored layer reads "Fast break".
    session.newLayerValue = std::string("Fast break ");
    controller->addLayerToMoment(moment);
    auto layers = database->getLayers(moment.id);
    ASSERT_EQ(layers.size(), 1u);
    // Under "Ungrouped" the typed text becomes the layer's type and its value stays blank.
    EXPECT_EQ(layers[0].layerType, "Fast break");
    // Accepts a missing value as well as an empty one.
    EXPECT_FALSE(layers[0].value && !layers[0].value->empty());
    EXPECT_EQ(layers[0].timestampMs, std::optional<int64_t>(62500));
    EXPECT_TRUE(toasts.has("Layer added"));
    // The field is emptied for the next entry while the category stays chosen.
    EXPECT_TRUE(session.newLayerValue->empty());
    EXPECT_EQ(session.selectedNewLayerCategory.get(), "Ungrouped"); // kept for the next value
    // The fresh moment replaces the selected one, so the panel lists the layer.
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->layers.size(), 1u);

    controller->deleteLayer(layers[0]);
    EXPECT_TRUE(database->getLayers(moment.id).empty());
    EXPECT_TRUE(toasts.has("Layer deleted"));
    // Undo has to bring back the layer as it was, time included, and not add a new one at the
    // current playhead.
    undo.undo();
    layers = database->getLayers(moment.id);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].timestampMs, std::optional<int64_t>(62500));
    // The selected moment is a copy of its own, so the undo has to refresh it as well as the
    // database.
    EXPECT_EQ(selection.selectedMoment.get()->layers.size(), 1u);
    undo.redo();
    EXPECT_TRUE(database->getLayers(moment.id).empty());
}

TEST_F(PanelsGame, LinkedPlayersMatchStoredIdsOfAnyFormAndTheMenuSaysWhenAllAreLinked) {
    const Moment moment = addMoment("Drive", 1000, 2000);
    reload();
    // Taken from the loaded list, so the panel gets the moment as the reload read it.
    selection.selectedMoment = session.allMoments->front();
    DetailsPanel panel(*controller);
    EXPECT_EQ(panel.addPlayerMenuTexts(), QStringList{QStringLiteral("Select a team first")});
    controller->selectTeamForNote(roster.teams[0]);
    // Ada has jersey number 7 and it is shown after her name. Bo has none, so his name stands
    // alone.
    EXPECT_EQ(panel.addPlayerMenuTexts(), (QStringList{QStringLiteral("Ada \u00b7 #7"), QStringLiteral("Bo")}));

    // Adds 1 for each "EditMomentNote" posted, as the comparison gives 0 or 1. The notification
    // center is shared by the whole process and the slot refers to this local, so the connection
    // must be cut before the test ends.
    int edits = 0;
    auto watch = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                  [&](const QString& name) { edits += name == QStringLiteral("EditMomentNote"); });
    // Stored as another tool wrote it: upper case.
    ASSERT_TRUE(database->addPlayerToMoment(moment.id, "7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    // Goes through the controller, unlike the link above, which is written straight to the
    // database. The single post counted below comes from this call.
    controller->addPlayerToMomentUI(moment.id, roster.players[1]);
    QObject::disconnect(watch);
    EXPECT_EQ(edits, 1);
    reload();
    const auto linked = controller->linkedPlayers(moment.id);
    ASSERT_EQ(linked.size(), 2u);
    // Found although the link is stored in upper case and the roster has the id in lower case.
    EXPECT_EQ(linked[0].name, "Ada");
    EXPECT_EQ(linked[1].name, "Bo");
    // Both players of the chosen team are linked, so one line takes the place of an empty menu.
    EXPECT_EQ(panel.addPlayerMenuTexts(), QStringList{QStringLiteral("All players already linked")});

    controller->removePlayerFromMoment(moment.id, "player-23");
    // Bo is on offer again at once, with no reload in between.
    EXPECT_EQ(panel.addPlayerMenuTexts(), QStringList{QStringLiteral("Bo")});
}

// The notes that concern the players linked to the selected moment, found by id of any case.
// A note written elsewhere reaches the table's notes at once while the screen is shown, and
// waits for the next reload while another screen is.
TEST_F(PanelsGame, ANoteCreatedElsewhereShowsWhileTheScreenIsShown) {
    const Moment moment = addMoment("Drive", 1000, 2000);
    reload();
    const auto notesOf = [&] {
        std::vector<std::string> out;
        const auto& cache = table.momentNotesCache.get();
        // A moment without notes may have no entry in the cache, so this looks it up with `find`
        // and gives an empty list if there is none.
        if (const auto it = cache.find(moment.id); it != cache.end())
            for (const Note& note : it->second) out.push_back(note.content);
        return out;
    };
    ASSERT_TRUE(notesOf().empty());
    ASSERT_TRUE(database->createNote(moment.id, gameId, "Weak side help", {}, std::nullopt));
    // The note was written behind the controller's back, and this post is what tells it. The check
    // follows without running the event loop, so the notes must be updated within the post itself.
    NotificationCenter::shared().post(QStringLiteral("NoteCreated"));
    EXPECT_THAT(notesOf(), ::testing::ElementsAre("Weak side help"));

    // Stands for the user being on another screen. The same post must now leave the cached notes
    // as they are.
    shown = false;
    ASSERT_TRUE(database->createNote(moment.id, gameId, "Late closeout", {}, std::nullopt));
    NotificationCenter::shared().post(QStringLiteral("NoteCreated"));
    EXPECT_THAT(notesOf(), ::testing::ElementsAre("Weak side help"));
}

// Coming back to the screen without anything new re-reads only the roster, at once: a player
// added on the roster screen meanwhile is offered by the player filter. A moment created
// elsewhere, or a game with no moments yet, brings a full reload instead.
TEST_F(PanelsGame, ReturningToTheScreenRereadsTheRosterOrReloadsWhenStale) {
    const Moment moment = addMoment("Drive", 1000, 2000);
    reload();
    ASSERT_EQ(table.allPlayers->size(), 2u);
    PlayerInfo added;
    added.id = "player-31";
    added.teamId = "team-1";
    added.name = "Cy";
    // Changes only the fixture's roster. The table still lists 2 players until the controller asks
    // for the roster again.
    roster.players.push_back(added);
    roster.teams.push_back(Team{"team-2", "Hawks", std::nullopt, std::nullopt, "basketball", "00ff00"});

    const int before = reloads;
    controller->refreshOnActivation();
    // Checked without a wait: the roster is refreshed before the call returns.
    ASSERT_EQ(table.allPlayers->size(), 3u);
    EXPECT_EQ(table.allPlayers->back().name, "Cy");
    EXPECT_EQ(table.playersById.at("player-31").name, "Cy");
    EXPECT_EQ(table.allTeams->size(), 2u);
    // The link goes into the database and into the table by hand. The table can name the player
    // only because the refresh above put "Cy" into its lookup by id.
    ASSERT_TRUE(database->addPlayerToMoment(moment.id, added.id));
    table.linkPlayer(added.id, moment.id);
    EXPECT_THAT(table.players(moment.id), ::testing::ElementsAre("Cy"));
    EXPECT_EQ(session.allMoments->size(), 1u);

    // Stale: a moment tagged on another screen.
    addMoment("Block", 3000, 4000);
    // Set by hand here, as addMoment does not tell the session that its list is out of date.
    session.needsRefreshOnActivation = true;
    controller->refreshOnActivation();
    ASSERT_TRUE(waitFor([&] { return reloads > before; }));
    EXPECT_EQ(session.allMoments->size(), 2u);
    // The reload clears the flag, so the next return does not reload for the same reason again.
    EXPECT_FALSE(session.needsRefreshOnActivation.get());

    // A game with nothing loaded reads again on every return.
    const std::string empty = database->createGame(projectId, "Empty", 0, Date::now(), GameVideoMode::angles).value();
    gameId = empty;
    reload();
    ASSERT_TRUE(session.allMoments->empty());
    // A fresh count, since the reloads above have already raised the first one.
    const int loaded = reloads;
    controller->refreshOnActivation();
    EXPECT_TRUE(waitFor([&] { return reloads > loaded; }));
}

TEST_F(PanelsGame, PlayerNotesOfTheSelectedMomentAreThoseOfItsLinkedPlayers) {
    const Moment linked = addMoment("Drive", 1000, 2000);
    const Moment alone = addMoment("Block", 3000, 4000);
    const std::string ada = roster.players[0].id; // lower case
    const auto player = [](const std::string& id) { return NoteAttachment{NoteAttachmentType::player, id}; };
    // The link is in upper case and the notes below use the lower-case id, so they match only if
    // case is ignored.
    ASSERT_TRUE(database->addPlayerToMoment(linked.id, "7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    ASSERT_TRUE(database->createNote(linked.id, gameId, "Ada drives left", {player(ada)}, std::nullopt));
    ASSERT_TRUE(database->createNote(linked.id, gameId, "On the moment only", {}, std::nullopt));
    // Left out of the result, because Bo is not linked to this moment.
    ASSERT_TRUE(database->createNote(linked.id, gameId, "Bo's note", {player("player-23")}, std::nullopt));
    // Has no attachment and names Ada through the last argument instead. Either way of naming a
    // player is enough.
    ASSERT_TRUE(database->createNote(linked.id, gameId, "Named Ada", {}, ada));
    // Concerns Ada but sits on the other moment, so it must not show up for the first one.
    ASSERT_TRUE(database->createNote(alone.id, gameId, "Ada on a block", {player(ada)}, std::nullopt));
    reload();
    const auto contents = [&] {
        std::vector<std::string> out;
        for (const Note& note : controller->playerNotesOfSelectedMoment()) out.push_back(note.content);
        return out;
    };
    selection.selectedMoment = std::nullopt;
    EXPECT_TRUE(contents().empty());
    // Dereferenced without a check, which holds because both moments were stored before the
    // reload.
    selection.selectedMoment = *std::ranges::find(session.allMoments.get(), linked.id, &Moment::id);
    EXPECT_THAT(contents(), ::testing::UnorderedElementsAre("Ada drives left", "Named Ada"));
    // A moment without linked players has none, even with notes attached to players.
    selection.selectedMoment = *std::ranges::find(session.allMoments.get(), alone.id, &Moment::id);
    EXPECT_TRUE(contents().empty());
}

TEST_F(PanelsGame, NewColumnsTakeTheFirstFreeNameAndRefusalsAreShown) {
    Toasts toasts(session);
    const Moment moment = addMoment("Drive", 1000, 2000);
    ASSERT_TRUE(database->addLayer(moment.id, "Result", std::string("Made"), std::nullopt));
    reload();
    EXPECT_EQ(table.columnOrder->size(), 8u); // five, Result, notes, actions
    const auto one = controller->createCustomColumn("");
    const auto two = controller->createCustomColumn("");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->name, "Column 1");
    EXPECT_EQ(two->name, "Column 2");
    // There are now 10 columns, so size - 3 is index 7: the five base columns, Result and "Column
    // 1" fill 0 to 6, and notes and actions follow.
    EXPECT_EQ(table.columnOrder.get()[table.columnOrder->size() - 3].id, "layer:Column 2"); // before notes
    // Frees the number 1 while "Column 2" stays. The next unnamed column must fill that gap and
    // not go on with 3.
    ASSERT_TRUE(database->deleteCustomColumn(one->id, one->name, gameId));
    reload();
    const auto again = controller->createCustomColumn("");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, "Column 1");

    // The database refuses a name its moments' layers already carry; the user is told.
    EXPECT_FALSE(controller->createCustomColumn("Result"));
    // The toast carries its key with the placeholder unfilled, so the key is what is compared
    // here.
    EXPECT_TRUE(toasts.has("Couldn't add the column \u201c%@\u201d."));

    // Hiding a base column in the sheet and showing all again.
    ColumnConfigurationDialog sheet(*controller, {});
    // Nothing is hidden yet. One hidden base column is enough to turn the label to "Show All", and
    // a click then clears the hidden set.
    EXPECT_EQ(sheet.baseSwitch()->text(), QStringLiteral("Hide All"));
    sheet.rowFor(QStringLiteral("duration"))->click();
    EXPECT_TRUE(table.hiddenColumnKeys->contains("duration"));
    EXPECT_EQ(sheet.baseSwitch()->text(), QStringLiteral("Show All"));
    sheet.baseSwitch()->click();
    EXPECT_TRUE(table.hiddenColumnKeys->empty());
    QString renamed;
    QObject::connect(controller.get(), &PlaybackController::headerRenameRequested,
                     [&](const QString& name) { renamed = name; });
    // "Column 1" and "Column 2" are both taken again, so the new one is "Column 3". The button
    // also asks at once for its header to be renamed.
    sheet.addColumnButton()->click();
    EXPECT_EQ(renamed, QStringLiteral("Column 3"));
}

TEST_F(PanelsGame, AFailedRereadKeepsTheListAndSyncDoesNotConfirm) {
    Toasts toasts(session);
    addMoment("Drive", 1000, 2000);
    reload();
    int tagCreated = 0;
    auto watch = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                  [&](const QString& name) { tagCreated += name == QStringLiteral("TagCreated"); });
    controller->syncChangesToSource();
    EXPECT_EQ(tagCreated, 1);
    // The confirmation shows after a successful sync and goes away by itself, which the next line
    // gives 3 s to happen.
    EXPECT_TRUE(session.showSyncConfirmation);
    ASSERT_TRUE(waitFor([&] { return !session.showSyncConfirmation; }, 3000));

    // Takes the table away so that the next read fails. The statement runs on the database queue,
    // and `sync` returns when it is done. The ASSERT inside leaves only the lambda, not the test.
    DatabaseManager::queue().sync(
        [&] { ASSERT_EQ(sqlite3_exec(database->connection(), "ALTER TABLE tags RENAME TO tags_gone", nullptr, nullptr, nullptr), SQLITE_OK); });
    controller->syncChangesToSource();
    QObject::disconnect(watch);
    // Still 1 from the first sync: a failed read posts nothing to the other screens.
    EXPECT_EQ(tagCreated, 1);
    EXPECT_FALSE(session.showSyncConfirmation);
    // The moment read earlier stays in the list instead of giving way to an empty one.
    EXPECT_EQ(session.allMoments->size(), 1u);
    EXPECT_TRUE(toasts.has("Couldn't read the moments again."));
}

TEST_F(PanelsGame, AProgressBarSeekShowsThePlaceInTheClip) {
    Clip clip;
    clip.startTimeMs = 10000;
    clip.endTimeMs = 14000;
    selection.selectedClip = clip;
    // Targets are seconds in the footage and the shown time counts from the clip start at 10 s.
    // 12.5 gives 2.5, 16 lies past the end at 14 and is held at 4, and 8 lies before the start and
    // gives 0.
    for (const auto& [target, shown] : std::vector<std::pair<double, double>>{{12.5, 2.5}, {16, 4}, {8, 0}}) {
        controller->seekFromProgressBar(target);
        EXPECT_DOUBLE_EQ(session.timeState.currentTime, shown) << target;
    }
}

TEST_F(PanelsGame, MuteAndSpeedReachEveryPlayer) {
    const std::string file = test::TestMedia::standardClip().string();
    for (const char* angle : {"A", "B"})
        ASSERT_TRUE(database->saveVideo(gameId, file, angle, 5000, 30, 640, 360, "h264", std::nullopt, std::nullopt));
    session.selectedAngles = std::set<std::string>{"A", "B"};
    const Moment moment = addMoment("Drive", 1000, 3000);
    int loads = 0;
    QObject::connect(controller.get(), &PlaybackController::clipLoaded, [&] { ++loads; });
    controller->selectMoment(moment, false);
    ASSERT_TRUE(waitFor([&] { return loads > 0; }));
    // A copy of the session's map, used to ask both players the same question at each speed.
    auto players = session.anglePlayers;
    ASSERT_EQ(players.size(), 2u);

    controller->setVolume(0.8f);
    controller->toggleMute();
    EXPECT_TRUE(session.isMuted);
    // Muting leaves the stored volume alone, which is how unmuting can return to 0.8.
    EXPECT_FLOAT_EQ(session.volume, 0.8f);
    EXPECT_EQ(volumeSymbolName(session.volume, session.isMuted), QStringLiteral("speaker.slash.fill"));
    controller->setVolume(0.2f); // while muted: nothing heard
    controller->toggleMute();
    EXPECT_FALSE(session.isMuted);
    // The 0.2 set while muted was not kept, so the old level comes back.
    EXPECT_FLOAT_EQ(session.volume, 0.8f);

    controller->setSpeed(4);
    for (auto& [angle, player] : players) EXPECT_TRUE(player->isSoundSilenced()) << angle;
    controller->setSpeed(8);
    for (auto& [angle, player] : players) EXPECT_TRUE(player->isSoundSilenced()) << angle;
    // Sound is off at 4 and 8 and back at 3, on both angles, even the one that is not the main
    // player.
    controller->setSpeed(3);
    for (auto& [angle, player] : players) EXPECT_FALSE(player->isSoundSilenced()) << angle;
}

// The screen with its panels, driven as a user would.
struct PanelsScreen : PanelsGame {
    std::unique_ptr<PlaybackView> view;

    // Settings outlive a test, so a layout or popover size left by an earlier run would change the
    // default sizes expected below.
    void SetUp() override {
        PanelsGame::SetUp();
        QSettings().remove(PlaybackView::kLayoutKey);
        QSettings().remove(FilterPopover::kWidthKey);
        QSettings().remove(FilterPopover::kHeightKey);
    }
    // The view goes first, as it works on objects the base fixture takes down at the end. The
    // sizes stored by the test are removed so that they do not reach later ones.
    void TearDown() override {
        view.reset();
        QSettings().remove(FilterPopover::kWidthKey);
        QSettings().remove(FilterPopover::kHeightKey);
        PanelsGame::TearDown();
    }
    // Not part of SetUp, so a test can store its moments before the view loads them. The fixed
    // size keeps the layout the same on any desktop.
    void makeView() {
        view = screen();
        view->resize(1400, 800);
        view->show();
    }
};

TEST_F(PanelsScreen, ChipsInThePopoverFilterTheEventLogAndTheGripSizeIsKept) {
    addMoment("Rebound", 1000, 2000);
    addMoment("Block", 3000, 4000);
    // 43 characters, long enough for the chip to be cut. The tooltip still starts with the full
    // name.
    addMoment(std::string(43, 'x'), 5000, 6000);
    makeView();
    ASSERT_TRUE(waitFor([&] { return view->eventLog()->model()->rowCount() == 3; }));
    FilterPopover* popover = view->openFilterPopover();
    EXPECT_EQ(popover->size(), QSize(300, 480));
    FilterChipList* chips = popover->sidebar()->categoryChips();
    ASSERT_EQ(chips->model()->rowCount(), 3);
    // Sorted by code point: Block, Rebound, then the long one, cut to 41 and "…".
    EXPECT_EQ(chips->model()->index(2, 0).data().toString(), QString(41, QLatin1Char('x')) + QStringLiteral("\u2026"));
    EXPECT_TRUE(chips->model()->index(2, 0).data(Qt::ToolTipRole).toString().startsWith(QString(43, QLatin1Char('x'))));
    // Row 1 is Rebound. `visualRect` gives viewport coordinates, so the click goes to the viewport
    // and not to the list itself.
    QTest::mouseClick(chips->viewport(), Qt::LeftButton, Qt::NoModifier, chips->visualRect(chips->model()->index(1, 0)).center());
    EXPECT_EQ(view->eventLog()->model()->rowCount(), 1);
    EXPECT_TRUE(popover->sidebar()->footer()->isVisible());
    EXPECT_EQ(popover->sidebar()->footer()->text(), QStringLiteral("Showing 1 of 3 moments"));

    popover->resizeBy(QPointF(-100, 500));
    // 300 - 100 = 200 is raised to the least width, 260, and 480 + 500 = 980 is cut to the
    // greatest height, 720.
    EXPECT_EQ(popover->size(), QSize(260, 720));
    // Ends the first drag, so the next offsets count from 260 x 720: 260 + 20 = 280 and 720 - 20 =
    // 700.
    popover->endResize();
    popover->resizeBy(QPointF(20, -20));
    EXPECT_EQ(popover->size(), QSize(280, 700));
    // The width is stored although the second drag has not been ended.
    EXPECT_EQ(QSettings().value(FilterPopover::kWidthKey).toDouble(), 280);
}

TEST_F(PanelsScreen, TheVideoPanesOverlayShowsTheNoteOfAPlayerLinkedToTheSelectedMoment) {
    const Moment moment = addMoment("Drive", 1000, 2000);
    ASSERT_TRUE(database->addPlayerToMoment(moment.id, roster.players[1].id));
    ASSERT_TRUE(database->createNote(moment.id, gameId, "Bo must box out",
                                     {NoteAttachment{NoteAttachmentType::player, roster.players[1].id}}, std::nullopt));
    makeView();
    // The view selects the earliest moment when its first load lands, and the overlay has nothing
    // to show before that.
    ASSERT_TRUE(waitFor([&] { return view->controller().selection().selectedMoment.get().has_value(); }));
    view->controller().session().overlayConfig =
        OverlayConfig{{"moment", "playerNotes"}, OverlayConfig::OverlayPosition::top, false};
    ASSERT_TRUE(waitFor([&] { return !view->videoPaneOverlay().notes.empty(); }));
    const VideoOverlayView& overlay = view->videoPaneOverlay();
    ASSERT_EQ(overlay.notes.size(), 1u);
    EXPECT_EQ(overlay.notes.front().content, "Bo must box out");
    EXPECT_EQ(overlay.moment->id, moment.id);
    // Built from what the overlay holds, so the text is checked through the same helper without
    // reading it off the picture.
    const OverlayLines::NotesSource source{overlay.notes, overlay.momentNotes, std::nullopt, overlay.moment->notes, false};
    EXPECT_EQ(OverlayLines::playerNotesText(source, overlay.config), "Bo must box out");

    // Drawn over the pictures: the bar darkens the top of the pane, which lets clicks through.
    auto* layer = view->findChild<QWidget*>(QStringLiteral("videoPaneOverlay"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage drawn = layer->grab().toImage();
    ASSERT_FALSE(drawn.isNull());
    // Samples a point 2 pixels below the top edge, in the middle. Without a painted bar it would
    // be fully transparent.
    EXPECT_GT(qAlpha(drawn.pixel(drawn.width() / 2, 2)), 0);

    // Without the field the player notes leave the overlay.
    view->controller().session().overlayConfig = OverlayConfig{{"moment"}, OverlayConfig::OverlayPosition::top, false};
    // The notes passed in are the same as before, so only the changed field list can make the text
    // empty.
    EXPECT_TRUE(OverlayLines::playerNotesText(source, view->videoPaneOverlay().config).empty());
}

// The details panel's header and tabs sit 12 below the top and 12 above the content, inset 6 at
// 220 wide or less, 12 from 340, in between in proportion.
TEST_F(PanelsGame, TheDetailsHeaderInsetFollowsThePanelsWidth) {
    DetailsPanel panel(*controller);
    panel.show();
    // 280 lies halfway between 220 and 340, so its inset is halfway between 6 and 12: 6 + 6 * 60 /
    // 120 = 9. 200 and 500 lie outside that span and take the nearer end.
    for (auto [width, inset] : {std::pair{200, 6}, {220, 6}, {280, 9}, {340, 12}, {500, 12}}) {
        SCOPED_TRACE(width);
        panel.resize(width, 600);
        // Lets the resize reach the panel, which sets the margins, before they are read.
        QApplication::processEvents();
        EXPECT_EQ(panel.headerBlock()->layout()->contentsMargins(), QMargins(inset, 12, inset, 12));
        EXPECT_EQ(panel.headerBlock()->geometry().top(), 0);
    }
}

TEST_F(PanelsScreen, TheLayersTabAddsAndDeletesThroughItsControls) {
    addMoment("Drive", 1000, 2000);
    makeView();
    ASSERT_TRUE(waitFor([&] { return view->controller().selection().selectedMoment.get().has_value(); }));
    auto& session = view->controller().session();
    // The controls used below sit on this tab, so it has to be in front before they can be
    // clicked.
    session.selectedRightTab = RightPanelTab::labels;
    DetailsPanel* panel = view->detailsPanel();
    QTest::mouseClick(panel->categoryButton(), Qt::LeftButton);
    ASSERT_TRUE(session.showCategoryDropdown);
    panel->newCategoryField()->setFocus();
    QTest::keyClicks(panel->newCategoryField(), "Focus");
    // Return takes the typed name as the chosen category and closes the dropdown in one step.
    QTest::keyClick(panel->newCategoryField(), Qt::Key_Return);
    EXPECT_EQ(session.selectedNewLayerCategory.get(), "Focus");
    EXPECT_FALSE(session.showCategoryDropdown);
    QTest::keyClicks(panel->layerValueField(), "Help side");
    EXPECT_TRUE(panel->addLayerButton()->isEnabled());
    QTest::mouseClick(panel->addLayerButton(), Qt::LeftButton);
    EXPECT_EQ(panel->layersTitle()->text(), QStringLiteral("LAYERS (1)"));
    // There is one layer, so the first button of this name that is found belongs to it.
    auto* remove = panel->layerList()->findChild<QToolButton*>(QStringLiteral("deleteLayer"));
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(panel->layersTitle()->text(), QStringLiteral("LAYERS (0)"));
    // The title has to follow the undo by itself, as nothing here reloads the panel.
    view->undoStack()->undo();
    EXPECT_EQ(panel->layersTitle()->text(), QStringLiteral("LAYERS (1)"));
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// Runs 2 layouts at 3 widths, 6 cases in all, each with a new holder that owns its list. It guards
// the height the list gives itself: one that is too small would cut off the last rows of chips.
TEST(FilterChipListLayout, EveryChipOfTheGridAndTheFlowIsInsideTheList) {
    const std::vector<QString> categories = {"Assist", "Block", "Foul", "Rebound", "Shot", "Steal", "Timeout",
                                             "Turnover Caused"};
    for (const bool grid : {true, false})
        for (const int width : {150, 230, 320}) {
            QWidget holder;
            auto* column = new QVBoxLayout(&holder);
            FilterChipList* list = new FilterChipList(grid, &holder);
            column->addWidget(list);
            // Takes up the spare height of the 600 px holder. Without it the list could be
            // stretched over all of it, and a height fitted too small would go unnoticed.
            column->addStretch();
            for (const QString& name : categories) {
                // The flow gets longer labels, so that its chips wrap onto several rows at these
                // widths.
                auto* item = new QStandardItem(name + (grid ? QString() : QStringLiteral(" long label value")));
                item->setData(QStringLiteral("12"), FilterChipList::kCountRole);
                list->chips()->appendRow(item);
            }
            holder.resize(width, 600);
            holder.show();
            // Fitted twice, with the events handled after each pass: a new height can make the
            // layout run again, and the chips are measured once that has settled.
            list->fitToContent();
            QCoreApplication::processEvents();
            list->fitToContent();
            QCoreApplication::processEvents();
            for (int row = 0; row < list->chips()->rowCount(); ++row) {
                const QRect chip = list->visualRect(list->chips()->index(row, 0));
                // Every row is inside the list's height (a chip wider than the list is cut at its side).
                EXPECT_TRUE(chip.top() >= 0 && chip.bottom() < list->viewport()->height())
                    << (grid ? "grid " : "flow ") << width << " px: " << categories[static_cast<size_t>(row)].toStdString()
                    << " at y " << chip.y() << " of " << list->viewport()->height();
            }
        }
}

} // namespace
} // namespace vantorel
