#include "engines/annotation/DrawingSpriteCache.h"

#include "engines/annotation/raster/CoverageFill.h"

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
    seen_.clear();
    seenAt_.clear();
    latest_ = 0;
    keyed_ = placed_ = 0;
    refused_.clear();
    bytes_ = 0;
    ++evictions_;
}

void DrawingSpriteCache::draw(QPainter& painter, const std::string& drawingId, const std::string& key,
                              const QRectF& bounds, Paint paint) {
    draw(painter, drawingId, key, [&bounds] { return bounds; }, paint);
}

void DrawingSpriteCache::draw(QPainter& painter, const std::string& drawingId, const std::string& key,
                              Borrowed<QRectF()> bounds, Paint paint) {
    // Pictures are put down pixel for pixel: a painter at another pixel density, clipped or
    // compositing otherwise draws directly.
    const QPaintDevice* device = painter.device();
    if (!device || device->devicePixelRatioF() != 1 || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return paint(painter);

    const auto blit = [&painter](const Sprite& sprite) { putDown(painter, sprite); };
    ++uses_;
    Seen* seen = &this->seen(drawingId);
    // The picture this drawing was last put down from answers most draws without hashing the key.
    auto hit = seen->spriteEvictions == evictions_ && seen->sprite->key == key ? seen->sprite : order_.end();
    if (hit == order_.end())
        if (const auto it = index_.find(key); it != index_.end()) hit = it->second;
    if (hit != order_.end()) {
        hit->lastUse = uses_;
        order_.splice(order_.begin(), order_, hit);
        if (seen->keyOfSprite != hit->serial) {
            remember(*seen, key);
            seen->keyOfSprite = hit->serial;
        }
        seen->sprite = hit;
        seen->spriteEvictions = evictions_;
        return blit(*hit);
    }
    if (keyed_ > kRememberedDrawings) {
        forgetKeys();
        seen = &this->seen(drawingId);
    }
    const bool changed = seen->key != key;
    remember(*seen, key);
    if (changed) return paint(painter); // changed since the last frame: it may be moving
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
    seen->sprite = order_.begin();
    seen->spriteEvictions = evictions_;
    seen->keyOfSprite = order_.begin()->serial;
}

bool DrawingSpriteCache::render(QPainter& painter, const QRectF& bounds, Paint paint, Sprite& sprite) const {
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
    if (placed_ > kRememberedDrawings) forgetPlaces();
    Seen& seen = this->seen(drawingId);
    if (!seen.placed) {
        seen.placed = true;
        seen.place = place;
        ++placed_;
        return true;
    }
    if (seen.place == place) return true;
    seen.place = place;
    if (seen.keyed) { // moving: its next key starts the count of frames alike afresh
        seen.keyed = false;
        seen.key.clear();
        seen.keyOfSprite = 0;
        --keyed_;
    }
    return false;
}

DrawingSpriteCache::Seen& DrawingSpriteCache::seen(const std::string& drawingId) {
    // A still drawing is placed and then drawn: the same drawing again, or the one seen after it.
    for (size_t i = latest_, end = std::min(latest_ + 2, seen_.size()); i < end; ++i)
        if (seen_[i].drawingId == drawingId) return seen_[latest_ = i];
    const auto [at, added] = seenAt_.try_emplace(drawingId, seen_.size());
    if (added) seen_.emplace_back().drawingId = drawingId;
    return seen_[latest_ = at->second];
}

void DrawingSpriteCache::remember(Seen& seen, const std::string& key) {
    if (!seen.keyed) {
        seen.keyed = true;
        ++keyed_;
    }
    if (seen.key != key) {
        seen.key = key;
        seen.keyOfSprite = 0;
    }
}

void DrawingSpriteCache::forgetKeys() {
    for (Seen& seen : seen_) {
        seen.keyed = false;
        seen.key = std::string();
        seen.keyOfSprite = 0;
    }
    keyed_ = 0;
    forgetUnused();
}

void DrawingSpriteCache::forgetPlaces() {
    for (Seen& seen : seen_) seen.placed = false;
    placed_ = 0;
    forgetUnused();
}

void DrawingSpriteCache::forgetUnused() {
    std::erase_if(seen_, [](const Seen& seen) { return !seen.keyed && !seen.placed; });
    seenAt_.clear();
    for (size_t i = 0; i < seen_.size(); ++i) seenAt_.emplace(seen_[i].drawingId, i);
    latest_ = 0;
}

bool DrawingSpriteCache::makeRoom(qsizetype bytes) {
    // A frame draws about as many times as there are drawings the cache has seen: a picture put
    // down within two frames' draws is still wanted, so it stays and the new one is not made.
    const uint64_t recent = 2 * static_cast<uint64_t>(std::max(order_.size(), keyed_)) + 2;
    while (!order_.empty() && bytes_ + bytes > budget_) {
        if (uses_ - order_.back().lastUse < recent) return false;
        bytes_ -= order_.back().bytes();
        index_.erase(order_.back().key);
        order_.pop_back();
        ++evictions_;
        refused_.clear();
    }
    return bytes_ + bytes <= budget_;
}

void DrawingSpriteCache::keep(Sprite sprite) {
    sprite.serial = ++made_;
    bytes_ += sprite.bytes();
    order_.push_front(std::move(sprite));
    index_[order_.front().key] = order_.begin();
}

} // namespace vantorel
