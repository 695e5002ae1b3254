#include "engines/annotation/DrawingSpriteCache.h"

#include "engines/annotation/CoverageFill.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

#include <QPaintDevice>
#include <QPainter>

namespace vantorel {
namespace {

// Device pixels added round a drawing's bounds at first, and how often a picture may grow.
constexpr int kFirstPadding = 8;
constexpr int kGrowths = 3;
// A drawing shown once and gone leaves its last key behind; past this many they are forgotten.
constexpr size_t kRememberedDrawings = 8192;

bool rimTouched(const QImage& image, const QRect& rect, const QRect& device) {
    const auto lit = [&](int x, int y) { return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]) != 0; };
    const int w = image.width(), h = image.height();
    if (rect.top() > device.top())
        for (int x = 0; x < w; ++x)
            if (lit(x, 0)) return true;
    if (rect.bottom() < device.bottom())
        for (int x = 0; x < w; ++x)
            if (lit(x, h - 1)) return true;
    if (rect.left() > device.left())
        for (int y = 0; y < h; ++y)
            if (lit(0, y)) return true;
    if (rect.right() < device.right())
        for (int y = 0; y < h; ++y)
            if (lit(w - 1, y)) return true;
    return false;
}

// How many of a run's first pixels lie over what they lay over before (`beneath`), their results
// copied from `result` on the way, eight at a time where the processor can: the rest is blended.
__attribute__((target("avx2"))) int copyWhileAlikeAvx2(uint* target, const QRgb* beneath, const QRgb* result, int count) {
    const __m256i all = _mm256_set1_epi32(-1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(beneath + i));
        if (!_mm256_testc_si256(_mm256_cmpeq_epi32(_mm256_loadu_si256(at), was), all)) return i;
        _mm256_storeu_si256(at, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(result + i)));
    }
    if (i == count) return i;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto* at = reinterpret_cast<int*>(target + i);
    const __m256i was = _mm256_maskload_epi32(reinterpret_cast<const int*>(beneath + i), lanes);
    if (!_mm256_testc_si256(_mm256_cmpeq_epi32(_mm256_maskload_epi32(at, lanes), was), all)) return i;
    _mm256_maskstore_epi32(at, lanes, _mm256_maskload_epi32(reinterpret_cast<const int*>(result + i), lanes));
    return count;
}

int copyWhileAlike(uint* target, const QRgb* beneath, const QRgb* result, int count) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return copyWhileAlikeAvx2(target, beneath, result, count);
    int i = 0;
    for (; i < count && target[i] == beneath[i]; ++i) target[i] = result[i];
    return i;
}

QRect firstRect(const QTransform& world, const QRectF& bounds, const QRect& device) {
    return world.mapRect(bounds).toAlignedRect().adjusted(-kFirstPadding, -kFirstPadding, kFirstPadding, kFirstPadding).intersected(device);
}

} // namespace

void DrawingSpriteCache::clear() {
    order_.clear();
    index_.clear();
    lastKey_.clear();
    lastPlace_.clear();
    refused_.clear();
    bytes_ = 0;
    remembered_ = 0;
}

void DrawingSpriteCache::draw(QPainter& painter, const std::string& drawingId, const std::string& key,
                              const QRectF& bounds, const std::function<void(QPainter&)>& paint) {
    // Pictures are put down pixel for pixel: a painter at another pixel density, clipped or
    // compositing otherwise draws directly.
    const QPaintDevice* device = painter.device();
    if (!device || device->devicePixelRatioF() != 1 || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return paint(painter);

    ++uses_;
    if (const auto it = index_.find(key); it != index_.end()) {
        it->second->lastUse = uses_;
        order_.splice(order_.begin(), order_, it->second);
        lastKey_[drawingId] = key;
        return putDown(painter, *it->second, true);
    }
    if (lastKey_.size() > kRememberedDrawings) lastKey_.clear();
    std::string& last = lastKey_[drawingId];
    if (last != key) { // changed since the last frame: it may be moving
        last = key;
        return paint(painter);
    }
    // A picture the cache had no room for is not made again until room is made.
    if (refused_.contains(key)) return paint(painter);
    Sprite sprite;
    sprite.key = key;
    sprite.lastUse = uses_;
    if (!render(painter, bounds, paint, sprite)) return paint(painter);
    putDown(painter, sprite, false); // not kept yet: it remembers nothing
    if (!makeRoom(sprite.bytes())) {
        if (refused_.size() > kRememberedDrawings) refused_.clear();
        refused_.insert(key);
        return;
    }
    keep(std::move(sprite));
}

bool DrawingSpriteCache::render(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& paint,
                                Sprite& sprite) const {
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    const QTransform world = painter.worldTransform();
    const QRect around = world.mapRect(bounds).toAlignedRect();
    for (int growth = 0, padding = kFirstPadding; growth <= kGrowths; ++growth, padding = padding * 4) {
        const QRect rect = growth == 0          ? firstRect(world, bounds, device)
                           : growth == kGrowths ? device
                                                : around.adjusted(-padding, -padding, padding, padding).intersected(device);
        if (rect.isEmpty()) return false;
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return false;
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(painter.renderHints());
            p.setFont(painter.font());
            p.setPen(painter.pen());
            p.setBrush(painter.brush());
            p.setOpacity(painter.opacity());
            p.setTransform(world * QTransform::fromTranslate(-rect.left(), -rect.top()));
            paint(p);
        }
        if (rect == device || !rimTouched(image, rect, device)) {
            sprite.lit = LitPixels::of(image, image.size());
            sprite.origin = rect.topLeft();
            return true;
        }
    }
    return false;
}

void DrawingSpriteCache::putDown(QPainter& painter, Sprite& sprite, bool remember) {
    QPaintDevice* device = painter.device();
    auto* image = device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied) {
        // Another kind of picture: the painter puts the picture down whole.
        const QImage whole = sprite.lit.image();
        painter.save();
        painter.resetTransform();
        painter.setOpacity(1); // the picture holds the painter's opacity already
        painter.drawImage(sprite.origin, whole);
        painter.restore();
        return;
    }
    // The raster engine writes into the picture's pixels as it paints; so does this.
    auto* pixels = reinterpret_cast<uint*>(const_cast<uchar*>(image->constBits()));
    const qsizetype line = image->bytesPerLine() / 4;
    const int width = image->width(), height = image->height();
    const size_t count = sprite.lit.pixels.size();
    // A still drawing mostly lies over what it lay over the frame before: what came of it then
    // comes of it again, for the cost of comparing and copying instead of blending. A picture
    // partly off the frame is blended as it comes.
    const bool within = QRect(0, 0, width, height).contains(QRect(sprite.origin, sprite.lit.size));
    const bool compare = remember && within && sprite.beneath.size() == count;
    if (remember && within && !compare && remembered_ + 2 * qsizetype(count * sizeof(QRgb)) <= budget_ / 2) {
        sprite.beneath = std::vector<QRgb>(count);
        sprite.result = std::vector<QRgb>(count);
        remembered_ += sprite.rememberedBytes();
    }
    if (remember && within && sprite.beneath.size() == count) {
        QRgb* beneath = sprite.beneath.data();
        QRgb* result = sprite.result.data();
        sprite.lit.forEachRun([&](const LitPixels::Run& run, const QRgb* from) {
            uint* target = pixels + (sprite.origin.y() + run.y) * line + sprite.origin.x() + run.x;
            const int alike = compare ? copyWhileAlike(target, beneath, result, run.length) : 0;
            if (alike < run.length) {
                const size_t bytes = size_t(run.length - alike) * sizeof(QRgb);
                std::memcpy(beneath + alike, target + alike, bytes);
                blendPixels(target + alike, from + alike, run.length - alike);
                std::memcpy(result + alike, target + alike, bytes);
            }
            beneath += run.length;
            result += run.length;
        });
        return;
    }
    sprite.lit.forEachRun([&](const LitPixels::Run& run, const QRgb* from) {
        const int y = sprite.origin.y() + run.y;
        int x = sprite.origin.x() + run.x, length = run.length, skip = 0;
        if (x < 0) skip = -x;
        if (x + length > width) length = width - x;
        if (y >= 0 && y < height && length > skip)
            blendPixels(pixels + y * line + x + skip, from + skip, length - skip);
    });
}

bool DrawingSpriteCache::placedAsBefore(const std::string& drawingId, const QTransform& place) {
    if (lastPlace_.size() > kRememberedDrawings) lastPlace_.clear();
    const auto [it, first] = lastPlace_.try_emplace(drawingId, place);
    if (first || it->second == place) return true;
    it->second = place;
    lastKey_.erase(drawingId); // moving: its next key starts the count of frames alike afresh
    return false;
}

bool DrawingSpriteCache::makeRoom(qsizetype bytes) {
    // A frame draws about as many times as there are drawings the cache has seen: a picture put
    // down within two frames' draws is still wanted, so it stays and the new one is not made.
    const uint64_t recent = 2 * static_cast<uint64_t>(std::max(order_.size(), lastKey_.size())) + 2;
    while (!order_.empty() && bytes_ + bytes > budget_) {
        if (uses_ - order_.back().lastUse < recent) return false;
        bytes_ -= order_.back().bytes();
        remembered_ -= order_.back().rememberedBytes();
        index_.erase(order_.back().key);
        order_.pop_back();
        refused_.clear();
    }
    return bytes_ + bytes <= budget_;
}

void DrawingSpriteCache::keep(Sprite sprite) {
    ++made_;
    bytes_ += sprite.bytes();
    order_.push_front(std::move(sprite));
    index_[order_.front().key] = order_.begin();
}

} // namespace vantorel
