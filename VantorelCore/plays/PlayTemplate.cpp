/*
 * Builds starting documents for plays, either from a formation's spots or from where a frame of an
 * existing play ends. The built-in list is made of an empty court followed by one formation
 * document each. Carrying a play on takes end spots from PlayFrameAdvance and the final ball
 * holder from PlayTiming, so the result follows the frame's schedule.
 */
#include "plays/PlayTemplate.h"

#include "plays/PlayFrameAdvance.h"
#include "plays/PlayTiming.h"
#include "support/Uuid.h"

namespace vantorel::PlayTemplates {

std::vector<PlayTemplate> builtIns(CourtRules rules) {
    std::vector<PlayTemplate> out;
    const Date created = Date::now();
    out.push_back({newUuidString(), "Empty Court", std::string(emptyCourtKey),
                   PlayDocument::starter(rules, CourtMode::half, 0, false, PlayTokenDisplay::numbers), 0, created,
                   Date::now()});
    // Sort order 0 belongs to the empty court above.
    int64_t order = 1;
    for (OffenseFormation formation : OffenseFormations::all()) {
        const Date made = Date::now();
        out.push_back({newUuidString(), OffenseFormations::title(formation), OffenseFormations::rawValue(formation),
                       document(formation, rules), order++, made, Date::now()});
    }
    return out;
}

PlayDocument document(OffenseFormation formation, CourtRules rules) {
    const auto points = PlayFormations::points(formation, CourtSpec(rules));
    PlayDocument out;
    out.rules = rules;
    PlayFrame frame;
    frame.id = newUuidString();
    for (int i = 0; i < 5; ++i) {
        // The id made here also keys the token's spot, which is how frame and token list stay
        // joined.
        PlayToken token{newUuidString(), PlaySide::offense, i + 1, {}, {}, {}, {}};
        frame.spots[token.id] = points[static_cast<size_t>(i)];
        out.tokens.push_back(token);
    }
    frame.ballCarrierId = out.tokens.front().id;
    out.frames.push_back(std::move(frame));
    return out;
}

PlayDocument document(int64_t index, const PlayDocument& source) {
    const PlayFrame* frame = source.frame(index);
    // An index without a frame hands the source back whole, roster links included.
    if (!frame) return source;
    const auto ends = PlayFrameAdvance::spotsAfter(*frame);
    PlayDocument out = source;
    out.tokens.clear();
    out.frames.clear();
    out.rosterTeamId.reset();
    out.defenseRosterTeamId.reset();
    PlayFrame next;
    next.id = newUuidString();
    for (PlaySide side : {PlaySide::offense, PlaySide::defense}) {
        const auto slots = PlayFormations::lineup(source.tokensOn(side));
        for (size_t k = 0; k < slots.size(); ++k) {
            // An empty slot still uses up its number: with slots 0 and 2 filled, the tokens become
            // 1 and 3.
            if (!slots[k]) continue;
            const auto it = ends.find(slots[k]->id);
            if (it == ends.end()) continue;
            PlayToken kept = *slots[k];
            kept.number = static_cast<int64_t>(k + 1);
            kept.rosterPlayerId.reset();
            kept.rosterName.reset();
            next.spots[kept.id] = it->second;
            out.tokens.push_back(std::move(kept));
        }
    }
    const auto holder = PlayTiming::ballWalk(*frame).holder;
    // The holder may have been left out above for want of a slot or an end spot, and then the ball
    // has no carrier.
    if (holder && next.spots.contains(*holder)) next.ballCarrierId = holder;
    out.frames.push_back(std::move(next));
    return out;
}

} // namespace vantorel::PlayTemplates
