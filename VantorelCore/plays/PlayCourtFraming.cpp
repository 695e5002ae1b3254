/*
 * Gathers points from a play's frames into two lists, token positions and drawn marks, and passes
 * both to the rect overload that turns them into a framing.
 */
#include "plays/PlayCourtFraming.h"

#include "plays/PlayFrameAdvance.h"

namespace vantorel::CourtFraming {

CourtRect rect(const PlayDocument& document) {
    std::vector<CourtPoint> tokens;
    std::vector<CourtPoint> marks;
    for (const PlayFrame& frame : document.frames) {
        for (const auto& [id, spot] : frame.spots) tokens.push_back(spot);
        // Covers players moved by the last frame's actions, whose end positions no later frame
        // holds.
        for (const auto& [id, spot] : PlayFrameAdvance::spotsAfter(frame)) tokens.push_back(spot);
        if (frame.ballSpot) tokens.push_back(*frame.ballSpot);
        for (const PlayAction& action : frame.actions) marks.insert(marks.end(), action.path.points.begin(), action.path.points.end());
        for (const PlayStroke& stroke : frame.freehand) marks.insert(marks.end(), stroke.points.begin(), stroke.points.end());
        for (const PlayShape& shape : frame.shapes) marks.insert(marks.end(), shape.points.begin(), shape.points.end());
        for (const PlayLabel& label : frame.labels) marks.push_back(label.position);
    }
    // A different overload, not recursion; a document without frames passes two empty lists.
    return rect(CourtSpec(document.rules), document.isFullCourt(), tokens, marks);
}

} // namespace vantorel::CourtFraming
