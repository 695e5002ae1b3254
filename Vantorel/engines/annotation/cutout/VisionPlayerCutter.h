#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QRect>

#include "engines/annotation/cutout/PlayerCutting.h"

namespace vantorel {

class PersonSegmenter;

// The image steps of a cut-out: a loop rasterised into a grey mask (non-zero winding,
// antialiased), and a working image with a soft person mask turned into the cut-out picture,
// its rectangle and traced outline (frame pixels).
namespace CutoutCompositing {
std::optional<std::vector<uint8_t>> polygonMask(const std::vector<QPointF>& points, int width, int height);
struct Composed {
    QImage image;
    QRectF rect;
    std::vector<QPointF> outline;
};
std::optional<Composed> compose(const QImage& working, const std::vector<uint8_t>& mask, const QRectF& window,
                                int frameWidth, int frameHeight);
} // namespace CutoutCompositing

// Lifts one player out of a still frame with person segmentation: around a seed (the person
// under it, checked to look like one standing player) or inside a loop (the people filling it,
// else the loop itself), and measures the frame's floor depth. Stateless; any thread.
class VisionPlayerCutter final : public PlayerCutting {
public:
    static constexpr int kFewestOutlinePoints = 24, kMostOutlinePoints = 600;
    static constexpr double kOutlineSpacing = 8;

    explicit VisionPlayerCutter(std::shared_ptr<const PersonSegmenter> segmenter = nullptr);

    std::optional<PlayerCutout> cutout(const PlayerCutRequest& request, const QImage& frame) const override;
    std::optional<PlayerCutout> cutAroundSeed(QPointF seed, const std::optional<std::vector<QPointF>>& loop,
                                              const std::optional<FloorDepth>& depth, const QImage& frame) const;
    std::optional<PlayerCutout> cutInsideOutline(const std::vector<QPointF>& loop, const std::optional<FloorDepth>& depth,
                                                 const QImage& frame) const;
    FloorDepth estimateFloorDepth(const QImage& frame) const;

    // The part of the frame a cut looks at, scaled by 2: what segmentation sees.
    static QImage workingImage(const QImage& frame, const QRect& window);
    // A quarter of the frame wide, half high, centred on the seed and kept inside the frame.
    static QRect seedWindow(QPointF seed, QSize frame);
    // The loop's box grown by half its size and 4 pixels each way, inside the frame; none below 2 × 2.
    static std::optional<QRect> loopWindow(const std::vector<QPointF>& loop, QSize frame);
    // A closed loop evenly resampled, one point about every 8 units, 24 to 600 points; fewer than
    // three points come back unchanged.
    static std::vector<QPointF> resampledOutline(const std::vector<QPointF>& loop);

private:
    std::optional<PlayerCutout> finish(const CutoutCompositing::Composed& composed, const QImage& frame,
                                       const std::optional<FloorDepth>& depth) const;

    std::shared_ptr<const PersonSegmenter> segmenter_;
};

} // namespace vantorel
