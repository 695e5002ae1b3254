/*
 * Runs the playback controller's actions against the fixture's database and checks what is stored,
 * what undo and redo do, and which toasts are sent. A typical test writes moments, calls reload()
 * so that session.allMoments holds them, sets a selection, calls an action and reads the rows back
 * from the database. Several tests delete a row straight from the database after the reload, so
 * the controller works on a moment it still holds but can no longer write. Toasts are caught by a
 * ToastLog made before the action.
 */
#include <gmock/gmock.h>

#include <QSettings>

#include "engines/tagging/MomentClipboard.h"
#include "PlaybackTestSupport.h"
#include "services/NotificationCenter.h"

namespace vantorel {
namespace {

using test::PlaybackGame;
using test::settleFor;
using test::waitFor;

// A set, so comparisons do not depend on the order in which the database returns the rows.
std::set<std::string> idsOf(const std::vector<Moment>& moments) {
    std::set<std::string> ids;
    for (const auto& m : moments) ids.insert(m.id);
    return ids;
}

// Keeps the toasts sent after it was made, so it must be declared before the action under test.
// The connected lambda holds the log's address, so the log must not be copied or moved.
struct ToastLog {
    std::vector<ToastText> shown;
    explicit ToastLog(PlaybackSession& session) {
        QObject::connect(&session, &PlaybackSession::toastRequested,
                         [this](const ToastText& text, const QString&, const QString&) { shown.push_back(text); });
    }
};

TEST_F(PlaybackGame, DeletedMomentsComeBackExactlyWithTheirPlayersNotesAndColours) {
    std::vector<Moment> moments{addMoment("Drive", 1000, 3000), addMoment("Post", 4000, 6000),
                                addMoment("Press", 7000, 9000)};
    (void)addMoment("Kept", 10000, 12000);
    // Player ids as other tools stored them: lower case, and not a UUID at all.
    ASSERT_TRUE(database->addPlayerToMoment(moments[0].id, "7c9e6679-7425-40de-944b-e07fc1f90ae7"));
    ASSERT_TRUE(database->addPlayerToMoment(moments[1].id, "player-23"));
    ASSERT_TRUE(database->addLayer(moments[1].id, "Result", std::string("Made"), 4500));
    ASSERT_TRUE(database->createNote(moments[2].id, gameId, "Watch the weak side",
                                     {NoteAttachment{NoteAttachmentType::moment, moments[2].id}}, std::nullopt));
    ASSERT_TRUE(database->setCellTextColor(moments[0].id, "category", "ff0000"));
    std::vector<DeletedMoment> before;
    // Taken through the same call that reads the restored rows later, so both sides of the
    // comparison have the same form. value() throws here if a moment has no snapshot.
    for (const auto& m : moments) before.push_back(database->deletedMomentSnapshot(m.id).value());

    reload();
    selection.selectedMomentIds = idsOf(moments);
    controller->deleteSelectedMoments();
    // Four moments were stored and three selected, so just "Kept" remains.
    EXPECT_EQ(database->getMoments(gameId).size(), 1u);
    EXPECT_EQ(undo.undoTitle(), QStringLiteral("Delete 3 Moments"));

    undo.undo();
    for (const auto& expected : before) {
        const auto restored = database->deletedMomentSnapshot(expected.moment.id);
        ASSERT_TRUE(restored) << expected.moment.momentCategory;
        Moment a = restored->moment, b = expected.moment;
        // The modification time is cleared on both sides, so a restore may change it. The other
        // fields that Moment's equality covers must match, the id included, since the lookup is by
        // the old id.
        a.modifiedAt = b.modifiedAt = std::nullopt;
        EXPECT_EQ(a, b);
        EXPECT_EQ(restored->playerIds, expected.playerIds);
        EXPECT_EQ(restored->notes, expected.notes);
        EXPECT_EQ(restored->cellColors, expected.cellColors);
    }
    // Redo has to find the restored rows again, which works because undo gave them back their old
    // ids: 4 rows go down to 1.
    undo.redo();
    EXPECT_EQ(database->getMoments(gameId).size(), 1u);
}

TEST_F(PlaybackGame, ARefusedDeleteIsToldAndLeftOutOfTheUndoStep) {
    ToastLog toasts(session);
    const Moment a = addMoment("Drive", 1000, 3000);
    const Moment b = addMoment("Post", 4000, 6000);
    reload();
    // b vanishes behind the screen's back: its delete finds nothing to snapshot.
    ASSERT_TRUE(database->deleteMoment(b.id));
    // The id of the deleted row stays in the selection, so the controller is asked for two deletes
    // and can do one.
    selection.selectedMomentIds = std::set<std::string>{a.id, b.id};
    controller->deleteSelectedMoments();
    // The title counts the deletes that worked: two were selected and one was done, hence the
    // singular form.
    EXPECT_EQ(undo.undoTitle(), QStringLiteral("Delete Moment"));
    ASSERT_FALSE(toasts.shown.empty());
    // This count is of the refused deletes, and their toast comes first.
    EXPECT_EQ(toasts.shown.front(), ToastText::key("Couldn't delete %lld moments.", {1LL}));
    undo.undo();
    // Undo brings back a alone. A count of 2 would mean that b had been taken into the step
    // although this action did not delete it.
    EXPECT_EQ(database->getMoments(gameId).size(), 1u);
}

TEST_F(PlaybackGame, ACutPastedIsAMoveThatOneUndoTakesBack) {
    ToastLog toasts(session);
    const Moment a = addMoment("Drive", 1000, 3000);
    const Moment b = addMoment("Post", 4000, 6000);
    ASSERT_TRUE(database->addPlayerToMoment(a.id, "player-4"));
    // Read before the move, because a's row under this id is gone after the paste.
    const auto snapshotA = database->deletedMomentSnapshot(a.id).value();
    reload();
    controller->cutMoments(session.allMoments.get());
    EXPECT_EQ(toasts.shown.back(), ToastText::key("Cut %lld moments", {2LL}));
    EXPECT_EQ(database->getMoments(gameId).size(), 2u); // nothing goes before the paste

    controller->pasteMoments();
    const auto moved = database->getMoments(gameId);
    ASSERT_EQ(moved.size(), 2u);
    // The paste stores the moments under new ids and removes the old rows. The count stays at 2
    // while a.id disappears, so code holding an old id must not expect it to survive a move.
    EXPECT_FALSE(idsOf(moved).contains(a.id));
    EXPECT_EQ(moved[0].startTimestampMs, 1000);
    EXPECT_EQ(toasts.shown.back(), ToastText::key("Moved %lld moments", {2LL}));
    // Pasting a cut empties the clipboard, so the same moments cannot be moved a second time.
    EXPECT_TRUE(MomentClipboard::shared().moments().empty());

    undo.undo();
    const auto back = database->getMoments(gameId);
    // One undo does both halves: it removes the pasted rows and restores the cut ones under their
    // old ids. Undoing just the restore would leave four ids here.
    EXPECT_EQ(idsOf(back), (std::set<std::string>{a.id, b.id}));
    EXPECT_EQ(database->deletedMomentSnapshot(a.id)->playerIds, snapshotA.playerIds);
    undo.redo();
    EXPECT_EQ(database->getMoments(gameId).size(), 2u);
    EXPECT_FALSE(idsOf(database->getMoments(gameId)).contains(a.id));
}

TEST_F(PlaybackGame, StarUndoPutsTheColourBackAndUnstarAllCountsWhatItCleared) {
    ToastLog toasts(session);
    Moment a = addMoment("Drive", 1000, 3000);
    // Setting a colour is enough to star the moment: the toggle below clears the star instead of
    // setting it.
    ASSERT_TRUE(database->setMomentStarColor(a.id, std::string("ff5252")));
    const Moment b = addMoment("Post", 4000, 6000);
    ASSERT_TRUE(database->setMomentStarred(b.id, true));
    reload();
    controller->toggleStar(*held(a.id));
    EXPECT_FALSE(database->getMoment(a.id)->isStarred);
    // The step is called "Star" even when the toggle took the star away.
    EXPECT_EQ(undo.undoTitle(), QStringLiteral("Star"));
    undo.undo();
    const auto restored = database->getMoment(a.id);
    EXPECT_TRUE(restored->isStarred);
    EXPECT_EQ(restored->starColor, std::optional<std::string>("ff5252"));

    reload();
    ASSERT_TRUE(database->deleteMoment(b.id)); // its write will find nothing: not counted
    // The session still holds two starred moments, a and b, but one write succeeds, so the toast
    // says 1.
    controller->unstarAllMoments();
    ASSERT_GE(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0], ToastText::key("Unstarred %lld moments", {1LL}));
}

TEST_F(PlaybackGame, TagCreatedReloadsOnce300MillisecondsAfterTheLastWhileShown) {
    addMoment("Drive", 1000, 3000);
    for (int i = 0; i < 3; ++i) {
        // Each post restarts the wait. The posts fall at about 0, 100 and 200 ms and the check at
        // about 300 ms, while the reload is due near 500 ms.
        NotificationCenter::shared().post(QStringLiteral("TagCreated"));
        settleFor(100);
    }
    EXPECT_EQ(reloads, 0);
    ASSERT_TRUE(waitFor([&] { return reloads > 0; }, 2000));
    // Longer than the 300 ms wait, so a second reload left over from the earlier posts would show
    // up in the count.
    settleFor(400);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(session.allMoments->size(), 1u);

    shown = false;
    // While the screen is hidden the posts must start no reload, and 500 ms is long enough for a
    // pending one to have run.
    for (int i = 0; i < 3; ++i) NotificationCenter::shared().post(QStringLiteral("TagCreated"));
    settleFor(500);
    EXPECT_EQ(reloads, 1);
}

TEST_F(PlaybackGame, TitleCountsTheNarrowedListAgainstTheGame) {
    for (int i = 0; i < 12; ++i) addMoment(i < 3 ? "Drive" : "Post", 1000 * i, 1000 * i + 500);
    reload();
    EXPECT_EQ(controller->headerTitle(), QStringLiteral("Playback Review \u2022 12 moments"));
    // The lower-case search finds "Drive", the category of the first 3 of the 12 moments.
    session.searchText = std::string("drive");
    controller->applyFilters();
    EXPECT_EQ(controller->headerTitle(), QStringLiteral("Playback Review \u2022 Showing 3 of 12 moments"));
}

TEST_F(PlaybackGame, AlignRefusesMovesBeforeTheVideoAndAnAlignIsUndone) {
    ToastLog toasts(session);
    const Moment a = addMoment("Drive", 1000, 2000);
    const Moment b = addMoment("Post", 1500, 2500);
    const Moment c = addMoment("Press", 5000, 6000);
    reload();
    // The playhead comes from the main player: a file opened at 0.5 s.
    auto* player = controller->makePlayer("A", &session);
    session.player = player;
    player->load(QString::fromStdString(test::TestMedia::standardClip().string()), {0.5, std::nullopt});
    // Aligning reads the playhead from this player, so the file must be loaded first.
    ASSERT_TRUE(waitFor([&] { return player->isLoaded(); }));
    // Aligning the last moment to 0.5 s would push the two before it below 0.
    controller->alignToPlayhead(MomentAlignment::Mode::all, {c.id});
    // Moving c from 5000 to 500 shifts by -4500 ms. That would put a at -3500 and b at -3000, so
    // two moments are counted; c itself would fit.
    EXPECT_EQ(toasts.shown.back(), ToastText::key("Can't align: %lld moments would start before the video does", {2LL}));
    // The refusal covers the whole move: a keeps its start, as no part of the shift is written.
    EXPECT_EQ(database->getMoment(a.id)->startTimestampMs, 1000);

    // In this mode b moves by itself, from 1500 to 500, so a and c cannot block it.
    controller->alignToPlayhead(MomentAlignment::Mode::selected, {b.id});
    EXPECT_EQ(database->getMoment(b.id)->startTimestampMs, 500);
    EXPECT_EQ(undo.undoTitle(), QStringLiteral("Align to Playhead"));
    undo.undo();
    EXPECT_EQ(database->getMoment(b.id)->startTimestampMs, 1500);
    EXPECT_EQ(database->getMoment(b.id)->endTimestampMs, 2500);
}

TEST_F(PlaybackGame, ALayerCellEditAddsAndRemovesLabelsInOneUndoStep) {
    const Moment m = addMoment("Drive", 1000, 2000);
    ASSERT_TRUE(database->addLayer(m.id, "Result", std::string("A"), std::nullopt));
    ASSERT_TRUE(database->addLayer(m.id, "Result", std::string("B"), std::nullopt));
    reload();
    // Reads the database anew on each call. A multiset keeps duplicates, so a label added twice
    // would fail the comparison.
    auto values = [&] {
        std::multiset<std::string> out;
        for (const Layer& l : database->getLayers(m.id)) out.insert(l.value.value_or(""));
        return out;
    };
    // The new text comes before the old one. Comparing the two lists removes A, adds C and leaves
    // B in place, and a single undo must reverse both changes.
    controller->commitLayerEdit(*held(m.id), "Result", "B, C", "A, B");
    EXPECT_EQ(values(), (std::multiset<std::string>{"B", "C"}));
    EXPECT_EQ(undo.undoTitle(), QStringLiteral("Edit Result"));
    undo.undo();
    EXPECT_EQ(values(), (std::multiset<std::string>{"A", "B"}));
    undo.redo();
    EXPECT_EQ(values(), (std::multiset<std::string>{"B", "C"}));
}

TEST_F(PlaybackGame, ANoteCellSavesAndAFailedSaveKeepsTheCellOpen) {
    const Moment m = addMoment("Drive", 1000, 2000);
    reload();
    EXPECT_TRUE(controller->commitNotesEdit(*held(m.id), "  Box out  ", ""));
    // The spaces around the text are trimmed before it is stored.
    EXPECT_EQ(database->getMoment(m.id)->notes, std::optional<std::string>("Box out"));
    // A moment that is gone cannot take a note: the save fails and the text stays with the cell.
    Moment gone = *held(m.id);
    ASSERT_TRUE(database->deleteMoment(m.id));
    gone.id = "missing";
    EXPECT_FALSE(controller->commitNotesEdit(gone, "Help side", ""));
}

TEST_F(PlaybackGame, AFailedTrimKeepsTheClipAndSaysSo) {
    ToastLog toasts(session);
    const Moment m = addMoment("Drive", 1000, 2000);
    reload();
    selection.selectedClip = MomentClipboard::clipFor(m, gameId);
    ASSERT_TRUE(database->deleteMoment(m.id));
    controller->applyTrim(m.id, 500, 2500);
    ASSERT_TRUE(selection.selectedClip.get());
    // The clip keeps its start of 1000 instead of taking 500, because the write failed.
    EXPECT_EQ(selection.selectedClip.get()->startTimeMs, 1000);
    ASSERT_FALSE(toasts.shown.empty());
    // Just the key is compared, since the error text that fills %@ depends on the failure.
    EXPECT_EQ(toasts.shown.back().text, "Couldn't save the moment's new times: %@");
}

TEST_F(PlaybackGame, OverlaySettingsAreKeptPerProject) {
    OverlayConfig a;
    a.fields = {"moment", "notes"};
    controller->saveOverlayConfig(a);
    const std::string first = projectId;
    projectId = "B-" + first; // another analysis, with nothing stored
    OverlayConfig current;
    current.fields = {"layer:Result"};
    session.overlayConfig = current;
    controller->loadOverlayConfig();
    // With nothing stored for this project, loading leaves the session's settings as they are
    // instead of clearing them.
    EXPECT_EQ(session.overlayConfig.get(), current);
    projectId = first;
    controller->loadOverlayConfig();
    EXPECT_EQ(session.overlayConfig.get(), a);
    // QSettings outlives the test, so the one key that was saved is removed.
    QSettings().remove(QString::fromStdString(PlaybackController::overlayConfigKey(first)));
}

TEST_F(PlaybackGame, DeletingAskedFirstWhenTheSettingSaysSo) {
    confirmDeletes = true;
    const Moment a = addMoment("Drive", 1000, 3000);
    reload();
    // Stands in for the dialog: it records the question and answers no.
    controller->confirm = [this](const ConfirmationText& text) {
        asked.push_back(text);
        return false;
    };
    controller->requestDeleteMoment(*held(a.id));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Delete Moment"));
    EXPECT_EQ(database->getMoments(gameId).size(), 1u);
    confirmDeletes = false;
    // The callback would still answer no, so this delete succeeding shows that the setting, once
    // off, skips the question.
    controller->requestDeleteMoment(*held(a.id));
    EXPECT_TRUE(database->getMoments(gameId).empty());
}

} // namespace
} // namespace vantorel
