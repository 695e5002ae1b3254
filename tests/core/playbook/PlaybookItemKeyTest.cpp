/*
 * Checks that a key taken from one row finds the same item after the list has changed. `forRow`
 * makes the key from the open playlist and the row, and `rowIndex` looks it up in the rows as they
 * are now. An item with an id is found by that id and its place among equal ids, one without an id
 * by its position.
 */
#include <gtest/gtest.h>

#include "playbook/PlaybookItemKey.h"

using namespace vantorel;
using Kind = PlaybookItemID::Kind;

namespace {

PlaylistFileManifest::ClipInfo clip(std::optional<std::string> id) {
    PlaylistFileManifest::ClipInfo info;
    info.id = std::move(id);
    return info;
}

PlaybookRowIdentities rows(const std::vector<std::optional<std::string>>& clipIds) {
    std::vector<PlaylistFileManifest::ClipInfo> clips;
    for (const auto& id : clipIds) clips.push_back(clip(id));
    return PlaybookRowIdentities(clips, {});
}

} // namespace

TEST(PlaybookItemKey, FollowsItsItemThroughReorders) {
    const std::optional<std::string> playlist = "L";
    const auto before = rows({"a", "b", std::nullopt, "a"});
    // Row 3 holds the second "a". The key has to remember that it was the second, or it could not
    // be told from row 0.
    const auto secondA = PlaybookItemKey::forRow(playlist, before, Kind::clip, 3);
    const auto b = PlaybookItemKey::forRow(playlist, before, Kind::clip, 1);
    const auto unnamed = PlaybookItemKey::forRow(playlist, before, Kind::clip, 2);
    ASSERT_TRUE(secondA && b && unnamed);

    const auto after = rows({"a", "a", std::nullopt, "b"}); // b moved to the end
    EXPECT_EQ(secondA->rowIndex(playlist, after), 1);
    EXPECT_EQ(b->rowIndex(playlist, after), 3);
    EXPECT_EQ(unnamed->rowIndex(playlist, after), 2); // an item without id keeps its position
}

TEST(PlaybookItemKey, ResolvesToNothingOnceItsRowOrPlaylistIsGone) {
    const std::optional<std::string> playlist = "L";
    const auto shown = rows({"a", "b", std::nullopt});
    struct Case {
        const char* what;
        std::optional<std::string> selected;
        PlaybookRowIdentities now;
        int64_t row;
    };
    // Each key is made while playlist L shows a, b and an item without id, and then looked up
    // after one change. In the third case row 1 still exists but holds another item, so falling
    // back to the position would be wrong. In the fourth the item had only its position, 2, and
    // two rows are left.
    const std::vector<Case> cases = {
        {"another playlist open", "M", shown, 0},
        {"no playlist open", std::nullopt, shown, 1},
        {"named row removed", playlist, rows({"a", std::nullopt}), 1},
        {"position beyond the rows", playlist, rows({"a", "b"}), 2},
    };
    for (const auto& c : cases) {
        const auto key = PlaybookItemKey::forRow(playlist, shown, Kind::clip, c.row);
        ASSERT_TRUE(key) << c.what;
        EXPECT_FALSE(key->rowIndex(c.selected, c.now)) << c.what;
    }
    EXPECT_FALSE(PlaybookItemKey::forRow(std::nullopt, shown, Kind::clip, 0));
    // Three rows are numbered 0 to 2, so row 3 is one past the end.
    EXPECT_FALSE(PlaybookItemKey::forRow(playlist, shown, Kind::clip, 3));
    EXPECT_FALSE(PlaybookItemKey::forRow(playlist, shown, Kind::custom, 0)); // no custom rows
}
