/*
 * Lays an export out as stretches of playing video and held frames, and answers what is on screen
 * at a given export time. The constructor builds the pieces from the visible drawings' scheduled
 * stops; totalMs() adds up their lengths and moment() walks them in order. Video time stands still
 * during a hold while export time runs on. The functions at the end choose the drawings that
 * belong to an angle, a game or a playlist item.
 */
#include "engines/export/AnnotationExportTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engines/annotation/base/Annotation.h"
#include "records/AnnotationKeys.h"

namespace vantorel {

AnnotationExportTimeline::AnnotationExportTimeline(const std::vector<std::shared_ptr<Annotation>>& drawings,
                                                   int64_t fromMs, int64_t toMs, bool animateKeyframes) {
    std::vector<AnnotationHoldCue::Candidate> candidates;
    for (const auto& drawing : drawings)
        if (drawing && drawing->isVisible) candidates.emplace_back(*drawing, animateKeyframes);
    int64_t cursor = fromMs;
    for (auto& stop : AnnotationHoldCue::schedule(candidates, fromMs, toMs)) {
        // For a range of 0 to 10000 with a 2000 ms stop at 4000, the pieces are Play 0 to 4000,
        // Hold at 4000 and Play 4000 to 10000, 12000 ms in all. A stop at the cursor adds no empty
        // Play. The stops must come in time order, since the cursor follows them.
        if (cursor < stop.atMs) pieces.push_back(Play{cursor, stop.atMs});
        pieces.push_back(Hold{stop.atMs, stop.totalMs, std::move(stop.ids)});
        cursor = stop.atMs;
    }
    if (cursor < toMs) pieces.push_back(Play{cursor, toMs});
}

int64_t AnnotationExportTimeline::lengthOf(const Piece& piece) {
    if (const auto* play = std::get_if<Play>(&piece)) return std::max<int64_t>(play->toMs - play->fromMs, 0);
    return std::get<Hold>(piece).durationMs;
}

int64_t AnnotationExportTimeline::totalMs() const {
    // Holds of stored voice notes may be of any size: the sum stops at the 64-bit limit, which
    // the export refuses as too long.
    int64_t total = 0;
    for (const auto& piece : pieces)
        if (__builtin_add_overflow(total, lengthOf(piece), &total)) return std::numeric_limits<int64_t>::max();
    return total;
}

AnnotationExportTimeline::Moment AnnotationExportTimeline::moment(double t) const {
    Moment moment;
    if (pieces.empty()) return moment;
    double before = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        const double length = static_cast<double>(lengthOf(pieces[i]));
        // The last piece also covers times past the end, which are then held to its final frame or
        // completed stop.
        const bool covers = t < before + length || last;
        if (const auto* hold = std::get_if<Hold>(&pieces[i])) {
            if (covers) {
                moment.clockMs = hold->frameMs;
                moment.heldFrameMs = hold->frameMs;
                const double elapsed = std::min<double>(hold->durationMs, std::max(t - before, 0.0));
                // In the constructor's example, t = 5000 is 1000 ms into the hold, a progress of
                // 0.5. A hold without length counts as complete, which avoids dividing by zero.
                moment.stop = StopPhase{hold->ids, elapsed, hold->durationMs <= 0 ? 1.0 : elapsed / hold->durationMs};
                return moment;
            }
            moment.retired.insert(hold->ids.begin(), hold->ids.end());
        } else if (covers) {
            const auto& play = std::get<Play>(pieces[i]);
            // In the same example, t = 7000 has 6000 ms of pieces before it, so the clock reads
            // 4000 + 1000 = 5000.
            moment.clockMs = play.fromMs + static_cast<int64_t>(std::floor(std::min(length, std::max(t - before, 0.0))));
            return moment;
        }
        before += length;
    }
    return moment;
}

std::vector<std::shared_ptr<Annotation>> exportDrawings(const std::string& key, const std::optional<std::string>& gameId,
                                                        const std::vector<std::shared_ptr<Annotation>>& drawings) {
    const bool item = key.starts_with("item_");
    std::vector<std::shared_ptr<Annotation>> kept;
    for (const auto& drawing : drawings) {
        if (!drawing || drawing->angleId != key) continue;
        // Playlist item keys skip the game test. For other keys a drawing is dropped here only
        // when both games are known and differ.
        if (!item && drawing->gameId && gameId && *drawing->gameId != *gameId) continue;
        kept.push_back(drawing);
    }
    return kept;
}

std::vector<std::shared_ptr<Annotation>> footageDrawings(const std::string& gameId,
                                                         const std::vector<std::shared_ptr<Annotation>>& drawings) {
    return exportDrawings("angle_0", gameId, drawings);
}

std::vector<std::shared_ptr<Annotation>> customItemDrawings(const std::string& itemId,
                                                            const std::vector<std::shared_ptr<Annotation>>& drawings) {
    return exportDrawings(AnnotationSharedFields::playlistItemKey(itemId), std::nullopt, drawings);
}

} // namespace vantorel
