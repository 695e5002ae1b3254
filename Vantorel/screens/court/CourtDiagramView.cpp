/*
 * Draws the heatmap court as a small map and marks each known landmark according to its state.
 * Callers hand over dots and colours, which are stored before a repaint is requested, and the
 * geometry is worked out anew in paintEvent from the current widget size. A timer requests
 * repaints while a target dot exists; the pulse itself comes from the clock, so the timer carries
 * no animation state.
 */
#include "screens/court/CourtDiagramView.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "court/HeatmapCourt.h"

namespace vantorel {

namespace {

constexpr double kDiagramInset = 8;
constexpr int kFrameMs = 16; // about one display frame

} // namespace

CourtDiagramView::CourtDiagramView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("courtDiagram"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    pulse_.setInterval(kFrameMs);
    connect(&pulse_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Replaces the whole set of dots. A timer already running is left alone, because starting it again
// would restart its current interval. With no target left, as with an empty map, it stops, and the
// update below paints the final state.
void CourtDiagramView::setDots(std::map<std::string, DotState> dots) {
    dots_ = std::move(dots);
    const bool target = std::any_of(dots_.begin(), dots_.end(), [](const auto& d) { return d.second == DotState::target; });
    if (target && !pulse_.isActive()) pulse_.start();
    if (!target) pulse_.stop();
    update();
}

void CourtDiagramView::setColors(QColor court, QColor lines) {
    court_ = court;
    lines_ = lines;
    update();
}

// The tighter direction sets the scale and the court is centred in what remains. For a 28 × 15
// court, a canvas of 360 × 198.6 gives min(12.29, 12.17) = 12.17 and an origin near (9.6, 8). A
// canvas of 16 or less in either direction gives a scale of zero or below, which paintEvent checks
// for.
CourtDiagramView::Fit CourtDiagramView::fit(double width, double height) {
    const double s = std::min((width - 2 * kDiagramInset) / HeatmapLandmark::courtLength,
                              (height - 2 * kDiagramInset) / HeatmapLandmark::courtWidth);
    return {s, QPointF((width - HeatmapLandmark::courtLength * s) / 2, (height - HeatmapLandmark::courtWidth * s) / 2)};
}

// The sine keeps the radius between 3.9 and 8.1, with one beat in about 1.57 seconds.
double CourtDiagramView::pulseRadius(double seconds) { return 6 * (1 + 0.35 * std::sin(4 * seconds)); }

int CourtDiagramView::heightForWidth(int width) const { return static_cast<int>(std::lround(width / kAspect)); }

QSize CourtDiagramView::sizeHint() const { return {360, heightForWidth(360)}; }

void CourtDiagramView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keep the court's proportions whatever the layout hands the widget.
    double w = width(), h = height();
    if (w / std::max(h, 1.0) > kAspect) w = h * kAspect;
    else h = w / kAspect;
    p.translate((width() - w) / 2, (height() - h) / 2);
    const Fit f = fit(w, h);
    if (f.scale <= 0) return;
    const auto at = [&](GeoPoint m) { return f.origin + QPointF(m.x * f.scale, m.y * f.scale); };
    const QRectF court(f.origin, QSizeF(HeatmapLandmark::courtLength * f.scale, HeatmapLandmark::courtWidth * f.scale));
    QPainterPath surface;
    surface.addRoundedRect(court.adjusted(-4, -4, 4, 4), 4, 4);
    p.fillPath(surface, court_);
    QPainterPath markings;
    for (const auto& segment : heatmapCourtLines()) {
        markings.moveTo(at(segment.from));
        markings.lineTo(at(segment.to));
    }
    p.strokePath(markings, QPen(lines_, 1));
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const auto& [id, state] : dots_) {
        const auto* landmark = HeatmapLandmark::lookup(id);
        // An id that the landmark lookup doesn't know is skipped and the other dots are still
        // drawn.
        if (!landmark) continue;
        const QPointF c = at(landmark->court);
        switch (state) {
        case DotState::target: {
            const double r = pulseRadius(now);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::red);
            p.drawEllipse(c, r, r);
            break;
        }
        case DotState::placed:
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::green);
            p.drawEllipse(c, 4, 4);
            break;
        case DotState::skipped:
            p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.6f), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 4, 4);
            break;
        }
    }
}

} // namespace vantorel
