#include "screens/annotation/AnnotationCanvas.h"

#include "screens/court/CourtCalibrationPanel.h"
#include "services/SettingsManager.h"

#include "court/CourtRules.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "engines/annotation/DrawingFrame.h"
#include "engines/annotation/DrawingGeometry.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/FloorMarker.h"
#include "engines/annotation/PlayerCutoutSource.h"
#include "engines/annotation/PlayerLinkAnnotation.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/TextAnnotation.h"
#include "geometry/ShapeRecognizer.h"
#include "screens/annotation/AnnotationCanvasRules.h"
#include "screens/annotation/toolbars/AnnotationPropertiesPopover.h"
#include "screens/annotation/toolbars/ResizeHandles.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "state/AnnotationHoldRuntime.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

namespace CanvasRules = AnnotationCanvasRules;

bool takesStroke(AnnotationToolType tool) {
    return tool == AnnotationToolType::pen || tool == AnnotationToolType::polygon ||
           tool == AnnotationToolType::playerMove;
}

bool takesClicks(AnnotationToolType tool) {
    return tool == AnnotationToolType::playerLink || tool == AnnotationToolType::playerMove;
}

double canvasDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

qint64 steadyNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(std::clamp(c.alphaF() * opacity, 0.0, 1.0));
    return c;
}

// The drawing time each drawing is drawn at: the hold's own progress while it holds the drawing.
DrawingFrame canvasFrame(const AnnotationManager& manager) {
    DrawingFrame frame;
    frame.clockMs = manager.currentTimeMs();
    frame.date = Date::now();
    frame.animateKeyframes = manager.animateKeyframes;
    frame.closing = manager.closingLink();
    return frame;
}

} // namespace

AnnotationCanvas::AnnotationCanvas(AnnotationManager& manager, DrawingHost host, QWidget* parent)
    : QWidget(parent), manager_(manager), host_(host) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    animation_.setInterval(16);
    connect(&animation_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    const auto repaint = [this] { changed(); };
    connect(&manager_, &AnnotationManager::annotationsChanged, this, repaint);
    connect(&manager_, &AnnotationManager::redrawTriggerChanged, this, repaint);
    connect(&manager_, &AnnotationManager::visibleRevisionChanged, this, repaint);
    connect(&manager_, &AnnotationManager::toolChanged, this, repaint);
    connect(&manager_, &AnnotationManager::pendingClicksChanged, this, repaint);
    connect(&manager_, &AnnotationManager::closingLinkChanged, this, repaint);
    connect(&manager_, &AnnotationManager::calibratingChanged, this, repaint);
    // The measuring panel floats over this canvas while a session runs at its place.
    new CourtCalibrationPanel(manager_, [this] { return manager_.calibrationSession(place()); },
                              [this](int64_t startMs) {
                                  if (onSeekToTimeMs) onSeekToTimeMs(static_cast<double>(startMs));
                              },
                              this);
    connect(&manager_, &AnnotationManager::selectionChanged, this, [this] {
        // A drawing chosen elsewhere (layers, timeline) brings the keys here, unless the
        // popover is open.
        if (interactive_ && manager_.selectedAnnotationId() && !isPropertiesOpen() && isVisible()) setFocus();
        changed();
    });
}

AnnotationCanvas::~AnnotationCanvas() {
    if (press_) abandonInteraction();
    if (popover_) popover_->deleteLater();
}

void AnnotationCanvas::setSurface(AnnotationSurface surface) {
    if (surface == surface_) return;
    const DrawingPlace previous = place();
    surface_ = std::move(surface);
    manager_.leavePlace(previous);
    changed();
}

void AnnotationCanvas::setInteractive(bool interactive) {
    if (interactive_ == interactive) return;
    if (!interactive && press_) abandonInteraction();
    interactive_ = interactive;
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    setFocusPolicy(interactive ? Qt::ClickFocus : Qt::NoFocus);
    if (!interactive && popover_) popover_->close();
    changed();
}

void AnnotationCanvas::setHold(AnnotationHoldRuntime* hold) {
    if (hold_ && hold_ != hold) disconnect(hold_, &SessionObject::changed, this, &AnnotationCanvas::changed);
    hold_ = hold;
    // A hold's count and new cut-outs redraw the drawings. (Unique needs a member, not a lambda.)
    if (hold) connect(hold, &SessionObject::changed, this, &AnnotationCanvas::changed, Qt::UniqueConnection);
    changed();
}

void AnnotationCanvas::setMagnifierSampler(MagnifierFrameSampler* sampler) {
    if (sampler_ && sampler_ != sampler)
        disconnect(sampler_, &MagnifierFrameSampler::frameChanged, this, &AnnotationCanvas::changed);
    sampler_ = sampler;
    if (sampler) connect(sampler, &MagnifierFrameSampler::frameChanged, this, &AnnotationCanvas::changed, Qt::UniqueConnection);
    changed();
}

std::vector<AnnotationPtr> AnnotationCanvas::visibleDrawings() const {
    return manager_.visibleAnnotations(surface_.angleId, surface_.gameId, manager_.currentTimeMs());
}

std::vector<std::string> AnnotationCanvas::animatedIds(const std::vector<AnnotationPtr>& visible) const {
    std::vector<std::string> ids;
    if (!isVisible()) return ids;
    const auto& closing = manager_.closingLink();
    for (const auto& a : visible) {
        bool moves = a->kind() == AnnotationKind::playerLink || (closing && closing->linkId == a->id());
        if (const auto* marked = a->floorMarked(); marked && marked->spin() != FloorMarkerSpin::off) moves = true;
        if (hold_ && hold_->hold.get() && hold_->hold.get()->ids.count(a->id()) &&
            a->runTimed() != nullptr)
            moves = true;
        if (sampler_ && a->kind() == AnnotationKind::magnifier) moves = true; // its lens shows the playing picture
        if (moves) ids.push_back(a->id());
    }
    return ids;
}

AnnotationPropertiesPopover* AnnotationCanvas::propertiesPopover() const {
    return static_cast<AnnotationPropertiesPopover*>(popover_.data());
}

bool AnnotationCanvas::isPropertiesOpen() const { return popover_ && popover_->isVisible(); }

void AnnotationCanvas::changed() {
    update();
    updateAnimation();
}

void AnnotationCanvas::updateAnimation() {
    const bool pendingHere = interactive_ && (!manager_.pendingNodes(place()).empty() || manager_.movePick(place()));
    const bool wanted = isVisible() && (!animatedIds(visibleDrawings()).empty() || pendingHere);
    if (wanted && !animation_.isActive()) animation_.start();
    if (!wanted && animation_.isActive()) animation_.stop();
}

void AnnotationCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    changed();
}

void AnnotationCanvas::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (press_) abandonInteraction();
    animation_.stop();
}

void AnnotationCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    staticIdentity_.clear();
}

// ---- Painting ----

void AnnotationCanvas::paintDrawings(QPainter& painter, const std::vector<AnnotationPtr>& visible,
                                     const std::vector<std::string>& animated, bool animatedPass) {
    const ThemeColors theme = ThemeColors::current();
    std::optional<HoldCutoutSource> cutouts;
    if (hold_) cutouts.emplace(*hold_);
    DrawingFrame frame = canvasFrame(manager_);
    if (hold_) { // held drawings animate in over the hold; the runtime says at what time
        QPointer<AnnotationHoldRuntime> hold = hold_;
        const double clock = static_cast<double>(frame.clockMs), at = hold_->now();
        frame.drawTime = [hold, clock, at](const Annotation& a) { return hold ? hold->drawTime(a, clock, at) : clock; };
    }
    const QSizeF viewSize(CanvasRules::kSpaceWidth, CanvasRules::kSpaceHeight);
    const bool marks = interactive_ && manager_.currentTool() == AnnotationToolType::select;
    const auto& selected = manager_.selectedAnnotationId();
    for (const auto& a : visible) {
        const bool isAnimated = std::find(animated.begin(), animated.end(), a->id()) != animated.end();
        if (isAnimated != animatedPass) continue;
        painter.save();
        const QTransform keyframe =
            PlaylistDrawingBurnIn::draw(*a, painter, frame, cutouts ? &*cutouts : nullptr, sampler_.data(), viewSize);
        painter.restore();
        if (marks && selected && *selected == a->id()) {
            painter.save();
            painter.setTransform(keyframe, true);
            const double at = static_cast<double>(manager_.currentTimeMs());
            ResizeHandles::drawSelectionOutline(painter, *a, theme.accent, manager_.animateKeyframes, at);
            ResizeHandles::drawResizeHandles(painter, *a, theme.accent, theme.primaryBackground,
                                             manager_.animateKeyframes, at);
            painter.restore();
        }
    }
}

void AnnotationCanvas::paintGesture(QPainter& painter) {
    const AnnotationToolType tool = manager_.currentTool();
    if (tool == AnnotationToolType::select) return;
    const QColor colour = withOpacity(manager_.selectedColor, manager_.opacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (dragStartPoint_ && currentDragPoint_ && !takesStroke(tool) && !takesClicks(tool)) {
        // The shape the release would make, drawn as it will look, a little lighter.
        if (auto preview = manager_.createAnnotation(surface_.angleId, *dragStartPoint_, *currentDragPoint_)) {
            painter.setOpacity(0.8);
            PlaylistDrawingBurnIn::draw(*preview, painter, canvasFrame(manager_), nullptr, nullptr,
                                        QSizeF(CanvasRules::kSpaceWidth, CanvasRules::kSpaceHeight));
            painter.setOpacity(1);
        }
    }
    if (tool == AnnotationToolType::pen && !drawingPoints_.empty()) {
        QPen pen(colour, manager_.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPolyline(drawingPoints_.data(), static_cast<int>(drawingPoints_.size()));
        if (shapeHoldDetected_ && drawingPoints_.size() >= static_cast<size_t>(CanvasRules::kRecognitionPoints) &&
            manager_.shapeRecognitionEnabled) {
            // The recognition hint: a lit bulb beside the stroke's end.
            const QPointF c = drawingPoints_.back() + QPointF(36, -36);
            const QColor accent = ThemeColors::current().accent;
            painter.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(accent);
            painter.drawEllipse(c, 9, 9);
            for (int i = 0; i < 8; ++i) {
                const double angle = i * M_PI / 4;
                const QPointF dir(std::cos(angle), std::sin(angle));
                painter.drawLine(c + dir * 13, c + dir * 19);
            }
        }
    }
    if (tool == AnnotationToolType::playerMove && !drawingPoints_.empty()) {
        const auto kind = manager_.moveDragPreview(drawingPoints_, false, place());
        if (kind == PlayerMoveDragPreview::loop) drawLoopPreview(drawingPoints_, colour, painter);
        else if (kind != PlayerMoveDragPreview::none) drawStrokePreview(drawingPoints_, colour, painter);
    }
    if (tool == AnnotationToolType::polygon && drawingPoints_.size() >= 2) {
        QPainterPath path(drawingPoints_.front());
        for (size_t i = 1; i < drawingPoints_.size(); ++i) path.lineTo(drawingPoints_[i]);
        path.closeSubpath();
        painter.fillPath(path, withOpacity(colour, 0.15));
        QPen pen(colour, manager_.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.strokePath(path, pen);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (QPointF p : drawingPoints_) painter.drawEllipse(QRectF(p.x() - 3, p.y() - 3, 6, 6));
    }
    painter.restore();
}

void AnnotationCanvas::paintPending(QPainter& painter) {
    if (!interactive_) return;
    const auto nodes = manager_.pendingNodes(place());
    if (nodes.empty()) return;
    if (manager_.currentTool() == AnnotationToolType::playerMove &&
        manager_.moveDragPreview(drawingPoints_, false, place()) != PlayerMoveDragPreview::none)
        return;
    const QColor colour = withOpacity(manager_.selectedColor, manager_.opacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(colour, std::max(2.0, manager_.strokeWidth), Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(dashed);
    for (size_t i = 1; i < nodes.size(); ++i) painter.drawLine(nodes[i - 1], nodes[i]);
    const bool isLink = manager_.currentTool() == AnnotationToolType::playerLink;
    painter.setPen(QPen(colour, 3));
    painter.setBrush(withOpacity(colour, 0.25));
    for (QPointF p : nodes) {
        const double r = isLink ? 24 : 8;
        painter.drawEllipse(p, r, r);
    }
    if (manager_.currentTool() == AnnotationToolType::playerMove) {
        const QString prompt = movePrompt(static_cast<int>(nodes.size()), false);
        QFont font = painter.font();
        font.setPixelSize(28);
        font.setBold(true);
        painter.setFont(font);
        const QPointF at = nodes.back() + QPointF(24, -24);
        const QRectF box = painter.fontMetrics().boundingRect(prompt).toRectF().translated(at).adjusted(-10, -6, 10, 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(Qt::white);
        painter.drawText(at, prompt);
    }
    painter.restore();
}

void AnnotationCanvas::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    const auto visible = visibleDrawings();
    if (sampler_)
        sampler_->setActive(std::any_of(visible.begin(), visible.end(),
                                        [](const AnnotationPtr& a) { return a->kind() == AnnotationKind::magnifier; }));
    const auto animated = animatedIds(visible);
    std::optional<int64_t> holdElapsed;
    if (hold_ && hold_->hold.get()) holdElapsed = hold_->hold.get()->elapsedMs;
    const std::string identity = CanvasRules::staticIdentity(
        manager_.redrawTrigger(), manager_.annotations().size(), visible.size(), manager_.selectedAnnotationId(),
        manager_.currentTimeMs(), holdElapsed, QSizeF(size())) +
        (interactive_ && manager_.currentTool() == AnnotationToolType::select ? "_s" : "_d") +
        std::to_string(animated.size());
    const qreal dpr = devicePixelRatioF();
    const QTransform scale = QTransform::fromScale(width() / CanvasRules::kSpaceWidth, height() / CanvasRules::kSpaceHeight);
    if (identity != staticIdentity_ || staticLayer_.isNull()) {
        staticIdentity_ = identity;
        staticLayer_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        staticLayer_.setDevicePixelRatio(dpr);
        staticLayer_.fill(Qt::transparent);
        QPainter layer(&staticLayer_);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setTransform(scale);
        paintDrawings(layer, visible, animated, false);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), staticLayer_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(scale);
    if (!animated.empty()) paintDrawings(painter, visible, animated, true);
    paintGesture(painter);
    paintPending(painter);
    if (const auto session = manager_.calibrationSession(place()))
        CourtCalibrationPoints::paint(painter, *session, ThemeColors::current().accent);
}

// ---- Mouse ----

void AnnotationCanvas::mousePressEvent(QMouseEvent* event) {
    if (!interactive_) return event->ignore();
    if (event->button() == Qt::RightButton) {
        rightClick(event->position());
        return event->accept();
    }
    if (event->button() != Qt::LeftButton) return event->ignore();
    pressView_ = event->position();
    pressClicks_ = 1;
    dragChanged(*pressView_, event->position());
    event->accept();
}

void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!interactive_ || event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    pressView_ = event->position();
    pressClicks_ = 2;
    dragChanged(*pressView_, event->position());
    event->accept();
}

void AnnotationCanvas::updatePointer(std::optional<QPointF> hover) {
    CanvasRules::PointerInputs in;
    in.hovering = hover.has_value();
    in.drawingTool = manager_.currentTool() != AnnotationToolType::select;
    in.dragging = manager_.isDragging;
    if (hover && !in.drawingTool && !in.dragging)
        in.overDrawing = manager_.annotation(CanvasRules::toDrawingSpace(*hover, QSizeF(size())), surface_.angleId,
                                             surface_.gameId) != nullptr;
    switch (CanvasRules::pointerFor(in)) {
    case CanvasRules::Pointer::standard: unsetCursor(); break;
    case CanvasRules::Pointer::crosshair: setCursor(Qt::CrossCursor); break;
    case CanvasRules::Pointer::openHand: setCursor(Qt::OpenHandCursor); break;
    case CanvasRules::Pointer::closedHand: setCursor(Qt::ClosedHandCursor); break;
    }
}

void AnnotationCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    updatePointer(std::nullopt);
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (interactive_) updatePointer(event->position());
    if (!interactive_ || !pressView_ || !(event->buttons() & Qt::LeftButton)) return event->ignore();
    dragChanged(*pressView_, event->position());
    event->accept();
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!interactive_ || event->button() != Qt::LeftButton || !pressView_) return event->ignore();
    const int clicks = pressClicks_;
    pressView_.reset();
    dragEnded(event->position(), clicks);
    event->accept();
}

void AnnotationCanvas::dragChanged(QPointF startView, QPointF view) {
    const QSizeF canvas(size());
    const QPointF s = CanvasRules::toDrawingSpace(startView, canvas);
    const QPointF p = CanvasRules::toDrawingSpace(view, canvas);
    if (manager_.calibrationSession(place())) return;
    if (!press_) press_ = manager_.currentTool();
    if (manager_.currentTool() == AnnotationToolType::select) selectDragChanged(s, p);
    else drawingDragChanged(s, p);
}

void AnnotationCanvas::dragEnded(QPointF view, int clickCount) {
    const QPointF p = CanvasRules::toDrawingSpace(view, QSizeF(size()));
    if (interactive_ && manager_.placeCalibrationPoint(place(), p.x(), p.y())) {
        setFocus();
        endPress();
        return;
    }
    if (manager_.currentTool() == AnnotationToolType::select) selectDragEnded(p, view, clickCount);
    else drawingDragEnded(p, view, clickCount);
}

void AnnotationCanvas::endPress() {
    if (isEditOpen_) {
        isEditOpen_ = false;
        manager_.endEdit();
    }
    press_.reset();
}

ResizeHandle AnnotationCanvas::linkHandle(QPointF p) const {
    const auto selected = manager_.selectedAnnotation();
    if (!selected || selected->kind() != AnnotationKind::playerLink) return {};
    const auto& link = static_cast<const PlayerLinkAnnotation&>(*selected);
    const QPointF at = manager_.drawingPoint(p, link);
    const auto nodes = link.nodePoints(manager_.animateKeyframes, static_cast<double>(manager_.currentTimeMs()));
    if (const auto i = PlayerLinkAnnotation::nodeIndex(at, nodes, link.iconSize))
        return ResizeHandle::node(*i, nodes[static_cast<size_t>(*i)] - at);
    return {};
}

void AnnotationCanvas::selectDragChanged(QPointF s, QPointF p) {
    if (!dragStartPoint_) {
        dragStartPoint_ = s;
        lastDragLocation_ = s;
        isActuallyDragging_ = false;
        activeResizeHandle_ = {};
        const auto selected = manager_.selectedAnnotation();
        if (manager_.isRecordingArmed && selected) {
            if (selected->kind() == AnnotationKind::playerLink &&
                manager_.recordsLinkKeyframes(static_cast<const PlayerLinkAnnotation&>(*selected)))
                activeResizeHandle_ = linkHandle(s);
            return;
        }
        if (selected) {
            const QPointF at = manager_.drawingPoint(s, *selected);
            const ResizeHandle h = ResizeHandles::resizeHandle(at, *selected, manager_.animateKeyframes,
                                                               static_cast<double>(manager_.currentTimeMs()));
            const bool option = QApplication::keyboardModifiers() & Qt::AltModifier;
            if ((h.kind == ResizeHandle::Kind::node && !option) ||
                (h.kind != ResizeHandle::Kind::node && h.kind != ResizeHandle::Kind::none)) {
                activeResizeHandle_ = h;
                return;
            }
            if (manager_.contains(*selected, at)) return;
        }
        const auto picked = manager_.annotation(s, surface_.angleId, surface_.gameId);
        manager_.setSelectedAnnotationId(picked ? std::optional(picked->id()) : std::nullopt);
        activeResizeHandle_ = linkHandle(s);
        return;
    }
    if (canvasDistance(p, *dragStartPoint_) <= CanvasRules::kDragThreshold) return;
    isActuallyDragging_ = true;
    const auto selected = manager_.selectedAnnotation();
    if ((!isEditOpen_ || !manager_.openEdit()) && selected) {
        manager_.beginEdit();
        isEditOpen_ = true;
        manager_.isDragging = true;
    }
    if (activeResizeHandle_.kind != ResizeHandle::Kind::none && selected) {
        manager_.dragHandle(activeResizeHandle_, manager_.drawingPoint(p, *selected));
    } else if (activeResizeHandle_.kind == ResizeHandle::Kind::none && selected && lastDragLocation_) {
        const QPointF d = p - *lastDragLocation_;
        manager_.moveSelected(d.x(), d.y());
        lastDragLocation_ = p;
    }
}

void AnnotationCanvas::selectDragEnded(QPointF p, QPointF view, int clickCount) {
    manager_.recordDragKeyframe(isActuallyDragging_, activeResizeHandle_.kind == ResizeHandle::Kind::node, p);
    if (!isActuallyDragging_ && clickCount > 1) {
        if (const auto selected = manager_.selectedAnnotation(); selected && selected->kind() == AnnotationKind::text) {
            const QRectF box = AnnotationManager::paddedBounds(static_cast<const TextAnnotation&>(*selected))
                                   .adjusted(-8, -8, 8, 8);
            if (box.contains(manager_.drawingPoint(p, *selected))) openTextEditor(view);
        }
    }
    dragStartPoint_.reset();
    lastDragLocation_.reset();
    isActuallyDragging_ = false;
    activeResizeHandle_ = {};
    manager_.isDragging = false;
    endPress();
}

void AnnotationCanvas::drawingDragChanged(QPointF s, QPointF p) {
    const AnnotationToolType tool = manager_.currentTool();
    if (!dragStartPoint_) {
        dragStartPoint_ = s;
        if (onDrawingStarted) onDrawingStarted();
    }
    currentDragPoint_ = p;
    if (takesStroke(tool)) {
        const bool moved =
            drawingPoints_.empty() || canvasDistance(drawingPoints_.back(), p) > CanvasRules::kStrokeMoveStep;
        drawingPoints_.push_back(p);
        manager_.currentDrawingPoints = drawingPoints_;
        if (moved) {
            const qint64 stamp = steadyNowMs();
            lastDrawingMoveTime_ = stamp;
            shapeHoldDetected_ = false;
            QPointer<AnnotationCanvas> self(this);
            QTimer::singleShot(CanvasRules::kHoldStillMs, this, [self, stamp] {
                if (self) self->holdStillCheck(stamp);
            });
        }
    }
    manager_.isDrawing = true;
    update();
}

void AnnotationCanvas::holdStillCheck(qint64 stamp) {
    if (lastDrawingMoveTime_ != stamp || !manager_.isDrawing) return;
    shapeHoldDetected_ = true;
    update();
}

void AnnotationCanvas::drawingDragEnded(QPointF p, QPointF view, int clickCount) {
    const AnnotationToolType tool = manager_.currentTool();
    if (!takesClicks(tool)) {
        AnnotationPtr made;
        if (dragStartPoint_) {
            if (tool == AnnotationToolType::pen && drawingPoints_.size() >= static_cast<size_t>(CanvasRules::kRecognitionPoints) &&
                manager_.shapeRecognitionEnabled && shapeHoldDetected_) {
                std::vector<GeoPoint> stroke;
                stroke.reserve(drawingPoints_.size());
                for (QPointF q : drawingPoints_) stroke.push_back({q.x(), q.y()});
                const RecognizedShape shape = ShapeRecognizer::recognize(stroke);
                if (shape.kind != RecognizedShape::Kind::none)
                    made = manager_.annotation(shape, surface_.angleId, surface_.gameId);
            }
            if (!made) {
                made = manager_.createAnnotation(surface_.angleId, *dragStartPoint_, p);
                if (made) {
                    made->holdMs = static_cast<int64_t>(std::llround(std::max(0.0, manager_.holdSecondsDefault) * 1000));
                    made->gameId = surface_.gameId;
                }
            }
        }
        const std::string madeId = made ? made->id() : std::string();
        const bool isText = made && made->kind() == AnnotationKind::text;
        if (made) {
            manager_.addAnnotation(made);
            manager_.setSelectedAnnotationId(madeId);
        }
        dragStartPoint_.reset();
        currentDragPoint_.reset();
        drawingPoints_.clear();
        manager_.currentDrawingPoints.clear();
        manager_.isDrawing = false;
        shapeHoldDetected_ = false;
        manager_.returnToSelectToolUnlessLocked();
        if (isText) openTextEditor(view);
    } else {
        if (tool == AnnotationToolType::playerLink) {
            manager_.addLinkNode(p, place());
            if (clickCount > 1) manager_.finishPendingClicks(true, host_);
        } else {
            // No player cutter here yet: every player-move stroke places its route.
            std::vector<QPointF> stroke = drawingPoints_;
            stroke.push_back(p);
            manager_.addRouteStroke(stroke, clickCount, place());
        }
        drawingPoints_.clear();
        manager_.currentDrawingPoints.clear();
        setFocus();
        dragStartPoint_.reset();
        currentDragPoint_.reset();
        manager_.isDragging = false;
        manager_.isDrawing = false;
    }
    endPress();
    changed();
}

void AnnotationCanvas::abandonInteraction() {
    if (isEditOpen_) {
        isEditOpen_ = false;
        manager_.endEdit();
    }
    manager_.isDragging = false;
    dragStartPoint_.reset();
    lastDragLocation_.reset();
    currentDragPoint_.reset();
    isActuallyDragging_ = false;
    activeResizeHandle_ = {};
    if (press_ != AnnotationToolType::playerLink) {
        drawingPoints_.clear();
        manager_.currentDrawingPoints.clear();
    }
    manager_.isDrawing = false;
    shapeHoldDetected_ = false;
    press_.reset();
    pressView_.reset();
    update();
}

// ---- Keys, right click, popover ----

bool AnnotationCanvas::event(QEvent* event) {
    // Delete, Return, Escape and the keyframe keys belong to the canvas while it has the focus,
    // before any window shortcut sees them.
    if (event->type() == QEvent::ShortcutOverride && interactive_) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_BracketLeft:
        case Qt::Key_BracketRight: event->accept(); return true;
        default: break;
        }
    }
    return QWidget::event(event);
}

void AnnotationCanvas::keyPressEvent(QKeyEvent* event) {
    if (!interactive_) return event->ignore();
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (manager_.calibrationSession(place()) || !manager_.pendingNodes(place()).empty()) {
            const bool keep = key != Qt::Key_Escape;
            if (manager_.finishPendingClicks(keep, host_)) {
                update();
                return event->accept();
            }
        }
        return event->ignore();
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace || event->text() == QStringLiteral("\x7f")) {
        const auto selected = manager_.selectedAnnotation();
        if (!selected) return event->ignore();
        if (!selected->isLocked) {
            manager_.deleteAnnotation(*selected);
            manager_.setSelectedAnnotationId(std::nullopt);
        }
        return event->accept();
    }
    if (event->text() == QStringLiteral("[") || event->text() == QStringLiteral("]")) {
        const auto selected = manager_.selectedAnnotation();
        if (!onSeekToTimeMs || !selected) return event->ignore();
        const auto to = CanvasRules::keyframeStep(DrawingGeometry::sortedTimestamps(selected->keyframes),
                                            static_cast<double>(manager_.currentTimeMs()),
                                            manager_.keyframeToleranceMs, event->text() == QStringLiteral("]"));
        if (!to) return event->ignore();
        onSeekToTimeMs(*to);
        return event->accept();
    }
    event->ignore();
}

void AnnotationCanvas::rightClick(QPointF view) {
    if (width() <= 0 || height() <= 0 || manager_.calibrationSession(place())) return;
    const QPointF p = CanvasRules::toDrawingSpace(view, QSizeF(size()));
    const auto picked = manager_.annotation(p, surface_.angleId, surface_.gameId);
    if (!picked) {
        manager_.setSelectedAnnotationId(std::nullopt);
        if (popover_) popover_->close();
        return;
    }
    manager_.setSelectedAnnotationId(picked->id());
    if (interactive_) setFocus();
    openProperties(view, false);
}

void AnnotationCanvas::openTextEditor(QPointF view) {
    if (!interactive_ || width() <= 0 || height() <= 0) return;
    const auto selected = manager_.selectedAnnotation();
    if (!selected || selected->kind() != AnnotationKind::text || selected->isLocked) return;
    openProperties(view, true);
}

void AnnotationCanvas::openProperties(QPointF view, bool typeText) {
    if (popover_) popover_->deleteLater();
    auto* popover = new AnnotationPropertiesPopover(manager_, typeText, this);
    popover_ = popover;
    QPointer<AnnotationCanvas> self(this);
    popover->onDone = [self] {
        if (!self) return;
        if (self->popover_) self->popover_->close();
        if (self->interactive_ && self->manager_.selectedAnnotationId()) self->setFocus();
    };
    popover->setDistanceActions(
        [self] {
            if (!self) return;
            const MeasuredFrame frame{self->manager_.currentTimeMs(), self->manager_.keyframeToleranceMs};
            const auto rules = courtRulesFromString(SettingsManager::shared().defaultCourt().toStdString());
            self->manager_.beginCalibration(frame, rules.value_or(CourtRules::nba), self->host_);
            self->setFocus();
            if (self->popover_) self->popover_->close();
        },
        [self](MeasuredFrame frame) {
            if (self && self->onSeekToTimeMs) self->onSeekToTimeMs(static_cast<double>(frame.startMs));
        });
    popover->showAt(mapToGlobal(view.toPoint()));
}

} // namespace vantorel
