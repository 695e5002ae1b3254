#include "screens/laser/LaserPointerOverlayView.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "geometry/PathGeometry.h"
#include "platform/media/MediaPlayer.h"
#include "screens/laser/DragTrackingView.h"
#include "services/SettingsManager.h"
#include "state/LaserPointerState.h"

namespace vantorel {

namespace {

constexpr double kGlowRadius = 8;
constexpr double kActiveWidth = 5;

QColor laserColor(const QString& hex, double opacity = 1) {
    QColor c(hex.startsWith('#') ? hex : QStringLiteral("#") + hex);
    if (!c.isValid()) c = Qt::red;
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

// Points that lie within a quarter pixel of the line through their neighbours change nothing on
// screen but multiply the work of stroking wide round-jointed lines: they are left out.
constexpr double kUnseenDeviation = 0.25;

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

// The stroke's glow (a soft halo in the trail colour standing for the drop shadow), its coloured
// body and its white core.
void paintStroke(QPainter& painter, const QPainterPath& path, const QString& trail, double strength, double width) {
    const auto pen = [](QColor color, double w) {
        QPen p(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setMiterLimit(10);
        return p;
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(laserColor(trail, 0.9 * strength * 0.3), width + kGlowRadius));
    painter.drawPath(path);
    painter.setPen(pen(laserColor(trail, 0.85 * strength), width));
    painter.drawPath(path);
    painter.setPen(pen(QColor(255, 255, 255, int(255 * 0.9 * strength)), 0.35 * width));
    painter.drawPath(path);
}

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

void paintLaser(QPainter& painter, const LaserPointerState& state, const SettingsManager& settings, QSize videoSize,
                const QRectF& bounds, double now) {
    const QRectF picture = laserPictureRect(videoSize, bounds);
    const QString trail = settings.laserTrailColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const LaserStroke& stroke : state.fadingStrokes.get()) {
        if (stroke.points.size() < 2 || !stroke.releasedAt) continue;
        const double a = state.strength(stroke, now);
        if (a <= 0) continue;
        paintStroke(painter, strokePath(stroke, picture), trail, a, 2 + 3 * a);
    }
    if (const auto& active = state.activeStroke.get(); active && active->points.size() >= 2)
        paintStroke(painter, strokePath(*active, picture), trail, 1, kActiveWidth);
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
    tracker_->videoSize = [this] { return videoSize ? videoSize() : QSize(); };
    tracker_->onDragStart = [this](QPointF p) { state().beginStroke(p); };
    tracker_->onDragMoved = [this](QPointF p) { state().continueStroke(p); };
    tracker_->onDragEnd = [this] { state().endStroke(); };
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    watch(nullptr);
    connect(&SettingsManager::shared(), &SettingsManager::changed, this, [this](const QString& key) {
        if (key.startsWith(QStringLiteral("laser"))) update();
    });
}

LaserPointerOverlayView::~LaserPointerOverlayView() = default;

LaserPointerState& LaserPointerOverlayView::state() const {
    if (shared_) return *shared_;
    if (!local_) const_cast<LaserPointerOverlayView*>(this)->local_ = std::make_unique<LaserPointerState>();
    return *local_;
}

void LaserPointerOverlayView::watch(LaserPointerState* state) {
    shared_ = state;
    disconnect(stateWatch_);
    stateWatch_ = connect(&this->state(), &SessionObject::changed, this, qOverload<>(&QWidget::update));
    update();
}

void LaserPointerOverlayView::setSharedState(LaserPointerState* state) {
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
    if (was && !paused) state().clear(); // playing wipes the laser
}

void LaserPointerOverlayView::setYieldsToTheScreen(bool yields) { tracker_->setYieldsToTheScreen(yields); }

void LaserPointerOverlayView::setOnTap(std::function<void()> onTap) { tracker_->onTap = std::move(onTap); }

void LaserPointerOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tracker_->setGeometry(rect());
}

void LaserPointerOverlayView::paintEvent(QPaintEvent*) {
    const LaserPointerState& s = state();
    if (!s.isDrawing.get() && s.fadingStrokes->empty()) return; // nothing drawn, nothing painted
    QPainter painter(this);
    paintLaser(painter, s, SettingsManager::shared(), videoSize ? videoSize() : QSize(), QRectF(rect()),
               s.now ? s.now() : 0);
}

} // namespace vantorel
