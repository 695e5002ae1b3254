/*
 * Cuts a player out of a frame by turning a person mask, a drawn loop or both into one grey mask
 * and compositing the picture through it. Points arrive in a 1920 × 1080 reference space, become
 * frame pixels, then positions in a window of the frame enlarged twofold, where segmentation and
 * masking work. Compositing goes back to frame pixels and the last step to reference units. A
 * failed segmentation ends the cut around a seed, while the cut inside a loop goes on with the
 * loop's own shape.
 */
#include "engines/annotation/cutout/VisionPlayerCutter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QPainter>
#include <QPainterPath>

#include "platform/vision/PersonSegmenter.h"
#include "vision/FloorSamples.h"
#include "vision/MaskOutline.h"

namespace vantorel {

namespace {

constexpr double kReferenceWidth = 1920, kReferenceHeight = 1080;
constexpr double kWorkingScale = 2;
// Alpha values out of 255 that a pixel must exceed. The lower one sizes the picture's box, so soft
// edges stay in it; the higher one picks the pixels the outline is traced from.
constexpr int kOpaqueAlpha = 16, kOutlineAlpha = 64;
constexpr double kLoopFill = 0.2; // of the loop a person must fill to give the cut its shape

// Each axis scales on its own: reference x 960 becomes 640 in a frame 1280 wide.
QPointF toFrame(QPointF reference, QSize frame) {
    return {reference.x() * frame.width() / kReferenceWidth, reference.y() * frame.height() / kReferenceHeight};
}

// A frame point in an image of `size` showing `window` of the frame.
QPointF intoWindow(QPointF framePoint, const QRect& window, QSize size) {
    // With a window at x 480, 480 wide, shown 960 wide, frame x 600 becomes 240. Points outside
    // the window give values outside the image, so callers that index pixels must check the range.
    return {(framePoint.x() - window.x()) / window.width() * size.width(),
            (framePoint.y() - window.y()) / window.height() * size.height()};
}

// Multiplies two masks as fractions of 255, so a pixel stays only as far as both let it. Adding
// 127 rounds to nearest: 255 × 128 gives 128 again. `b` must be at least as long as `a`.
std::vector<uint8_t> multiplied(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint8_t> result(a.size());
    for (size_t i = 0; i < a.size(); ++i) result[i] = uint8_t((int(a[i]) * int(b[i]) + 127) / 255);
    return result;
}

std::vector<GeoPoint> geoPoints(const std::vector<QPointF>& points) {
    std::vector<GeoPoint> result;
    for (const QPointF& p : points) result.push_back({p.x(), p.y()});
    return result;
}

} // namespace

// ---- Compositing ----

namespace CutoutCompositing {

// Without points the mask comes back all zero; only a size of zero or less gives none.
std::optional<std::vector<uint8_t>> polygonMask(const std::vector<QPointF>& points, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    QImage raster(width, height, QImage::Format_Grayscale8);
    raster.fill(0);
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Keeps areas filled where a hand-drawn loop overlaps itself in the same direction; the
    // default odd-even rule would leave holes there.
    path.setFillRule(Qt::WindingFill);
    if (!points.empty()) {
        path.moveTo(points.front());
        for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        path.closeSubpath();
    }
    painter.fillPath(path, Qt::white);
    painter.end();
    std::vector<uint8_t> mask(size_t(width) * height);
    // Copied row by row because QImage may pad each row, while the mask is packed without gaps.
    for (int y = 0; y < height; ++y) std::copy_n(raster.constScanLine(y), width, mask.begin() + size_t(y) * width);
    return mask;
}

// Multiplies the mask into the working image's alpha, crops to what stays visible, then traces a
// thickened copy of the shape for the outline. The mask must have exactly one byte per working
// pixel. If nothing can be traced, the picture is still returned, with an empty outline.
std::optional<Composed> compose(const QImage& working, const std::vector<uint8_t>& mask, const QRectF& window,
                                int frameWidth, int frameHeight) {
    const int w = working.width(), h = working.height();
    if (w <= 0 || h <= 0 || mask.size() != size_t(w) * h) return std::nullopt;
    // Not premultiplied, so the alpha can be changed below without rescaling the colours.
    QImage blended = working.convertToFormat(QImage::Format_ARGB32);
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(blended.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = qAlpha(row[x]) * mask[size_t(y) * w + x] / 255;
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
            if (alpha > kOpaqueAlpha) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    // Still -1 when no pixel passed the alpha limit, so there is nothing to crop.
    if (maxX < 0) return std::nullopt;
    const QRect box(minX, minY, maxX - minX + 1, maxY - minY + 1);
    Composed result;
    result.image = blended.copy(box).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Frame pixels per working pixel, 0.5 for an image enlarged twofold.
    const double sx = window.width() / w, sy = window.height() / h;
    // Three reference units in working pixels, at least 1. A 1920 × 1080 frame enlarged twofold
    // gives 3 × 1 / 0.5 = 6, a 1280 × 720 one gives 4.
    const int r = std::max(1, int(std::lround(3 * std::max((frameWidth / kReferenceWidth) / sx, (frameHeight / kReferenceHeight) / sy))));
    // Leaves room for the shape to grow by r plus one empty pixel, except where the image ends.
    // Working on this region alone spares the rest of the image.
    const QRect region = box.adjusted(-(r + 1), -(r + 1), r + 1, r + 1).intersected(QRect(0, 0, w, h));
    ByteMask solid(size_t(region.width()) * region.height(), 0);
    for (int y = 0; y < region.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(blended.constScanLine(region.y() + y));
        for (int x = 0; x < region.width(); ++x) solid[size_t(y) * region.width() + x] = qAlpha(row[region.x() + x]) > kOutlineAlpha;
    }
    const ByteMask thick = MaskOutline::dilate(solid, region.width(), region.height(), r);
    std::vector<GeoPoint> contour;
    if (const auto piece = MaskOutline::largestComponent(thick, region.width(), region.height()))
        contour = MaskOutline::traceBoundary(*piece, region.width(), region.height());
    // The rectangle comes from the cropped box, not the wider region, so it fits the picture
    // exactly; the outline may reach beyond it.
    result.rect = QRectF(window.x() + box.x() * sx, window.y() + box.y() * sy, box.width() * sx, box.height() * sy);
    // Adds the region's offset and half a pixel to reach the pixel's centre. With the window at
    // 480, the region at 95 and a contour x of 10, the result is 480 + 105.5 × 0.5 = 532.75.
    for (const GeoPoint& p : contour)
        result.outline.emplace_back(window.x() + (p.x + region.x() + 0.5) * sx, window.y() + (p.y + region.y() + 0.5) * sy);
    return result;
}

} // namespace CutoutCompositing

// ---- The cutter ----

VisionPlayerCutter::VisionPlayerCutter(std::shared_ptr<const PersonSegmenter> segmenter)
    : segmenter_(segmenter ? std::move(segmenter) : PersonSegmenter::shared()) {}

QImage VisionPlayerCutter::workingImage(const QImage& frame, const QRect& window) {
    const QImage crop = window == frame.rect() ? frame : frame.copy(window);
    if (crop.isNull()) return {};
    return crop.scaled(crop.size() * kWorkingScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Near an edge the window is pushed back inside rather than cut smaller. In a 1920 × 1080 frame it
// is 480 × 540; a seed at (100, 540) would start it at x -140, so it starts at (0, 270) and the
// seed is off centre.
QRect VisionPlayerCutter::seedWindow(QPointF seed, QSize frame) {
    const QPointF q = toFrame(seed, frame);
    const int W = frame.width(), H = frame.height();
    const double w = std::lround(W / 4.0), h = std::lround(H / 2.0);
    double x = q.x() - w / 2, y = q.y() - h / 2;
    x = x < 0 ? 0 : std::min(x, std::max(0.0, W - w));
    y = y < 0 ? 0 : std::min(y, std::max(0.0, H - h));
    return QRect(int(std::lround(x)), int(std::lround(y)), int(std::min<double>(w, W)), int(std::min<double>(h, H)));
}

std::optional<QRect> VisionPlayerCutter::loopWindow(const std::vector<QPointF>& loop, QSize frame) {
    if (loop.empty()) return std::nullopt;
    QPointF low = toFrame(loop.front(), frame), high = low;
    for (const QPointF& p : loop) {
        const QPointF f = toFrame(p, frame);
        low = {std::min(low.x(), f.x()), std::min(low.y(), f.y())};
        high = {std::max(high.x(), f.x()), std::max(high.y(), f.y())};
    }
    // A loop from 100 to 140 grows by 24 on each side, to 76 and 164. QRect's corner points are
    // inclusive, hence the -1 below, which makes the width 88.
    const double gx = (high.x() - low.x()) / 2 + 4, gy = (high.y() - low.y()) / 2 + 4;
    const QRect grown = QRect(QPoint(int(std::floor(low.x() - gx)), int(std::floor(low.y() - gy))),
                              QPoint(int(std::ceil(high.x() + gx)) - 1, int(std::ceil(high.y() + gy)) - 1))
                            .intersected(QRect(QPoint(0, 0), frame));
    if (grown.width() < 2 || grown.height() < 2) return std::nullopt;
    return grown;
}

// Tries the seed first unless a loop is given without keeping to the body. When that fails, a loop
// is still cut by its own area; without one there is nothing to fall back on.
std::optional<PlayerCutout> VisionPlayerCutter::cutout(const PlayerCutRequest& request, const QImage& frame) const {
    if (!request.outline || request.keepingToTheBody) {
        if (auto cut = cutAroundSeed(request.seed, request.outline, request.depth, frame)) return cut;
        if (!request.outline) return std::nullopt;
    }
    return cutInsideOutline(*request.outline, request.depth, frame);
}

std::optional<PlayerCutout> VisionPlayerCutter::cutAroundSeed(QPointF seed, const std::optional<std::vector<QPointF>>& loop,
                                                              const std::optional<FloorDepth>& depth,
                                                              const QImage& frame) const {
    if (frame.isNull()) return std::nullopt;
    const QRect window = seedWindow(seed, frame.size());
    const QImage working = workingImage(frame, window);
    if (working.isNull()) return std::nullopt;
    const QPointF seedInFrame = toFrame(seed, frame.size());
    // Only the people the seed can reach are segmented.
    const auto map = segmenter_->instancesAround(working, intoWindow(seedInFrame, window, working.size()));
    if (!map || map->width <= 0 || map->height <= 0) return std::nullopt;
    // The person under the seed, else above, left, right or below it.
    const QPointF m = intoWindow(seedInFrame, window, QSize(map->width, map->height));
    // The map may differ in size from the working image, so the seed is placed in the map's own
    // pixels. Label 0 means no person, and the first other label along the steps wins, so their
    // order matters.
    const int mx = int(m.x()), my = int(m.y());
    int person = 0;
    for (const QPoint& step : PersonSegmenter::kSeedSteps) {
        const int x = mx + step.x(), y = my + step.y();
        if (x < 0 || y < 0 || x >= map->width || y >= map->height) continue;
        if (const int label = map->labels[size_t(y) * map->width + x]) {
            person = label;
            break;
        }
    }
    if (!person) return std::nullopt;
    const auto soft = segmenter_->softMask(working, *map, {person});
    if (!soft) return std::nullopt;
    // Without a pose model no skeleton refines the mask: it is used as segmented.
    std::vector<uint8_t> mask = MaskOutline::smooth(*soft, working.width(), working.height());
    // The loop only trims the person found under the seed; it never adds pixels to the mask.
    if (loop) {
        std::vector<QPointF> inWorking;
        for (const QPointF& p : *loop) inWorking.push_back(intoWindow(toFrame(p, frame.size()), window, working.size()));
        if (const auto raster = CutoutCompositing::polygonMask(inWorking, working.width(), working.height()))
            mask = multiplied(mask, *raster);
    }
    const auto composed = CutoutCompositing::compose(working, mask, window, frame.width(), frame.height());
    if (!composed) return std::nullopt;
    if (!loop) {
        // It must look like one standing player.
        const QRectF& r = composed->rect;
        // In a 1920 × 1080 frame the cut must be at least 43.2 pixels high, at most 336 wide (0.7
        // of the 480 window) and no wider than high. A cut trimmed by a loop skips this test.
        if (r.width() > r.height() || r.height() < 0.04 * frame.height() || r.width() > 0.7 * window.width())
            return std::nullopt;
    }
    return finish(*composed, frame, depth);
}

std::optional<PlayerCutout> VisionPlayerCutter::cutInsideOutline(const std::vector<QPointF>& loop,
                                                                 const std::optional<FloorDepth>& depth,
                                                                 const QImage& frame) const {
    if (frame.isNull()) return std::nullopt;
    const auto window = loopWindow(loop, frame.size());
    if (!window) return std::nullopt;
    const QImage working = workingImage(frame, *window);
    if (working.isNull()) return std::nullopt;
    std::vector<QPointF> inWorking;
    for (const QPointF& p : loop) inWorking.push_back(intoWindow(toFrame(p, frame.size()), *window, working.size()));
    const auto polygon = CutoutCompositing::polygonMask(inWorking, working.width(), working.height());
    if (!polygon) return std::nullopt;
    // The loop's own shape stands unless the people found below replace it.
    std::vector<uint8_t> mask = *polygon;
    if (const auto map = segmenter_->instances(working); map && map->width > 0 && map->height > 0) {
        std::vector<QPointF> inMap;
        const double kx = double(map->width) / working.width(), ky = double(map->height) / working.height();
        for (const QPointF& p : inWorking) inMap.emplace_back(p.x() * kx, p.y() * ky);
        const auto raster = CutoutCompositing::polygonMask(inMap, map->width, map->height);
        std::map<int, std::pair<int, int>> counts; // person → (pixels, inside the loop)
        for (size_t i = 0; i < map->labels.size(); ++i)
            if (const int label = map->labels[i]) {
                auto& [total, inside] = counts[label];
                ++total;
                // The antialiased edge counts as inside from about half coverage.
                if (raster && (*raster)[i] >= 128) ++inside;
            }
        std::set<int> chosen;
        int most = 0, mostLabel = 0;
        for (const auto& [label, c] : counts) {
            // Takes everyone with at least half their pixels in the loop. Someone with 300 of 1000
            // inside fails this, but is still added below if nobody has more inside; on a tie the
            // lower label wins.
            if (2 * c.second >= c.first) chosen.insert(label);
            if (c.second > most) most = c.second, mostLabel = label;
        }
        if (most > 0) chosen.insert(mostLabel);
        if (!chosen.empty())
            if (const auto soft = segmenter_->softMask(working, *map, chosen)) {
                const auto people = multiplied(MaskOutline::smooth(*soft, working.width(), working.height()), *polygon);
                // For a loop of 10,000 pixels the people must cover 2,000; with fewer the whole
                // loop is cut out.
                const int loopPixels = MaskOutline::countSetPixels(*polygon);
                // People filling a fifth of the loop or more give the cut their shape.
                if (loopPixels > 0 && MaskOutline::countSetPixels(people) >= kLoopFill * loopPixels) mask = people;
            }
    }
    const auto composed = CutoutCompositing::compose(working, mask, *window, frame.width(), frame.height());
    if (!composed) return std::nullopt;
    return finish(*composed, frame, depth);
}

std::optional<PlayerCutout> VisionPlayerCutter::finish(const CutoutCompositing::Composed& composed, const QImage& frame,
                                                       const std::optional<FloorDepth>& depth) const {
    const double kx = kReferenceWidth / frame.width(), ky = kReferenceHeight / frame.height(); // frame pixels → reference
    PlayerCutout cut;
    cut.image = composed.image;
    cut.rect = QRectF(composed.rect.x() * kx, composed.rect.y() * ky, composed.rect.width() * kx, composed.rect.height() * ky);
    std::vector<QPointF> outline;
    for (const QPointF& p : composed.outline) outline.emplace_back(p.x() * kx, p.y() * ky);
    // Resampled after the change to reference units, so the point spacing does not depend on the
    // frame's resolution.
    cut.outline = resampledOutline(outline);
    // A depth passed in saves a second segmentation pass, this one over the whole enlarged frame.
    cut.depth = depth ? *depth : estimateFloorDepth(frame);
    return cut;
}

std::vector<QPointF> VisionPlayerCutter::resampledOutline(const std::vector<QPointF>& loop) {
    std::vector<QPointF> result;
    for (const GeoPoint& p : MaskOutline::resample(geoPoints(loop), kFewestOutlinePoints, kMostOutlinePoints, kOutlineSpacing))
        result.emplace_back(p.x, p.y);
    return result;
}

// Turns each person found into a pair of feet position and height, and fits the floor depth to
// them. Boxes are halved first, because the search ran on the enlarged frame. A null frame or one
// without people still reaches the fit, with an empty list.
FloorDepth VisionPlayerCutter::estimateFloorDepth(const QImage& frame) const {
    std::vector<FloorSamples::Sample> samples;
    // The detector measures people at every size from its own window up, so one search of the
    // whole frame at twice its size finds whom six overlapping tiles would, for little over half
    // the work.
    if (const QImage scaled = frame.isNull() ? QImage() : workingImage(frame, frame.rect()); !scaled.isNull())
        for (const QRectF& box : segmenter_->people(scaled))
            FloorSamples::addPerson(samples, {box.x() / kWorkingScale, box.y() / kWorkingScale,
                                              box.width() / kWorkingScale, box.height() / kWorkingScale});
    std::vector<PlayerSighting> sightings;
    // Samples are in frame pixels, so the frame's height is needed to convert them; the fit below
    // expects the reference height.
    for (const auto& [feetY, height] : FloorSamples::inReferenceSpace(samples, frame.isNull() ? 1080 : frame.height()))
        sightings.push_back({feetY, height});
    return FloorDepth::fit(sightings, kReferenceHeight);
}

} // namespace vantorel
