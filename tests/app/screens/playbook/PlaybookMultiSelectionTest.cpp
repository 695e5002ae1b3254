// Item keys and the multi-selection name rows of a real playbook playlist across removals,
// reorders and playlist switches.
#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookMultiSelection.h"

using namespace vantorel;
using namespace vantorel::test;
using SelectionKind = PlaybookItemID::Kind;

namespace {

// clipKey dereferences what forRow returns without checking it, so the row must exist in the
// playlist that is open at that moment.
struct PlaybookMultiSelectionTest : PlaybookWindowFixture {
    PlaybookItemKey clipKey(int64_t row) { return *PlaybookItemKeys::forRow(row, SelectionKind::clip, *manager); }
};

TEST_F(PlaybookMultiSelectionTest, KeysOfRepeatedIdsCountOccurrencesAndGoWithTheirRows) {
    // Two clips share one id, so the id alone can't name a row. The key adds an occurrence number
    // counted from zero: row 0 becomes {"same", 0} and row 1 becomes {"same", 1}.
    const auto id = addPlaylist("Drills", 3, {}, {}, [](PlaylistFileManifest& file) {
        file.clips[0].id = "same";
        file.clips[1].id = "same";
    });
    open(id);
    const auto first = clipKey(0), second = clipKey(1);
    EXPECT_EQ(first.target, (decltype(first.target){PlaybookItemKey::ById{"same", 0}}));
    EXPECT_EQ(second.target, (decltype(first.target){PlaybookItemKey::ById{"same", 1}}));
    ASSERT_TRUE(PlaybookItemKeys::resolves(second, *manager));

    // With row 0 gone a single "same" is left, so occurrence 1 no longer exists and the second key
    // fails although its clip is still listed. The first key now names that surviving clip, at row
    // 0.
    manager->items().removeClipWithoutUndo(0, id);
    EXPECT_FALSE(PlaybookItemKeys::resolves(second, *manager));
    EXPECT_EQ(PlaybookItemKeys::rowIndex(first, *manager), 0);
    EXPECT_FALSE(PlaybookItemKeys::forRow(std::nullopt, SelectionKind::clip, *manager));
    EXPECT_FALSE(PlaybookItemKeys::forRow(7, SelectionKind::clip, *manager));
}

TEST_F(PlaybookMultiSelectionTest, AKeyResolvesOnlyWhileItsPlaylistIsOpen) {
    const auto a = addPlaylist("A", 2);
    const auto b = addPlaylist("B", 2);
    open(a);
    const auto key = clipKey(1);
    // B has a row 1 as well, yet a key made in A must not land on it. Reopening A makes the same
    // key usable again, so a key isn't spent by a playlist switch.
    open(b);
    EXPECT_FALSE(PlaybookItemKeys::resolves(key, *manager));
    open(a);
    EXPECT_EQ(PlaybookItemKeys::rowIndex(key, *manager), 1);
}

TEST_F(PlaybookMultiSelectionTest, APositionKeyFollowsItsItemThroughAReorder) {
    open(addPlaylist("Drills", 3));
    auto clips = manager->currentClips.get(); // rows shown before their ids were stamped
    clips[0].id.reset();
    manager->currentClips = clips;
    // The clip list was replaced from outside, so the row identities have to be rebuilt before a
    // key is taken from it.
    manager->refreshRowIdentities();
    const auto key = clipKey(0);
    // A clip without an id can only be named by its position, which is the int64_t alternative of
    // the target.
    ASSERT_TRUE(std::holds_alternative<int64_t>(key.target));
    // The id-less clip goes last; the manager renumbers its lists into the new order.
    const std::vector<PlaybookItemID> order{{SelectionKind::clip, 1}, {SelectionKind::clip, 2}, {SelectionKind::clip, 0}};
    // Each entry of the order is an old index, and its place in the order is the new one. Old clip
    // 0 stands third in {1, 2, 0}, so the position key 0 has to become 2.
    manager->currentClips = std::vector{clips[1], clips[2], clips[0]};
    manager->refreshRowIdentities();
    const auto moved = PlaybookItemKeys::remapped(key, order, *manager);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->target, (decltype(key.target){int64_t{2}}));
    EXPECT_EQ(PlaybookItemKeys::remapped(clipKey(1), order, *manager), clipKey(1)); // id keys stay
    // An order that doesn't list the key's item gives no key, rather than one that points at some
    // other row.
    EXPECT_FALSE(PlaybookItemKeys::remapped(key, {{SelectionKind::clip, 1}}, *manager));
}

TEST_F(PlaybookMultiSelectionTest, SelectionAnswersClipsAscendingAndAllRows) {
    open(addPlaylist("Drills", 3, {slide("S", 5), slide("T", 15)})); // c0 S c1 T c2
    PlaybookMultiSelection selection;
    // The clicks come out of order and each position comes once, so each click adds a row and none
    // takes one out. The anchor ends on the last position clicked, 2.
    for (int64_t at : {4, 1, 0, 3, 2}) EXPECT_FALSE(selection.click(at, PlaybookMultiSelection::Click::command, {}, *manager));
    // These are indices among the clips, not merged positions, which would be 0, 2 and 4. The two
    // slides are left out here but counted in the five item ids.
    EXPECT_EQ(selection.rowIndices(*manager), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(selection.itemIDs(*manager).size(), 5u);
    EXPECT_EQ(selection.anchor, 2);

    manager->setSelectedPlaylistId(std::nullopt);
    EXPECT_FALSE(PlaybookMultiSelection::allKeys(*manager));
    // Without an open playlist a plain click still answers true, and it leaves the selection as if
    // new.
    EXPECT_TRUE(selection.click(0, PlaybookMultiSelection::Click::plain, {}, *manager));
    EXPECT_EQ(selection, PlaybookMultiSelection{});
}

TEST_F(PlaybookMultiSelectionTest, AKeysMergedItemIsTheRowOfItsKindItNamesNow) {
    const auto drills = addPlaylist("Drills", 2, {slide("S", 5), slide("T", 15)}); // c0 S c1 T
    open(drills);
    const auto slideKey = *PlaybookItemKeys::forRow(1, SelectionKind::custom, *manager);
    const auto slideRow = PlaybookItemKeys::mergedItem(slideKey, *manager);
    ASSERT_TRUE(slideRow);
    const auto* custom = std::get_if<PlaybookItemKind::Custom>(&slideRow->row);
    ASSERT_TRUE(custom);
    // The index counts custom items only: T is custom item 1 although it stands at merged position
    // 3.
    EXPECT_EQ(custom->index, 1u);
    EXPECT_EQ(custom->item.id, "T");
    // Clip 1 shares its source index with slide T, yet names the clip.
    const auto clipRow = PlaybookItemKeys::mergedItem(clipKey(1), *manager);
    ASSERT_TRUE(clipRow);
    EXPECT_TRUE(std::holds_alternative<PlaybookItemKind::Clip>(clipRow->row));

    open(addPlaylist("Other", 2));
    EXPECT_FALSE(PlaybookItemKeys::mergedItem(slideKey, *manager));
}

TEST(PlaybookMergedRows, AreFoundByKindAndClassifiedForPresenting) {
    const auto clip = [](size_t index) { return PlaybookItemKind{PlaybookItemKind::Clip{index, {}}}; };
    const auto custom = [](size_t index, std::string type) {
        PlaylistFileManifest::CustomItemInfo item;
        item.itemType = std::move(type);
        return PlaybookItemKind{PlaybookItemKind::Custom{index, std::move(item)}};
    };
    // Clips and custom items are numbered separately, so the merged positions 0 to 4 hold clip 0,
    // custom 0, clip 1, custom 1 and custom 2. When both indices are given the custom one decides:
    // clip 0 with custom 1 gives position 3.
    const std::vector merged{clip(0), custom(0, "video"), clip(1), custom(1, "Video"), custom(2, "slide")};
    struct Case {
        std::optional<size_t> clip, custom, want;
    };
    for (const auto& c : {Case{1, std::nullopt, 2}, Case{std::nullopt, 2, 4}, Case{0, 1, 3},
                          Case{1, 7, std::nullopt}, // a custom index that matches no row: the clip is not tried
                          Case{5, std::nullopt, std::nullopt}, Case{std::nullopt, std::nullopt, std::nullopt}})
        EXPECT_EQ(PlaybookItemKind::index(merged, c.clip, c.custom), c.want)
            << c.clip.value_or(99) << "/" << c.custom.value_or(99);
    using Kind = PresentationItemKind;
    // The item type is compared with its case: "video" is a video, while "Video" counts as a
    // slide.
    EXPECT_EQ(PlaybookContent::kindCodes(merged), (std::vector{Kind::clip, Kind::video, Kind::clip, Kind::slide, Kind::slide}));
    EXPECT_TRUE(PlaybookContent::kindCodes({}).empty());
}

TEST_F(PlaybookMultiSelectionTest, ClicksFollowTheAnchorRules) {
    open(addPlaylist("Drills", 6));
    using Click = PlaybookMultiSelection::Click;
    PlaybookMultiSelection selection;
    selection.click(3, Click::shift, std::nullopt, *manager); // no anchor, nothing open
    EXPECT_EQ(selection.rowIndices(*manager), (std::vector<int64_t>{3}));

    selection = {};
    EXPECT_TRUE(selection.click(5, Click::plain, {}, *manager));
    // The range runs from the anchor to the click in either direction, here 5 back to 2. The
    // anchor stays at 5.
    selection.click(2, Click::shift, {}, *manager);
    EXPECT_EQ(selection.rowIndices(*manager), (std::vector<int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(selection.anchor, 5);

    selection = {};
    // The third argument is the open item. It is added because the selection is still empty, so a
    // first Ctrl-click on 4 gives both 1 and 4.
    selection.click(4, Click::command, 1, *manager); // the open item joins first
    EXPECT_EQ(selection.rowIndices(*manager), (std::vector<int64_t>{1, 4}));
    selection.click(4, Click::command, 1, *manager); // and a second Ctrl-click takes it out
    EXPECT_EQ(selection.rowIndices(*manager), (std::vector<int64_t>{1}));

    manager->items().removeClipWithoutUndo(1, *manager->selectedPlaylistId());
    // Removing the clip leaves its key in the selection until this call drops it. The anchor is a
    // position and not a key, so it stays at 4.
    selection.dropUnresolved(*manager);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(selection.anchor, 4);
}

} // namespace
