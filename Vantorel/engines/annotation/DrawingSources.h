#pragma once

#include "engines/annotation/cutout/PlayerCutout.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <QImage>
#include <QRectF>
#include <QSizeF>

namespace vantorel {

class PlayerMoveAnnotation;

// What the renderer asks of the hold runtime (the screen's freeze-frame holds).
class AnnotationHoldState {
public:
    virtual ~AnnotationHoldState() = default;
    // Whether playback is held frozen on the drawing at `atMs`.
    virtual bool isFrozen(const std::string& annotationId, int64_t atMs) const = 0;
    // The cut-out made for the move's cut-out source, if any.
    virtual const PlayerCutout* heldCutout(const PlayerMoveAnnotation& move) const = 0;
};

// The cut-out player's picture to draw with a move at a clock time, or null.
class DrawingCutoutSource {
public:
    virtual ~DrawingCutoutSource() = default;
    virtual const PlayerCutout* cutout(const PlayerMoveAnnotation& move, int64_t clockMs) const = 0;
};

// The enlarged picture inside a magnifier's lens.
struct LensContent {
    QImage image;
    QRectF rect; // where to draw it, drawing coordinates
};
class LensFrameSource {
public:
    virtual ~LensFrameSource() = default;
    // The current frame's region around `lens`'s centre, of its size over `zoomFactor` (below 1
    // counts as 1), and where to draw it so it shows enlarged; none without a frame.
    virtual std::optional<LensContent> lensContent(const QRectF& lens, double zoomFactor, QSizeF viewSize) const = 0;
};

// The move's picture while the hold runtime keeps it frozen on its stop; none otherwise.
const PlayerCutout* frozenCutout(const PlayerMoveAnnotation& move, const AnnotationHoldState& runtime, int64_t atMs);

// On screen: the hold runtime's frozen cut-outs.
class HoldCutoutSource final : public DrawingCutoutSource {
public:
    explicit HoldCutoutSource(const AnnotationHoldState& runtime) : runtime_(runtime) {}
    const PlayerCutout* cutout(const PlayerMoveAnnotation& move, int64_t clockMs) const override {
        return frozenCutout(move, runtime_, clockMs);
    }

private:
    const AnnotationHoldState& runtime_;
};

// In export: the pictures cut for the moves, shown while the clock lies on the cut-out frame.
class ExportCutoutSource final : public DrawingCutoutSource {
public:
    std::map<std::string, PlayerCutout> pictures; // by move id
    std::set<std::string> shownPlayers;           // moves whose players are shown
    bool suppressed = false;
    const PlayerCutout* cutout(const PlayerMoveAnnotation& move, int64_t clockMs) const override;
};

// Lens content cut from one picture that covers the drawing space (a decoded frame).
class FrameImageLensSource final : public LensFrameSource {
public:
    explicit FrameImageLensSource(QImage frame) : frame_(std::move(frame)) {}
    std::optional<LensContent> lensContent(const QRectF& lens, double zoomFactor, QSizeF viewSize) const override;

private:
    QImage frame_;
};

} // namespace vantorel
