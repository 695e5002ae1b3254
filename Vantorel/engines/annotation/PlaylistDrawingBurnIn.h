#pragma once

#include "engines/annotation/DrawingFrame.h"

#include <QSizeF>
#include <QTransform>

class QPainter;

namespace vantorel {

class Annotation;
class DrawingCutoutSource;
class DrawingSpriteCache;
class LensFrameSource;

// The one renderer of drawings, for the canvas on screen and for video export alike, so that
// both show the same picture. The painter is in drawing coordinates (the caller has scaled
// 1920 × 1080 onto its picture).
struct PlaylistDrawingBurnIn {
    // Draws one drawing: keyframe transform and opacity around the drawing's own drawing, the
    // frame dimming, the lens content and the measurement labels. Answers the keyframe
    // transform (identity when none) for the selection marks. With `sprites`, a drawing that
    // looks as it did puts down its kept picture (the same pixels, bar the rounding of blending).
    static QTransform draw(const Annotation& annotation, QPainter& painter, const DrawingFrame& frame,
                           const DrawingCutoutSource* cutouts, const LensFrameSource* lens, QSizeF viewSize,
                           DrawingSpriteCache* sprites = nullptr);
    // The keyframe transform and opacity of a drawing at the frame; none when nothing applies.
    static std::optional<std::pair<QTransform, double>> keyframeTransform(const Annotation& annotation,
                                                                          const DrawingFrame& frame);
};

} // namespace vantorel
