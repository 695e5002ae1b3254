#include "engines/annotation/kinds/FloorMarker.h"

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/DrawingText.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"
#include "engines/annotation/raster/LitPixels.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <unordered_map>

#include <QImage>
#include <QPainter>

namespace vantorel {

namespace {

constexpr double kHexagonFactor = 0.8660254037844387; // √3 / 2
constexpr double kFloorMarkerHeight = 0.4;                  // of the icon size
constexpr double kFloorShadowOpacity = 0.45;
constexpr int kDashesAround = 8;
constexpr int kHexagonCorners = 6;
constexpr double kDashOn = 0.62;
constexpr double kLayerMargin = 2;
constexpr double kMinLabelSize = 10;
constexpr int kLayerRowsAhead = 2;

double frac(double x) { return x - std::floor(x); }

// The dashes of an animated ring: eight around its ellipse, running once round per turn.
QPen markerPen(const QColor& color, double width, const QRectF& rect, bool dashed, double phase) {
    const double a = rect.width() / 2, b = rect.height() / 2;
    const double perimeter = std::numbers::pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    if (!dashed || !(perimeter > 0)) return FamilyStroke::pen(color, width, Qt::FlatCap, Qt::RoundJoin);
    const double piece = perimeter / kDashesAround;
    double offset = std::fmod(-perimeter * phase, piece);
    if (offset < 0) offset += piece;
    return FamilyStroke::pen(color, width, Qt::RoundCap, Qt::RoundJoin, {kDashOn * piece, (1 - kDashOn) * piece}, offset);
}

// What a marker's picture depends on: a marker drawn again with all of it the same gives the
// same pixels.
struct MarkerLayerKey {
    FloorMarkerShape shape;
    QRectF box;
    double strokeWidth;
    QRgba64 color;
    double phase;
    bool animated;
    QTransform world;
    int hints;
    qreal ratio;
    QRect device;
    bool operator==(const MarkerLayerKey& o) const {
        return shape == o.shape && box == o.box && strokeWidth == o.strokeWidth && color == o.color &&
               phase == o.phase && animated == o.animated && world == o.world && hints == o.hints &&
               ratio == o.ratio && device == o.device;
    }
};

struct MarkerLayerKeyHash {
    size_t operator()(const MarkerLayerKey& k) const {
        size_t h = std::hash<double>()(k.box.x());
        const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        for (const double v : {k.box.y(), k.box.width(), k.box.height(), k.strokeWidth, k.phase, k.world.m11(),
                               k.world.m12(), k.world.m21(), k.world.m22(), k.world.dx(), k.world.dy()})
            mix(std::hash<double>()(v));
        mix(static_cast<size_t>(static_cast<quint64>(k.color)));
        mix(static_cast<size_t>(k.shape) * 31 + static_cast<size_t>(k.hints));
        return h;
    }
};

// The pictures of the markers lately drawn, still or turning (a turning marker shows each of its
// few looks again and again). One store for every drawing thread: the screen paints on pool
// threads that change from frame to frame, and an export may draw at the same time. A full
// store keeps what it has and new pictures are drawn each time: a scene with more looks than
// room would otherwise push out, every frame, the pictures the next frame needs. Pictures
// unused for a while go.
class MarkerPictureStore {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr qsizetype kBytes = 32 * 1024 * 1024;
    static constexpr auto kUnusedFor = std::chrono::seconds(2);
    static constexpr auto kSweepEvery = std::chrono::milliseconds(250);

    std::shared_ptr<const LitPixels> find(const MarkerLayerKey& key) {
        const std::lock_guard lock(mutex_);
        const Clock::time_point now = this->now();
        sweep(now);
        const auto it = pictures_.find(key);
        if (it == pictures_.end()) return nullptr;
        it->second.lastUse = now;
        return it->second.layer;
    }

    // Whether a picture of `bytes` would be kept now: a full store spares the caller its making.
    bool hasRoomFor(qsizetype bytes) {
        const std::lock_guard lock(mutex_);
        return bytes_ + bytes <= kBytes;
    }

    void keep(const MarkerLayerKey& key, std::shared_ptr<const LitPixels> layer) {
        const std::lock_guard lock(mutex_);
        const qsizetype bytes = layer->bytes();
        if (bytes_ + bytes > kBytes) return;
        if (pictures_.try_emplace(key, Picture{std::move(layer), now()}).second) bytes_ += bytes;
    }

    size_t count() {
        const std::lock_guard lock(mutex_);
        sweep(now());
        return pictures_.size();
    }

    qsizetype bytes() {
        const std::lock_guard lock(mutex_);
        sweep(now());
        return bytes_;
    }

    void setClock(std::function<Clock::time_point()> clock) {
        const std::lock_guard lock(mutex_);
        clock_ = std::move(clock);
        lastSweep_ = {};
    }

    void clear() {
        const std::lock_guard lock(mutex_);
        pictures_.clear();
        bytes_ = 0;
    }

private:
    struct Picture {
        std::shared_ptr<const LitPixels> layer;
        Clock::time_point lastUse;
    };

    Clock::time_point now() const { return clock_ ? clock_() : Clock::now(); }

    void sweep(Clock::time_point now) {
        if (now - lastSweep_ < kSweepEvery) return;
        lastSweep_ = now;
        std::erase_if(pictures_, [&](const auto& entry) {
            if (now - entry.second.lastUse <= kUnusedFor) return false;
            bytes_ -= entry.second.layer->bytes();
            return true;
        });
    }

    std::mutex mutex_;
    std::unordered_map<MarkerLayerKey, Picture, MarkerLayerKeyHash> pictures_;
    qsizetype bytes_ = 0;
    Clock::time_point lastSweep_;
    std::function<Clock::time_point()> clock_; // none: the steady clock
};

std::atomic<size_t> layersDrawn{0};

MarkerPictureStore& markerPictures() {
    static MarkerPictureStore store;
    return store;
}

// A picture of at least `pixels` at `ratio` for the markers this thread draws, and the part of it
// an earlier marker may have left lit (a marker put down by composite() leaves its part clear).
struct ScratchLayer {
    QImage image;
    QRect lit;
};

ScratchLayer& scratchLayer(QSize pixels, qreal ratio) {
    thread_local ScratchLayer scratch;
    QImage& image = scratch.image;
    if (image.width() < pixels.width() || image.height() < pixels.height() || image.devicePixelRatio() != ratio) {
        image = QImage(pixels.expandedTo(image.size()), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        scratch.lit = image.rect();
    }
    return scratch;
}

// Puts rows of a layer on the painter's picture over `device` at the painter's opacity times
// `opacity`, with the pixels drawImage gives there: runs(put) calls put(y, x, pixels, count) for
// each stretch of the layer's rows to put down. With `taking`, the pixels are cleared as they are
// put down. False where only the painter can.
template <bool taking = false, class Runs>
bool composite(QPainter& painter, const QRect& device, double opacity, const Runs& runs) {
    QPaintDevice* target = painter.device();
    if (target->devType() != QInternal::Image || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto* image = static_cast<QImage*>(target);
    // The painter fills with the colour of a picture of one pixel.
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1 ||
        device.width() * device.height() < 2)
        return false;
    // The raster engine's opacity in 256ths, rounded down, and its blend's alpha from it.
    const int opacity256 = static_cast<int>(std::clamp(painter.opacity() * opacity, 0.0, 1.0) * 256);
    if (opacity256 == 0) {
        if constexpr (taking) runs([](int, int, uint* source, int count) { std::fill_n(source, count, 0u); });
        return true;
    }
    const uint alpha = static_cast<uint>(opacity256 * 255) >> 8;
    auto* pixels = reinterpret_cast<uint*>(const_cast<uchar*>(image->constBits()));
    const qsizetype line = image->bytesPerLine() / 4;
    const int height = image->height();
    runs([&](int y, int x, auto* source, int count) {
        uint* row = pixels + (device.top() + y) * line + device.left() + x;
        if constexpr (taking) {
            // The picture's rows under a layer drawn anew, a whole row of it at a time, are seldom
            // in the cache: those a few rows on are fetched while this one is blended.
            if (device.top() + y + kLayerRowsAhead < height)
                for (int i = 0; i < count; i += 16) __builtin_prefetch(row + kLayerRowsAhead * line + i, 1);
            if (opacity256 < 256) return blendPixelsFadedTaking(row, source, count, alpha);
            blendPixels(row, source, count);
            std::fill_n(source, count, 0u);
        } else {
            if (opacity256 >= 256) blendPixels(row, source, count);
            else blendPixelsFaded(row, source, count, alpha);
        }
    });
    return true;
}

// A marker's layer drawn anew, put down and left clear for the next.
bool compositeTaking(QPainter& painter, const QRect& device, QImage& layer, double opacity) {
    // The painter's pixels are written in place, as the raster engine writes them.
    auto* pixels = reinterpret_cast<uint*>(const_cast<uchar*>(layer.constBits()));
    const qsizetype line = layer.bytesPerLine() / 4;
    return composite<true>(painter, device, opacity, [&](const auto& put) {
        for (int y = 0; y < device.height(); ++y) put(y, 0, pixels + y * line, device.width());
    });
}

bool composite(QPainter& painter, const QRect& device, const LitPixels& layer, double opacity) {
    return composite(painter, device, opacity, [&](const auto& put) {
        layer.forEachRun([&](const LitPixels::Run& run, const QRgb* from) { put(run.y, run.x, from, run.length); });
    });
}

// Layers drawn while this is above zero are drawn anew and not kept (see FloorMarkerLayersUnkept).
thread_local int unkeptScopes = 0;

} // namespace

std::string_view toString(FloorMarkerShape shape) { return shape == FloorMarkerShape::hexagon ? "hexagon" : "ring"; }

std::string_view toString(FloorMarkerSpin spin) {
    switch (spin) {
    case FloorMarkerSpin::off: return "off";
    case FloorMarkerSpin::slow: return "slow";
    case FloorMarkerSpin::medium: return "medium";
    case FloorMarkerSpin::fast: return "fast";
    }
    return "off";
}

std::optional<FloorMarkerSpin> floorMarkerSpinFromString(std::string_view raw) {
    for (const auto spin : {FloorMarkerSpin::off, FloorMarkerSpin::slow, FloorMarkerSpin::medium, FloorMarkerSpin::fast})
        if (toString(spin) == raw) return spin;
    return std::nullopt;
}

FloorMarkerShape storedMarkerShape(const nlohmann::json& data) {
    const auto raw = drawing_data::text(drawing_data::member(data, "markerShape"));
    return raw == std::optional<std::string>("hexagon") ? FloorMarkerShape::hexagon : FloorMarkerShape::ring;
}

FloorMarkerSpin storedSpin(const nlohmann::json& data) {
    const auto raw = drawing_data::text(drawing_data::member(data, "spin"));
    return raw ? floorMarkerSpinFromString(*raw).value_or(FloorMarkerSpin::off) : FloorMarkerSpin::off;
}

double turnsPerSecond(FloorMarkerSpin spin) {
    switch (spin) {
    case FloorMarkerSpin::off: return 0;
    case FloorMarkerSpin::slow: return 0.1;
    case FloorMarkerSpin::medium: return 0.25;
    case FloorMarkerSpin::fast: return 0.5;
    }
    return 0;
}

FloorMarkerPhases floorMarkerPhases(const Annotation& annotation, const Date& date,
                                    const std::optional<ClosingLinkFlourish>& closing) {
    const FloorMarkedAnnotation* marked = annotation.floorMarked();
    if (!marked) return {0, 0, 1};
    const double t = date.referenceSeconds();
    const FloorMarkerSpin spin = marked->spin();
    FloorMarkerPhases phases;
    phases.spin = spin == FloorMarkerSpin::off ? 0 : frac(t * turnsPerSecond(spin));
    phases.pulse = frac(t * turnsPerSecond(spin == FloorMarkerSpin::off ? FloorMarkerSpin::medium : spin));
    if (closing && closing->linkId == annotation.id()) {
        const double elapsed = date.referenceSeconds() - closing->startedAt.referenceSeconds();
        phases.closing = std::clamp(elapsed / ClosingLinkFlourish::kSeconds, 0.0, 1.0);
    }
    return phases;
}

bool needsContinuousRedraw(const Annotation& annotation, const std::optional<ClosingLinkFlourish>& closing) {
    if (closing && closing->linkId == annotation.id()) return true;
    if (annotation.kind() == AnnotationKind::playerLink) return true;
    if (const FloorMarkedAnnotation* marked = annotation.floorMarked()) return marked->spin() != FloorMarkerSpin::off;
    return false;
}

std::set<std::string> animatingDrawingIds(const std::vector<const Annotation*>& drawings,
                                          const std::optional<ClosingLinkFlourish>& closing, bool enabled,
                                          const std::set<std::string>& including) {
    if (!enabled) return {};
    std::set<std::string> ids = including;
    for (const Annotation* drawing : drawings)
        if (drawing && needsContinuousRedraw(*drawing, closing)) ids.insert(drawing->id());
    return ids;
}

QRectF floorMarkerBox(QPointF p, double s) {
    return {p.x() - s / 2, p.y() - kFloorMarkerHeight / 2 * s, s, kFloorMarkerHeight * s};
}

FloorMarkerLayout floorMarkerLayout(FloorMarkerShape shape, const QRectF& box, double w) {
    const double k = shape == FloorMarkerShape::hexagon ? kHexagonFactor : 1;
    const double h = box.height();
    const double fromSize = std::max((0.5 * k * h - 4) / (0.7 * k + 1.9), 1.5);
    const double fromStroke = std::max({1.6 * w, 3.0, 0.13 * h});
    FloorMarkerLayout layout;
    layout.bandWidth = std::min(fromSize, fromStroke);
    const double rawDepth = 0.4 * layout.bandWidth;
    layout.ringRect = QRectF(box.left() + layout.bandWidth / 2, box.top() + layout.bandWidth / 2,
                             std::max(box.width() - layout.bandWidth, 0.0),
                             std::max(h - layout.bandWidth - rawDepth, 0.0));
    const double room = std::max(0.5 * k * layout.ringRect.height() - layout.bandWidth / 2 - 4, 0.0);
    double band = layout.bandWidth, depth = rawDepth;
    if (band + depth > room) {
        const double scale = room / (band + depth);
        band *= scale;
        depth *= scale;
    }
    layout.depth = depth;
    layout.whiteBand = band >= 1.5 ? band : 0;
    layout.innerRoom = 0.5 * k * layout.ringRect.height() - layout.bandWidth / 2 - layout.depth - layout.whiteBand;
    layout.baseRect = layout.ringRect.translated(0, rawDepth);
    layout.halfBand = layout.bandWidth / 2;
    return layout;
}

QPainterPath floorMarkerPath(FloorMarkerShape shape, const QRectF& rect, double phase) {
    QPainterPath path;
    if (shape == FloorMarkerShape::ring) {
        path.addEllipse(rect);
        return path;
    }
    const QPointF mid = rect.center();
    for (int k = 0; k < 6; ++k) {
        const double theta = (k / 6.0 + phase) * 2 * std::numbers::pi;
        const QPointF corner(mid.x() + std::cos(theta) * rect.width() / 2, mid.y() + std::sin(theta) * rect.height() / 2);
        if (k == 0) path.moveTo(corner);
        else path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

void drawFloorMarker(QPainter& layer, const FloorMarkerLayout& layout, FloorMarkerShape shape, bool animated,
                     const QColor& color, double phase) {
    const bool dashed = shape == FloorMarkerShape::ring && animated;
    strokeShape(layer, floorMarkerPath(shape, layout.baseRect, phase),
                markerPen(FamilyStroke::black(kFloorShadowOpacity), layout.halfBand, layout.baseRect, dashed, phase));
    const QPainterPath ring = floorMarkerPath(shape, layout.ringRect, phase);
    const QPen white = FamilyStroke::pen(Qt::white, 2 * (layout.whiteBand + layout.depth) + layout.bandWidth, Qt::FlatCap,
                                         Qt::MiterJoin);
    // Clears the shadow and white band within the rim's depth, so the shadow shows below only.
    const QPen cut = FamilyStroke::pen(Qt::black, 2 * layout.depth + layout.bandWidth, Qt::FlatCap, Qt::MiterJoin);
    const bool whiteDrawn = layout.whiteBand <= 0 || strokeWithin(layer, ring, white, ring, false);
    if (!whiteDrawn || !strokeWithin(layer, ring, cut, ring, true)) {
        layer.save();
        layer.setClipPath(ring, Qt::IntersectClip);
        if (!whiteDrawn) strokeShape(layer, ring, white);
        layer.setCompositionMode(QPainter::CompositionMode_Clear);
        strokeShape(layer, ring, cut);
        layer.restore();
    }
    strokeShape(layer, ring, markerPen(color, layout.bandWidth, layout.ringRect, dashed, phase));
}

double markerLabelSize(const QRectF& ringRect) {
    return std::max(kMinLabelSize, std::min(ringRect.width(), ringRect.height()) / 2);
}

QRectF markerLabelRect(const std::string& label, const QRectF& ringRect) {
    constexpr double kRoom = 10000;
    const QSizeF measured = DrawingText::measure(QString::fromStdString(label), markerLabelSize(ringRect), kRoom, kRoom);
    const QPointF c = ringRect.center();
    return {c.x() - measured.width() / 2, c.y() - measured.height() / 2, measured.width() + 1, measured.height()};
}

double shownMarkerPhase(FloorMarkerShape shape, bool animated, double phase) {
    if (shape == FloorMarkerShape::ring && !animated) return 0;
    const double step = std::round(frac(phase) * kFloorMarkerPhaseSteps);
    if (!std::isfinite(step)) return 0;
    const int alike = kFloorMarkerPhaseSteps / (shape == FloorMarkerShape::ring ? kDashesAround : kHexagonCorners);
    return static_cast<double>(static_cast<int>(step) % alike) / kFloorMarkerPhaseSteps;
}

void drawFloorMarkerLayer(QPainter& painter, const QRectF& box, double strokeWidth, FloorMarkerShape shape,
                          bool animated, const QColor& color, double phase, double opacity) {
    const QRectF clip = box.adjusted(-kLayerMargin, -kLayerMargin, kLayerMargin, kLayerMargin);
    const QTransform world = painter.worldTransform();
    const QRect placed = world.mapRect(clip).toAlignedRect();
    const QRect device = placed.intersected(QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height())));
    if (device.isEmpty() || opacity <= 0) return;

    // Pixels the marker clears must not clear the picture beneath: it draws on its own layer,
    // at the device's own pixel density. The layer is kept and drawn again while nothing about
    // it changes; a turning marker has only a few looks, one per shown phase.
    const double shown = shownMarkerPhase(shape, animated, phase);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const MarkerLayerKey key{shape,  box,   strokeWidth, color.rgba64(), shown, animated, world,
                             static_cast<int>(painter.renderHints()), ratio, device};
    MarkerPictureStore& store = markerPictures();
    const QSize pixels = (QSizeF(device.size()) * ratio).toSize();
    // A layer not to be kept is of a drawing that moves: no kept picture shows it either.
    const bool keeping = unkeptScopes == 0;
    const std::shared_ptr<const LitPixels> kept = keeping ? store.find(key) : nullptr;
    QImage whole; // a kept picture made whole again, for the painter
    const QImage* layer = &whole;
    if (kept) {
        if (composite(painter, device, *kept, opacity)) return;
        whole = kept->image();
        whole.setDevicePixelRatio(ratio);
    } else {
        // Drawn into the top left of a picture kept for the purpose, which spares making a
        // picture and its paint engine each time; only what an earlier marker left lit there is
        // cleared.
        ScratchLayer& scratch = scratchLayer(pixels, ratio);
        QImage& layerImage = scratch.image;
        const QRect used(QPoint(0, 0), pixels);
        if (const QRect stale = scratch.lit & used; !stale.isEmpty()) {
            auto* bits = reinterpret_cast<QRgb*>(layerImage.bits());
            const qsizetype line = layerImage.bytesPerLine() / 4;
            for (int y = stale.top(); y <= stale.bottom(); ++y) std::fill_n(bits + y * line + stale.left(), stale.width(), QRgb(0));
        }
        // Where the picture's sides cut the layer, or its pixels are not the device's, the marker
        // may reach past it.
        scratch.lit |= device == placed && ratio == 1 ? used : layerImage.rect();
        {
            QPainter on(&layerImage);
            on.setRenderHints(painter.renderHints());
            // Nothing the marker draws reaches past its margin: the layer needs no clip. It is
            // drawn about its box's centre and placed there by the painter: the outlines of its
            // strokes are then those of every marker of its size at its phase, made once for all
            // of them (players' markers are mostly of one size and turn together).
            const QPointF centre = box.center();
            on.setTransform(QTransform::fromTranslate(centre.x(), centre.y()) * world *
                            QTransform::fromTranslate(-device.left(), -device.top()));
            const QRectF about(-box.width() / 2, -box.height() / 2, box.width(), box.height());
            drawFloorMarker(on, floorMarkerLayout(shape, about, strokeWidth), shape, animated, color, shown);
        }
        layersDrawn.fetch_add(1, std::memory_order_relaxed);
        layer = &layerImage;
        if (keeping && store.hasRoomFor(qsizetype(sizeof(LitPixels))))
            store.keep(key, std::make_shared<const LitPixels>(LitPixels::of(layerImage, pixels)));
        if (compositeTaking(painter, device, layerImage, opacity)) {
            if (used.contains(scratch.lit)) scratch.lit = QRect();
            return;
        }
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QRectF(device), *layer, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.restore();
}

FloorMarkerLayersUnkept::FloorMarkerLayersUnkept(bool active) : active_(active) {
    if (active_) ++unkeptScopes;
}

FloorMarkerLayersUnkept::~FloorMarkerLayersUnkept() {
    if (active_) --unkeptScopes;
}

size_t FloorMarkerPictures::count() { return markerPictures().count(); }
qsizetype FloorMarkerPictures::bytes() { return markerPictures().bytes(); }
size_t FloorMarkerPictures::drawn() { return layersDrawn.load(std::memory_order_relaxed); }
void FloorMarkerPictures::forget() { markerPictures().clear(); }
void FloorMarkerPictures::setClock(std::function<std::chrono::steady_clock::time_point()> now) {
    markerPictures().setClock(std::move(now));
}

} // namespace vantorel
