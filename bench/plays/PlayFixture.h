/*
 * Builds one synthetic play in memory for the benchmarks to share. It starts from the library's
 * starter document and grows it frame by frame, deriving each new frame from the one before, then
 * adds the same eight actions to it. The actions in a frame lean on each other's positions, so
 * both passes and the shot meet the dribble's end.
 */
#pragma once

// A busy play for the benchmarks: five offense and five defense tokens, eight actions a frame
// (cuts, a dribble, a screen, passes and a shot) with curved paths.

#include <cmath>
#include <string>

#include "plays/PlayFrameAdvance.h"

namespace vantorel::bench {

inline PlayDocument busyPlay(int frames) {
    PlayDocument document = PlayDocument::starter(CourtRules::nba, CourtMode::half, 5, true, PlayTokenDisplay::numbers);
    const auto& t = document.tokens;
    for (int f = 0; f < frames; ++f) {
        // Frame 0 is the starter's own. Later frames are derived from the last one, so its actions
        // must already be complete. The reference below is taken after the push, which may move
        // the frames in memory.
        if (f > 0) document.frames.push_back(PlayFrameAdvance::nextFrame(document.frames.back(), document));
        PlayFrame& frame = document.frames.back();
        // Token 0 dribbles, passes and shoots in every frame, so it gets the ball back at each
        // start.
        if (f > 0) frame.ballCarrierId = t[0].id;
        auto at = [&](int i) { return frame.spots.at(t[static_cast<size_t>(i)].id); };
        // Shifts the midpoint at right angles to the line: (0,0) to (10,0) with bow 3 gives (5,3),
        // and a negative bow bends the other way.
        auto bend = [](CourtPoint a, CourtPoint b, double bow) {
            const CourtPoint mid{(a.x + b.x) / 2 - bow * (b.y - a.y) / 10, (a.y + b.y) / 2 + bow * (b.x - a.x) / 10};
            return PlayPath{{a, mid, b}, true};
        };
        auto add = [&](PlayActionKind kind, int actor, std::optional<int> target, PlayPath path) {
            // The id uses the action count before the push, so frame 2 holds A2-0 to A2-7.
            frame.actions.push_back({"A" + std::to_string(f) + "-" + std::to_string(frame.actions.size()), kind,
                                     t[static_cast<size_t>(actor)].id,
                                     target ? std::optional<std::string>(t[static_cast<size_t>(*target)].id) : std::nullopt,
                                     std::move(path), std::nullopt, std::nullopt, std::nullopt});
        };
        // Stays within 2 either side of zero, so the first cut ends at a y between 10 and 14 and
        // frames differ.
        const double wobble = std::sin(f) * 2;
        add(PlayActionKind::cut, 3, std::nullopt, bend(at(3), {at(3).x * 0.5, 12 + wobble}, 3));
        add(PlayActionKind::screen, 4, 2, bend(at(4), at(2), 1));
        add(PlayActionKind::dribble, 0, std::nullopt, bend(at(0), {at(0).x + 6, at(0).y - 4}, 2));
        add(PlayActionKind::pass, 0, 1, bend({at(0).x + 6, at(0).y - 4}, at(1), 1));
        add(PlayActionKind::cut, 2, std::nullopt, bend(at(2), {-4, 8 + wobble}, -2));
        add(PlayActionKind::pass, 1, 0, bend(at(1), {at(0).x + 6, at(0).y - 4}, -1));
        add(PlayActionKind::cut, 5, std::nullopt, bend(at(5), {at(5).x + 2, at(5).y - 3}, 1));
        add(PlayActionKind::shot, 0, std::nullopt, PlayPath::straight({at(0).x + 6, at(0).y - 4}, {0, 5.25}));
    }
    return document;
}

} // namespace vantorel::bench
