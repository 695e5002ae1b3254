/*
 * Picks the cut-out picture drawn with a player move and cuts the enlarged picture for a
 * magnifier's lens. A frozen cut-out hangs on the hold runtime, an exported one on the prepared
 * pictures and the clock. Where there is nothing to draw, the cut-outs come back null and the lens
 * content empty.
 */
#include "engines/annotation/DrawingSources.h"

#include "engines/annotation/kinds/PlayerMoveAnnotation.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr QSizeF kDrawingSpace(1920, 1080);

} // namespace

const PlayerCutout* frozenCutout(const PlayerMoveAnnotation& move, const AnnotationHoldState& runtime, int64_t atMs) {
    const PlayerCutout* held = runtime.heldCutout(move);
    if (!move.cutout || !runtime.isFrozen(move.id(), atMs)) return nullptr;
    return held;
}

const PlayerCutout* ExportCutoutSource::cutout(const PlayerMoveAnnotation& move, int64_t clockMs) const {
    if (!move.cutout || suppressed || !shownPlayers.contains(move.id())) return nullptr;
    const auto it = pictures.find(move.id());
    if (it == pictures.end()) return nullptr;
    const double from = static_cast<double>(move.cutout->frameMs - 1);
    const double length = move.cutout->frameDurationMs.value_or(PlayerCutoutSource::kDefaultFrameDurationMs);
    const auto clock = static_cast<double>(clockMs);
    // The end is exclusive: with frameMs 1000 and a duration of 40, clocks 999 to 1038 show the
    // picture.
    return clock >= from && clock < from + length ? &it->second : nullptr;
}

std::optional<LensContent> FrameImageLensSource::lensContent(const QRectF& lens, double zoomFactor, QSizeF) const {
    if (frame_.isNull() || lens.isEmpty()) return std::nullopt;
    const double zoom = std::max(zoomFactor, 1.0);
    const double sx = frame_.width() / kDrawingSpace.width(), sy = frame_.height() / kDrawingSpace.height();
    const QPointF c = lens.center();
    const QSizeF regionSize = lens.size() / zoom;
    // The region, kept to the picture: the part that falls off the frame has nothing to show.
    const QRectF region = QRectF(c - QPointF(regionSize.width() / 2, regionSize.height() / 2), regionSize)
                              .intersected(QRectF(QPointF(0, 0), kDrawingSpace));
    if (region.isEmpty()) return std::nullopt;
    const QRect pixels = QRectF(region.x() * sx, region.y() * sy, region.width() * sx, region.height() * sy).toAlignedRect();
    // Scaled about the lens centre, a clipped region keeps its place: a lens 200 wide centred at x
    // 20 with zoom 2 takes -30 to 70, cut to 0 to 70, and shows it from -20 to 120.
    const QRectF shown(c + (region.topLeft() - c) * zoom, region.size() * zoom);
    return LensContent{frame_.copy(pixels), shown};
}

} // namespace vantorel
