/*
 * Drives the timeline session without its widgets, through a rig that supplies a database, an undo
 * history, a clipboard, a navigation, a clock and a player time. A typical test stores moments,
 * reloads so the session knows them, runs a command, and then compares the database, the undo
 * history and the messages posted. The reload matters because commands work on the session's
 * copies of the moments. SQL triggers make chosen writes fail, to show what a refused command
 * leaves behind. Time passes on the rig's clock where double clicks and repeated keys are judged.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TimelineTestSupport.h"
#include "database/MomentRemoval.h"
#include "ui/Alerts.h"
#include "state/WindowState.h"

using namespace vantorel;
using test::Posted;
using test::TimelineRig;

namespace {

// The moment must exist, since the optional is dereferenced unchecked. Use it for moments that the
// step under test keeps.
int64_t startOf(DatabaseManager& db, const std::string& id) { return db.getMoment(id)->startTimestampMs; }

} // namespace

TEST(TimelineReload, MomentsBecomeRowsWithLanesInTheStoredOrder) {
    TimelineRig rig;
    rig.add("Offense", 10'000, 20'000);
    rig.add("Offense", 15'000, 30'000);
    rig.add("Offense", 21'000, 22'000);
    rig.add("defense", 1'000, 2'000);
    rig.reload();
    // Capital letters come before small ones in code point order, so Offense precedes defense
    // although an alphabetical list would turn them round.
    ASSERT_EQ(rig.rowNames(), (std::vector<std::string>{"Offense", "defense"}));
    std::vector<int> lanes;
    for (const auto& s : rig.session->filteredTracks()[0].segments) lanes.push_back(s.lane);
    // The second bar starts at 15 seconds, inside the first one's 10 to 20, and goes to lane 1.
    // The third starts at 21, when lane 0 is free again. maxLane is the highest lane's index, so
    // two lanes give 1.
    EXPECT_EQ(lanes, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(rig.session->filteredTracks()[0].maxLane, 1);
    // The length is the latest end plus five percent: 30 seconds become 31.5.
    EXPECT_DOUBLE_EQ(rig.session->totalDuration(), 30 * 1.05);

    // The row order is stored per analysis: a second session over the same analysis reads it.
    rig.session->moveRow("defense", 0);
    EXPECT_EQ(rig.rowNames(), (std::vector<std::string>{"defense", "Offense"}));
    EXPECT_EQ(rig.database->timelineRowOrder(rig.projectId), (std::vector<std::string>{"defense", "Offense"}));
    rig.undo.undo(); // back to no stored order: names in code point order
    EXPECT_TRUE(rig.database->timelineRowOrder(rig.projectId).empty());
    rig.reload();
    EXPECT_EQ(rig.rowNames(), (std::vector<std::string>{"Offense", "defense"}));
    // Dropping a row at its own place stores nothing and registers no undo.
    const int steps = rig.undo.manager().count();
    rig.session->moveRow("Offense", 0);
    // An equal count proves that the drop left no empty step in the undo history.
    EXPECT_EQ(rig.undo.manager().count(), steps);
}

TEST(TimelineReload, AReloadShowsWhatARefreshOfItsRowsWouldWithAndWithoutAFilter) {
    TimelineRig rig;
    const std::string first = rig.add("Offense", 10'000, 20'000);
    rig.add("Offense", 15'000, 30'000);
    const std::string last = rig.add("defense", 1'000, 2'000);
    // Flattens the visible rows into text made of row, moment id and lane, so one comparison
    // covers order, content and placement.
    const auto bars = [&] {
        std::vector<std::string> shown;
        for (const auto& track : rig.session->filteredTracks())
            for (const auto& s : track.segments)
                shown.push_back(track.name + " " + s.momentId.value_or("-") + " " + std::to_string(s.lane));
        return shown;
    };
    struct Case {
        const char* what;
        std::set<std::string> rows;
        size_t bars;
    };
    // An empty set means no filter. The third case shows that leaving a filter brings back the
    // hidden bars.
    const Case cases[] = {{"no filter", {}, 3}, {"one row", {"defense"}, 1}, {"no filter again", {}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.state.activeMomentFilters = c.rows;
        rig.reload();
        const auto adopted = bars();
        EXPECT_EQ(adopted.size(), c.bars);
        // The reload has delivered its own rows. Building them again from the session's moments
        // must give the same result, or the view would change at the next refresh without any new
        // data.
        rig.session->refreshFilteredTracks();
        EXPECT_EQ(bars(), adopted);
        // Both moments must be found under every filter. With the defense filter on, the first one
        // has no bar but can still be looked up.
        for (const std::string& id : {first, last}) {
            ASSERT_NE(rig.session->moment(id), nullptr);
            EXPECT_EQ(rig.session->moment(id)->id, id);
        }
    }
}

TEST(TimelineReload, ABurstOfTenNewMomentsReloadsOnce) {
    TimelineRig rig;
    rig.add("Offense", 0, 1000);
    const int before = rig.session->reloadCount();
    for (int i = 0; i < 10; ++i) {
        // The calls come 5 milliseconds apart, quicker than the session reacts, so they join into
        // a single reload.
        rig.session->onTagCreated();
        test::spinFor(5);
    }
    // Long enough for the delayed reload to run, and for a wrongly scheduled second one to show up
    // in the count.
    test::spinFor(150);
    EXPECT_EQ(rig.session->reloadCount(), before + 1);

    // On a screen without a timeline nothing reloads until a timeline screen is shown again.
    rig.navigation.navigate(AppScreen::notes);
    rig.session->onTagCreated();
    test::spinFor(100);
    EXPECT_EQ(rig.session->reloadCount(), before + 1);
    // The request is remembered instead of dropped, otherwise the timeline would come back with
    // old rows.
    EXPECT_TRUE(rig.session->needsRefreshWhenShown());
    // Showing a timeline screen makes up for the missed reload at once and clears the reminder.
    rig.session->screenDidChange(AppScreen::playback);
    EXPECT_EQ(rig.session->reloadCount(), before + 2);
    EXPECT_FALSE(rig.session->needsRefreshWhenShown());
}

TEST(TimelineSelection, RulerAndBarClicksAskThisWindowToSeek) {
    TimelineRig rig;
    const auto a = rig.add("Offense", 10'000, 20'000);
    const auto b = rig.add("Offense", 40'000, 50'000);
    rig.reload();
    // The recorder has to exist before the click, as it is asked for the messages the click posts.
    Posted posted;
    rig.session->clickSegment(rig.segment(a), "Offense", Qt::NoModifier);
    ASSERT_EQ(rig.session->selectedMomentIds(), (std::set<std::string>{a}));
    const QVariantMap* jump = posted.last("JumpToTag");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->value("timestampMs").toLongLong(), 10'000);
    EXPECT_EQ(jump->value("tagId").toString().toStdString(), a);
    // The message names this window's navigation object, so a receiver can tell which window
    // should seek.
    EXPECT_EQ(jump->value(TimelineSession::kObjectKey).value<QObject*>(), &rig.navigation);
    // The selection is mirrored in the window's state, where parts outside the session can read
    // it.
    EXPECT_EQ(rig.state.selectedMomentIds.get(), (std::set<std::string>{a}));

    // Ctrl adds; a plain click on the same bar within the interval completes a double click and
    // opens the clip, but a modified second click never does.
    rig.clock += 5;
    rig.session->clickSegment(rig.segment(b), "Offense", Qt::ControlModifier);
    EXPECT_EQ(rig.session->selectedMomentIds().size(), 2u);
    rig.clock += 0.1;
    // This click comes 0.1 seconds after the last one on the same bar, but Shift is held, so it
    // changes the selection instead of opening a clip.
    rig.session->clickSegment(rig.segment(b), "Offense", Qt::ShiftModifier);
    EXPECT_TRUE(rig.openedClips.empty());
    rig.clock += 0.1;
    rig.session->clickSegment(rig.segment(b), "Offense", Qt::NoModifier);
    ASSERT_EQ(rig.openedClips.size(), 1u); // the selection before the pair, both moments, stays
    EXPECT_EQ(rig.openedClips[0], (std::vector<std::string>{a, b}));
    EXPECT_EQ(rig.session->selectedMomentIds().size(), 2u);

    rig.session->rulerClicked(12.3456);
    // Seconds are turned into milliseconds by cutting: 12.3456 gives 12345, not the rounded 12346.
    // The missing tagId marks a plain seek.
    EXPECT_EQ(posted.last("JumpToTag")->value("timestampMs").toLongLong(), 12'345);
    EXPECT_FALSE(posted.last("JumpToTag")->contains("tagId"));
    // A click on the ruler also drops the selection.
    EXPECT_TRUE(rig.session->selectedMomentIds().empty());
}

TEST(TimelineDeletion, DeleteAsksFirstAndUndoBringsBackLayersNotesAndColours) {
    TimelineRig rig;
    const auto kept = rig.add("Offense", 0, 1000);
    const auto doomed = rig.add("Offense", 5000, 6000, "ff0000");
    (void)rig.database->addLayer(doomed, "Result", "Made", 5500);
    (void)rig.database->createNote(doomed, rig.gameId, "Good spacing", {NoteAttachment{NoteAttachmentType::moment, doomed}},
                                   std::nullopt);
    (void)rig.database->setCellTextColor(doomed, "notes", "00ff00");
    (void)rig.database->setMomentStarred(doomed, true);
    rig.reload();
    rig.session->setSelectedMomentIds({doomed});

    // With this on, the delete command stores nothing yet. It only fills the pending list, and the
    // moment goes when confirmDelete() is called.
    rig.confirm = true;
    rig.session->deleteSelectedMoments();
    ASSERT_EQ(rig.session->pendingDeleteMoments().size(), 1u);
    // Cancelling must empty the pending list as well, or a later confirmation could delete moments
    // the user had decided to keep.
    rig.session->cancelDelete();
    EXPECT_TRUE(rig.database->getMoment(doomed).has_value());
    EXPECT_TRUE(rig.session->pendingDeleteMoments().empty());

    rig.session->deleteSelectedMoments();
    rig.session->confirmDelete();
    EXPECT_FALSE(rig.database->getMoment(doomed).has_value());
    EXPECT_TRUE(rig.database->getMoment(kept).has_value());
    EXPECT_TRUE(rig.session->selectedMomentIds().empty());
    EXPECT_EQ(rig.undo.undoTitle(), QStringLiteral("Delete Moment"));

    rig.undo.undo();
    // The moment is looked up by its old id. Undo has to restore it under that id, because its
    // layers, notes and cell colours refer to it.
    const auto back = rig.database->getMoment(doomed);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->isStarred);
    EXPECT_EQ(back->color, "ff0000");
    EXPECT_EQ(rig.database->getLayers(doomed).size(), 1u);
    EXPECT_EQ(rig.database->getNotes(doomed, rig.gameId).size(), 1u);
    // The colours are grouped by moment id and then by column.
    EXPECT_EQ(rig.database->getCellTextColors(rig.gameId)[doomed]["notes"], "00ff00");
    rig.undo.redo();
    EXPECT_FALSE(rig.database->getMoment(doomed).has_value());
}

TEST(TimelineDeletion, ClearingAndDuplicatingAreOneStepEach) {
    TimelineRig rig;
    const auto a = rig.add("Offense", 0, 1000);
    const auto b = rig.add("Offense", 2000, 3000);
    const auto layer = *rig.database->addLayer(a, "Result", "Made", 500);
    rig.reload();
    rig.session->requestClearLayers({*rig.session->moment(b)}); // nothing to clear: no step
    EXPECT_EQ(rig.undo.manager().count(), 0);
    // One of the two moments has a layer and the other has none. The command still makes one step
    // covering both.
    rig.session->requestClearLayers({*rig.session->moment(a), *rig.session->moment(b)});
    EXPECT_TRUE(rig.database->getLayers(a).empty());
    EXPECT_EQ(rig.undo.undoTitle(), QStringLiteral("Clear Layers"));
    rig.undo.undo();
    ASSERT_EQ(rig.database->getLayers(a).size(), 1u);
    // The layer returns with its former id, not as a new layer with the same text.
    EXPECT_EQ(rig.database->getLayers(a)[0].id, layer.id);

    // The session's copy of the first moment has to hold its restored layer again, since that copy
    // is what gets duplicated.
    rig.reload();
    rig.session->duplicateMoments({*rig.session->moment(a), *rig.session->moment(b)});
    EXPECT_EQ(rig.database->getMoments(rig.gameId).size(), 4u);
    // A single undo removes both duplicates, which shows they were stored as one step.
    rig.undo.undo();
    EXPECT_EQ(rig.database->getMoments(rig.gameId).size(), 2u);
    rig.undo.redo();
    const auto all = rig.database->getMoments(rig.gameId);
    ASSERT_EQ(all.size(), 4u);
    // The first moment and its duplicate have a layer, the other pair has none. Redo therefore has
    // to bring back the duplicate's layer too.
    EXPECT_EQ(std::ranges::count_if(all, [](const Moment& m) { return !m.layers.empty(); }), 2);
}

TEST(TimelineClipboard, PasteAfterCutDeletesOnlyWhatWasCopiedAsOneStep) {
    TimelineRig rig;
    const auto good = rig.add("Offense", 0, 1000);
    const auto broken = rig.add("Broken", 2000, 3000);
    rig.reload();
    // Cutting only marks the moments. They stay in the database until a paste has stored their
    // copies.
    rig.session->copyMoments({*rig.session->moment(good), *rig.session->moment(broken)}, /*cut=*/true);
    // A copy of the "Broken" moment cannot be stored.
    rig.exec("CREATE TRIGGER refuse_copy BEFORE INSERT ON tags WHEN NEW.tag_category = 'Broken' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    rig.session->pasteMoments();
    const auto all = rig.database->getMoments(rig.gameId);
    // Two originals plus one stored copy, minus the original that was moved, leaves two.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(rig.database->getMoment(good).has_value());  // moved
    EXPECT_TRUE(rig.database->getMoment(broken).has_value()); // its copy failed: it stays
    // After a cut has been pasted the clipboard is emptied, so a second paste cannot store the
    // moments again.
    EXPECT_TRUE(rig.clipboard.moments().empty());

    rig.undo.undo(); // the copy goes and the cut moment comes back
    const auto restored = rig.database->getMoments(rig.gameId);
    // The count is two before and after the undo, so the count alone says little. Finding the cut
    // moment under its own id is the real check.
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_TRUE(rig.database->getMoment(good).has_value());
    rig.undo.redo();
    EXPECT_FALSE(rig.database->getMoment(good).has_value());
    EXPECT_EQ(rig.database->getMoments(rig.gameId).size(), 2u);
}

TEST(TimelineRows, RenameMergeAndUndo) {
    TimelineRig rig;
    const auto a = rig.add("Offense", 0, 1000);
    const auto b = rig.add("Defence", 2000, 3000);
    // New Row and New Row 2 are taken on purpose, so the merge has to look for the next free
    // number.
    rig.add("New Row", 4000, 5000);
    rig.add("New Row 2", 6000, 7000);
    rig.reload();

    rig.session->mergeRows({"Offense", "Defence"});
    EXPECT_EQ(rig.database->getMoment(a)->momentCategory, "New Row 3");
    EXPECT_EQ(rig.database->getMoment(b)->momentCategory, "New Row 3");
    // The merged row goes straight into renaming, as its name is just a placeholder.
    EXPECT_EQ(rig.session->renamingTrackName(), "New Row 3");
    EXPECT_EQ(rig.undo.undoTitle(), QStringLiteral("Merge 2 Rows"));
    // The merged row takes the place of the first of its source rows.
    const auto order = rig.database->timelineRowOrder(rig.projectId);
    EXPECT_EQ(order.front(), "New Row 3");
    // Undo must send the moments back to their separate rows, so the step has to remember where
    // each one came from.
    rig.undo.undo();
    EXPECT_EQ(rig.database->getMoment(a)->momentCategory, "Offense");
    EXPECT_EQ(rig.database->getMoment(b)->momentCategory, "Defence");

    // The undo changed the stored rows, so the session needs them again before Offense can be
    // renamed.
    rig.reload();
    // Surrounding blanks and the line break are removed before the name is stored, leaving
    // "Attack".
    rig.session->renameTrackText = "  Attack \n";
    rig.session->commitRename("Offense");
    EXPECT_EQ(rig.database->getMoment(a)->momentCategory, "Attack");
    EXPECT_FALSE(rig.session->renamingTrackName());
}

// A rename or merge the store refuses for one of its rows changes no row, says so and leaves no
// undo step behind.
TEST(TimelineRows, ARefusedRenameOrMergeChangesNothingAndSaysSo) {
    TimelineRig rig;
    const auto a = rig.add("Offense", 0, 1000);
    const auto b = rig.add("Defence", 2000, 3000);
    rig.reload();
    // The trigger refuses moments that leave Defence and lets the others through. In the merge
    // Offense could be changed, so this catches a command that writes row by row and stops
    // halfway.
    rig.exec("CREATE TRIGGER refuse_defence BEFORE UPDATE OF tag_category ON tags WHEN OLD.tag_category = 'Defence' AND NEW.tag_category <> 'Defence' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const int steps = rig.undo.manager().count();
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* toast;
    };
    const Case cases[] = {
        {"merge", [&] { rig.session->mergeRows({"Offense", "Defence"}); },
         "Couldn't merge the rows — nothing was changed."},
        {"rename",
         [&] {
             rig.session->renameTrackText = "Guard";
             rig.session->commitRename("Defence");
         },
         "Couldn't rename the row — nothing was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder for each case, so the toast of the merge cannot be taken for the one the
        // rename should post.
        Posted posted;
        c.act();
        EXPECT_EQ(rig.database->getMoment(a)->momentCategory, "Offense");
        EXPECT_EQ(rig.database->getMoment(b)->momentCategory, "Defence");
        // The history keeps its length, so the user is not offered an undo for something that did
        // not happen.
        EXPECT_EQ(rig.undo.manager().count(), steps);
        // A failed command also leaves no row in renaming.
        EXPECT_FALSE(rig.session->renamingTrackName());
        // The toast may be posted after the command has returned, hence the wait before its
        // contents are read.
        ASSERT_TRUE(test::spinUntil([&] { return posted.last("com.vantorel.globalToast") != nullptr; }));
        const QVariantMap* toast = posted.last("com.vantorel.globalToast");
        EXPECT_EQ(toast->value("severity").toInt(), static_cast<int>(DiagnosticSeverity::error));
        EXPECT_EQ(toast->value("message").toString(), QString::fromUtf8(c.toast));
    }
}

TEST(TimelineAlign, FromThisMomentOnMovesEveryLaterMomentAndUndoes) {
    TimelineRig rig;
    const auto early = rig.add("A", 5'000, 6'000);
    const auto first = rig.add("A", 10'000, 11'000);
    const auto between = rig.add("B", 15'000, 16'000);
    const auto second = rig.add("A", 20'000, 21'000);
    (void)rig.database->addLayer(between, "Result", "Made", 15'500);
    rig.reload();
    rig.playerTime = 12.0;
    Posted posted;
    // The earliest chosen moment starts at 10 seconds and the playhead is at 12, so the shift is 2
    // seconds. It applies to whatever starts at 10 seconds or later, including the moment in row B
    // that was not chosen, while the one at 5 seconds stays.
    rig.session->alignToPlayhead(MomentAlignment::Mode::fromThisMomentOn, {first, second});
    EXPECT_EQ(startOf(*rig.database, early), 5'000);
    EXPECT_EQ(startOf(*rig.database, first), 12'000);
    EXPECT_EQ(startOf(*rig.database, between), 17'000);
    EXPECT_EQ(startOf(*rig.database, second), 22'000);
    // Layers have times of their own and must move along, from 15.5 to 17.5 seconds, or they would
    // no longer fit their moment.
    EXPECT_EQ(rig.database->getLayers(between)[0].timestampMs, 17'500);
    // Three moments moved, but the change is announced once.
    EXPECT_EQ(posted.count("TagCreated"), 1);
    EXPECT_EQ(rig.undo.undoTitle(), QStringLiteral("Align to Playhead"));
    rig.undo.undo();
    EXPECT_EQ(startOf(*rig.database, between), 15'000);
    EXPECT_EQ(rig.database->getLayers(between)[0].timestampMs, 15'500);

    // Already aligned, and no playhead: nothing is written and nothing can be undone.
    const int steps = rig.undo.manager().count();
    // After the undo the first moment starts at 10 seconds again, exactly at this playhead, so the
    // shift would be zero.
    rig.playerTime = 10.0;
    rig.session->alignToPlayhead(MomentAlignment::Mode::selected, {first});
    // A time that is not a number stands for having no playhead. It must not reach the arithmetic,
    // where it would spoil every start it is added to.
    rig.playerTime = std::nan("");
    rig.session->alignToPlayhead(MomentAlignment::Mode::all, {});
    EXPECT_EQ(rig.undo.manager().count(), steps);
}

TEST(TimelineAlign, AFailedWriteIsReportedAndChangesNothing) {
    TimelineRig rig;
    const auto m = rig.add("A", 10'000, 11'000);
    rig.reload();
    // Every update of a moment is refused, so the move fails at the database and not in the
    // session's own checks.
    rig.exec("CREATE TRIGGER refuse_move BEFORE UPDATE ON tags BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    rig.playerTime = 12.0;
    Posted posted;
    const int steps = rig.undo.manager().count();
    rig.session->alignToPlayhead(MomentAlignment::Mode::selected, {m});
    // Gives the toast time to be posted. The checks below also confirm that no change was
    // announced and no undo step was left.
    test::spinFor(20);
    EXPECT_EQ(startOf(*rig.database, m), 10'000);
    EXPECT_EQ(rig.undo.manager().count(), steps);
    EXPECT_EQ(posted.count("TagCreated"), 0);
    const QVariantMap* toast = posted.last("com.vantorel.globalToast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->value("severity").toInt(), static_cast<int>(DiagnosticSeverity::error));
}

TEST(TimelineMomentMenu, SwapAndTrimCanBeUndone) {
    TimelineRig rig;
    const auto a1 = rig.add("A", 1'000, 2'000, "111111");
    const auto b1 = rig.add("B", 3'000, 4'000, "222222");
    const auto a2 = rig.add("A", 5'000, 6'000, "333333");
    rig.reload();
    // The candidates are the other rows, so the moment's own row A is not offered.
    EXPECT_EQ(rig.session->swapCandidates(*rig.session->moment(a1)), (std::vector<std::string>{"B"}));
    // The clicked moment goes to A, and the A moments from that point on go to B. The one at 5
    // seconds changes, the one at 1 second comes before the click and stays.
    rig.session->swapCategory(*rig.session->moment(b1), "A");
    EXPECT_EQ(rig.database->getMoment(a1)->momentCategory, "A"); // before the clicked moment
    EXPECT_EQ(rig.database->getMoment(b1)->momentCategory, "A");
    EXPECT_EQ(rig.database->getMoment(a2)->momentCategory, "B");
    rig.undo.undo();
    EXPECT_EQ(rig.database->getMoment(b1)->momentCategory, "B");
    // Colours are compared along with the rows, since undo has to restore both.
    EXPECT_EQ(rig.database->getMoment(b1)->color, "222222");
    EXPECT_EQ(rig.database->getMoment(a2)->momentCategory, "A");
    EXPECT_EQ(rig.database->getMoment(a2)->color, "333333");
    rig.undo.redo();
    EXPECT_EQ(rig.database->getMoment(a2)->momentCategory, "B");

    rig.reload();
    // The numbers are the new start and end in milliseconds. Here both edges move outwards, and
    // one undo puts both back.
    rig.session->applyTrim(500, 2'500, *rig.session->moment(a1));
    EXPECT_EQ(rig.database->getMoment(a1)->endTimestampMs, 2'500);
    rig.undo.undo();
    EXPECT_EQ(rig.database->getMoment(a1)->startTimestampMs, 1'000);
    EXPECT_EQ(rig.database->getMoment(a1)->endTimestampMs, 2'000);
}

TEST(TimelineKeys, StepsWalkMomentsAndClipsAndKeysNeedTheHostScreen) {
    TimelineRig rig;
    const auto a = rig.add("A", 1'000, 3'000);
    const auto b = rig.add("A", 5'000, 6'000);
    (void)rig.database->createClip(rig.gameId, 1'000, 3'000, "C", "", {});
    (void)rig.database->createClip(rig.gameId, 2'000, 2'500, "D", "", {});
    rig.reload();
    // Clips are loaded separately from the moments. Without them the walk would have no clip-only
    // events.
    rig.session->loadClips();
    Posted posted;
    rig.session->step(false); // the current clip C stands for A: on to the clip-only event D
    EXPECT_EQ(rig.session->currentClipIndex(), 1);
    // The event reached has no moment, so the previous selection must not linger.
    EXPECT_TRUE(rig.session->selectedMomentIds().empty());
    EXPECT_EQ(posted.count("JumpToClip"), 1);
    // The next event is the moment at 5 seconds, which has no clip, so the count of JumpToClip
    // messages does not grow until the walk wraps round.
    rig.session->step(false);
    EXPECT_EQ(rig.session->selectedMomentIds(), (std::set<std::string>{b}));
    rig.session->step(false); // wraps to A and its clip
    EXPECT_EQ(rig.session->selectedMomentIds(), (std::set<std::string>{a}));
    EXPECT_EQ(rig.session->currentClipIndex(), 0);
    EXPECT_EQ(posted.count("JumpToClip"), 2);

    // Shift-Tab inside a moment first returns to its start, then goes on within 0.4 s.
    rig.session->setSelectedMomentIds({b});
    // The playhead is 0.8 seconds into the selected moment, far enough for the first backward step
    // to return to its start instead of leaving it.
    rig.playerTime = 5.8;
    rig.session->step(true);
    // The clip index has not moved, so the first press only sought back to 5 seconds.
    EXPECT_EQ(rig.session->currentClipIndex(), 0);
    EXPECT_EQ(posted.last("JumpToTag")->value("timestampMs").toLongLong(), 5'000);
    // Two presses 0.2 seconds apart are within the limit, so the second one is free to leave the
    // moment.
    rig.clock += 0.2;
    rig.session->step(true);
    EXPECT_EQ(rig.session->currentClipIndex(), 1); // the previous event, D

    // Without a confirmation step the Delete key removes the moment directly, which lets the test
    // check the database at once.
    rig.confirm = false;
    rig.session->setSelectedMomentIds({b});
    rig.navigation.navigate(AppScreen::notes); // not the host screen: keys pass
    // False means the key was not used and may go on to other handlers. The moment is still there
    // for the next check.
    EXPECT_FALSE(rig.session->handleKey(Qt::Key_Delete, {}, Qt::NoModifier));
    rig.navigation.navigate(AppScreen::tagging);
    EXPECT_TRUE(rig.session->handleKey(Qt::Key_Delete, {}, Qt::NoModifier));
    EXPECT_FALSE(rig.database->getMoment(b).has_value());
    EXPECT_FALSE(rig.session->handleKey(Qt::Key_Delete, {}, Qt::NoModifier)); // nothing selected
}

TEST(TimelineMomentMenu, MenuBarValuesFollowTheSelectionAndActivity) {
    TimelineRig rig;
    const auto a = rig.add("A", 1'000, 2'000);
    const auto b = rig.add("B", 3'000, 4'000);
    rig.reload();
    rig.session->tapRowLabel("A", Qt::NoModifier);
    // Moves past the double-click interval, so the second tap counts as a separate click.
    rig.clock += 5;
    rig.session->tapRowLabel("B", Qt::ControlModifier);
    // With rows selected and no single moment, aligning applies to the moments of both rows.
    EXPECT_EQ(rig.session->alignChoice(), (std::set<std::string>{a, b}));
    auto focus = rig.session->trackSelectionFocus();
    ASSERT_TRUE(focus.has_value());
    EXPECT_EQ(focus->owner, "tagging");
    // The count is the number of selected rows, and the owner names the screen that hosts the
    // timeline.
    EXPECT_EQ(focus->count, 2);
    // A selected moment takes over from the rows, so the choice shrinks from two moments to one.
    rig.session->setSelectedMomentIds({a});
    EXPECT_EQ(rig.session->alignChoice(), (std::set<std::string>{a}));
    const auto menu = rig.session->momentMenu();
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->selection, (std::set<std::string>{a}));
    EXPECT_TRUE(static_cast<bool>(menu->align));

    // The window's menus see the same commands, and trim the selected moment.
    WindowState window;
    rig.session->publishTo(window);
    const auto published = window.currentMomentMenu();
    ASSERT_TRUE(published.has_value());
    // The same publisher shows that the window holds this session's menu and not one left by
    // something else.
    EXPECT_EQ(published->publisher, menu->publisher);
    EXPECT_EQ(published->selection, (std::set<std::string>{a}));
    EXPECT_TRUE(published->align.has_value());
    EXPECT_EQ(published->alignChoice, (std::set<std::string>{a}));
    auto trim = window.activeTrimTarget();
    ASSERT_TRUE(trim.has_value());
    EXPECT_EQ(trim->owner, "timeline");
    rig.playerTime = 1.5;
    // Trimming the end takes the player's time: 1.5 seconds become an end of 1500 milliseconds. It
    // goes through the session and can be undone like other edits.
    trim->run(TrimShortcut::trimOut);
    EXPECT_EQ(rig.database->getMoment(a)->endTimestampMs, 1'500);
    EXPECT_EQ(rig.undo.undoTitle(), std::optional<QString>("Trim Moment"));

    rig.session->hostScreen.reset(); // a popped-out timeline never publishes
    EXPECT_FALSE(rig.session->trackSelectionFocus().has_value());
    EXPECT_FALSE(rig.session->momentMenu().has_value());
    // Losing the host screen also withdraws what was already published, otherwise the window's
    // menus would keep acting on this timeline.
    EXPECT_FALSE(window.currentMomentMenu().has_value());
    EXPECT_FALSE(window.activeTrimTarget().has_value());
}
