#include "engines/annotation/DrawingSpriteCache.h"

#include "engines/annotation/CoverageFill.h"

#include <algorithm>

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
}

void DrawingSpriteCache::draw(QPainter& painter, const std::string& drawingId, const std::string& key,
                              const QRectF& bounds, const std::function<void(QPainter&)>& paint) {
    draw(painter, drawingId, key, [&bounds] { return bounds; }, paint);
}

void DrawingSpriteCache::draw(QPainter& painter, const std::string& drawingId, const std::string& key,
                              const std::function<QRectF()>& bounds, const std::function<void(QPainter&)>& paint) {
    // Pictures are put down pixel for pixel: a painter at another pixel density, clipped or
    // compositing otherwise draws directly.
    const QPaintDevice* device = painter.device();
    if (!device || device->devicePixelRatioF() != 1 || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return paint(painter);

    const auto blit = [&painter](const Sprite& sprite) { putDown(painter, sprite); };
    ++uses_;
    if (const auto it = index_.find(key); it != index_.end()) {
        it->second->lastUse = uses_;
        order_.splice(order_.begin(), order_, it->second);
        lastKey_[drawingId] = key;
        return blit(*it->second);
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
    if (!render(painter, bounds(), paint, sprite)) return paint(painter);
    blit(sprite);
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

void DrawingSpriteCache::putDown(QPainter& painter, const Sprite& sprite) {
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
    blendLitPixels(pixels, image->bytesPerLine() / 4, image->size(), sprite.origin, sprite.lit);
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
