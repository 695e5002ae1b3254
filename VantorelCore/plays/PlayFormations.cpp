/*
 * Supplies the spots of named offences and defences and carries a set-up from one document to
 * another. Formations and alignments are table rows indexed by enum value, and CourtSpots turns
 * their named spots into points for the court in use. The defence is computed from attacker points
 * and the ball. In PlaySetUp, converting ends in apply, which pairs tokens side by side through
 * lineup and sends each position through place before writing it into one frame.
 */
#include "plays/PlayFormations.h"

#include <algorithm>

#include "court/CourtLayout.h"
#include "plays/PlayFrameAdvance.h"
#include "plays/PlayVector.h"
#include "records/Localized.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// The index in spots is the player's number less one, so spots[0] belongs to player 1.
struct FormationRow {
    OffenseFormation formation;
    std::string_view raw;
    std::string_view title;
    std::array<CourtSpot, 5> spots;
};

using S = CourtSpot;
using F = OffenseFormation;

// Rows must keep the order of OffenseFormation, because row indexes by enum value: horns has value
// 3 and is the fourth row. The raw text is what fromRawValue looks up, separate from the displayed
// title.
const std::array<FormationRow, 15> kFormations = {{
    {F::fiveOut, "fiveOut", "5-Out", {S::top, S::rightWing, S::leftWing, S::rightCorner, S::leftCorner}},
    {F::fourOutOneIn, "fourOutOneIn", "4-Out 1-In", {S::top, S::rightWing, S::leftWing, S::leftCorner, S::rightBlock}},
    {F::threeOutTwoIn, "threeOutTwoIn", "3-Out 2-In", {S::top, S::rightWing, S::leftWing, S::rightBlock, S::leftBlock}},
    {F::horns, "horns", "Horns", {S::top, S::rightCorner, S::leftCorner, S::rightElbow, S::leftElbow}},
    {F::oneFourHigh, "oneFourHigh", "1-4 High", {S::top, S::rightWing, S::leftWing, S::rightElbow, S::leftElbow}},
    {F::oneFourLow, "oneFourLow", "1-4 Low", {S::top, S::rightCorner, S::leftCorner, S::rightBlock, S::leftBlock}},
    {F::oneThreeOne, "oneThreeOne", "1-3-1", {S::top, S::rightWing, S::leftWing, S::highPost, S::rightBlock}},
    {F::hiLo, "hiLo", "Hi-Lo", {S::top, S::rightWing, S::leftWing, S::leftElbow, S::rightBlock}},
    {F::flex, "flex", "Flex", {S::leftSlot, S::rightSlot, S::leftCorner, S::rightBlock, S::leftBlock}},
    {F::box, "box", "Box", {S::top, S::rightElbow, S::leftElbow, S::rightBlock, S::leftBlock}},
    {F::doubleStack, "doubleStack", "Double Stack",
     {S::top, S::rightMidPost, S::leftMidPost, S::rightBlock, S::leftBlock}},
    {F::baselineBox, "baselineBox", "BLOB Box",
     {S::rightBaselineInbound, S::rightElbow, S::leftElbow, S::rightBlock, S::leftBlock}},
    {F::baselineStack, "baselineStack", "BLOB Stack",
     {S::rightBaselineInbound, S::rightMidPost, S::leftMidPost, S::rightBlock, S::leftBlock}},
    {F::sidelineBox, "sidelineBox", "SLOB Box",
     {S::rightSidelineInbound, S::rightElbow, S::leftElbow, S::rightBlock, S::leftBlock}},
    {F::sidelineStack, "sidelineStack", "SLOB Stack",
     {S::rightSidelineInbound, S::rightElbow, S::rightMidPost, S::top, S::leftBlock}},
}};

const FormationRow& row(OffenseFormation formation) { return kFormations[static_cast<size_t>(formation)]; }

// In the order of DefenseAlignment; rawValue indexes by the enum and fromRawValue casts the index
// back.
constexpr std::array<std::string_view, 5> kAlignments = {"man", "twoThree", "threeTwo", "oneThreeOne", "twoOneTwo"};

constexpr double kSamePoint = 0.01;
// Feet that each zone defender moves toward the ball.
constexpr double kZoneShift = 1.5;
// Share of the distance between ball and player that a man defender sags; maximumSag caps it from
// 20 feet on.
constexpr double kSagShare = 0.15;
// How near, in feet, a point must be to a named spot for place to treat it as that spot.
constexpr double kSpotMatch = 0.01;

// Divides by the distance between the points, so callers first check that they are more than
// kSamePoint apart. It does not stop at the goal: a distance longer than the gap goes past it.
CourtPoint towards(CourtPoint from, CourtPoint to, double distance) {
    const CourtPoint d = to - from;
    const double length = norm(d);
    return {from.x + distance * d.x / length, from.y + distance * d.y / length};
}

} // namespace

namespace OffenseFormations {

std::vector<OffenseFormation> all() {
    std::vector<OffenseFormation> out;
    for (const auto& r : kFormations) out.push_back(r.formation);
    return out;
}

std::string rawValue(OffenseFormation formation) { return std::string(row(formation).raw); }

std::optional<OffenseFormation> fromRawValue(std::string_view text) {
    for (const auto& r : kFormations)
        if (r.raw == text) return r.formation;
    return std::nullopt;
}

std::string title(OffenseFormation formation) { return std::string(row(formation).title); }
std::array<CourtSpot, 5> spots(OffenseFormation formation) { return row(formation).spots; }
// Player 1's spot alone decides.
bool isInbound(OffenseFormation formation) { return CourtSpots::isInbound(row(formation).spots.front()); }

} // namespace OffenseFormations

namespace DefenseAlignments {

std::vector<DefenseAlignment> all() {
    return {DefenseAlignment::man, DefenseAlignment::twoThree, DefenseAlignment::threeTwo,
            DefenseAlignment::oneThreeOne, DefenseAlignment::twoOneTwo};
}

std::string rawValue(DefenseAlignment alignment) { return std::string(kAlignments[static_cast<size_t>(alignment)]); }

std::optional<DefenseAlignment> fromRawValue(std::string_view text) {
    for (size_t i = 0; i < kAlignments.size(); ++i)
        if (kAlignments[i] == text) return static_cast<DefenseAlignment>(i);
    return std::nullopt;
}

std::string title(DefenseAlignment alignment, const std::optional<std::string>& locale) {
    // Man has its own key, "defense.man"; zones use keys such as "defense.zone.twoThree".
    const std::string key = alignment == DefenseAlignment::man ? "defense.man" : "defense.zone." + rawValue(alignment);
    return locale ? Localized::string(key, *locale) : Localized::string(key);
}

} // namespace DefenseAlignments

namespace PlayFormations {

// The first token with a number from 1 to 5 claims that slot; duplicates and other numbers wait in
// overflow. Numbers 2, 2, 7 end as slot 2 for the first, slot 1 for the second 2 and slot 3 for
// the 7.
std::array<std::optional<PlayToken>, 5> lineup(const std::vector<PlayToken>& tokens) {
    std::array<std::optional<PlayToken>, 5> slots;
    std::vector<const PlayToken*> overflow;
    for (const auto& token : tokens) {
        if (token.number >= 1 && token.number <= 5 && !slots[static_cast<size_t>(token.number - 1)])
            slots[static_cast<size_t>(token.number - 1)] = token;
        else
            overflow.push_back(&token);
    }
    for (const PlayToken* token : overflow) {
        const auto empty = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return !s; });
        // Beyond five tokens the remainder is left out of the line-up.
        if (empty == slots.end()) break;
        *empty = *token;
    }
    return slots;
}

std::array<CourtPoint, 5> points(OffenseFormation formation, const CourtSpec& spec) {
    const auto positions = CourtSpots::positions(spec);
    std::array<CourtPoint, 5> out;
    const auto spots = OffenseFormations::spots(formation);
    for (size_t i = 0; i < 5; ++i) {
        const auto it = positions.find(spots[i]);
        // A spot missing on this court becomes the rim, so there is a point for each of the five
        // players.
        out[i] = it == positions.end() ? spec.rim() : it->second;
    }
    return out;
}

// x is measured from the middle and y from the baseline, with offsets in feet added to the lane
// and free-throw sizes so the zone follows the rules in use. With a free-throw line at 19, the
// front pair of twoThree stands at (-5, 22) and (5, 22). Man has no spots of its own, as it
// depends on the attackers.
std::vector<CourtPoint> zoneSpots(DefenseAlignment alignment, const CourtSpec& spec) {
    const double h = spec.laneWidth / 2, f = spec.freeThrowLineFromBaseline, k = spec.blockFromBaseline;
    switch (alignment) {
    case DefenseAlignment::man: return {};
    case DefenseAlignment::twoThree: return {{-5, f + 3}, {5, f + 3}, {-(h + 4), k + 5}, {0, k + 1}, {h + 4, k + 5}};
    case DefenseAlignment::threeTwo: return {{0, f + 5}, {-(h + 5), f}, {h + 5, f}, {-h, k + 1}, {h, k + 1}};
    case DefenseAlignment::oneThreeOne: return {{0, f + 6}, {-(h + 5), f}, {0, f - 3}, {h + 5, f}, {0, 3}};
    case DefenseAlignment::twoOneTwo: return {{-6, f + 3}, {6, f + 3}, {0, f - 4}, {-h, k}, {h, k}};
    }
    return {};
}

// Man gives one defender per attacker in the same order; a zone gives its five spots whatever the
// offence.
std::vector<CourtPoint> defenders(DefenseAlignment alignment, const std::vector<CourtPoint>& offense,
                                  const std::optional<CourtPoint>& ball, const CourtSpec& spec) {
    // Keeps a defender one foot inside the half court at the near basket, also on a full court. A
    // width of 50 and length of 94 allow x from -24 to 24 and y from 1 to 46.
    auto clamp = [&](CourtPoint p) {
        return CourtPoint{std::clamp(p.x, 1 - spec.width / 2, spec.width / 2 - 1),
                          std::clamp(p.y, 1.0, spec.length / 2 - 1)};
    };
    if (alignment != DefenseAlignment::man) {
        std::vector<CourtPoint> spots = zoneSpots(alignment, spec);
        // Without a ball the base spots are returned as they are, neither shifted nor clamped.
        if (!ball) return spots;
        for (auto& z : spots) {
            if (dist(z, *ball) > kSamePoint) z = towards(z, *ball, kZoneShift);
            z = clamp(z);
        }
        return spots;
    }
    const CourtPoint basket = spec.rim();
    std::vector<CourtPoint> out;
    for (const CourtPoint& m : offense) {
        // First the goal-side step: three feet toward the basket, or none when the attacker stands
        // on it.
        CourtPoint v = dist(m, basket) > kSamePoint ? towards(m, basket, goalSideGap) : m;
        // Clamping before the sag brings the defender of an out-of-bounds inbounder onto the
        // court, and the sag is then aimed from there.
        v = clamp(v);
        // An attacker within a foot of the ball counts as having it, so his defender does not sag.
        // Otherwise a ball 10 feet away draws the defender 1.5 feet, and one 30 feet away draws
        // him 3 rather than 4.5.
        if (ball && dist(*ball, m) > 1) {
            if (dist(*ball, v) > kSamePoint) v = towards(v, *ball, std::min(kSagShare * dist(*ball, m), maximumSag));
            v = clamp(v);
        }
        out.push_back(v);
    }
    return out;
}

} // namespace PlayFormations

namespace PlaySetUp {

// Named spots lie at different coordinates under different rules, so a point on one moves to the
// same-named spot of the target court. A point off the named spots keeps its coordinates. Either
// result is then clamped to the target court.
CourtPoint place(CourtPoint point, const PlayDocument& source, const CourtSpec& target,
                 const PlayDocument& targetDocument) {
    const auto from = CourtSpots::positions(source.spec());
    std::optional<CourtSpot> nearest;
    double best = 0;
    for (CourtSpot spot : CourtSpots::all()) {
        const auto it = from.find(spot);
        if (it == from.end()) continue;
        const double d = dist(point, it->second);
        // The empty nearest makes the first spot count although best starts at 0; on a tie the
        // earlier spot stays.
        if (!nearest || d < best) {
            nearest = spot;
            best = d;
        }
    }
    CourtPoint out = point;
    if (nearest && best < kSpotMatch) {
        const auto to = CourtSpots::positions(target);
        const auto it = to.find(*nearest);
        out = it == to.end() ? target.rim() : it->second;
    }
    return CourtLayout::clamp(target, out, targetDocument.isFullCourt());
}

// Reads only the first frame of setUp and writes positions only into the target frame at
// frameIndex. A bad index or a set-up without frames returns the target unchanged.
PlayDocument apply(const PlayDocument& setUp, const PlayDocument& target, int64_t frameIndex) {
    if (frameIndex < 0 || frameIndex >= static_cast<int64_t>(target.frames.size()) || setUp.frames.empty())
        return target;
    const PlayFrame& first = setUp.frames.front();
    PlayDocument out = target;
    const size_t index = static_cast<size_t>(frameIndex);
    const CourtSpec targetSpec = out.spec();
    std::optional<std::string> carrier;

    // Each side is paired on its own because attackers and defenders share the same numbers.
    for (PlaySide side : {PlaySide::offense, PlaySide::defense}) {
        const auto sourceSlots = PlayFormations::lineup(setUp.tokensOn(side));
        auto targetSlots = PlayFormations::lineup(out.tokensOn(side));
        for (size_t k = 0; k < 5; ++k) {
            if (!sourceSlots[k]) continue;
            const auto spot = first.spot(sourceSlots[k]->id);
            // A set-up token without a spot in the first frame neither moves nor creates anything.
            if (!spot) continue;
            const CourtPoint placed = place(*spot, setUp, targetSpec, out);
            std::string placedId;
            if (targetSlots[k]) {
                placedId = targetSlots[k]->id;
                out.frames[index] = PlayTokenMove::move(placedId, placed, out.frames[index], out);
            } else {
                // An empty slot means no token of this side has the number k + 1, since lineup
                // would have put it here, so nextNumber grants that number.
                PlayToken token{newUuidString(), side, out.nextNumber(side, static_cast<int64_t>(k + 1)), {}, {}, {}, {}};
                placedId = token.id;
                out.tokens.push_back(token);
                out.frames[index].spots[token.id] = placed;
                targetSlots[k] = token;
            }
            // Translates the set-up's ball carrier into the id of the matching token in the
            // target.
            if (side == PlaySide::offense && first.ballCarrierId && *first.ballCarrierId == sourceSlots[k]->id)
                carrier = placedId;
        }
    }
    if (carrier && first.ballCarrierId)
        if (const auto carrierSpot = first.spot(*first.ballCarrierId)) {
            PlayFrame& frame = out.frames[index];
            const bool outOfBounds = CourtLayout::isOutOfBounds(setUp.spec(), *carrierSpot, setUp.isFullCourt());
            // An out-of-bounds carrier marks an inbound play, which needs the ball in his hands,
            // so he replaces the frame's carrier. Otherwise a carrier already in the frame keeps
            // the ball.
            if (outOfBounds || !frame.ballCarrierId) {
                frame.ballCarrierId = carrier;
                frame.ballSpot.reset();
            }
        }
    return out;
}

// Only the first frame is checked, against the near half plus four feet. With width 50 and length
// 94, a spot at y 50.9 still fits while y 51 needs the full court.
bool needsFullCourt(const PlayDocument& document) {
    if (!document.isFullCourt() || document.frames.empty()) return false;
    const CourtSpec spec = document.spec();
    for (const auto& [id, p] : document.frames.front().spots)
        if (!(p.x >= -spec.width / 2 - 4 && p.x < spec.width / 2 + 4 && p.y >= -4 && p.y < spec.length / 2 + 4))
            return true;
    return false;
}

PlayDocument converting(const PlayDocument& document, CourtRules rules, CourtMode mode,
                        const std::optional<std::string>& rosterTeamId,
                        const std::optional<std::string>& defenseRosterTeamId) {
    // The requested half court gives way when the players would not fit on it.
    if (mode == CourtMode::half && needsFullCourt(document)) mode = CourtMode::full;
    PlayDocument copy = document;
    // The roster teams are replaced even on an unchanged court, and passing none clears them.
    copy.rosterTeamId = rosterTeamId;
    copy.defenseRosterTeamId = defenseRosterTeamId;
    if (rules == document.rules && mode == document.mode) return copy;
    copy.rules = rules;
    copy.mode = mode;
    // The original serves as the set-up because it still has the old rules, which place needs to
    // recognise the named spots. Both hold the same tokens, so lineup pairs each one with itself.
    return apply(document, copy, 0);
}

// Offence is the answer unless the first frame has a carrier standing out of bounds.
PlayCategory suggestedCategory(const PlayDocument& document) {
    if (document.frames.empty()) return PlayCategory::offense;
    const PlayFrame& first = document.frames.front();
    if (!first.ballCarrierId) return PlayCategory::offense;
    const auto p = first.spot(*first.ballCarrierId);
    if (!p) return PlayCategory::offense;
    const CourtSpec spec = document.spec();
    if (!CourtLayout::isOutOfBounds(spec, *p, document.isFullCourt())) return PlayCategory::offense;
    if (p->y < 0) return PlayCategory::blob;
    if (!document.isFullCourt()) return PlayCategory::slob;
    // On a full court the far baseline counts too: with length 94, a carrier at y 96 gives blob,
    // and one beside the court at y 30 gives slob.
    return p->y > spec.length ? PlayCategory::blob : PlayCategory::slob;
}

} // namespace PlaySetUp
} // namespace vantorel
