/*
 * Checks how clips and custom items, each with their own order numbers, merge into one sequence,
 * and how that sequence is renumbered or rebuilt after clips are deleted. Most expectations rest
 * on the shared lists `kClips` and `kCustom`, which merge to C0 S2 S0 C1 C2 S1 C3. The last test
 * covers the keys and the rows found by id.
 */
#include <algorithm>
#include <numeric>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "playbook/PlaybookItemOrder.h"

using namespace vantorel;
using testing::ElementsAre;
using Kind = PlaybookItemID::Kind;

namespace {

// "C0 S2 …" for a merged order.
std::string spelled(const std::vector<PlaybookItemID>& ids) {
    std::string text;
    for (const auto& id : ids)
        text += (text.empty() ? "" : " ") + std::string(id.kind == Kind::clip ? "C" : "S") + std::to_string(id.sourceIndex);
    return text;
}

std::vector<PlaybookItemID> idsOf(const std::vector<PlaybookItemOrder::Row>& rows) {
    std::vector<PlaybookItemID> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
}

// The values hold ties on purpose. Order 0 is shared by C0 and S2, and order 2 by C1, C2 and S1,
// so both tie rules are needed: clips before custom items, then the lower index.
const std::vector<int64_t> kClips = {0, 2, 2, 5};
const std::vector<int64_t> kCustom = {1, 2, 0};

} // namespace

TEST(PlaybookItemOrder, MergesByOrderThenClipsFirstThenIndex) {
    const auto rows = PlaybookItemOrder::rows(kClips, kCustom);
    EXPECT_EQ(spelled(idsOf(rows)), "C0 S2 S0 C1 C2 S1 C3");
    std::vector<int64_t> orders;
    for (const auto& row : rows) orders.push_back(row.order);
    EXPECT_THAT(orders, ElementsAre(0, 0, 1, 2, 2, 2, 5));
    EXPECT_EQ(spelled(idsOf(PlaybookItemOrder::rows({3, 1, 2}, {}))), "C1 C2 C0");
    // A negative order is valid and sorts before 0.
    EXPECT_EQ(spelled(idsOf(PlaybookItemOrder::rows({0, 10, 20}, {-1}))), "S0 C0 C1 C2");
    EXPECT_TRUE(PlaybookItemOrder::rows({}, {}).empty());
}

TEST(PlaybookItemOrder, RenumberingGivesEachItemItsMergedPlace) {
    const auto renumbered = PlaybookItemOrder::renumbered(kClips, kCustom);
    // Each number is the item's place in C0 S2 S0 C1 C2 S1 C3: C1 stands at 3, S0 at 2. The new
    // numbers have no ties, so merging them again gives the same sequence.
    EXPECT_THAT(renumbered.clips, ElementsAre(0, 3, 4, 6));
    EXPECT_THAT(renumbered.custom, ElementsAre(2, 5, 1));
    EXPECT_EQ(spelled(idsOf(PlaybookItemOrder::rows(renumbered.clips, renumbered.custom))),
              spelled(idsOf(PlaybookItemOrder::rows(kClips, kCustom))));
    const auto positions = PlaybookItemOrder::positions({{Kind::clip, 0}, {Kind::custom, 0}, {Kind::clip, 0}});
    EXPECT_EQ(positions.clips.at(0), 2) << "a repeated id keeps its later place";
}

TEST(PlaybookItemOrder, CustomItemsStayAfterTheClipTheyFollowed) {
    const std::vector<std::optional<std::string>> ids = {"a", "b", "c", "d"};
    // An anchor holds the id of the last clip before the custom item and the number of clips
    // before it. S1 follows C0, C1 and C2, which gives "c" and 3; S0 and S2 follow only C0, which
    // gives "a" and 1.
    const auto anchors = PlaybookItemOrder::slideAnchors(kClips, kCustom, ids);
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_EQ(anchors[0], (PlaybookItemOrder::SlideAnchor{"a", 1}));
    EXPECT_EQ(anchors[1], (PlaybookItemOrder::SlideAnchor{"c", 3}));
    EXPECT_EQ(anchors[2], (PlaybookItemOrder::SlideAnchor{"a", 1}));
    // Clip c deleted: S1 goes to the end, S0 and S2 follow a in index order.
    EXPECT_EQ(spelled(PlaybookItemOrder::anchoredOrder(3, anchors, {"a", "b", "d"})), "C0 S0 S2 C1 C2 S1");
    // Without ids the count decides: before every clip, after clip count − 1, or at the end.
    const std::vector<PlaybookItemOrder::SlideAnchor> byCount = {{std::nullopt, 0}, {std::nullopt, 3}, {std::nullopt, 5}};
    // With three clips, count 3 means after C2, the last one; count 5 is beyond them and also goes
    // to the end, behind S1.
    EXPECT_EQ(spelled(PlaybookItemOrder::anchoredOrder(3, byCount, {})), "S0 C0 C1 C2 S1 S2");
    // When two clips share the anchor's id, the custom item is placed once, after the first of
    // them.
    EXPECT_EQ(spelled(PlaybookItemOrder::anchoredOrder(2, {{"x", 1}}, {"x", "x"})), "C0 S0 C1");
    EXPECT_TRUE(PlaybookItemOrder::anchoredOrder(0, {}, {}).empty());
}

TEST(PlaybookRowIdentities, KeysAndRowsById) {
    EXPECT_EQ(PlaybookItemID::clipKey("7F3A", 4), "clip:7F3A");
    EXPECT_EQ(PlaybookItemID::customKey(std::nullopt, 2), "custom:position-2");
    // An empty id still counts as an id; only a missing one falls back to the position.
    EXPECT_EQ(PlaybookItemID::clipKey(std::string(), 1), "clip:");
    std::vector<PlaylistFileManifest::ClipInfo> clips(5);
    clips[1].id = "dup";
    clips[4].id = "dup";
    clips[2].id = "one";
    const PlaybookRowIdentities identities(clips, {});
    EXPECT_THAT(identities.rows("dup", Kind::clip), ElementsAre(1, 4));
    EXPECT_TRUE(identities.rows("dup", Kind::custom).empty());
    // Only "dup" and "one" have entries; rows 0 and 3 have no id and are left out.
    EXPECT_EQ(identities.clipRows.size(), 2u);
    EXPECT_EQ(identities, PlaybookRowIdentities(clips, {}));
}
