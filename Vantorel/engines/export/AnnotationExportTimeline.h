#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engines/annotation/AnnotationHoldCue.h"

namespace vantorel {

class Annotation;

// A segment's footage cut into pieces that play or stand still on one frame while drawings
// perform their holds, for a movie that cannot pause. Times are drawing-clock milliseconds.
struct AnnotationExportTimeline {
    struct Play {
        int64_t fromMs = 0;
        int64_t toMs = 0;
        bool operator==(const Play&) const = default;
    };
    struct Hold {
        int64_t frameMs = 0;
        int64_t durationMs = 0;
        std::set<std::string> ids;
        bool operator==(const Hold&) const = default;
    };
    using Piece = std::variant<Play, Hold>;

    // What an output time shows.
    struct Moment {
        int64_t clockMs = 0;
        std::optional<StopPhase> stop;
        std::optional<int64_t> heldFrameMs;
        std::set<std::string> retired; // drawings whose hold is wholly over
        bool operator==(const Moment&) const = default;
    };

    std::vector<Piece> pieces;

    AnnotationExportTimeline() = default;
    explicit AnnotationExportTimeline(std::vector<Piece> pieces) : pieces(std::move(pieces)) {}
    // Every drawing holds at most once, in the order of the frames it starts on.
    AnnotationExportTimeline(const std::vector<std::shared_ptr<Annotation>>& drawings, int64_t fromMs, int64_t toMs,
                             bool animateKeyframes);

    // `outputMs` since the segment's start in the movie.
    Moment moment(double outputMs) const;
    // Output length of a piece, and of them all.
    static int64_t lengthOf(const Piece& piece);
    int64_t totalMs() const;

    bool operator==(const AnnotationExportTimeline&) const = default;
};

// The drawings of a drawing key: a game's first camera angle ("angle_0", drawings of other games
// left out; one without a game is kept) or a playlist item ("item_playlist_" + its id).
std::vector<std::shared_ptr<Annotation>> exportDrawings(const std::string& key, const std::optional<std::string>& gameId,
                                                        const std::vector<std::shared_ptr<Annotation>>& drawings);
std::vector<std::shared_ptr<Annotation>> footageDrawings(const std::string& gameId,
                                                         const std::vector<std::shared_ptr<Annotation>>& drawings);
std::vector<std::shared_ptr<Annotation>> customItemDrawings(const std::string& itemId,
                                                            const std::vector<std::shared_ptr<Annotation>>& drawings);

} // namespace vantorel
