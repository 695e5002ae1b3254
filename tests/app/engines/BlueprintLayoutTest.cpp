/*
 * Checks the code that arranges blueprint buttons on a canvas, merges concurrent edits, keeps
 * links between buttons consistent and builds starting blueprints. Small helpers make the buttons,
 * and most tests pass whole blueprints in and compare what comes back. Positions are centres, with
 * the first grid cell at (165, 120), so the expected numbers are edges plus half a size. Face
 * widths are shared by all layout calls, so the test that sets them must also reset them. The loop
 * search is also compared with a slow reference on thousands of random blueprints.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "engines/blueprints/BlueprintLayout.h"
#include "engines/blueprints/BlueprintMerge.h"
#include "engines/blueprints/BlueprintTemplates.h"
#include "engines/tagging/LinkRules.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

// Without x and y the button has no place yet. The id doubles as the name, so a link finds the
// same button either way unless a test changes one of them.
MomentButton layoutMoment(std::string id, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt) {
    MomentButton b;
    b.id = id;
    b.name = id;
    b.category = id;
    b.color = "ffffff";
    b.x = x;
    b.y = y;
    return b;
}

LayerButton layoutLayer(std::string id, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt) {
    LayerButton b;
    b.id = id;
    b.layerType = id;
    b.category = "C";
    b.color = "ffffff";
    b.x = x;
    b.y = y;
    return b;
}

// The fixed id matters to the merge tests: a merge takes place only when the base has the same id
// as the user's blueprint.
Blueprint blueprint(std::vector<MomentButton> moments, std::vector<LayerButton> layers = {}) {
    Blueprint b;
    b.id = "bp";
    b.name = "Name";
    b.moments = std::move(moments);
    b.layers = std::move(layers);
    return b;
}

// Columns are 150 apart and rows 55, so the third moment is at 165 + 2 * 150 = 465 and the fifth
// at 120 + 55 = 175. Its 40-high row ends at 195; a gap of 40 puts the layer's top at 235 and its
// centre at 255.
TEST(BlueprintLayout, GridPutsMomentsInRowsOfFourAndLayersBelow) {
    std::vector<MomentButton> moments;
    for (int i = 0; i < 5; ++i) moments.push_back(layoutMoment("m" + std::to_string(i)));
    const auto out = BlueprintLayout::arrangedInGrid(blueprint(moments, {layoutLayer("l")}), false);
    EXPECT_EQ(out.moments[2].x, 465);
    EXPECT_EQ(out.moments[2].y, 120);
    EXPECT_EQ(out.moments[4].x, 165);
    EXPECT_EQ(out.moments[4].y, 175);
    EXPECT_EQ(out.layers[0].x, 165);
    EXPECT_EQ(out.layers[0].y, 255);
    EXPECT_FALSE(out.moments[0].width); // sizes are never written
}

// The row's top stays at 100, so a height of 100 gives a centre of 150 and a bottom of 200. The
// gap of 40 leads to 240, and half a layer's height to 260.
TEST(BlueprintLayout, TallButtonPushesTheLayerRowsDown) {
    auto tall = layoutMoment("tall");
    tall.height = 100;
    const auto out = BlueprintLayout::arrangedInGrid(blueprint({tall}, {layoutLayer("l")}), false);
    EXPECT_EQ(out.moments[0].y, 150);
    EXPECT_EQ(out.layers[0].y, 260); // rows start at 240
}

// With the flag set, a button without a place gets none and uses up no cell, so b lands in the
// first cell although a comes before it.
TEST(BlueprintLayout, PlacedOnlyLeavesUnplacedButtonsAlone) {
    const auto b = blueprint({layoutMoment("a"), layoutMoment("b", 900, 900)});
    const auto out = BlueprintLayout::arrangedInGrid(b, true);
    EXPECT_FALSE(out.moments[0].x);
    EXPECT_EQ(out.moments[1].x, 165);
    const auto none = blueprint({layoutMoment("a")});
    EXPECT_FALSE(BlueprintLayout::arrangedInGrid(none, true).moments[0].x);
}

// The second argument is the top edge where the search starts, so 100 gives a centre of 120.
// Twelve buttons from x 165 to 1815 fill the first row, and the search moves on to 175. Starting
// at 1480 or beyond ends in the fixed point (165, 1480).
TEST(BlueprintLayout, FreeSlotSearchesRowsThenFallsBack) {
    EXPECT_EQ(BlueprintLayout::freeSlot(blueprint({}), 100), (CanvasPoint{165, 120}));
    std::vector<MomentButton> row;
    for (int i = 0; i < 12; ++i) row.push_back(layoutMoment("m" + std::to_string(i), i * 150 + 165, 120));
    EXPECT_EQ(BlueprintLayout::freeSlot(blueprint(row), 100), (CanvasPoint{165, 175}));
    EXPECT_EQ(BlueprintLayout::freeSlot(blueprint({}), 1480), (CanvasPoint{165, 1480}));
    EXPECT_EQ(BlueprintLayout::freeSlot(blueprint({}), 1700), (CanvasPoint{165, 1480}));
    // A layer goes below the moments: the moment ends at 140, the gap of 40 leads to 180, and the
    // centre is 200.
    EXPECT_EQ(BlueprintLayout::freeLayerSlot(blueprint({layoutMoment("a", 165, 120)})), (CanvasPoint{165, 200}));
}

// The buttons are only 5 apart and overlap, but an empty set lets nothing move. Naming b moves it
// to the next column, 165 + 150 = 315, and a keeps its place.
TEST(BlueprintLayout, OverlapsMoveOnlyTheNamedButtons) {
    const auto b = blueprint({layoutMoment("a", 165, 120), layoutMoment("b", 170, 120)});
    EXPECT_EQ(BlueprintLayout::resolvingOverlaps(b, {}).moments[1].x, 170);
    const auto out = BlueprintLayout::resolvingOverlaps(b, {"b"});
    EXPECT_EQ(out.moments[0].x, 165);
    EXPECT_EQ(out.moments[1].x, 315);
    EXPECT_EQ(out.moments[1].y, 120);
}

// Face widths as a canvas would measure them (ten points a letter here), reset when the test ends.
struct MeasuredFaces {
    // The widths outlive this object unless reset, so the destructor does it, even when a failed
    // ASSERT leaves the test early. Otherwise later layout tests would compute with them.
    MeasuredFaces() {
        BlueprintLayout::setFaceWidths({[](const MomentButton& b) { return 10.0 * static_cast<double>(b.name.size()); },
                                        [](const LayerButton& b) { return 10.0 * static_cast<double>(b.layerType.size()); }});
    }
    ~MeasuredFaces() { BlueprintLayout::setFaceWidths({}); }
};

TEST(BlueprintLayout, ColumnsMakeRoomForFacesWiderThanTheirPitch) {
    MeasuredFaces faces;
    // Column 0 holds a 200-wide face ("m0" padded) and a 50-wide layer; the others are narrow.
    std::vector<MomentButton> moments{layoutMoment("m0"), layoutMoment("m1"), layoutMoment("m2"), layoutMoment("m3"),
                                      layoutMoment("m4")};
    // Twenty letters at ten points each give the 200-wide face. Columns align on left edges, so
    // each expected x is a left edge plus half the button's own width: m0 spans 100 to 300, and
    // after a gap of 20 the next face starts at 320.
    moments[0].name = std::string(20, 'x');
    const auto out = BlueprintLayout::arrangedInGrid(blueprint(moments, {layoutLayer("layer")}), false);
    EXPECT_EQ(out.moments[0].x, 100 + 100);      // left-aligned at 100
    EXPECT_EQ(out.moments[1].x, 320 + 10);       // pushed past 300 + 20, not at 250
    EXPECT_EQ(out.moments[2].x, 400 + 10);       // back on the grid once there is room
    EXPECT_EQ(out.moments[4].x, 100 + 10);       // the second row shares column 0's left edge
    EXPECT_EQ(out.layers[0].x, 100 + 25);
    EXPECT_FALSE(out.moments[0].width);          // still no size written
    const auto frames = BlueprintLayout::placedButtonFrames(out);
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j) EXPECT_FALSE(frames[i].intersects(frames[j])) << i << " " << j;

    // A new 150-wide button finds the first cell its own width leaves free of the wide face.
    const auto slot = BlueprintLayout::freeSlot(out, BlueprintLayout::kGridTop, 150);
    // This is the new button's area, 40 high and centred on the slot, widened by 10 on each side,
    // so a face that comes too near fails as well as one that overlaps.
    const CanvasRect cell{slot.x - 75 - 10, slot.y - 20, 150 + 20, 40}; // with its gap
    EXPECT_EQ(slot.y, 120);
    for (const auto& f : frames) EXPECT_FALSE(f.intersects(cell));
}

// Each field is judged against the base: a was moved on one side and renamed on the other, so the
// merged button carries both changes. The blueprint's name changed only in theirs and is taken
// from there.
TEST(BlueprintMerge, KeepsTheUsersChangesAndTakesTheOthers) {
    auto base = blueprint({layoutMoment("a", 100, 100), layoutMoment("b", 300, 100)});
    auto mine = base;
    mine.moments[0].x = 500; // moved here
    mine.moments[1].color = "000000";
    auto theirs = base;
    theirs.moments[0].name = "Renamed"; // renamed elsewhere
    theirs.moments.erase(theirs.moments.begin() + 1); // and b deleted elsewhere
    theirs.name = "Their name";
    const auto out = BlueprintMerge::threeWayMerge(base, mine, theirs);
    ASSERT_EQ(out.moments.size(), 2u);
    EXPECT_EQ(out.moments[0].name, "Renamed");
    EXPECT_EQ(out.moments[0].x, 500);
    EXPECT_EQ(out.moments[1].color, "000000"); // changed here, so it survives the deletion
    EXPECT_EQ(out.name, "Their name");
}

// A deletion on either side wins over an unchanged copy on the other: a is gone from mine, b from
// theirs, so nothing is left. Only the base tells a deletion here from an addition there.
TEST(BlueprintMerge, DropsUntouchedButtonsDeletedElsewhereAndNeverRevivesTheUsersDeletions) {
    const auto base = blueprint({layoutMoment("a"), layoutMoment("b")});
    auto mine = base;
    mine.moments.erase(mine.moments.begin()); // user deleted a
    auto theirs = base;
    theirs.moments.pop_back(); // b deleted elsewhere
    EXPECT_TRUE(BlueprintMerge::threeWayMerge(base, mine, theirs).moments.empty());
}

// Passing the base as mine means the user changed nothing. The new button arrives exactly on top
// of a, so it moves one column on, to 165 + 150 = 315.
TEST(BlueprintMerge, ButtonAddedElsewhereLandsInAFreeSlot) {
    const auto base = blueprint({layoutMoment("a", 165, 120)});
    auto theirs = base;
    theirs.moments.push_back(layoutMoment("new", 165, 120));
    const auto out = BlueprintMerge::threeWayMerge(base, base, theirs);
    ASSERT_EQ(out.moments.size(), 2u);
    EXPECT_EQ(out.moments[1].x, 315);
}

// Without a common base there is no telling which side made a change, so the user's version stays.
// A base with another id counts as none.
TEST(BlueprintMerge, WithoutBaseOrWithOtherIdsKeepsMine) {
    const auto mine = blueprint({layoutMoment("a")});
    auto theirs = mine;
    theirs.name = "Other";
    EXPECT_EQ(BlueprintMerge::threeWayMerge(std::nullopt, mine, theirs).name, "Name");
    auto base = mine;
    base.id = "else";
    EXPECT_EQ(BlueprintMerge::threeWayMerge(base, mine, theirs).name, "Name");
}

// The first argument says which set was just edited; a clashing entry leaves the other set, and
// the result tells whether anything changed. Reporting the same B as a deactivation edit therefore
// empties the activation set.
TEST(LinkRules, TheEditedSetWins) {
    std::set<std::string> a, d{"B"}, m;
    a.insert("B");
    EXPECT_TRUE(LinkRules::resolveConflicts(LinkRules::Kind::activation, {}, a, d, m));
    EXPECT_TRUE(d.empty());
    EXPECT_THAT(a, ElementsAre("B"));

    d.insert("B");
    EXPECT_TRUE(LinkRules::resolveConflicts(LinkRules::Kind::deactivation, {}, a, d, m));
    EXPECT_TRUE(a.empty());

    // The second argument names buttons that start this one, so S leaves the activation set
    // although that is the edited one. In the last case Z may stay in both the deactivation and
    // exclusion sets, hence false.
    std::set<std::string> a2{"S"}, d2, m2{"X"};
    EXPECT_TRUE(LinkRules::resolveConflicts(LinkRules::Kind::activation, {"S"}, a2, d2, m2));
    EXPECT_TRUE(a2.empty()); // a button cannot start the button that starts it
    std::set<std::string> a3, d3{"Z"}, m3{"Z"};
    EXPECT_FALSE(LinkRules::resolveConflicts(LinkRules::Kind::mutualExclusion, {}, a3, d3, m3));
}

// The link from A to B and B's trigger on A's start point the same way, so they make no loop. A's
// trigger on B's start closes the ring, and the result repeats the first name at the end.
TEST(LinkRules, FindsLoopsOfLinksAndTriggers) {
    auto a = layoutMoment("A");
    auto b = layoutMoment("B");
    a.activationLinks = std::vector<std::string>{"B"};
    EXPECT_FALSE(LinkRules::findStartLoop(blueprint({a, b})));
    b.activationTrigger = MomentEventTrigger::onMomentStart("A");
    EXPECT_FALSE(LinkRules::findStartLoop(blueprint({a, b}))); // started twice, but no loop
    a.activationTrigger = MomentEventTrigger::onMomentStart("B");
    EXPECT_THAT(*LinkRules::findStartLoop(blueprint({a, b})), ElementsAre("A", "B", "A"));

    // A button triggered by its own start is a loop of one, whereas a link to itself, tested
    // further down, is not.
    auto self = layoutMoment("S");
    self.activationTrigger = MomentEventTrigger::onMomentStart("S");
    EXPECT_TRUE(LinkRules::findStartLoop(blueprint({self})));

    // With 0 seconds X ends as soon as it starts, so Y's trigger fires at once and Y's link starts
    // X again.
    auto x = layoutMoment("X");
    x.durationType = MomentDurationType::autoDuration;
    x.autoDurationSeconds = 0;
    auto y = layoutMoment("Y");
    y.activationTrigger = MomentEventTrigger::onMomentEnd("X");
    y.activationLinks = std::vector<std::string>{"X"};
    EXPECT_TRUE(LinkRules::findStartLoop(blueprint({x, y})));
    x.autoDurationSeconds = 30; // ends later: an alternation the user may want
    EXPECT_FALSE(LinkRules::findStartLoop(blueprint({x, y})));
}

// Whether starting `from` starts `to` directly: the rule the loop check follows, button by button.
bool starts(const MomentButton& from, const MomentButton& to) {
    bool linked = false;
    if (from.activationLinks && to.id != from.id)
        for (const auto& entry : *from.activationLinks) linked |= entry == to.id || entry == to.name;
    // The seconds count only for autoDuration, and absent seconds do not mean an immediate end;
    // zero and negative values do.
    const bool endsAtOnce = from.durationType == MomentDurationType::autoDuration && from.autoDurationSeconds &&
                            *from.autoDurationSeconds <= 0;
    const auto& trigger = to.activationTrigger;
    return linked || (trigger.kind == MomentEventTrigger::Kind::onMomentStart && trigger.buttonId == from.id) ||
           (endsAtOnce && trigger.kind == MomentEventTrigger::Kind::onMomentEnd && trigger.buttonId == from.id);
}

// Whether any button starts itself again, by trying every path (for small blueprints only).
bool hasLoopByBruteForce(const Blueprint& b) {
    const size_t n = b.moments.size();
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) reach[i][j] = starts(b.moments[i], b.moments[j]);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) reach[i][j] = reach[i][j] || (reach[i][k] && reach[k][j]);
    for (size_t i = 0; i < n; ++i)
        if (reach[i][i]) return true;
    return false;
}

// A reported loop is made of buttons that start one another, in order, back to the first.
bool isLoopOf(const std::vector<std::string>& names, const Blueprint& b) {
    // A button that starts itself is reported as two equal names, so two is the shortest list.
    if (names.size() < 2 || names.front() != names.back()) return false;
    // Names may be shared: some choice of buttons with these names must start each other in turn.
    std::vector<size_t> current;
    for (size_t i = 0; i < b.moments.size(); ++i)
        if (b.moments[i].name == names.front()) current.push_back(i);
    // Each candidate is followed separately, because the path must end at the very button it began
    // with, not at another of the same name. The vector holds the indexes that fit the names so
    // far and runs empty when the next name cannot be started. Inside this loop it hides the
    // helper function of the same name.
    for (const size_t start : current) {
        std::vector<size_t> layoutLayer{start};
        for (size_t k = 1; k < names.size() && !layoutLayer.empty(); ++k) {
            std::vector<size_t> next;
            for (size_t j = 0; j < b.moments.size(); ++j) {
                if (b.moments[j].name != names[k]) continue;
                for (const size_t i : layoutLayer)
                    if (starts(b.moments[i], b.moments[j])) {
                        next.push_back(j);
                        break;
                    }
            }
            layoutLayer = std::move(next);
        }
        if (std::find(layoutLayer.begin(), layoutLayer.end(), start) != layoutLayer.end()) return true;
    }
    return false;
}

TEST(LinkRules, LoopsThroughSharedNamesAndIdsAreFoundExactly) {
    // Small blueprints whose names and ids repeat, checked against every path.
    std::mt19937 random(30);
    const std::vector<std::string> ids{"a", "b", "c", "d"};
    // "a" is also an id, so one link entry can hit one button by id and another by name.
    const std::vector<std::string> names{"A", "B", "a", "C"};
    int loops = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<MomentButton> buttons;
        // There are only four ids, so a blueprint of five buttons is bound to repeat one.
        const size_t count = 1 + random() % 5;
        for (size_t i = 0; i < count; ++i) {
            auto b = layoutMoment(ids[random() % ids.size()]);
            b.name = names[random() % names.size()];
            // Some buttons have no link list at all, others a list of zero to two entries, so
            // absent and empty lists both occur.
            if (random() % 2) {
                b.activationLinks = std::vector<std::string>{};
                for (size_t k = random() % 3; k > 0; --k)
                    b.activationLinks->push_back(random() % 2 ? ids[random() % ids.size()] : names[random() % names.size()]);
            }
            switch (random() % 4) {
            case 0: b.activationTrigger = MomentEventTrigger::onMomentStart(ids[random() % ids.size()]); break;
            case 1: b.activationTrigger = MomentEventTrigger::onMomentEnd(ids[random() % ids.size()]); break;
            default: break;
            }
            b.durationType = random() % 2 ? MomentDurationType::autoDuration : MomentDurationType::eventBased;
            // 0 makes an autoDuration button end at once and 1 does not, so an onMomentEnd trigger
            // counts only in some cases.
            b.autoDurationSeconds = static_cast<int64_t>(random() % 2);
            buttons.push_back(std::move(b));
        }
        const Blueprint b = blueprint(buttons);
        const auto loop = LinkRules::findStartLoop(b);
        ASSERT_EQ(loop.has_value(), hasLoopByBruteForce(b)) << round;
        if (loop) {
            ++loops;
            EXPECT_TRUE(isLoopOf(*loop, b)) << round;
        }
    }
    // Guards the test itself: if nearly all 3000 blueprints had loops, or nearly none, agreement
    // would prove little.
    EXPECT_GT(loops, 100);
    EXPECT_LT(loops, 2900);

    auto self = layoutMoment("S");
    self.activationLinks = std::vector<std::string>{"S"}; // a link to itself is no start
    EXPECT_FALSE(LinkRules::findStartLoop(blueprint({self})));
}

TEST(LinkRules, AChainOfSeventyThousandButtonsIsCheckedWithoutRecursion) {
    // Each button starts the next: a path as long as the blueprint, beyond what a thread's stack
    // holds when walked by recursion.
    constexpr size_t kButtons = 70'000;
    Blueprint chain = blueprint({});
    chain.moments.reserve(kButtons);
    for (size_t i = 0; i < kButtons; ++i) {
        chain.moments.push_back(layoutMoment("m" + std::to_string(i)));
        if (i + 1 < kButtons) chain.moments.back().activationLinks = std::vector<std::string>{"m" + std::to_string(i + 1)};
    }
    EXPECT_FALSE(LinkRules::findStartLoop(chain));
    // Until here the last button had no link and the chain was open; this one closes it into a
    // ring of all buttons.
    chain.moments.back().activationLinks = std::vector<std::string>{"m0"};
    const auto loop = LinkRules::findStartLoop(chain);
    ASSERT_TRUE(loop.has_value());
    // The 70000 names plus m0 again make 70001 entries, so index 69999 is the last button before
    // the repeat.
    EXPECT_EQ(loop->size(), kButtons + 1);
    EXPECT_EQ(loop->front(), "m0");
    EXPECT_EQ(loop->at(kButtons - 1), "m69999");
}

// Letter case does not affect which set is chosen, but the name keeps the sport as given:
// "BASKETBALL" yields "BASKETBALL Default", and an empty sport yields " Default" with a leading
// space.
TEST(BlueprintTemplates, SportsPickTheirSetsAndKeepTheSportText) {
    struct Case {
        std::string sport;
        size_t moments;
        size_t layers;
        std::string first;
    };
    const std::vector<Case> cases = {{"Basketball", 11, 10, "Half Court Offence"},
                                     {"BASKETBALL", 11, 10, "Half Court Offence"},
                                     {"Football", 7, 8, "Attack"},
                                     {"soccer", 7, 8, "Attack"},
                                     {"Volleyball", 4, 4, "Offense"},
                                     {"", 4, 4, "Offense"}};
    for (const auto& c : cases) {
        const auto b = BlueprintTemplates::sportDefault(c.sport, true);
        EXPECT_EQ(b.name, c.sport + " Default");
        EXPECT_EQ(b.moments.size(), c.moments) << c.sport;
        EXPECT_EQ(b.layers.size(), c.layers) << c.sport;
        EXPECT_EQ(b.moments.at(0).name, c.first) << c.sport;
        for (const auto& m : b.moments) EXPECT_TRUE(m.x && m.y) << c.sport;
        for (const auto& l : b.layers) EXPECT_TRUE(l.x && l.y) << c.sport;
    }
}

TEST(BlueprintTemplates, BasketballDefaultHasTheShippedButtonsInGridPlaces) {
    const auto b = BlueprintTemplates::sportDefault("Basketball", true);
    EXPECT_TRUE(b.isDefault);
    EXPECT_FALSE(b.modifiedAt);
    const std::vector<std::tuple<std::string, std::string, std::string>> moments = {
        {"Half Court Offence", "3B82B8", "Q"}, {"Transition Offence", "4A9B6E", "W"}, {"Press Break", "5B8DB5", "E"},
        {"Set Play", "6A7FC1", "R"},           {"Out of Possession", "C45C5C", "A"}, {"Defensive Set", "B56A8A", "S"},
        {"Turnover Caused", "7B9E4D", "D"},    {"Turnover Given", "D47B4E", "F"},    {"Foul", "9E6B4A", "Z"},
        {"Timeout", "6B7B8D", "X"},            {"Free Throw", "C4A24E", "C"}};
    // The loop runs over the expected table and would not notice an extra button; the counts in
    // the test above cover that. i / 4 drops the remainder: index 10 is column 2, row 2, so x is
    // 465 and y is 230.
    for (size_t i = 0; i < moments.size(); ++i) {
        const auto& m = b.moments[i];
        EXPECT_EQ(m.name, std::get<0>(moments[i]));
        EXPECT_EQ(m.category, m.name);
        EXPECT_EQ(m.color, std::get<1>(moments[i]));
        EXPECT_EQ(m.hotkey, std::get<2>(moments[i]));
        EXPECT_EQ(m.durationType, MomentDurationType::eventBased);
        EXPECT_EQ(m.x, (i % 4) * 150 + 165.0);
        EXPECT_EQ(m.y, (i / 4) * 55 + 120.0);
    }
    const std::vector<std::tuple<std::string, std::string, std::string, std::optional<std::string>>> layers = {
        {"2-Point", "Shot Type", "03A9F4", "2"}, {"3-Point", "Shot Type", "9C27B0", "3"},
        {"Made", "Result", "5ADC8C", "J"},       {"Missed", "Result", "FF5252", "K"},
        {"Shot", "Play Type", "2979FF", "U"},    {"Assist", "Play Type", "00BCD4", "I"},
        {"Q1", "Quarter", "9C27B0", {}},         {"Q2", "Quarter", "9C27B0", {}},
        {"Q3", "Quarter", "9C27B0", {}},         {"Q4", "Quarter", "9C27B0", {}}};
    // Empty braces in the table mean no hotkey. Eleven moments take three rows, the last from 210
    // to 250; the gap of 40 puts the first layer row's top at 290 and its centre at 310.
    for (size_t i = 0; i < layers.size(); ++i) {
        const auto& l = b.layers[i];
        EXPECT_EQ(l.layerType, std::get<0>(layers[i]));
        EXPECT_EQ(l.category, std::get<1>(layers[i]));
        EXPECT_EQ(l.color, std::get<2>(layers[i]));
        EXPECT_EQ(l.hotkey, std::get<3>(layers[i]));
        EXPECT_EQ(l.x, (i % 4) * 150 + 165.0);
        EXPECT_EQ(l.y, (i / 4) * 55 + 100 + 55 * 2 + 40 + 40 + 20.0); // three layoutMoment rows end at 250
    }
    // A second call must give new ids, so that two defaults for one sport are not taken for the
    // same blueprint.
    const auto again = BlueprintTemplates::sportDefault("Basketball", true);
    EXPECT_NE(again.id, b.id);
    EXPECT_NE(again.moments[0].id, b.moments[0].id);
}

// An empty category list falls back to the sport's set. With a category given, the name is
// general, isDefault is false, and there are 8 layers where the Basketball set has 10.
TEST(BlueprintTemplates, DefaultBlueprintFromCategoriesAndTheSportEntry) {
    const auto fromSport = BlueprintTemplates::defaultBlueprint({}, "Basketball");
    EXPECT_EQ(fromSport.name, "Basketball Default");
    EXPECT_TRUE(fromSport.isDefault);
    const auto fromCategories = BlueprintTemplates::defaultBlueprint({layoutMoment("Press")}, "Basketball");
    EXPECT_EQ(fromCategories.name, "Default Blueprint");
    EXPECT_FALSE(fromCategories.isDefault);
    EXPECT_EQ(fromCategories.layers.size(), 8u);
    EXPECT_TRUE(fromCategories.moments[0].x);

    // The whole name has to match: with "(Imported)" at the end it is another blueprint, so the
    // answer is a name to create. With the exact name it is the existing id; std::get throws, and
    // so fails the test, if the variant holds the other alternative.
    Blueprint imported;
    imported.id = "i";
    imported.name = "Basketball Default (Imported)";
    EXPECT_TRUE(std::holds_alternative<BlueprintTemplates::NameToCreate>(
        BlueprintTemplates::sportDefaultEntry("Basketball", {imported})));
    imported.name = "Basketball Default";
    EXPECT_EQ(std::get<BlueprintTemplates::ExistingId>(BlueprintTemplates::sportDefaultEntry("Basketball", {imported})).id,
              "i");
}

} // namespace
} // namespace vantorel
