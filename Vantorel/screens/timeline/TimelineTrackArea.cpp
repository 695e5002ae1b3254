#include "screens/timeline/TimelineTrackArea.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "screens/timeline/MomentHoverCard.h"
#include "screens/timeline/TimelineMenus.h"
#include "screens/timeline/TimelineSession.h"
#include "services/AppLanguage.h"
#include "ui/Badges.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"
#include "ui/TooltipPresenter.h"

namespace vantorel {

namespace G = TimelineGeometry;

namespace {

constexpr double kLeft = G::kOuterInset + G::kLabelColumnWidth; // where the time content starts
constexpr int kRectMinDistance = 5;
constexpr int kRulerMinDistance = 2;
constexpr int kAutoScrollEdge = 30;
constexpr int kAutoScrollStep = 15;
constexpr int kAutoScrollMs = 40;

QString labelText(const TimelineTrack& track) {
    // A built-in category is stored by its English name and read in the chosen language.
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(localizedText(track.name))).arg(track.segments.size());
}

// The painted texts keep their sizes in pixels and grow with the user's font size adjustment.
QFont paintedFont(double size, QFont::Weight weight) {
    QFont font = scaledSystemFont(size, weight);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF()))));
    return font;
}

QFont labelFont(bool selected) { return paintedFont(11, selected ? QFont::DemiBold : QFont::Normal); }

} // namespace

TimelineTrackArea::TimelineTrackArea(TimelineSession& session, QWidget* parent)
    : QAbstractScrollArea(parent), session_(session) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    autoScroll_.setInterval(kAutoScrollMs);
    connect(&autoScroll_, &QTimer::timeout, this, &TimelineTrackArea::autoScrollTick);
    connect(&session_, &TimelineSession::rowsChanged, this, &TimelineTrackArea::relayout);
    connect(&session_, &TimelineSession::changed, this, [this] {
        relayout();
        placeRenameField();
    });
    connect(&session_, &TimelineSession::revealRow, this, [this](const QString& row) { revealRow(row.toStdString()); });
    relayout();
}

double TimelineTrackArea::zoomLevel() const { return session_.state().zoomLevel; }

G::AxisLayout TimelineTrackArea::layout() const {
    return G::axisLayout(viewport()->width(), session_.totalDuration(), zoomLevel());
}

double TimelineTrackArea::viewportX(double contentX) const { return kLeft + contentX - horizontalScrollBar()->value(); }
double TimelineTrackArea::contentXAt(double x) const { return x - kLeft + horizontalScrollBar()->value(); }
double TimelineTrackArea::rowsTopInViewport() const { return G::kRulerHeight - verticalScrollBar()->value(); }
double TimelineTrackArea::rulerTop() const { return layout().zoomed ? -verticalScrollBar()->value() : 0; }
double TimelineTrackArea::rowsClipTop() const { return std::max(0.0, rulerTop() + G::kRulerHeight); }

double TimelineTrackArea::rowTop(size_t row) const { return row < rowOffsets_.size() ? rowOffsets_[row] : 0; }

double TimelineTrackArea::shownRowTop(size_t row) const {
    const double target = rowTop(row);
    if (!settling_ || row >= session_.filteredTracks().size()) return target;
    const auto from = settleFrom_.find(session_.filteredTracks()[row].name);
    return from == settleFrom_.end() ? target : from->second + (target - from->second) * settleProgress_;
}

void TimelineTrackArea::commitRowMove(const std::string& row, int index) {
    std::map<std::string, double> before;
    const auto& tracks = session_.filteredTracks();
    for (size_t i = 0; i < tracks.size() && i < rowOffsets_.size(); ++i) before[tracks[i].name] = shownRowTop(i);
    session_.moveRow(row, index);
    bool moved = false;
    for (size_t i = 0; i < session_.filteredTracks().size() && i < rowOffsets_.size(); ++i)
        if (const auto it = before.find(session_.filteredTracks()[i].name); it != before.end() && it->second != rowOffsets_[i])
            moved = true;
    if (!moved) return;
    // The rows glide to their new places, as a well-damped spring settles.
    if (settling_) settling_->stop();
    settleFrom_ = std::move(before);
    auto* settle = new QVariantAnimation(this);
    settle->setStartValue(0.0);
    settle->setEndValue(1.0);
    settle->setDuration(kRowSettleMs);
    settle->setEasingCurve(QEasingCurve::OutCubic);
    connect(settle, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        settleProgress_ = v.toDouble();
        viewport()->update();
    });
    connect(settle, &QVariantAnimation::finished, this, [this] {
        settleFrom_.clear();
        settleProgress_ = 1;
        viewport()->update();
    });
    settling_ = settle;
    settleProgress_ = 0;
    settle->start(QAbstractAnimation::DeleteWhenStopped);
}

void TimelineTrackArea::relayout() {
    const auto& tracks = session_.filteredTracks();
    if (hoveredBar_ && std::ranges::none_of(tracks, [&](const TimelineTrack& t) {
            return std::ranges::any_of(t.segments, [&](const TimelineSegment& s) { return s.id == *hoveredBar_; });
        }))
        hideHover(); // its bar went with a reload
    rowOffsets_.assign(tracks.size(), 0);
    rowMaxLength_.assign(tracks.size(), 0);
    double y = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        rowOffsets_[i] = y;
        y += G::rowHeight(tracks[i].maxLane) + G::kRowSpacing;
        for (const auto& s : tracks[i].segments) rowMaxLength_[i] = std::max(rowMaxLength_[i], s.endTime - s.startTime);
    }
    const auto axis = layout();
    const double visible = std::max(0.0, viewport()->width() - G::kTakenWidth);
    horizontalScrollBar()->setRange(0, axis.zoomed ? static_cast<int>(std::ceil(axis.contentWidth - visible)) : 0);
    horizontalScrollBar()->setPageStep(static_cast<int>(visible));
    // Unzoomed only the rows scroll, under the ruler; zoomed the ruler and the playhead's whole
    // line scroll with them.
    const double rows = G::rowsHeight(tracks);
    const double scrolled = axis.zoomed ? std::max(G::kRulerHeight + rows, std::max(rows, G::kMinPlayheadLine) + 10) : rows;
    const double shown = viewport()->height() - (axis.zoomed ? 0 : G::kRulerHeight);
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(scrolled - shown))));
    verticalScrollBar()->setPageStep(static_cast<int>(std::max(0.0, shown)));
    if (axis.zoomed && !wasZoomed_) QTimer::singleShot(50, this, [this] { centrePlayhead(); });
    wasZoomed_ = axis.zoomed;
    viewport()->update();
}

void TimelineTrackArea::wheelEvent(QWheelEvent* event) {
    // The user's own scrolling wins over an eased one still under way.
    for (QVariantAnimation* easing : {horizontalScroll_.data(), verticalScroll_.data()})
        if (easing) easing->stop();
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const double duration = session_.totalDuration();
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || !(duration > 0)) return;
    const double x = event->position().x();
    const double time = G::timeAtX(contentXAt(x), layout().contentWidth, duration);
    const double zoom = G::zoomLevelAfterWheel(zoomLevel(), notches);
    if (zoom == zoomLevel()) return;
    keepsPointerTime_ = true;
    wasZoomed_ = true; // no centring on the first zoomed layout either
    session_.state().zoomLevel = zoom;
    relayout();
    const double contentX = G::timeToX(time, layout().contentWidth, duration);
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(contentX - (x - kLeft))));
}

void TimelineTrackArea::zoomChanged() {
    const bool wasZoomed = wasZoomed_;
    relayout(); // crossing the threshold shows the zoomed layout, which centres by itself
    // A zoom about the pointer keeps its time there instead.
    if (std::exchange(keepsPointerTime_, false)) return;
    if (wasZoomed && layout().zoomed) centrePlayhead(kZoomScrollMs);
}

void TimelineTrackArea::scrollEased(QScrollBar* bar, int value, int animationMs) {
    QPointer<QVariantAnimation>& running = bar == horizontalScrollBar() ? horizontalScroll_ : verticalScroll_;
    if (running) running->stop();
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (animationMs <= 0 || value == bar->value()) {
        bar->setValue(value);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(bar->value());
    animation->setEndValue(value);
    animation->setDuration(animationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TimelineTrackArea::centrePlayhead(int animationMs) {
    const auto axis = layout();
    if (!axis.zoomed) return;
    const double time = session_.window().playerTime();
    const double x = G::playheadX(std::isfinite(time) ? time : 0, axis.contentWidth, session_.totalDuration());
    const double visible = std::max(0.0, viewport()->width() - G::kTakenWidth);
    scrollEased(horizontalScrollBar(), static_cast<int>(std::lround(x - visible / 2)), animationMs);
}

void TimelineTrackArea::revealRow(const std::string& row, int animationMs) {
    const auto& tracks = session_.filteredTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].name == row) {
            // The label's place in the viewport against the part of it that shows rows.
            const double top = rowsTopInViewport() + rowOffsets_[i];
            const double bottom = top + G::rowHeight(tracks[i].maxLane);
            const double shownTop = layout().zoomed ? 0 : G::kRulerHeight;
            const double shownBottom = viewport()->height();
            double scroll = verticalScrollBar()->value();
            if (top < shownTop) scroll -= shownTop - top;
            else if (bottom > shownBottom) scroll += std::min(bottom - shownBottom, top - shownTop);
            scrollEased(verticalScrollBar(), static_cast<int>(std::lround(scroll)), animationMs);
            return;
        }
}

void TimelineTrackArea::revealSelection() {
    if (session_.selectedMomentIds().empty()) return;
    if (const auto row = session_.cachedSelectedSegmentTrackName()) revealRow(*row, kRevealScrollMs);
    if (!layout().zoomed) return;
    // The least scrolling that shows the selected bar's start, once its anchor has moved there.
    QTimer::singleShot(50, this, [self = QPointer<TimelineTrackArea>(this)] {
        if (!self || !self->layout().zoomed) return;
        const auto axis = self->layout();
        const auto start = self->session_.cachedSelectedSegmentStartTime();
        const double x = start ? G::playheadX(*start, axis.contentWidth, self->session_.totalDuration()) : G::kEdgeInset;
        const double visible = std::max(0.0, self->viewport()->width() - G::kTakenWidth);
        QScrollBar* bar = self->horizontalScrollBar();
        double scroll = bar->value();
        if (x < scroll) scroll = x;
        else if (x + 1 > scroll + visible) scroll = x + 1 - visible;
        self->scrollEased(bar, static_cast<int>(std::floor(scroll)), kRevealScrollMs);
    });
}

std::map<std::string, QRectF> TimelineTrackArea::labelFrames() const {
    std::map<std::string, QRectF> frames;
    const auto& tracks = session_.filteredTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
        frames[tracks[i].name] = QRectF(G::kOuterInset, rowsTopInViewport() + rowOffsets_[i], G::kLabelColumnWidth,
                                        G::rowHeight(tracks[i].maxLane));
    return frames;
}

QRectF TimelineTrackArea::labelPill(size_t row) const {
    const auto& tracks = session_.filteredTracks();
    if (row >= tracks.size() || row >= rowOffsets_.size()) return {};
    const QFontMetricsF metrics(labelFont(session_.rowSelection().rows.contains(tracks[row].name)));
    const QString text = metrics.elidedText(labelText(tracks[row]), Qt::ElideRight, G::kLabelColumnWidth - 12);
    const double height = G::rowHeight(tracks[row].maxLane);
    const double pillHeight = metrics.height() + 6; // 3 pt above and below the text
    return {G::kOuterInset, rowsTopInViewport() + rowOffsets_[row] + (height - pillHeight) / 2,
            metrics.horizontalAdvance(text) + 12, pillHeight};
}

std::optional<size_t> TimelineTrackArea::rowAt(double viewportY) const {
    const double y = viewportY - rowsTopInViewport();
    const auto& tracks = session_.filteredTracks();
    const auto it = std::upper_bound(rowOffsets_.begin(), rowOffsets_.end(), y);
    if (it == rowOffsets_.begin()) return std::nullopt;
    const auto row = static_cast<size_t>(it - rowOffsets_.begin() - 1);
    if (y >= rowOffsets_[row] + G::rowHeight(tracks[row].maxLane)) return std::nullopt;
    return row;
}

std::optional<std::pair<size_t, size_t>> TimelineTrackArea::barAt(QPointF point, BarHit hit) const {
    const auto row = rowAt(point.y());
    if (!row || point.x() < kLeft || point.y() < rowsClipTop()) return std::nullopt;
    const auto& track = session_.filteredTracks()[*row];
    const double x = contentXAt(point.x());
    const double y = point.y() - rowsTopInViewport() - rowOffsets_[*row];
    const double width = layout().contentWidth;
    const size_t n = track.segments.size();
    // A click goes to the bar drawn on top, the later one; a hover card to the first bar there,
    // over its body alone.
    for (size_t k = 0; k < n; ++k) {
        const size_t i = hit == BarHit::click ? n - 1 - k : k;
        const auto bar = G::barGeometry(track.segments[i], width, session_.totalDuration());
        const double padding = hit == BarHit::click ? bar.hitPadding : 0;
        if (y >= bar.top && y < bar.top + G::kLaneHeight && x >= bar.x - padding && x < bar.x + bar.width + padding)
            return std::pair{*row, i};
    }
    return std::nullopt;
}

// ---- Painting ----

void TimelineTrackArea::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& theme = ThemeManager::shared().colors();
    const double contentWidth = layout().contentWidth;
    const QRectF content(kLeft, 0, std::max(0.0, viewport()->width() - G::kTakenWidth), viewport()->height());

    const double clipTop = rowsClipTop();
    painter.save();
    painter.setClipRect(QRectF(content.left(), clipTop, content.width(), content.height()));
    paintRows(painter, theme, contentWidth);
    painter.restore();

    painter.save();
    painter.setClipRect(QRectF(0, clipTop, kLeft, viewport()->height()));
    paintLabels(painter, theme);
    painter.restore();

    painter.save();
    painter.setClipRect(QRectF(content.left() - 10, rulerTop(), content.width() + 20, G::kRulerHeight));
    paintRuler(painter, theme, contentWidth);
    painter.restore();

    painter.save();
    painter.setClipRect(QRectF(content.left() - 6, 0, content.width() + 12, viewport()->height()));
    paintPlayhead(painter, contentWidth);
    painter.restore();

    if (dropLineY_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.accent);
        // Across the whole row area, in the middle of the gap between two rows.
        painter.drawRoundedRect(QRectF(0, *dropLineY_ - 5.5, viewport()->width(), 3), 1.5, 1.5);
    }
}

void TimelineTrackArea::paintRuler(QPainter& painter, const ThemeColors& theme, double contentWidth) {
    painter.setFont(paintedFont(9, QFont::Normal));
    const double duration = session_.totalDuration();
    const double top = rulerTop();
    const double left = contentXAt(kLeft) - 30, right = contentXAt(viewport()->width()) + 30;
    for (double tick : G::axisTicks(duration, zoomLevel())) {
        const double x = G::timeToX(tick, contentWidth, duration);
        if (x < left || x > right) continue;
        const double vx = viewportX(x);
        painter.fillRect(QRectF(vx - 1, top + 2, 2, 8), theme.primaryBorder);
        if (const auto label = G::tickLabel(tick)) {
            painter.setPen(theme.tertiaryText);
            painter.drawText(QRectF(vx - 25, top + 11, 50, 12), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                             QString::fromStdString(*label));
        }
    }
}

void TimelineTrackArea::paintLabels(QPainter& painter, const ThemeColors& theme) {
    const auto& tracks = session_.filteredTracks();
    const auto& selection = session_.rowSelection().rows;
    const double top = rowsTopInViewport();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const double height = G::rowHeight(tracks[i].maxLane);
        const double y = top + shownRowTop(i);
        if (y + height < rowsClipTop() || y > viewport()->height()) continue;
        if (session_.renamingTrackName() == tracks[i].name) continue; // the field stands there
        const bool selected = selection.contains(tracks[i].name);
        painter.setFont(labelFont(selected));
        const QString text = painter.fontMetrics().elidedText(labelText(tracks[i]), Qt::ElideRight,
                                                              static_cast<int>(G::kLabelColumnWidth - 12));
        const QRectF pill = labelPill(i).translated(0, shownRowTop(i) - rowOffsets_[i]);
        if (selected) {
            QColor fill = theme.accent;
            fill.setAlphaF(0.16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(pill, 4, 4);
        }
        painter.setPen(selected ? theme.accent : theme.tertiaryText);
        painter.drawText(pill.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

void TimelineTrackArea::paintRows(QPainter& painter, const ThemeColors& theme, double contentWidth) {
    const auto& tracks = session_.filteredTracks();
    const auto& selected = session_.selectedMomentIds();
    const auto& chosenRows = session_.rowSelection().rows;
    const double duration = session_.totalDuration();
    const double top = rowsTopInViewport();
    const double borderLuminance = HexColor::luminance(theme.secondaryBorder);
    // The time span in view, so only its bars are visited.
    const double firstX = contentXAt(kLeft) - G::kMinHitWidth, lastX = contentXAt(viewport()->width());
    const double usable = contentWidth - 2 * G::kEdgeInset;
    const double viewStart = usable > 0 ? (firstX - G::kEdgeInset) / usable * duration : 0;
    const double viewEnd = usable > 0 ? (lastX - G::kEdgeInset) / usable * duration : duration;
    painter.setFont(paintedFont(9, QFont::Bold));

    for (size_t i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        const double height = G::rowHeight(track.maxLane);
        const double y = top + shownRowTop(i);
        if (y + height < rowsClipTop()) continue;
        if (y > viewport()->height()) {
            if (settling_) continue; // rows on their way are out of order
            break;
        }
        const QRectF strip(viewportX(0), y, contentWidth, height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.secondaryBorder);
        painter.drawRoundedRect(strip, 4, 4);
        if (chosenRows.contains(track.name)) {
            painter.setPen(QPen(theme.accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(strip.adjusted(1, 1, -1, -1), 4, 4);
        }
        // Bars are in start order: skip those that end before the view.
        const double from = viewStart - rowMaxLength_[i];
        auto first = std::lower_bound(track.segments.begin(), track.segments.end(), from,
                                      [](const TimelineSegment& s, double t) { return s.startTime < t; });
        for (auto it = first; it != track.segments.end(); ++it) {
            if (it->startTime > viewEnd) break;
            const auto bar = G::barGeometry(*it, contentWidth, duration);
            const QRectF body(viewportX(bar.x), y + bar.top, bar.width, G::kLaneHeight);
            if (body.right() < kLeft - 2) continue;
            const bool isSelected = it->momentId && selected.contains(*it->momentId);
            if (isSelected) {
                QColor glow = theme.primaryText;
                glow.setAlphaF(0.5);
                painter.setPen(QPen(glow, 4));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(body, 4, 4);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(it->color);
            painter.drawRoundedRect(body, 4, 4);
            const double luminance = HexColor::luminance(it->color);
            if (isSelected) {
                painter.setPen(QPen(theme.primaryText, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(body.adjusted(1, 1, -1, -1), 4, 4);
            } else if (std::fabs(luminance - borderLuminance) < 0.18) {
                QColor faint = theme.primaryText;
                faint.setAlphaF(0.45);
                painter.setPen(QPen(faint, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            }
            if (bar.showsNumber) {
                const QString number = QString::number(it - track.segments.begin() + 1);
                const bool dark = luminance > 0.5;
                QColor shadow = dark ? Qt::white : Qt::black;
                shadow.setAlphaF(0.6);
                painter.setPen(shadow);
                painter.drawText(body.translated(0, 1), Qt::AlignCenter, number);
                painter.setPen(dark ? Qt::black : Qt::white);
                painter.drawText(body, Qt::AlignCenter, number);
            }
        }
    }

    if (rectStart_ && rectCurrent_) {
        const QRectF r = QRectF(*rectStart_, *rectCurrent_).normalized().translated(viewportX(0), top);
        QColor fill = theme.accent, stroke = theme.accent;
        fill.setAlphaF(0.15);
        stroke.setAlphaF(0.5);
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(fill);
        painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void TimelineTrackArea::paintPlayhead(QPainter& painter, double contentWidth) {
    const double time = session_.window().playerTime();
    if (!std::isfinite(time)) return; // no position until a video gives one
    const double x = viewportX(G::playheadX(time, contentWidth, session_.totalDuration()));
    const double line = std::max(G::rowsHeight(session_.filteredTracks()), G::kMinPlayheadLine);
    const QColor colour = HexColor::color(G::kPlayheadHex);
    // The marker stands on the ruler with its point up; the line runs down from its base.
    const double top = rulerTop();
    QPainterPath triangle;
    triangle.moveTo(x, top);
    triangle.lineTo(x + 5, top + 10);
    triangle.lineTo(x - 5, top + 10);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(triangle);
    painter.fillRect(QRectF(x - 1, top + 10, 2, line), colour);
}

void TimelineTrackArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    placeRenameField();
}

void TimelineTrackArea::scrollContentsBy(int, int) {
    viewport()->update();
    placeRenameField();
}

// ---- Mouse ----

void TimelineTrackArea::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    pressAt_ = p;
    pressModifiers_ = event->modifiers();
    dragging_ = false;
    pressRow_.reset();
    if (event->button() == Qt::RightButton) {
        if (const auto hit = barAt(p)) showMomentMenu(hit->first, hit->second, event->globalPosition().toPoint());
        else if (p.x() < kLeft)
            if (const auto row = rowAt(p.y()); row && labelPill(*row).contains(p))
                showRowMenu(*row, event->globalPosition().toPoint());
        press_ = Press::none;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (p.y() >= rulerTop() && p.y() < rulerTop() + G::kRulerHeight && p.x() >= kLeft) press_ = Press::ruler;
    else if (p.x() < kLeft) {
        press_ = Press::label;
        pressRow_ = rowAt(p.y());
    } else {
        press_ = Press::rows;
    }
}

void TimelineTrackArea::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TimelineTrackArea::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    const double distance = (p - pressAt_).manhattanLength();
    const auto axis = layout();
    switch (press_) {
    case Press::none: updateHover(p); return;
    case Press::ruler:
        if (distance >= kRulerMinDistance) dragging_ = true;
        if (dragging_) session_.window().seek(G::timeAtX(contentXAt(p.x()), axis.contentWidth, session_.totalDuration()));
        return;
    case Press::label:
        if (!dragging_ && distance >= QApplication::startDragDistance() && pressRow_) {
            dragging_ = true;
            const std::string row = session_.filteredTracks()[*pressRow_].name;
            session_.beginRowDrag(row);
            auto* mime = new QMimeData;
            mime->setData(kRowDragMimeType,
                          QByteArray::fromStdString(G::rowDragPayload(
                              session_.timelineId().toString(QUuid::WithoutBraces).toUpper().toStdString(), row)));
            auto* drag = new QDrag(this);
            drag->setMimeData(mime);
            showReorderDragPreview(*drag, QString::fromStdString(row), this);
            press_ = Press::none;
            drag->exec(Qt::MoveAction);
        }
        return;
    case Press::rows:
        if (distance >= kRectMinDistance) dragging_ = true;
        if (!dragging_) return;
        rectStart_ = QPointF(contentXAt(pressAt_.x()), pressAt_.y() - rowsTopInViewport());
        rectCurrent_ = QPointF(contentXAt(p.x()), p.y() - rowsTopInViewport());
        if (axis.zoomed) {
            if (p.x() > viewport()->width() - G::kOuterInset - kAutoScrollEdge) autoScrollDirection_ = 1;
            else if (p.x() < kLeft + kAutoScrollEdge) autoScrollDirection_ = -1;
            else autoScrollDirection_ = 0;
            if (autoScrollDirection_ != 0 && !autoScroll_.isActive()) autoScroll_.start();
            if (autoScrollDirection_ == 0) autoScroll_.stop();
        }
        viewport()->update();
        return;
    }
}

void TimelineTrackArea::autoScrollTick() {
    if (horizontalScroll_) horizontalScroll_->stop();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() + autoScrollDirection_ * kAutoScrollStep);
    if (rectCurrent_) {
        const QPointF pointer = viewport()->mapFromGlobal(QCursor::pos());
        rectCurrent_->setX(contentXAt(pointer.x()));
    }
    viewport()->update();
}

void TimelineTrackArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    autoScroll_.stop();
    const Press press = std::exchange(press_, Press::none);
    const auto axis = layout();
    if (press == Press::ruler && !dragging_) {
        session_.rulerClicked(G::timeAtX(contentXAt(p.x()), axis.contentWidth, session_.totalDuration()));
    } else if (press == Press::label && !dragging_ && pressRow_ && rowAt(p.y()) == pressRow_ &&
               labelPill(*pressRow_).contains(pressAt_)) {
        session_.tapRowLabel(session_.filteredTracks()[*pressRow_].name, pressModifiers_);
    } else if (press == Press::rows && dragging_ && rectStart_ && rectCurrent_) {
        session_.applySelectionRectangle(*rectStart_, *rectCurrent_, axis.contentWidth, 0, event->modifiers());
    } else if (press == Press::rows && !dragging_) {
        if (const auto hit = barAt(p)) {
            const auto& track = session_.filteredTracks()[hit->first];
            const TimelineSegment segment = track.segments[hit->second];
            session_.clickSegment(segment, track.name, pressModifiers_);
        } else if (rowAt(p.y())) {
            session_.setSelectedMomentIds({});
        }
    }
    rectStart_.reset();
    rectCurrent_.reset();
    dragging_ = false;
    viewport()->update();
}

void TimelineTrackArea::leaveEvent(QEvent* event) {
    hideHover();
    QAbstractScrollArea::leaveEvent(event);
}

// A zoomed timeline that comes on screen opens on the playhead, once it has its size.
void TimelineTrackArea::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (layout().zoomed) QTimer::singleShot(50, this, [this] { centrePlayhead(); });
}

// Leaving the screen takes the card away and ends a rectangle drag's edge scrolling.
void TimelineTrackArea::hideEvent(QHideEvent* event) {
    hideHover();
    autoScroll_.stop();
    QAbstractScrollArea::hideEvent(event);
}

void TimelineTrackArea::updateHover(QPointF point) {
    const auto hit = barAt(point, BarHit::hover);
    if (!hit) {
        hideHover();
        return;
    }
    const auto& segment = session_.filteredTracks()[hit->first].segments[hit->second];
    const Moment* moment = segment.momentId ? session_.moment(*segment.momentId) : nullptr;
    if (moment == nullptr) {
        hideHover();
        return;
    }
    if (hoveredBar_ == segment.id) return;
    hideHover();
    hoveredBar_ = segment.id;
    hoverOwner_ = QUuid::createUuid();
    const auto bar = G::barGeometry(segment, layout().contentWidth, session_.totalDuration());
    const QRectF local(viewportX(bar.x), rowsTopInViewport() + rowOffsets_[hit->first] + bar.top, bar.width, G::kLaneHeight);
    const QRectF anchor(viewport()->mapToGlobal(local.topLeft()), local.size());
    TooltipPresenter::shared().show(hoverOwner_, [m = *moment] { return new MomentHoverCard(m); }, anchor);
}

void TimelineTrackArea::hideHover() {
    if (!hoverOwner_.isNull()) TooltipPresenter::shared().hide(hoverOwner_);
    hoverOwner_ = QUuid();
    hoveredBar_.reset();
}

// ---- Row reordering ----

void TimelineTrackArea::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kRowDragMimeType) && session_.draggingTrackName()) event->acceptProposedAction();
}

void TimelineTrackArea::dragMoveEvent(QDragMoveEvent* event) {
    std::optional<double> line;
    if (const auto& dragged = session_.draggingTrackName()) {
        std::vector<std::string> visible;
        for (const auto& t : session_.filteredTracks()) visible.push_back(t.name);
        if (const auto slot = G::rowDropSlot(*dragged, visible, labelFrames(), event->position().y())) line = slot->lineY;
    }
    if (line != dropLineY_) {
        dropLineY_ = line;
        viewport()->update();
    }
    event->acceptProposedAction();
}

void TimelineTrackArea::dragLeaveEvent(QDragLeaveEvent*) {
    dropLineY_.reset();
    viewport()->update();
}

void TimelineTrackArea::dropEvent(QDropEvent* event) {
    const auto dragged = session_.draggingTrackName();
    dropLineY_.reset();
    session_.clearDragging();
    viewport()->update();
    if (!dragged || !event->mimeData()->hasFormat(kRowDragMimeType)) return;
    std::vector<std::string> visible;
    for (const auto& t : session_.filteredTracks()) visible.push_back(t.name);
    const auto slot = G::rowDropSlot(*dragged, visible, labelFrames(), event->position().y());
    const auto payload = G::decodeRowDragPayload(event->mimeData()->data(kRowDragMimeType).toStdString());
    if (!slot || !payload) return;
    const bool ours = QUuid::fromString(QString::fromStdString(payload->first)) == session_.timelineId();
    if (!ours || payload->second != *dragged) return;
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, row = *dragged, index = slot->index] { commitRowMove(row, index); });
}

// ---- Menus and renaming ----

void TimelineTrackArea::showMomentMenu(size_t row, size_t bar, QPoint globalPos) {
    const auto& track = session_.filteredTracks()[row];
    const TimelineSegment segment = track.segments[bar];
    auto* menu = TimelineMenus::momentMenu(session_, segment, this);
    if (menu == nullptr) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void TimelineTrackArea::showRowMenu(size_t row, QPoint globalPos) {
    auto* menu = TimelineMenus::rowMenu(session_, session_.filteredTracks()[row].name, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

bool TimelineTrackArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == renameField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        session_.cancelRename();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TimelineTrackArea::placeRenameField() {
    const auto& renaming = session_.renamingTrackName();
    if (!renaming) {
        if (renameField_) renameField_->deleteLater();
        return;
    }
    const auto& tracks = session_.filteredTracks();
    const auto it = std::ranges::find_if(tracks, [&](const TimelineTrack& t) { return t.name == *renaming; });
    if (it == tracks.end()) return;
    if (!renameField_) {
        renameField_ = new QLineEdit(viewport());
        renameField_->setPlaceholderText(AppLanguage::string("Row name"));
        renameField_->setFrame(false);
        const ThemeColors& theme = ThemeManager::shared().colors();
        renameField_->setFont(labelFont(true));
        renameField_->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 4px; padding: 3px 6px; }")
                .arg(theme.hover.name(QColor::HexArgb), theme.primaryText.name(QColor::HexArgb)));
        renameField_->setText(QString::fromStdString(session_.renameTrackText));
        renameField_->selectAll();
        connect(renameField_, &QLineEdit::textEdited, this,
                [this](const QString& text) { session_.renameTrackText = text.toStdString(); });
        connect(renameField_, &QLineEdit::returnPressed, this, [this] {
            if (const auto row = session_.renamingTrackName()) session_.commitRename(*row);
        });
        renameField_->installEventFilter(this);
        renameField_->show();
        renameField_->setFocus();
    }
    const auto row = static_cast<size_t>(it - tracks.begin());
    const double height = G::rowHeight(it->maxLane);
    renameField_->setGeometry(QRectF(G::kOuterInset, rowsTopInViewport() + rowOffsets_[row] + height / 2 - 10,
                                     G::kLabelColumnWidth - 4, 20)
                                  .toRect());
}

} // namespace vantorel
