/*
 * Draws the laser over a video picture and feeds it from the mouse. The tracker child reports
 * drags as positions relative to the picture, these go into a LaserPointerState, and its change
 * signal requests a repaint. paintLaser then maps the positions back to pixels through the same
 * picture rectangle, so strokes stay on their spot in the picture when the view is resized. Fading
 * strokes are stroked anew on each paint, while the one being drawn grows inside
 * LaserStrokeLayers, which starts over when the stroke, geometry or colour changes.
 */
#include "screens/laser/LaserPointerOverlayView.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "geometry/PathGeometry.h"
#include "platform/media/MediaPlayer.h"
#include "screens/laser/DragTrackingView.h"
#include "services/SettingsManager.h"
#include "state/LaserPointerState.h"

namespace vantorel {

namespace {

constexpr double kGlowRadius = 8;
constexpr double kActiveWidth = 5;

// Takes the colour with or without its leading '#', so 00FF00 and #00FF00 are the same. Text that
// is no colour becomes red, which keeps the laser visible.
QColor laserColor(const QString& hex, double opacity = 1) {
    QColor c(hex.startsWith('#') ? hex : QStringLiteral("#") + hex);
    if (!c.isValid()) c = Qt::red;
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

// Points that lie within a quarter pixel of the line through their neighbours change nothing on
// screen but multiply the work of stroking wide round-jointed lines: they are left out.
constexpr double kUnseenDeviation = 0.25;

// Maps positions to pixels: with a picture starting at 100 and 800 wide, x = 0.25 lands on 300. A
// path of two points has nothing to leave out, so it skips the simplification.
QPainterPath strokePath(const LaserStroke& stroke, const QRectF& picture) {
    std::vector<GeoPoint> points;
    points.reserve(stroke.points.size());
    for (const auto& point : stroke.points) {
        const QPointF& n = point.position;
        points.push_back({picture.left() + n.x() * picture.width(), picture.top() + n.y() * picture.height()});
    }
    if (points.size() > 2) points = PathGeometry::simplified(points, kUnseenDeviation);
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p(points[i].x, points[i].y);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

// The passes of a stroke: glow, body and white core, by width and opacity at full strength.
struct StrokePass {
    // extraWidth is a fixed addition and widthFactor scales with the stroke, so the glow reaches 4
    // pixels beyond the body on each side at any width.
    double extraWidth, widthFactor, opacity;
    bool white;
};
// Listed from bottom to top, as each pass covers the one before. At the active width of 5 they are
// 13, 5 and 1.75 wide, and the glow's opacity comes to 0.27.
constexpr StrokePass kPasses[3] = {{kGlowRadius, 1, 0.9 * 0.3, false}, {0, 1, 0.85, false}, {0, 0.35, 0.9, true}};

// The stroke's glow (a soft halo in the trail colour standing for the drop shadow), its coloured
// body and its white core.
void paintStroke(QPainter& painter, const QPainterPath& path, const QString& trail, double strength, double width) {
    painter.setBrush(Qt::NoBrush);
    for (const StrokePass& pass : kPasses) {
        const double alpha = pass.opacity * strength;
        QPen pen(pass.white ? QColor(255, 255, 255, int(255 * alpha)) : laserColor(trail, alpha),
                 pass.widthFactor * width + pass.extraWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawPath(path);
    }
}

// The circles go from largest to smallest, since each is painted over the previous ones and the
// translucent outer rings add up towards the middle.
void paintDot(QPainter& painter, QPointF c, const QString& glow, const QString& dot) {
    painter.setPen(Qt::NoPen);
    const auto circle = [&](double diameter, QColor fill) {
        painter.setBrush(fill);
        painter.drawEllipse(c, diameter / 2, diameter / 2);
    };
    circle(32, laserColor(glow, 0.15));
    circle(20, laserColor(glow, 0.35));
    circle(10 + kGlowRadius * 0.5, laserColor(glow, 0.9 * 0.3));
    circle(10, laserColor(dot));
    circle(4, QColor(255, 255, 255, int(255 * 0.9)));
}

} // namespace

bool LaserStrokeLayers::paint(QPainter& painter, const LaserStroke& stroke, const QRectF& picture, const QRectF& bounds,
                              const QString& trail) {
    // The kept images hold device pixels, which match the target one to one only without a
    // transform. On false nothing has been drawn and the caller strokes the path itself.
    if (!painter.transform().isIdentity() || bounds.isEmpty()) return false;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize pixels = (bounds.size() * ratio).toSize();
    // Only the number of points is compared, not their positions, so a stroke that keeps its id
    // must grow at its end alone. The first pass stands for all three because they are resized
    // together.
    const bool continues = stroke.id == strokeId_ && picture == picture_ && bounds == bounds_ && trail == trail_ &&
                           points_ > 0 && points_ <= stroke.points.size() && passes_[0].size() == pixels &&
                           passes_[0].devicePixelRatio() == ratio;
    if (!continues) {
        for (QImage& pass : passes_) {
            // Images of the right size are reused and only cleared; a new QImage has undefined
            // content, so it needs the fill as well.
            if (pass.size() != pixels || pass.devicePixelRatio() != ratio) {
                pass = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                pass.setDevicePixelRatio(ratio);
            }
            pass.fill(Qt::transparent);
        }
        strokeId_ = stroke.id;
        points_ = 0;
        picture_ = picture;
        bounds_ = bounds;
        trail_ = trail;
        touched_ = QRectF();
    }
    // Starts at the last point already drawn so the new piece connects to the old one. With 5
    // points drawn and 8 present, it covers indexes 4 to 7, three new segments. Without new points
    // a single one is left and nothing is drawn.
    const size_t from = points_ > 0 ? points_ - 1 : 0;
    if (stroke.points.size() - from >= 2) {
        std::vector<QPointF> piece;
        piece.reserve(stroke.points.size() - from);
        for (size_t i = from; i < stroke.points.size(); ++i) {
            const QPointF& n = stroke.points[i].position;
            // The images begin at the corner of the bounds, so its offset is taken off here and
            // added again for the target rectangle.
            piece.emplace_back(picture.left() + n.x() * picture.width() - bounds.left(),
                               picture.top() + n.y() * picture.height() - bounds.top());
        }
        QRectF reach = QPolygonF(QList<QPointF>(piece.begin(), piece.end())).boundingRect();
        // 13 pixels, twice the 6.5 that the widest pen reaches from its centre line, which leaves
        // room for smoothed edges.
        const double margin = kActiveWidth + kGlowRadius;
        reach.adjust(-margin, -margin, margin, margin);
        touched_ = touched_.isNull() ? reach : touched_.united(reach);
        for (int i = 0; i < 3; ++i) {
            const StrokePass& pass = kPasses[i];
            QPainter layer(&passes_[i]);
            layer.setRenderHint(QPainter::Antialiasing);
            // Opaque on purpose: pieces overlap at their round caps, and a body drawn twice at
            // 0.85 would reach about 0.98 there and show as dark beads.
            QPen pen(pass.white ? QColor(Qt::white) : laserColor(trail), pass.widthFactor * kActiveWidth + pass.extraWidth,
                     Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            layer.setPen(pen);
            layer.drawPolyline(piece.data(), static_cast<int>(piece.size()));
        }
        points_ = stroke.points.size();
    }
    const QRectF shown = touched_.intersected(QRectF(QPointF(0, 0), bounds.size()));
    if (shown.isEmpty()) return true;
    // The source is widened to whole pixels and the target derived from it, so the copy is not
    // resampled. At a ratio of 2, a left edge of 10.3 becomes pixel 20 and is drawn at 10.
    const QRect source = QRectF(shown.topLeft() * ratio, shown.size() * ratio).toAlignedRect();
    const QRectF target(bounds.topLeft() + QPointF(source.topLeft()) / ratio, QSizeF(source.size()) / ratio);
    painter.save();
    for (int i = 0; i < 3; ++i) {
        // The core's white went down as a whole step of 255 before: the same step here.
        painter.setOpacity(kPasses[i].white ? int(255 * kPasses[i].opacity) / 255.0 : kPasses[i].opacity);
        painter.drawImage(target, passes_[i], source);
    }
    painter.restore();
    return true;
}

void paintLaser(QPainter& painter, const LaserPointerState& state, const SettingsManager& settings, QSize videoSize,
                const QRectF& bounds, double now, LaserStrokeLayers* layers) {
    const QRectF picture = laserPictureRect(videoSize, bounds);
    const QString trail = settings.laserTrailColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const LaserStroke& stroke : state.fadingStrokes.get()) {
        if (stroke.points.size() < 2 || !stroke.releasedAt) continue;
        const double a = state.strength(stroke, now);
        if (a <= 0) continue;
        // The width shrinks with the strength: 5 at full strength, equal to kActiveWidth so that a
        // released stroke does not jump, and 3.5 at half.
        paintStroke(painter, strokePath(stroke, picture), trail, a, 2 + 3 * a);
    }
    if (const auto& active = state.activeStroke.get(); active && active->points.size() >= 2)
        if (!layers || !layers->paint(painter, *active, picture, bounds, trail))
            paintStroke(painter, strokePath(*active, picture), trail, 1, kActiveWidth);
    // The dot comes last so that it lies on top of the strokes.
    if (state.isDrawing.get() && state.currentPosition.get()) {
        const QPointF n = *state.currentPosition.get();
        paintDot(painter, {picture.left() + n.x() * picture.width(), picture.top() + n.y() * picture.height()},
                 settings.laserGlowColor(), settings.laserDotColor());
    }
    painter.restore();
}

LaserPointerOverlayView::LaserPointerOverlayView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("laserPointerOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    videoSize = [this] { return player_ ? player_->displaySize() : QSize(); };
    tracker_ = new DragTrackingView(this);
    // The tracker asks this view for the size, so input and painting use the same picture even
    // when videoSize is replaced.
    tracker_->videoSize = [this] { return videoSize ? videoSize() : QSize(); };
    // The callbacks look up state() when they run, so they follow a change of shared state without
    // being set again.
    tracker_->onDragStart = [this](QPointF p) { state().beginStroke(p); };
    tracker_->onDragMoved = [this](QPointF p) { state().continueStroke(p); };
    tracker_->onDragEnd = [this] { state().endStroke(); };
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    watch(nullptr);
    connect(&SettingsManager::shared(), &SettingsManager::changed, this, [this](const QString& key) {
        if (key.startsWith(QStringLiteral("laser"))) update();
    });
}

// Defined here because destroying local_ needs the complete LaserPointerState, which the header
// only declares.
LaserPointerOverlayView::~LaserPointerOverlayView() = default;

// The shared state wins while it exists. Otherwise the view's own is used, created on first need
// and kept from then on.
LaserPointerState& LaserPointerOverlayView::state() const {
    if (shared_) return *shared_;
    if (!local_) const_cast<LaserPointerOverlayView*>(this)->local_ = std::make_unique<LaserPointerState>();
    return *local_;
}

void LaserPointerOverlayView::watch(LaserPointerState* state) {
    shared_ = state;
    // Without this, the previous state would go on repainting the view after a switch.
    disconnect(stateWatch_);
    stateWatch_ = connect(&this->state(), &SessionObject::changed, this, qOverload<>(&QWidget::update));
    update();
}

void LaserPointerOverlayView::setSharedState(LaserPointerState* state) {
    // Setting the current state again changes nothing, and none counts as current once the view's
    // own state exists.
    if (state == shared_.data() && (state || local_)) return;
    watch(state);
}

void LaserPointerOverlayView::setPlayer(MediaPlayer* player) {
    player_ = player;
    tracker_->setPlayer(player);
    update();
}

void LaserPointerOverlayView::setVideoPaused(bool paused) {
    const bool was = isVideoPaused_;
    isVideoPaused_ = paused;
    tracker_->setTrackingEnabled(paused); // a hidden view takes no clicks anyway
    // Clicks pass through to the picture while it plays.
    setAttribute(Qt::WA_TransparentForMouseEvents, !paused);
    // Comes after the tracker is disabled, because that may end a drag and call endStroke, whose
    // result is to be wiped too. Only the step from paused to playing clears, so repeated calls
    // while playing leave a shared state alone.
    if (was && !paused) state().clear(); // playing wipes the laser
}

void LaserPointerOverlayView::setYieldsToTheScreen(bool yields) { tracker_->setYieldsToTheScreen(yields); }

void LaserPointerOverlayView::setOnTap(std::function<void()> onTap) { tracker_->onTap = std::move(onTap); }

void LaserPointerOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The tracker covers the whole view, so its coordinates and the painter's are the same.
    tracker_->setGeometry(rect());
}

void LaserPointerOverlayView::paintEvent(QPaintEvent*) {
    const LaserPointerState& s = state();
    if (!s.isDrawing.get() && s.fadingStrokes->empty()) return; // nothing drawn, nothing painted
    QPainter painter(this);
    paintLaser(painter, s, SettingsManager::shared(), videoSize ? videoSize() : QSize(), QRectF(rect()),
               s.now ? s.now() : 0, &layers_);
}

} // namespace vantorel
