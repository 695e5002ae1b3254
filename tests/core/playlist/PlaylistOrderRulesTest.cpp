/*
 * Covers the rules for arranging, repairing and copying playlist entries: merging clips with
 * custom items, applying overrides, restoring lost entries, choosing a moment's note, filtering by
 * player and deciding what an overlay shows. The rules are exercised on small values built in
 * memory, without storage. Several of them share one idea of order: a stored display order wins,
 * and a clip without an override falls back to its place in the list. Ids are short letters except
 * where UUID spelling matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "playlist/CustomItemEdit.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "playlist/PlaylistEntryInheritance.h"
#include "playlist/PlaylistEntryOverlay.h"
#include "playlist/PlaylistFilterPlayer.h"
#include "playlist/PlaylistLostEntries.h"
#include "playlist/PlaylistMomentNote.h"
#include "playlist/PlaylistRows.h"

using namespace vantorel;
using testing::ElementsAre;

namespace {

// No order means no override at all, which is not the same as an override with order 0: the first
// falls back to a position, the second is a stored choice.
PlaylistClipWithMetadata clipRow(std::string id, std::optional<int64_t> order = std::nullopt) {
    PlaylistClipWithMetadata row;
    row.clip.id = std::move(id);
    if (order) {
        row.override = PlaylistClipOverride{};
        // The id argument has already been moved from, so the override's clip id is copied from
        // the row.
        row.override->clipId = row.clip.id;
        row.override->displayOrder = *order;
    }
    return row;
}

PlaylistCustomItem customRow(std::string id, int64_t order) {
    PlaylistCustomItem item;
    item.id = std::move(id);
    item.displayOrder = order;
    return item;
}

// The ids returned here carry a "clip-" or "custom-" prefix, so a clip and a custom item with the
// same id stay distinguishable in the expected lists.
std::vector<std::string> idsOf(const std::vector<PlaylistItemKind>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id());
    return out;
}

TEST(PlaylistRowsTest, MergeKeysOrderClipsBeforeCustomItemsOnTiesAndSplitGivesWholeListPositions) {
    struct Case {
        std::vector<PlaylistClipWithMetadata> clips;
        std::vector<PlaylistCustomItem> custom;
        std::vector<std::string> expected;
    };
    // In the first case all orders are 2, so the clips come first in their given order. In the
    // second, d has no override and precedes s at 3, as it does with its index 3 as key and the
    // clip winning the tie. In the third, the keys s 0, b 1, t 1, a 5 give the list used again
    // below.
    const Case cases[] = {
        {{clipRow("a", 2), clipRow("b", 2)}, {customRow("s", 2)}, {"clip-a", "clip-b", "custom-s"}},
        {{clipRow("a", 0), clipRow("b", 0), clipRow("c", 0), clipRow("d")}, {customRow("s", 3)},
         {"clip-a", "clip-b", "clip-c", "clip-d", "custom-s"}},
        {{clipRow("a", 5), clipRow("b", 1)}, {customRow("s", 0), customRow("t", 1)},
         {"custom-s", "clip-b", "custom-t", "clip-a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(idsOf(orderedPlaylistItems(c.clips, c.custom, true)), c.expected);
    // With false the custom items are left out, but the clips are still sorted: b with 1 before a
    // with 5.
    EXPECT_THAT(idsOf(orderedPlaylistItems(cases[2].clips, cases[2].custom, false)), ElementsAre("clip-b", "clip-a"));

    // The merged list is s, b, t, a, and each part gets its positions in that whole list. Clip a
    // therefore moves from order 5 to 3, and neither part is numbered without gaps on its own.
    const auto split = splitPlaylistItemOrders(orderedPlaylistItems(cases[2].clips, cases[2].custom, true));
    EXPECT_EQ(split.clips, (std::vector<std::pair<std::string, int64_t>>{{"b", 1}, {"a", 3}}));
    EXPECT_EQ(split.custom, (std::vector<std::pair<std::string, int64_t>>{{"s", 0}, {"t", 2}}));

    EXPECT_FALSE(hasAmbiguousDisplayOrders({clipRow("a", 0), clipRow("b", 5)}, {customRow("s", 9)}, {"a", "b"}));
    EXPECT_TRUE(hasAmbiguousDisplayOrders({clipRow("a", 0), clipRow("b", 0)}, {customRow("s", 1)}, {"a", "b"}));
    // Without overrides a stands at 0 and b at 1, so b collides with the custom item at 1.
    EXPECT_TRUE(hasAmbiguousDisplayOrders({clipRow("a"), clipRow("b")}, {customRow("s", 1)}, {"a", "b"}));
    // A row without override stands at its first place in the list, one not listed after the list.
    EXPECT_FALSE(hasAmbiguousDisplayOrders({clipRow("a"), clipRow("b")}, {customRow("s", 1)}, {"a", "a", "b"}));
    EXPECT_FALSE(hasAmbiguousDisplayOrders({clipRow("a"), clipRow("z")}, {customRow("s", 1)}, {"a", "b"}));
    // The list has two entries, so the unlisted z counts as 2. That is free when the custom item
    // is at 1, as above, and taken when it is at 2.
    EXPECT_TRUE(hasAmbiguousDisplayOrders({clipRow("a"), clipRow("z")}, {customRow("s", 2)}, {"a", "b"}));

    const auto rows = orderedPlaylistItems(cases[2].clips, cases[2].custom, true);
    EXPECT_EQ(selectedRowIndex(rows, customRow("t", 1), 0), 2);
    // A selected item that is no longer in the rows gives no index; the fallback in the last
    // argument is used only when no item is selected.
    EXPECT_EQ(selectedRowIndex(rows, customRow("gone", 1), 0), std::nullopt);
    EXPECT_EQ(selectedRowIndex(rows, std::nullopt, 3), 3);
}

TEST(PlaylistRowsTest, RowsTakeTheirOverridesAndSortByStoredOrderElseFirstPlaceElseAfterTheList) {
    std::vector<PlaylistClipWithMetadata> rows{clipRow("z"), clipRow("b"), clipRow("a"), clipRow("c"), clipRow("y")};
    PlaylistClipOverride moved;
    moved.clipId = "c";
    moved.displayOrder = 0;
    // The keys are a 0 (its first place), b 1, c 0 (its override instead of place 3), and 4 for
    // both z and y, which aren't listed. The sort must be stable: a precedes c in the input, so it
    // stays ahead of it, and likewise z ahead of y.
    const auto ordered = PlaylistEntryIdentity::clipsWithOverrides(rows, {moved}, {"a", "b", "a", "c"});
    std::vector<std::string> ids;
    for (const auto& row : ordered) ids.push_back(row.clip.id);
    EXPECT_THAT(ids, ElementsAre("a", "c", "b", "z", "y")); // ties keep the given order
    // Sorting by a fallback place must not invent an override for the row.
    EXPECT_FALSE(ordered[0].override);
    ASSERT_TRUE(ordered[1].override);
    EXPECT_EQ(ordered[1].override->displayOrder, 0);
}

TEST(PlaylistLostEntriesTest, NeverStoredIdsAreDroppedAndRowsComeBackOnceInDisplayOrder) {
    const std::set<std::string> valid{"A", "B", "C", "D"};
    const std::vector<PlaylistLostEntries::Row> rows{{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}};
    const auto repaired = PlaylistLostEntries::repair({"A", "X", "B", "X"}, valid, rows);
    ASSERT_TRUE(repaired);
    // X is neither valid nor backed by a row, so both occurrences go, which is the first count. C
    // and D are valid and have rows but are missing from the list, so they are appended by display
    // order, which is the second count.
    EXPECT_EQ(*repaired, (PlaylistLostEntries::Repaired{{"A", "B", "C", "D"}, 2, 2}));
    // Repairing a repaired list yields nothing, so repeating the step doesn't cause another
    // change.
    EXPECT_FALSE(PlaylistLostEntries::repair(repaired->clipIds, valid, rows));
    // An unknown id with a row stays.
    EXPECT_FALSE(PlaylistLostEntries::repair({"A", "R"}, valid, {{"R", 0}}));
    // B is already listed and A has two rows, but A comes back once. C with order 5 follows it.
    EXPECT_THAT(PlaylistLostEntries::restorable({"B"}, valid, {{"C", 5}, {"A", 1}, {"A", 0}, {"B", 0}}),
                ElementsAre("A", "C"));
    // The result may be an empty list; that is still a repair, with one id dropped and none
    // restored, and not the same as "nothing to do".
    EXPECT_EQ(PlaylistLostEntries::repair({"X"}, valid, {}), (PlaylistLostEntries::Repaired{{}, 1, 0}));
}

TEST(PlaylistMomentNoteTest, OnlyAnExactRangeAndASingledOutPlayerServeANote) {
    PlaylistClipWithMetadata entry = clipRow("c");
    entry.clip.gameId = "G";
    entry.clip.startTimeMs = 1000;
    entry.clip.endTimeMs = 2000;
    Moment m;
    m.id = "m";
    m.gameId = "G";
    m.startTimestampMs = 1000;
    m.endTimestampMs = 2000;
    entry.moment = m;
    EXPECT_TRUE(PlaylistMomentNote::canUseMomentNote(entry));
    // One millisecond of difference is enough to rule the moment's note out.
    entry.moment->startTimestampMs = 999;
    EXPECT_FALSE(PlaylistMomentNote::canUseMomentNote(entry));
    entry.moment->startTimestampMs = 1000;
    // A moment without an end has no exact range to compare, so it can't match either.
    entry.moment->endTimestampMs.reset();
    EXPECT_FALSE(PlaylistMomentNote::canUseMomentNote(entry));
    // The untouched moment is put back first, so the refusal below is due to the roster flag
    // alone.
    entry.moment = m;
    entry.override = PlaylistClipOverride{};
    entry.override->fromRoster = true;
    EXPECT_FALSE(PlaylistMomentNote::canUseMomentNote(entry));

    Moment n = m;
    n.id = "n";
    const std::string upper = "0A1B2C3D-0000-4000-8000-00000000000A";
    const std::string lower = "0a1b2c3d-0000-4000-8000-00000000000a";
    const std::map<std::string, std::vector<std::string>> players{{"m", {upper}}, {"n", {"P2"}}};
    // Two candidates and no player to tell them apart give no moment, rather than the first one.
    EXPECT_FALSE(PlaylistMomentNote::pickMoment({m, n}, players, std::nullopt));
    // The stored id is upper case and the one asked for is lower case; they still count as the
    // same player.
    EXPECT_EQ(PlaylistMomentNote::pickMoment({m, n}, players, lower)->id, "m");
    // A player who appears in both moments doesn't single one out.
    EXPECT_FALSE(PlaylistMomentNote::pickMoment({m, n}, {{"m", {"P"}}, {"n", {"P"}}}, "P"));
    // With a single candidate there is nothing to decide, so neither a player nor player data is
    // needed.
    EXPECT_EQ(PlaylistMomentNote::pickMoment({n}, {}, std::nullopt)->id, "n");
}

TEST(PlaylistFilterPlayerTest, ChoicesMergeStoredTextsOfRosterPlayersAndSortNumbersThenNames) {
    const std::string upper = "0A1B2C3D-0000-4000-8000-00000000000A";
    const std::string lower = "0a1b2c3d-0000-4000-8000-00000000000a";
    const std::vector<PlaylistFilterPlayer::RosterName> roster{
        {upper, "Twelve", 12}, {"p3", "Three", 3}, {"p10", "Player 10", std::nullopt},
        {"p2", "Player 2", std::nullopt}, {"never", "Never tagged", 1}};
    // The lists hold ids as stored, so one roster player may appear in two spellings. "stranger"
    // and the empty id match no roster player and drop out, and the roster player "never" is left
    // out because no list mentions it.
    const auto merged = PlaylistFilterPlayer::merged({{lower, "p10"}, {"p2", "stranger", upper, ""}, {"p3"}}, roster);
    std::vector<std::string> names;
    for (const auto& p : merged) names.push_back(p.name);
    // Numbered players come first, 3 before 12 by value. The others sort by name with digits read
    // as numbers; a plain text comparison would put Player 10 before Player 2.
    EXPECT_THAT(names, ElementsAre("Three", "Twelve", "Player 2", "Player 10"));
    EXPECT_THAT(merged[1].storedIds, ElementsAre(lower, upper));
    EXPECT_EQ(merged[1].id, upper);
    // A chosen player is expanded to every stored spelling, so entries saved under either one are
    // found.
    EXPECT_THAT(PlaylistFilterPlayer::choices({upper, "p2"}, merged), ElementsAre(lower, upper, "p2"));
    EXPECT_TRUE(PlaylistFilterPlayer::choices({}, merged).empty());
}

TEST(PlaylistEntryInheritanceTest, TheDraftTakesTheSourceEntryAndTheCopyRouteDecidesNotesAndRoster) {
    PlaylistClipOverride source;
    source.customTitle = "T";
    source.trimStartMs = 5;
    source.rowColorHex = "#111111";
    source.embeddedMediaPath = "embedded_clips/p/c.mov";
    source.voiceNote = VoiceNote{"media/c-voice-1.m4a", {}, 10};
    using I = PlaylistEntryInheritance;
    // The source has no note of its own, so the clip's notes are used and not "initial". The
    // player comes from the request, but the roster flag comes from the source and stays false
    // although the request says true.
    const auto fromSource = I::draft({"initial", "P", true, {}, std::nullopt}, source, "clip notes");
    EXPECT_EQ(fromSource.notesOverride, "clip notes");
    EXPECT_EQ(fromSource.playerId, "P");
    EXPECT_FALSE(fromSource.fromRoster);
    EXPECT_EQ(fromSource.inheritedMediaPath, source.embeddedMediaPath);
    EXPECT_EQ(fromSource.inheritedVoiceNote, source.voiceNote);

    // A copy route brings its own note and roster flag. Replacing the row colour with nothing
    // clears it, which differs from the default policy.
    const auto routed = I::draft({std::nullopt, std::nullopt, false, I::RowColorPolicy::replace(std::nullopt),
                                  I::CopyRoute{"moment note", true}},
                                 source, "");
    EXPECT_EQ(routed.notesOverride, "moment note");
    EXPECT_TRUE(routed.fromRoster);
    EXPECT_FALSE(routed.rowColorHex);
    source.fromRoster = true;
    source.notesOverride = "roster note";
    // A source that is already a roster entry keeps its own note; the route's note doesn't
    // overwrite it.
    EXPECT_EQ(I::draft({std::nullopt, std::nullopt, false, {}, I::CopyRoute{"moment note", true}}, source, "")
                  .notesOverride,
              "roster note");

    // Without a source the request's own values stand, the copy route is ignored, and nothing is
    // inherited.
    const auto fresh = I::draft({"initial", "P", true, {}, I::CopyRoute{"ignored", false}}, std::nullopt, "x");
    EXPECT_EQ(fresh, (I::Draft{"initial", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "P", true,
                               std::nullopt, std::nullopt}));
}

TEST(CustomItemMediaEditTest, ResolveRemovesKeepsOrReplacesThroughTheCopy) {
    int copies = 0;
    // The return type has to be spelled out, because the branches return nullopt and a string,
    // from which no common type can be deduced.
    const auto copy = [&](const std::string& path) -> std::optional<std::string> {
        ++copies;
        if (path == "bad") return std::nullopt;
        return "media/x-" + path;
    };
    // An emptied path means removal and wins even when a new file was chosen, so no copy is made.
    EXPECT_EQ(CustomItemMediaEdit::resolve("", "new.png", copy), CustomItemMediaEdit::removed());
    EXPECT_EQ(CustomItemMediaEdit::resolve("old.png", std::nullopt, copy), CustomItemMediaEdit::unchanged());
    EXPECT_EQ(CustomItemMediaEdit::resolve("old.png", "new.png", copy), CustomItemMediaEdit::replaced("media/x-new.png"));
    // A failed copy gives no edit at all, so the caller can tell it from "unchanged".
    EXPECT_FALSE(CustomItemMediaEdit::resolve("old.png", "bad", copy));
    // Two of the four calls reach the copy: the replacement and the failed one.
    EXPECT_EQ(copies, 2);
}

TEST(PlaylistEntryOverlayTest, ARosterEntryShowsOnlyItsOwnNotesWhereThePlaylistShowsNotes) {
    const OverlayConfig shown{{"notes", "moment"}, OverlayConfig::OverlayPosition::top, true};
    PlaylistClipWithMetadata entry = clipRow("c", 0);
    entry.clip.notes = "clip notes";
    EXPECT_EQ(entryOverlay(entry, shown), std::pair(shown, std::string("clip notes")));

    entry.override->fromRoster = true;
    // The roster entry's own note replaces the clip's, and the overlay is reduced to the notes
    // element with its last flag off. The position is kept.
    entry.override->notesOverride = "T";
    EXPECT_EQ(entryOverlay(entry, shown),
              std::pair(OverlayConfig{{"notes"}, OverlayConfig::OverlayPosition::top, false}, std::string("T")));
    const OverlayConfig none{{}, OverlayConfig::OverlayPosition::bottom, false};
    // The playlist doesn't show notes here, so the roster entry shows no elements, although its
    // text is still returned.
    EXPECT_EQ(entryOverlay(entry, OverlayConfig{{"moment"}, OverlayConfig::OverlayPosition::top, true}),
              std::pair(none, std::string("T")));
    // An empty own note doesn't fall back to the clip's notes, and the notes element disappears as
    // well.
    entry.override->notesOverride = "";
    EXPECT_EQ(entryOverlay(entry, shown), std::pair(none, std::string()));
}

} // namespace
