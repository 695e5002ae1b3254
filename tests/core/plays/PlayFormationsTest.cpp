/*
 * Checks where players are placed: formation spots, defenders for an alignment, set-ups moved
 * between court rules, and templates. Coordinates are feet from the middle of the baseline, with y
 * growing into the court. The parts build on each other: a template makes a document from a
 * formation, and PlaySetUp applies it to another document or converts it to other rules. Most
 * expected numbers are for the NBA court.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "PlayBuilders.h"

#include "court/CourtSpots.h"
#include "plays/PlayFormations.h"
#include "plays/PlayTemplate.h"

using namespace vantorel;
using test::action;
using test::token;

namespace {

// Compares each axis separately. The default tolerance fits expected values rounded to two
// decimals, such as 20.58.
void expectNear(CourtPoint actual, CourtPoint expected, double tolerance = 0.005) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// One offense token with the ball on `where` in a one-frame document.
PlayDocument carrierAt(CourtPoint where, CourtMode mode) {
    PlayDocument d;
    d.rules = CourtRules::nba;
    d.mode = mode;
    d.tokens = {token("A", PlaySide::offense, 1)};
    d.frames = {{"F", std::nullopt, {{"A", where}}, "A", std::nullopt, {}, {}, {}, {}}};
    return d;
}

} // namespace

TEST(OffenseFormations, NamesSpotsAndInbounders) {
    EXPECT_EQ(OffenseFormations::fromRawValue("horns"), OffenseFormation::horns);
    // Raw names are case-sensitive, so "Horns" is not found.
    EXPECT_FALSE(OffenseFormations::fromRawValue("Horns"));
    EXPECT_EQ(OffenseFormations::all().size(), 15u);
    for (auto f : {OffenseFormation::baselineBox, OffenseFormation::baselineStack, OffenseFormation::sidelineBox,
                   OffenseFormation::sidelineStack})
        EXPECT_TRUE(OffenseFormations::isInbound(f)) << OffenseFormations::rawValue(f);
    EXPECT_FALSE(OffenseFormations::isInbound(OffenseFormation::flex));
    EXPECT_FALSE(OffenseFormations::isInbound(OffenseFormation::fiveOut));

    const CourtSpec nba(CourtRules::nba);
    const auto fiveOut = PlayFormations::points(OffenseFormation::fiveOut, nba);
    const CourtPoint expected[] = {{0, 30.5}, {20.58, 19}, {-20.58, 19}, {23, 5}, {-23, 5}};
    for (size_t i = 0; i < 5; ++i) expectNear(fiveOut[i], expected[i]);
    const auto box = PlayFormations::points(OffenseFormation::baselineBox, nba);
    // The first player is the inbounder, at y = -3 behind the baseline, so formation points may
    // lie off the court.
    const CourtPoint boxExpected[] = {{10, -3}, {8, 19}, {-8, 19}, {8, 7}, {-8, 7}};
    for (size_t i = 0; i < 5; ++i) expectNear(box[i], boxExpected[i]);
    EXPECT_EQ(DefenseAlignments::title(DefenseAlignment::twoThree, "en"), "2-3 zone");
    EXPECT_EQ(DefenseAlignments::fromRawValue("oneThreeOne"), DefenseAlignment::oneThreeOne);
}

TEST(PlayFormations, LineupPairsTokensToFiveSlots) {
    // Slots follow the numbers: d (1), then a before b because both have 2 and a is listed first,
    // then c (9). Four tokens leave the last slot empty.
    const auto slots = PlayFormations::lineup({token("a", PlaySide::offense, 2), token("b", PlaySide::offense, 2),
                                               token("c", PlaySide::offense, 9), token("d", PlaySide::offense, 1)});
    EXPECT_EQ(slots[0]->id, "d");
    EXPECT_EQ(slots[1]->id, "a");
    EXPECT_EQ(slots[2]->id, "b");
    EXPECT_EQ(slots[3]->id, "c");
    EXPECT_FALSE(slots[4]);
    std::vector<PlayToken> seven;
    for (int i = 1; i <= 7; ++i) seven.push_back(token(std::to_string(i), PlaySide::offense, i));
    const auto five = PlayFormations::lineup(seven);
    // With seven tokens, the five lowest numbers fill the slots and 6 and 7 are left out.
    EXPECT_EQ(five[4]->id, "5");
    for (const auto& slot : PlayFormations::lineup({})) EXPECT_FALSE(slot);
}

TEST(PlayFormations, DefendersStayInsideTheHalfCourt) {
    const CourtSpec nba(CourtRules::nba);
    // Includes attackers near the sideline, near the baseline and past half court, so that the
    // limits are put to use.
    const std::vector<CourtPoint> offense = {{0, 30.5}, {24.9, 45}, {-24, 0.5}, {0, 5.25}, {0, 60}};
    for (const auto& ball : {std::optional<CourtPoint>(), std::optional<CourtPoint>(CourtPoint{0, 30.5})}) {
        const auto placed = PlayFormations::defenders(DefenseAlignment::man, offense, ball, nba);
        ASSERT_EQ(placed.size(), 5u);
        for (const auto& v : placed) {
            // The limits lie one foot inside the lines of the 50 by 47 foot half court.
            EXPECT_GE(v.x, -24);
            EXPECT_LE(v.x, 24);
            EXPECT_GE(v.y, 1);
            EXPECT_LE(v.y, 46);
        }
    }
    // An attacker exactly on the basket point leaves no direction to step in, so the defender
    // stays there; dividing by that zero distance would give NaN.
    expectNear(PlayFormations::defenders(DefenseAlignment::man, {{0, 5.25}}, std::nullopt, nba)[0], {0, 5.25}, 1e-12);
    // Sag toward the ball: 0.15 of the distance, at most 3 ft.
    const auto near = PlayFormations::defenders(DefenseAlignment::man, {{0, 20}}, CourtPoint{8, 14}, nba)[0]; // 10 ft from his man
    const auto far = PlayFormations::defenders(DefenseAlignment::man, {{0, 40}}, CourtPoint{0, 0.0}, nba)[0];
    // Three feet toward the basket, then the sag: 0.15 of 40 is 6, capped at 3, so the defender
    // ends at y = 34.
    expectNear(far, {0, 40 - 3 - 3}, 1e-9);
    // The defender starts at (0, 17). The sag is 0.15 of the 10 feet between ball and attacker,
    // not of the shorter way from the defender.
    EXPECT_NEAR(std::hypot(near.x, near.y - 17), 1.5, 1e-9);
    // Man defense needs attackers to guard, so none gives an empty list. A zone has spots of its
    // own and needs no attackers.
    EXPECT_TRUE(PlayFormations::defenders(DefenseAlignment::man, {}, std::nullopt, nba).empty());
    EXPECT_TRUE(PlayFormations::zoneSpots(DefenseAlignment::man, nba).empty());

    const auto threeTwo = PlayFormations::zoneSpots(DefenseAlignment::threeTwo, nba);
    EXPECT_EQ(threeTwo, (std::vector<CourtPoint>{{0, 24}, {-13, 19}, {13, 19}, {-8, 8}, {8, 8}}));
    EXPECT_EQ(PlayFormations::defenders(DefenseAlignment::oneThreeOne, {}, std::nullopt, nba)[4], (CourtPoint{0, 3}));
    const auto shifted = PlayFormations::defenders(DefenseAlignment::threeTwo, {}, CourtPoint{0, 44}, nba);
    // With the ball 20 feet away, the front defender moves 1.5 feet from (0, 24), less than the 3
    // feet man defense allows.
    expectNear(shifted[0], {0, 25.5}, 1e-9);
}

TEST(PlaySetUp, SpotsFollowTheCourtAndFreePointsKeepTheirFeet) {
    PlayDocument fiba;
    PlayDocument nba;
    nba.rules = CourtRules::nba;
    const auto fibaSpots = CourtSpots::positions(fiba.spec());
    const CourtPoint corner = fibaSpots.at(CourtSpot::rightCorner);
    // A point on a named spot moves to the same spot of the other court, here the right corner.
    EXPECT_EQ(PlaySetUp::place(corner, fiba, nba.spec(), nba), (CourtPoint{23, 5}));
    const CourtPoint off{corner.x - 0.5, corner.y};
    // Half a foot away it no longer counts as that spot and keeps its coordinates.
    EXPECT_EQ(PlaySetUp::place(off, fiba, nba.spec(), nba), off);
    // A point beyond the target's court rectangle is pulled back to its edge, x = 29.
    EXPECT_EQ(PlaySetUp::place({80, 2}, fiba, nba.spec(), nba), (CourtPoint{29, 2}));

    // Onto a document without tokens: five new players numbered 1 to 5, player 1 with the ball.
    const PlayDocument setUp = PlayTemplates::document(OffenseFormation::sidelineStack, CourtRules::fiba);
    PlayDocument target = PlayDocument::starter(CourtRules::nba, CourtMode::half, 0, false, PlayTokenDisplay::numbers);
    const PlayDocument applied = PlaySetUp::apply(setUp, target, 0);
    ASSERT_EQ(applied.tokens.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(applied.tokens[i].number, i + 1);
    EXPECT_EQ(applied.frames[0].ballCarrierId, applied.tokens[0].id);
    // The inbounder stands 3 feet outside the sideline at x = 25, still within the rectangle that
    // ends at 29.
    EXPECT_EQ(applied.frames[0].spots.at(applied.tokens[0].id), (CourtPoint{28, 19}));
    // A frame index that does not exist, or a set-up without content, returns the target
    // unchanged.
    EXPECT_EQ(PlaySetUp::apply(setUp, target, 1), target);
    EXPECT_EQ(PlaySetUp::apply(PlayDocument(), target, 0), target);
}

TEST(PlaySetUp, ConvertingAndSuggestedCategories) {
    PlayDocument full = carrierAt({0, 60}, CourtMode::full);
    const PlayDocument stillFull = PlaySetUp::converting(full, CourtRules::nba, CourtMode::half, "T", std::nullopt);
    // The token at y = 60 lies past half court, at 47, so the mode stays full although half was
    // asked for. The roster team is still set.
    EXPECT_EQ(stillFull.mode, CourtMode::full);
    EXPECT_EQ(stillFull.rosterTeamId, "T");
    EXPECT_EQ(stillFull.frames, full.frames);
    const PlayDocument toFiba = PlaySetUp::converting(carrierAt({23, 5}, CourtMode::half), CourtRules::fiba,
                                                      CourtMode::half, std::nullopt, std::nullopt);
    EXPECT_EQ(toFiba.rules, CourtRules::fiba);
    // The NBA corner at (23, 5) becomes the FIBA corner, so the player stays on his named spot.
    EXPECT_EQ(toFiba.frames[0].spots.at("A"), CourtSpots::positions(CourtSpec(CourtRules::fiba)).at(CourtSpot::rightCorner));

    // The carrier's place decides: behind either baseline (y below 0, or past 94 on the full
    // court) gives blob, outside a sideline gives slob, and inside the court gives offense.
    struct Case {
        CourtPoint where;
        CourtMode mode;
        PlayCategory category;
    } cases[] = {
        {{0, -2}, CourtMode::half, PlayCategory::blob},  {{27, 20}, CourtMode::half, PlayCategory::slob},
        {{0, 100}, CourtMode::full, PlayCategory::blob}, {{27, 60}, CourtMode::full, PlayCategory::slob},
        {{0, 20}, CourtMode::half, PlayCategory::offense},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaySetUp::suggestedCategory(carrierAt(c.where, c.mode)), c.category) << c.where.x << "," << c.where.y;
    PlayDocument noCarrier = carrierAt({0, -2}, CourtMode::half);
    // With no carrier, the token's place behind the baseline says nothing about the ball.
    noCarrier.frames[0].ballCarrierId.reset();
    EXPECT_EQ(PlaySetUp::suggestedCategory(noCarrier), PlayCategory::offense);
}

TEST(PlayTemplates, BuiltInsAndTemplatesFromAFramesEnd) {
    const auto builtIns = PlayTemplates::builtIns(CourtRules::nba);
    // The empty court plus the 15 formations.
    ASSERT_EQ(builtIns.size(), 16u);
    EXPECT_EQ(builtIns[0].name, "Empty Court");
    EXPECT_EQ(builtIns[0].builtinKey, "emptyCourt");
    EXPECT_TRUE(builtIns[0].document.tokens.empty());
    EXPECT_EQ(builtIns[0].document.frames.size(), 1u);
    for (int64_t i = 0; i < 16; ++i) EXPECT_EQ(builtIns[static_cast<size_t>(i)].sortOrder, i);
    EXPECT_EQ(builtIns[1].name, "5-Out");
    const PlayTemplate& slob = builtIns[15];
    EXPECT_EQ(slob.name, "SLOB Stack");
    EXPECT_EQ(slob.builtinKey, "sidelineStack");
    const PlayFrame& frame = slob.document.frames[0];
    EXPECT_EQ(frame.ballCarrierId, slob.document.tokens[0].id);
    EXPECT_EQ(frame.spots.at(slob.document.tokens[0].id), (CourtPoint{28, 19}));

    PlayDocument d = PlayDocument::starter(CourtRules::nba, CourtMode::half, 3, true, PlayTokenDisplay::numbers);
    d.tokens[2].rosterPlayerId = "R";
    PlayFrame& f = d.frames[0];
    f.actions.push_back({"p", PlayActionKind::pass, d.tokens[0].id, d.tokens[2].id,
                         {{f.spots.at(d.tokens[0].id), f.spots.at(d.tokens[2].id)}, false}, std::nullopt, std::nullopt,
                         std::nullopt});
    f.actions.push_back({"c", PlayActionKind::cut, d.tokens[1].id, std::nullopt,
                         {{f.spots.at(d.tokens[1].id), {5, 5}}, false}, std::nullopt, std::nullopt, std::nullopt});
    // The template starts where frame 0 ends: the pass leaves the ball with the receiver and the
    // cutter stands at (5, 5). Actions and roster links are not carried over.
    const PlayDocument fromEnd = PlayTemplates::document(0, d);
    ASSERT_EQ(fromEnd.tokens.size(), 6u);
    EXPECT_EQ(fromEnd.frames[0].ballCarrierId, d.tokens[2].id);
    EXPECT_EQ(fromEnd.frames[0].spots.at(d.tokens[1].id), (CourtPoint{5, 5}));
    EXPECT_FALSE(fromEnd.tokens[2].rosterPlayerId);
    EXPECT_TRUE(fromEnd.frames[0].actions.empty());
    // An index without a frame gives the document back unchanged.
    EXPECT_EQ(PlayTemplates::document(-1, d), d);
}
