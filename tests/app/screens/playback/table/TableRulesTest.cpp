/*
 * Pins the rules behind the playback moments table by feeding them literal values: how times and
 * colours become text, how header clicks reshape the sort stack, where Tab goes next, and what the
 * player list and the number badge offer. Colours pass through rgbaFromHex, contrastAdjusted and
 * hexOf in turn, while the other rules are called directly and compared with a fixed result. Where
 * a rule can have no answer, the tests expect an empty optional rather than a placeholder value.
 * The tests share no state, so they can run in any order.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "screens/playback/table/MomentRowData.h"
#include "screens/playback/table/TableRules.h"

namespace vantorel {
namespace {

using ColumnKind = PlaybackTableColumn::Kind;

// The fraction is cut, so 59.9 stays at 0:59. Minutes do not roll over into hours: 3600 reads
// 60:00.
TEST(TableRules, ClockTextTruncatesAndReadsZeroForUnusableTimes) {
    struct Case {
        double seconds;
        const char* shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{75, "1:15"}, Case{3600, "60:00"}, Case{-3, "0:00"}, Case{nan, "0:00"},
                          Case{inf, "0:00"}, Case{59.9, "0:59"}, Case{0, "0:00"}})
        EXPECT_EQ(clockText(c.seconds), c.shown) << c.seconds;
}

// The table rounds a moment's length to the nearest second, as compare does; it never cuts it.
TEST(TableRules, AMomentsLengthIsRoundedToTheNearestSecond) {
    struct Case {
        double seconds;
        const char* shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A half goes up, so 2.5 reads 0:03 while 2.49 reads 0:02. Rounding has to come before the
    // split into minutes and seconds: 59.5 must carry to 1:00, never to 0:60.
    for (const Case& c : {Case{2.7, "0:03"}, Case{2.5, "0:03"}, Case{2.49, "0:02"}, Case{0.4, "0:00"}, Case{0.5, "0:01"},
                          Case{59.4, "0:59"}, Case{59.5, "1:00"}, Case{119.6, "2:00"}, Case{3725, "62:05"},
                          Case{3599.5, "60:00"}, Case{0, "0:00"}, Case{-2.7, "0:00"}, Case{nan, "0:00"}})
        EXPECT_EQ(MomentRow::durationText(c.seconds), c.shown) << c.seconds;
}

TEST(TableRules, ColoursAreMadeLegibleOnEitherTheme) {
    struct Case {
        const char* hex;
        bool light;
        const char* shown;
    };
    // A colour that already reads well on the theme is left alone, as 2979ff is on light and
    // 5adc8c on dark. Otherwise it is darkened for light (ff5252 to db4646) or lifted towards
    // white for dark (ff5252 to ff9191).
    for (const Case& c : {Case{"ff5252", true, "db4646"}, Case{"ff5252", false, "ff9191"},
                          Case{"2979ff", true, "2979ff"}, Case{"2979ff", false, "7cadff"},
                          Case{"5adc8c", false, "5adc8c"}, Case{"5adc8c", true, "31784d"},
                          Case{"808080", true, "666666"}, Case{"808080", false, "808080"}})
        EXPECT_EQ(hexOf(contrastAdjusted(*rgbaFromHex(c.hex), c.light)), c.shown) << c.hex << " light " << c.light;
    // The adjustment may change red, green and blue but has to carry the opacity through.
    const Rgba faint{1, 0, 0, 0.4};
    EXPECT_DOUBLE_EQ(contrastAdjusted(faint, true).a, 0.4);
}

TEST(TableRules, TextColourModesGiveOneLegibleColourOrNone) {
    // A fixed text colour is bent towards the theme too: white on light turns mid grey instead of
    // vanishing.
    EXPECT_EQ(hexOf(*modeTextColor("white", true)), "666666");
    EXPECT_EQ(hexOf(*modeTextColor("white", false)), "ffffff");
    EXPECT_EQ(hexOf(*modeTextColor("black", false)), "a8a8a8");
    EXPECT_EQ(hexOf(*modeTextColor("black", true)), "000000");
    EXPECT_FALSE(modeTextColor("default", true));
    // Mode names are matched by exact case, so "White" gives no colour, just as "default" does.
    EXPECT_FALSE(modeTextColor("White", true));
}

TEST(TableRules, HeaderClicksCycleAndPromoteSecondaryKeys) {
    const auto start = PlaybackTableColumn::of(ColumnKind::startTime);
    const auto duration = PlaybackTableColumn::of(ColumnKind::duration);
    const auto moment = PlaybackTableColumn::of(ColumnKind::momentName);
    std::vector<MomentsTableData::SortKey> stack;
    // Clicks on the leading key go through three states: flag true, flag false, then out of the
    // stack.
    clickSortStack(stack, start);
    EXPECT_EQ(stack, (std::vector<MomentsTableData::SortKey>{{start, true}}));
    clickSortStack(stack, start);
    EXPECT_EQ(stack, (std::vector<MomentsTableData::SortKey>{{start, false}}));
    clickSortStack(stack, start);
    EXPECT_TRUE(stack.empty());

    stack = {{duration, false}, {start, true}};
    // As a secondary key, startTime moves to the front with its flag still true. The click would
    // have turned it to false had the key already been in front. Keys that were ahead of it slide
    // back in order.
    clickSortStack(stack, start);
    EXPECT_EQ(stack, (std::vector<MomentsTableData::SortKey>{{start, true}, {duration, false}}));
    clickSortStack(stack, moment);
    EXPECT_EQ(stack, (std::vector<MomentsTableData::SortKey>{{moment, true}, {start, true}, {duration, false}}));
}

TEST(TableRules, ColumnKeysMapToSortKeysAndModeKeys) {
    // The part after "layer:" becomes the name inside the column, so each layer type sorts on its
    // own.
    EXPECT_EQ(sortColumnForKey("layer:Play"), (PlaybackTableColumn{ColumnKind::layerType, "Play"}));
    EXPECT_EQ(sortColumnForKey("moment"), PlaybackTableColumn::of(ColumnKind::momentName));
    for (const char* key : {"starred", "player", "actions"}) EXPECT_FALSE(sortColumnForKey(key)) << key;
    // Mode keys are spelled differently from column keys: the colon turns into an underscore, and
    // "moment" becomes "momentName".
    EXPECT_EQ(sortModeKeyForColumn("layer:Play"), "layer_Play");
    EXPECT_EQ(sortModeKeyForColumn("moment"), "momentName");
    EXPECT_FALSE(sortModeKeyForColumn("startTime"));
}

TEST(TableRules, TabSkipsHiddenAndNonEditableColumnsAndStopsAtTheEnds) {
    const std::vector<TableColumnDef> columns = {{"moment"},     {"layer:A"}, {"duration"}, {"layer:B"},
                                                 {"player"},     {"notes"},   {"layer:C"}};
    const std::set<std::string> hidden = {"layer:B"};
    // The indices count the full column list, hidden ones included, so layer:C is 6 and not 5.
    EXPECT_EQ(editableColumns(columns, hidden), (std::vector<int>{1, 5, 6}));
    // The last argument is true for going backwards. Forward from 1 passes duration (2), the
    // hidden layer:B (3) and player (4) before it reaches notes at 5.
    EXPECT_EQ(adjacentEditableColumn(columns, hidden, 1, false), 5);
    // Neither end wraps round.
    EXPECT_EQ(adjacentEditableColumn(columns, hidden, 6, false), std::nullopt);
    EXPECT_EQ(adjacentEditableColumn(columns, hidden, 1, true), std::nullopt);
    EXPECT_EQ(adjacentEditableColumn(columns, hidden, 2, true), 1); // from a column that does not edit
}

TEST(TableRules, PlayerOfferingRule) {
    auto player = [](std::string id, std::string team, std::string name) {
        PlayerInfo info;
        info.id = std::move(id);
        info.teamId = std::move(team);
        info.name = std::move(name);
        return info;
    };
    const PlayerInfo ann = player("p1", "t1", "Ann"), bob = player("p2", "t1", "Bob"), cy = player("p3", "t2", "Cy"),
                     dee = player("p4", "ghost", "Dee");
    const std::vector<PlayerInfo> roster = {ann, bob, cy, dee};
    // Each reason for an empty offer has its own message, and a missing team is told apart from a
    // team nobody plays in.
    EXPECT_EQ(offeredPlayers(std::nullopt, roster, {}).message, "Select a team first");
    EXPECT_EQ(offeredPlayers("t9", roster, {}).message, "No players in this team");
    EXPECT_EQ(offeredPlayers("t1", roster, {ann, bob}).message, "All players already linked");
    // A removed player is offered again at its roster place; a linked player of another team changes nothing.
    const auto offer = offeredPlayers("t1", roster, {cy});
    ASSERT_EQ(offer.players.size(), 2u);
    EXPECT_EQ(offer.players[0].id, "p1");
    EXPECT_EQ(offer.players[1].id, "p2");
    EXPECT_FALSE(offer.message);
    // A team id that no listed team carries still offers its players.
    EXPECT_EQ(offeredPlayers("ghost", roster, {}).players.front().name, "Dee");
}

TEST(TableRules, RevealLandsBelowTheHeaderOrAboveTheBottom) {
    // The result is a fraction of the 500 high view: 55 of 500 is 0.11 and 470 of 500 is 0.94.
    EXPECT_DOUBLE_EQ(*revealAnchorY(20, 50, 500), 55.0 / 500);
    EXPECT_DOUBLE_EQ(*revealAnchorY(460, 490, 500), 470.0 / 500);
    // A row already in clear view gives no anchor, so nothing needs to scroll.
    EXPECT_FALSE(revealAnchorY(100, 130, 500));
}

TEST(TableRules, NumberBadge) {
    Moment m;
    m.id = "m1";
    m.momentCategory = "Rebound";
    // The number is looked up by the moment's id and set behind its category.
    const auto badge = MomentNumberBadge::make(&m, {{"m1", 3}});
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text, "Rebound 3");
    EXPECT_EQ(badge->colorHex, "2979ff");
    // Without a number for the id there is no badge at all, and a null moment is accepted and
    // gives none either.
    EXPECT_FALSE(MomentNumberBadge::make(&m, {}));
    EXPECT_FALSE(MomentNumberBadge::make(nullptr, {{"m1", 3}}));
}

} // namespace
} // namespace vantorel
