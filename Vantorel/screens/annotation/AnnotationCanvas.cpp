/*
 * Shows one surface's drawings and turns mouse and key input into calls on the AnnotationManager,
 * which holds the drawings, selection and tool. Positions are converted from widget to drawing
 * space, then a press runs through `dragChanged` and `dragEnded`, which split into selecting and
 * drawing. State changes arrive at `changed()`, which schedules a repaint and starts or stops the
 * animation timer. Painting stacks a cached layer of still drawings, a layer of moving ones, and
 * the unfinished gesture. A press that has begun must finish in `endPress` or
 * `abandonInteraction`, because those close the manager's open edit.
 */
#include "screens/annotation/AnnotationCanvas.h"

#include "screens/court/CourtCalibrationPanel.h"
#include "services/SettingsManager.h"

#include "court/CourtRules.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "engines/annotation/DrawingFrame.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/raster/InlineRaster.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/cutout/PlayerCutting.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "engines/annotation/cutout/VisionPlayerCutter.h"
#include "geometry/ShapeRecognizer.h"
#include "screens/annotation/AnnotationCanvasRules.h"
#include "screens/annotation/toolbars/AnnotationPropertiesPopover.h"
#include "screens/annotation/toolbars/ResizeHandles.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/PendingPlacement.h"
#include "state/AnnotationHoldRuntime.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

namespace CanvasRules = AnnotationCanvasRules;

// Tools for which each position of the drag is collected in `drawingPoints_`. The player move is
// in this group and in `takesClicks`: whether its press was a stroke or a click is settled at the
// release, in `finishMoveStroke`.
bool takesStroke(AnnotationToolType tool) {
    return tool == AnnotationToolType::pen || tool == AnnotationToolType::polygon ||
           tool == AnnotationToolType::playerMove;
}

// Tools whose drawing is built over several presses. Their release adds to a pending placement in
// the manager and does not create a drawing or go back to the select tool.
bool takesClicks(AnnotationToolType tool) {
    return tool == AnnotationToolType::playerLink || tool == AnnotationToolType::playerMove;
}

double canvasDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Used solely as a stamp that `holdStillCheck` compares for equality; no duration is computed from
// it.
qint64 steadyNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QColor withOpacity(QColor c, double opacity) {
    // Multiplies with the alpha the colour already has: alpha 0.5 at opacity 0.6 gives 0.3. The
    // clamp keeps the product in the range `setAlphaF` accepts.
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
    // Without tracking, Qt sends moves only while a button is held, and the pointer shape could
    // not follow a hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    animation_.setInterval(16);
    connect(&animation_, &QTimer::timeout, this, [this] { update(animationRegion()); });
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
    // The manager is not owned by the canvas, so an edit opened by an unfinished press would stay
    // open there after the canvas is gone.
    if (press_) abandonInteraction();
    if (popover_) popover_->deleteLater();
}

void AnnotationCanvas::setSurface(AnnotationSurface surface) {
    if (surface == surface_) return;
    // Taken before `surface_` is overwritten, so that `leavePlace` is told the place being left
    // and not the new one.
    const DrawingPlace previous = place();
    surface_ = std::move(surface);
    manager_.leavePlace(previous);
    changed();
}

void AnnotationCanvas::setInteractive(bool interactive) {
    if (interactive_ == interactive) return;
    // Once the canvas is passive the release of this press is ignored, so the press is given up
    // now and its edit closed.
    if (!interactive && press_) abandonInteraction();
    interactive_ = interactive;
    // Lets clicks fall through to the widget beneath while the canvas only displays.
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    setFocusPolicy(interactive ? Qt::ClickFocus : Qt::NoFocus);
    if (!interactive && popover_) popover_->close();
    changed();
}

void AnnotationCanvas::setHold(AnnotationHoldRuntime* hold) {
    // Null is allowed and detaches the canvas: drawings are then drawn at the plain clock time and
    // no player can be cut. Setting the same runtime again keeps its connection.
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
    // Besides the drawings that move with the clock: the held drawings that run timed, and the
    // magnifier lenses, which show the playing picture.
    std::vector<const Annotation*> shown;
    std::set<std::string> including;
    for (const auto& a : visible) {
        shown.push_back(a.get());
        if (hold_ && hold_->hold.get() && hold_->hold.get()->ids.count(a->id()) && a->runTimed() != nullptr)
            including.insert(a->id());
        if (sampler_ && a->kind() == AnnotationKind::magnifier) including.insert(a->id());
    }
    // The result is used only for membership tests; the loop below walks `visible` again so that
    // the ids come out in stacking order.
    const auto moving = animatingDrawingIds(shown, manager_.closingLink(), isVisible(), including);
    std::vector<std::string> ids; // in drawing order
    for (const auto& a : visible)
        if (moving.contains(a->id())) ids.push_back(a->id());
    return ids;
}

AnnotationPropertiesPopover* AnnotationCanvas::propertiesPopover() const {
    return static_cast<AnnotationPropertiesPopover*>(popover_.data());
}

bool AnnotationCanvas::isPropertiesOpen() const { return popover_ && popover_->isVisible(); }

void AnnotationCanvas::changed() {
    // An update without a region makes the next paint a whole one. The timer asks for a smaller
    // region instead, because between state changes only moving drawings differ.
    update();
    updateAnimation();
}

void AnnotationCanvas::updateAnimation() {
    // A pending placement or a running pick needs the timer even when no finished drawing moves.
    const bool pendingHere = interactive_ && (!manager_.pendingNodes(place()).empty() || manager_.movePick(place()));
    const bool wanted = isVisible() && (!animatedIds(visibleDrawings()).empty() || pendingHere);
    // Starting a running timer begins its interval afresh, so changes arriving faster than every
    // 16 ms would keep putting off the tick. Hence the test for an active timer.
    if (wanted && !animation_.isActive()) animation_.start();
    if (!wanted && animation_.isActive()) animation_.stop();
}

void AnnotationCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    changed();
}

void AnnotationCanvas::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden canvas may never get the release that would end the press.
    if (press_) abandonInteraction();
    animation_.stop();
}

void AnnotationCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Forces the next paint to rebuild the still layer at the new size.
    staticIdentity_.clear();
}

// ---- Painting ----

namespace {

// The cut-outs of the moves a pass draws, asked for on the main thread (asking may start a cut)
// so that the pass itself can run on another.
class AnsweredCutouts final : public DrawingCutoutSource {
public:
    AnsweredCutouts(const DrawingCutoutSource& source, const std::vector<AnnotationPtr>& drawings, int64_t clockMs) {
        for (const auto& a : drawings)
            if (a->kind() == AnnotationKind::playerMove)
                if (const PlayerCutout* cut = source.cutout(static_cast<const PlayerMoveAnnotation&>(*a), clockMs))
                    answers_[a->id()] = cut;
    }
    // The time is ignored because the answers were gathered for this pass's clock. A move without
    // an answer gives null. The map only borrows the cut-outs, so this object should live no
    // longer than the pass.
    const PlayerCutout* cutout(const PlayerMoveAnnotation& move, int64_t) const override {
        const auto it = answers_.find(move.id());
        return it == answers_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, const PlayerCutout*> answers_;
};

} // namespace

void AnnotationCanvas::paintDrawings(QImage& layer, const std::vector<AnnotationPtr>& visible,
                                     const std::vector<std::string>& animated, bool animatedPass,
                                     DrawingSpriteCache* sprites, const QRegion* only, const LinkAreas* areas) {
    // Draws one of the two passes into `layer`: still drawings when `animatedPass` is false,
    // moving ones when it is true. With `only`, just that region is cleared and redrawn; without
    // it the caller must have cleared the layer. Theme, cut-outs and draw times are gathered here,
    // ahead of `paintInline`.
    const ThemeColors theme = ThemeColors::current();
    DrawingFrame frame = canvasFrame(manager_);
    std::optional<AnsweredCutouts> cutouts;
    if (hold_) {
        cutouts.emplace(HoldCutoutSource(*hold_), visible, frame.clockMs);
        // Held drawings animate in over the hold; the runtime says at what time.
        std::unordered_map<std::string, double> times;
        const double clock = static_cast<double>(frame.clockMs), at = hold_->now();
        for (const auto& a : visible) times[a->id()] = hold_->drawTime(*a, clock, at);
        // The map is moved into the function because `frame` is used after this block has ended. A
        // drawing without an entry is drawn at the clock.
        frame.drawTime = [times = std::move(times), clock](const Annotation& a) {
            const auto it = times.find(a.id());
            return it == times.end() ? clock : it->second;
        };
    }
    const QSizeF viewSize(CanvasRules::kSpaceWidth, CanvasRules::kSpaceHeight);
    const bool marks = interactive_ && manager_.currentTool() == AnnotationToolType::select;
    const auto& selected = manager_.selectedAnnotationId();
    const double at = static_cast<double>(manager_.currentTimeMs());
    // Width and height are scaled separately, so the drawing space always fills the widget
    // exactly, whatever its shape.
    const QTransform scale = QTransform::fromScale(width() / CanvasRules::kSpaceWidth, height() / CanvasRules::kSpaceHeight);
    MagnifierFrameSampler* lens = sampler_.data();
    paintInline([&] {
        QPainter painter(&layer);
        if (only) {
            // Source mode replaces pixels. With the usual blending a transparent fill changes
            // nothing, and the previous picture would shine through the new one.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : *only) painter.fillRect(r, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(scale);
        for (const auto& a : visible) {
            const bool isAnimated = std::find(animated.begin(), animated.end(), a->id()) != animated.end();
            if (isAnimated != animatedPass) continue;
            // Skips a moving drawing that lies wholly outside the repainted region. One without a
            // known area is drawn anyway, since nothing shows that it can be left out.
            if (only && areas) {
                const auto area = areas->find(a->id());
                if (area != areas->end() && !only->intersects(area->second)) continue;
            }
            painter.save();
            const QTransform keyframe =
                PlaylistDrawingBurnIn::draw(*a, painter, frame, cutouts ? &*cutouts : nullptr, lens, viewSize, sprites);
            painter.restore();
            if (marks && selected && *selected == a->id()) {
                painter.save();
                // Combined with the view scale, not put in its place, so that outline and handles
                // sit on the drawing where its keyframes have carried it.
                painter.setTransform(keyframe, true);
                ResizeHandles::drawSelectionOutline(painter, *a, theme.accent, manager_.animateKeyframes, at);
                ResizeHandles::drawResizeHandles(painter, *a, theme.accent, theme.primaryBackground,
                                                 manager_.animateKeyframes, at);
                painter.restore();
            }
        }
    });
}

void AnnotationCanvas::paintGesture(QPainter& painter) {
    const AnnotationToolType tool = manager_.currentTool();
    if (tool == AnnotationToolType::select) return;
    const QColor colour = withOpacity(manager_.selectedColor, manager_.opacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroke and click tools have previews of their own, so only one-drag tools get the rubber
    // band.
    if (dragStartPoint_ && currentDragPoint_ && !takesStroke(tool) && !takesClicks(tool))
        paintDragPreview(painter, *dragStartPoint_, *currentDragPoint_);
    if (tool == AnnotationToolType::pen && !drawingPoints_.empty()) {
        paintPenStroke(painter, colour);
        // These are the conditions under which `drawingDragEnded` tries recognition, so the bulb
        // lights only when letting go would try it. They must be changed together.
        if (shapeHoldDetected_ && drawingPoints_.size() >= static_cast<size_t>(CanvasRules::kRecognitionPoints) &&
            manager_.shapeRecognitionEnabled) {
            // The recognition hint: the lit bulb symbol beside the stroke's end, 28 drawing units,
            // drawn at the pixels it covers on screen.
            constexpr double kHintSize = 28;
            const QPointF c = drawingPoints_.back() + QPointF(36, -36);
            // Combines the view scale with the screen's pixel ratio. A canvas half as wide as the
            // drawing space on a ratio of 2 gives 0.5 * 2 = 1 pixel per unit. The lower bound
            // keeps a tiny canvas from asking for a symbol of no size.
            const qreal pixelsPerUnit = std::max<qreal>(painter.worldTransform().m11(), 0.01) * devicePixelRatioF();
            const QPixmap bulb =
                Symbols::tinted(QStringLiteral("lightbulb.max.fill"), static_cast<int>(kHintSize), ThemeColors::current().accent, pixelsPerUnit);
            painter.drawPixmap(QRectF(c.x() - kHintSize / 2, c.y() - kHintSize / 2, kHintSize, kHintSize), bulb,
                               QRectF(bulb.rect()));
        }
    }
    if (tool == AnnotationToolType::playerMove && !drawingPoints_.empty()) {
        // Asks the manager with the same stroke, place and cutting ability that the release will
        // pass on, so the preview follows the stroke as it grows.
        switch (manager_.moveDragPreview(drawingPoints_, canCut(), place())) {
        case PlayerMoveDragPreview::none: break;
        case PlayerMoveDragPreview::loop: drawLoopPreview(drawingPoints_, manager_.selectedColor, painter); break;
        case PlayerMoveDragPreview::openStroke: drawStrokePreview(drawingPoints_, manager_.selectedColor, painter); break;
        case PlayerMoveDragPreview::route: {
            // Starts with the nodes already placed, so the preview shows the dragged part
            // continuing the route.
            std::vector<QPointF> route = manager_.pendingNodes(place());
            for (QPointF q : PlayerMoveAnnotation::thinnedRoute(drawingPoints_, PlayerMoveAnnotation::kDragSpacing))
                route.push_back(q);
            PendingPlacement::drawRoute(painter, route, manager_.selectedColor, manager_.opacity, manager_.strokeWidth, true);
            break;
        }
        }
    }
    if (tool == AnnotationToolType::polygon && drawingPoints_.size() >= 2) {
        QPainterPath path(drawingPoints_.front());
        for (size_t i = 1; i < drawingPoints_.size(); ++i) path.lineTo(drawingPoints_[i]);
        // The last point is joined to the first, so the area is seen closed while the drag goes
        // on. The fill takes 0.15 of the stroke's alpha: an opaque colour at opacity 0.5 fills at
        // 0.075.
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

// The rubber band of a one-drag tool: the outline the release will fill in, with a ruler's
// ticks and the exact radius of the round tools.
void AnnotationCanvas::paintDragPreview(QPainter& painter, QPointF s, QPointF p) const {
    const AnnotationToolType tool = manager_.currentTool();
    const QColor colour = withOpacity(manager_.selectedColor, manager_.opacity);
    const double w = manager_.strokeWidth;
    const double d = canvasDistance(s, p);
    const double r = CanvasRules::dragPreviewRadius(tool, d);
    // Normalized because a drag up or to the left would otherwise give a negative width or height.
    const QRectF span = QRectF(s, p).normalized();
    painter.save();
    painter.setPen(QPen(colour, w));
    painter.setBrush(Qt::NoBrush);
    using T = AnnotationToolType;
    switch (tool) {
    case T::arrow: {
        painter.drawLine(s, p);
        // Two arms, three stroke widths long, run back from the tip at 30 degrees to either side
        // of the shaft. For a horizontal drag to the right at width 4 they are 12 long and end
        // about 10.4 units behind the tip, 6 above and 6 below.
        const double theta = std::atan2(p.y() - s.y(), p.x() - s.x()), head = 3 * w;
        QPen arms(colour, w, Qt::SolidLine, manager_.endCapStyle == EndCapStyle::square ? Qt::SquareCap : Qt::RoundCap,
                  Qt::MiterJoin);
        arms.setMiterLimit(10);
        painter.setPen(arms);
        for (double turn : {-M_PI / 6, M_PI / 6})
            painter.drawLine(p, p - head * QPointF(std::cos(theta + turn), std::sin(theta + turn)));
        break;
    }
    case T::circle:
    case T::magnifier: painter.drawEllipse(s, r, r); break;
    case T::rectangle: painter.drawRect(span); break;
    case T::ruler:
        painter.drawLine(s, p);
        for (const QLineF& tick : CanvasRules::rulerPreviewTicks(s, p)) painter.drawLine(tick);
        break;
    case T::grid1:
    case T::grid2:
    case T::grid3: {
        // `n` is the number of cells along each side, so n - 1 inner lines are drawn each way. A
        // 300-unit-wide grid2 has n = 3 and gets its verticals 100 and 200 units from the left.
        const int n = tool == T::grid1 ? 2 : tool == T::grid2 ? 3 : 4;
        painter.drawRect(span);
        for (int i = 1; i < n; ++i) {
            const double x = span.left() + i * span.width() / n, y = span.top() + i * span.height() / n;
            painter.drawLine(QPointF(x, span.top()), QPointF(x, span.bottom()));
            painter.drawLine(QPointF(span.left(), y), QPointF(span.right(), y));
        }
        break;
    }
    case T::spotlight:
        painter.setBrush(withOpacity(colour, 0.3));
        painter.drawEllipse(s, r, r);
        break;
    case T::playerIcon:
        drawFloorMarkerLayer(painter, floorMarkerBox(s, 2 * r), w, FloorMarkerShape::ring, false,
                             manager_.selectedColor, 0, manager_.opacity);
        break;
    case T::lineOfSight: painter.drawLine(s, p); break;
    case T::highlight: {
        // The frame-dimming circle: always the exact radius, dashed white.
        QPen dashed(withOpacity(Qt::white, 0.6), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashed.setDashPattern({2.5, 2.5}); // 5 on, 5 off at width 2
        dashed.setMiterLimit(10);
        painter.setPen(dashed);
        painter.drawEllipse(s, r, r);
        break;
    }
    default: break; // curves, text and the multi-click tools show no rubber band
    }
    painter.restore();
}

// Keeps the stroke in an image and adds only the newest piece at each paint, so a long stroke
// costs no more per frame than a short one. The image is opaque and gets the colour's opacity
// once, when it is put on the screen.
void AnnotationCanvas::paintPenStroke(QPainter& painter, const QColor& colour) {
    // Round caps on round joins make the pieces' union the whole stroke's shape; drawn opaque,
    // their overlaps blend nothing twice.
    QColor opaque = colour;
    opaque.setAlpha(255);
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    PenLayer& layer = penLayer_;
    const size_t count = drawingPoints_.size();
    // The image can be continued only if size, pixel ratio, colour and width are unchanged and its
    // points still begin the present stroke. Comparing the first and the last drawn point stands
    // in for comparing them all; a new stroke normally fails there and starts on a cleared image.
    const bool continues = layer.image.size() == pixels && layer.image.devicePixelRatio() == dpr &&
                           layer.colour == opaque && layer.width == manager_.strokeWidth && layer.points > 0 &&
                           layer.points <= count && drawingPoints_.front() == layer.first &&
                           drawingPoints_[layer.points - 1] == layer.last;
    if (!continues) {
        if (layer.image.size() != pixels || layer.image.devicePixelRatio() != dpr) {
            layer.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.image.setDevicePixelRatio(dpr);
        }
        layer.image.fill(Qt::transparent);
        layer.points = 0;
        layer.colour = opaque;
        layer.width = manager_.strokeWidth;
    }
    // Goes back one point so that the new piece joins the old one. With 5 points drawn and 8
    // collected it starts at index 4 and draws 4 points, three new segments.
    const size_t from = layer.points > 0 ? layer.points - 1 : 0;
    // A piece needs two points, so a press that has not moved leaves no mark yet.
    if (count - from >= 2) {
        QPainter piece(&layer.image);
        piece.setRenderHint(QPainter::Antialiasing);
        piece.setTransform(painter.transform());
        piece.setPen(QPen(opaque, manager_.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        piece.drawPolyline(drawingPoints_.data() + from, static_cast<int>(count - from));
        layer.points = count;
        layer.first = drawingPoints_.front();
        layer.last = drawingPoints_.back();
    }
    painter.save();
    // The image was drawn with the view scale already applied. Leaving the scale on would apply it
    // twice.
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    painter.drawImage(QPointF(0, 0), layer.image);
    painter.restore();
}

void AnnotationCanvas::paintPending(QPainter& painter) {
    // A player-move drag being previewed stands in for the placement it would change.
    if (manager_.moveDragPreview(drawingPoints_, canCut(), place()) != PlayerMoveDragPreview::none) return;
    // A passive canvas passes no nodes, so a placement under way is offered only where it can be
    // continued.
    const auto nodes = interactive_ ? manager_.pendingNodes(place()) : std::vector<QPointF>();
    PendingPlacement::draw(painter, manager_, hold_.data(), place(), nodes, outlineEdit_, interactive_, Date::now());
}

// Gathers what a paint depends on: the visible drawings, those that move, and a text that
// identifies the still layer's content. As long as that text is unchanged, `paintEvent` reuses the
// still layer.
AnnotationCanvas::Scene AnnotationCanvas::scene() const {
    Scene now;
    now.visible = visibleDrawings();
    now.animated = animatedIds(now.visible);
    std::optional<int64_t> holdElapsed;
    if (hold_ && hold_->hold.get()) holdElapsed = hold_->hold.get()->elapsedMs;
    // Anything that alters the look of the still layer has to be part of this text, or a stale
    // layer stays on screen. The select tool counts because it adds marks to the selected drawing,
    // and the number of moving drawings because one that starts or stops moving changes layers.
    now.identity = CanvasRules::staticIdentity(manager_.redrawTrigger(), manager_.annotations().size(),
                                               now.visible.size(), manager_.selectedAnnotationId(),
                                               manager_.currentTimeMs(), holdElapsed, QSizeF(size())) +
                   (interactive_ && manager_.currentTool() == AnnotationToolType::select ? "_s" : "_d") +
                   std::to_string(now.animated.size());
    return now;
}

// Tells where in the widget the moving drawings lie when they are all plain player links, so that
// a tick need not repaint everything. Nullopt means the extent is not known and the whole canvas
// must be painted; an empty map means that nothing moves.
std::optional<AnnotationCanvas::LinkAreas> AnnotationCanvas::linkAreas(const Scene& now) const {
    // Pending clicks and picks are drawn anew over the whole canvas every frame.
    if (manager_.movePick(place()) || (interactive_ && !manager_.pendingNodes(place()).empty())) return std::nullopt;
    LinkAreas areas;
    if (now.animated.empty()) return areas;
    const bool marks = interactive_ && manager_.currentTool() == AnnotationToolType::select;
    const auto& selected = manager_.selectedAnnotationId();
    const DrawingFrame frame = canvasFrame(manager_);
    const QTransform toView = QTransform::fromScale(width() / CanvasRules::kSpaceWidth, height() / CanvasRules::kSpaceHeight);
    for (const auto& a : now.visible) {
        if (std::find(now.animated.begin(), now.animated.end(), a->id()) == now.animated.end()) continue;
        // Selection marks and distance badges reach past the link's own drawing.
        if (a->kind() != AnnotationKind::playerLink || (marks && selected == a->id())) return std::nullopt;
        const auto& link = static_cast<const PlayerLinkAnnotation&>(*a);
        if (link.calibration()) return std::nullopt;
        const bool closing = frame.closing && frame.closing->linkId == a->id();
        QRectF bounds = link.drawnBounds(link.nodePoints(frame.animateKeyframes, static_cast<double>(frame.clockMs)), closing);
        // A link without bounds gets no entry. `paintDrawings` then draws it without testing its
        // place.
        if (bounds.isNull()) continue;
        // The bounds are those before the keyframe transform. Without mapping them, a moved or
        // enlarged link would be cut off at its old extent.
        if (const auto keyframed = PlaylistDrawingBurnIn::keyframeTransform(*a, frame)) bounds = keyframed->first.mapRect(bounds);
        // Anti-aliased edges bleed into the pixel beyond.
        areas[a->id()] = toView.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return areas;
}

// The part of the canvas a timer tick repaints. The small region is used only while the last paint
// showed moving links alone and the still layer is current; otherwise the tick repaints
// everything.
QRegion AnnotationCanvas::animationRegion() const {
    const QRegion whole(rect());
    if (!linksAloneShown_ || staticLayer_.isNull()) return whole;
    const Scene now = scene();
    if (now.identity != staticIdentity_) return whole;
    const auto areas = linkAreas(now);
    if (!areas) return whole;
    // Begins with the area the links cover on screen now, so that a link that moves on is also
    // wiped from where it was.
    QRegion region = shownLinkArea_;
    for (const auto& [id, area] : *areas) region += area;
    return region & whole;
}

void AnnotationCanvas::paintEvent(QPaintEvent* event) {
    if (width() <= 0 || height() <= 0) return;
    const Scene now = scene();
    // The sampler is switched on only while a magnifier is visible, since no other drawing here
    // shows its frames.
    if (sampler_)
        sampler_->setActive(std::any_of(now.visible.begin(), now.visible.end(),
                                        [](const AnnotationPtr& a) { return a->kind() == AnnotationKind::magnifier; }));
    const QRegion region = event->region() & rect();
    const bool whole = (QRegion(rect()) - region).isEmpty();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // True means the layer was made anew. A new QImage holds undefined pixels, so the caller has
    // to clear it before drawing. Further down this call stands first in its condition, because in
    // second place a whole paint would skip it and keep a layer of the wrong size.
    const auto sized = [&](QImage& layer) {
        if (layer.size() == pixels && layer.devicePixelRatio() == dpr) return false;
        layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        return true;
    };
    if (now.identity != staticIdentity_ || staticLayer_.isNull()) {
        staticIdentity_ = now.identity;
        sized(staticLayer_);
        staticLayer_.fill(Qt::transparent);
        paintDrawings(staticLayer_, now.visible, now.animated, false, &sprites_);
        // The rest of the canvas still shows the old picture.
        if (!whole) update();
    }
    // Worked out from the same scene as the layers, so the areas recorded below match what this
    // paint draws.
    const auto areas = linkAreas(now);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), staticLayer_);
    if (!now.animated.empty()) {
        // The moving drawings are drawn anew only where this paint shows them: the layer is put
        // down there alone, so what they draw beyond it is never seen.
        if (sized(animatedLayer_) || whole) animatedLayer_.fill(Qt::transparent);
        paintDrawings(animatedLayer_, now.visible, now.animated, true, &animatedSprites_, whole ? nullptr : &region,
                      areas ? &*areas : nullptr);
        painter.drawImage(QPointF(0, 0), animatedLayer_);
    }
    if (areas) {
        QRegion links;
        for (const auto& [id, area] : *areas) links += area;
        // Inside the painted region the new areas replace the old ones. Outside it the screen
        // still shows the earlier picture, so those areas are kept for a later tick to wipe.
        shownLinkArea_ = (shownLinkArea_ - region) + (links & region);
        linksAloneShown_ = true;
    } else {
        // With no known extent the next tick must repaint everything, as `animationRegion` reads
        // from this flag.
        shownLinkArea_ = QRegion();
        linksAloneShown_ = false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(QTransform::fromScale(width() / CanvasRules::kSpaceWidth, height() / CanvasRules::kSpaceHeight));
    paintGesture(painter);
    paintPending(painter);
    // Painted last so that the measuring points lie above all drawings.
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
    // A press is treated as a drag of no length, so the code that begins a gesture exists only
    // once, in `dragChanged`.
    dragChanged(*pressView_, event->position());
    event->accept();
}

// Qt reports the second press of a double click as this event in place of a press, so the gesture
// has to be started here as well, with a count of 2 for the release.
void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!interactive_ || event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    pressView_ = event->position();
    pressClicks_ = 2;
    dragChanged(*pressView_, event->position());
    event->accept();
}

void AnnotationCanvas::updatePointer(std::optional<QPointF> hover) {
    CanvasRules::PointerInputs in;
    in.pullingOutline = outlineEdit_.has_value();
    in.hovering = hover.has_value();
    // The outline edit is built only to learn whether the pointer is on a dot, and is dropped
    // again. Using the same test as the press keeps the pointer from promising a pull that would
    // not start.
    if (hover && manager_.currentTool() != AnnotationToolType::select)
        in.onOutlineDot = beginOutlineEdit(CanvasRules::toDrawingSpace(*hover, QSizeF(size()))).has_value();
    in.drawingTool = manager_.currentTool() != AnnotationToolType::select;
    in.dragging = manager_.isDragging;
    // The search for a drawing under the pointer is left out while a drawing tool or a drag is
    // active.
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
    // `abandonInteraction` clears `pressView_`, so the release of a press that was given up does
    // nothing.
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
    // During a measuring session a drag draws and moves nothing; the point is placed at the
    // release, in `dragEnded`.
    if (manager_.calibrationSession(place())) return;
    // Keeps the tool with which the press began, which `abandonInteraction` consults even if the
    // current tool has changed since.
    if (!press_) press_ = manager_.currentTool();
    if (manager_.currentTool() == AnnotationToolType::select) selectDragChanged(s, p);
    else drawingDragChanged(s, p);
}

void AnnotationCanvas::dragEnded(QPointF view, int clickCount) {
    const QPointF p = CanvasRules::toDrawingSpace(view, QSizeF(size()));
    // The order matters: an outline being pulled claims the release first, then a measuring
    // session, and only then the tool. Otherwise one release could both pull an outline and place
    // a node.
    if (outlineEdit_) {
        const PlayerOutlineEdit edit = std::move(*outlineEdit_);
        outlineEdit_.reset();
        double length = 0;
        for (size_t i = 1; i < edit.path.size(); ++i) length += canvasDistance(edit.path[i - 1], edit.path[i]);
        // The length travelled counts, not the distance between the ends, so a pull out and back
        // is still a pull: (0,0), (3,4), (3,10) measure 5 + 6 = 11. In the shorter case below the
        // last point is left out, because `drawingDragEnded` adds the release point itself.
        if (length >= CanvasRules::kOutlinePullClick) {
            setFocus();
            commitOutlineEdit(edit);
            endPress();
            changed();
            return;
        }
        // Too short to be a pull: a click of the player-move tool where it was let go.
        drawingPoints_.assign(edit.path.begin(), edit.path.end() - 1);
    }
    // True means that a session took the point, and the tool must not see the release as well.
    if (interactive_ && manager_.placeCalibrationPoint(place(), p.x(), p.y())) {
        setFocus();
        endPress();
        return;
    }
    if (manager_.currentTool() == AnnotationToolType::select) selectDragEnded(p, view, clickCount);
    else drawingDragEnded(p, view, clickCount);
}

void AnnotationCanvas::endPress() {
    // The flag pairs each `beginEdit` with one `endEdit`. A plain click opened no edit and so
    // closes none.
    if (isEditOpen_) {
        isEditOpen_ = false;
        manager_.endEdit();
    }
    press_.reset();
}

ResizeHandle AnnotationCanvas::linkHandle(QPointF p) const {
    const auto selected = manager_.selectedAnnotation();
    // Option moves the whole link, never one node.
    if (!selected || selected->kind() != AnnotationKind::playerLink ||
        (QApplication::keyboardModifiers() & Qt::AltModifier))
        return {};
    const auto& link = static_cast<const PlayerLinkAnnotation&>(*selected);
    const QPointF at = manager_.drawingPoint(p, link);
    const auto nodes = link.nodePoints(manager_.animateKeyframes, static_cast<double>(manager_.currentTimeMs()));
    // The offset from the pointer to the node's centre goes into the handle, so it stays known
    // where the node was gripped: a node at (100, 50) taken at (104, 53) stores (-4, -3).
    if (const auto i = PlayerLinkAnnotation::nodeIndex(at, nodes, link.iconSize))
        return ResizeHandle::node(*i, nodes[static_cast<size_t>(*i)] - at);
    return {};
}

void AnnotationCanvas::selectDragChanged(QPointF s, QPointF p) {
    // The first call of a press only decides what is gripped: a handle, the selected drawing, or
    // another drawing under the pointer. Later calls move it. `dragStartPoint_` tells the two
    // apart and is cleared at the release.
    if (!dragStartPoint_) {
        dragStartPoint_ = s;
        lastDragLocation_ = s;
        isActuallyDragging_ = false;
        activeResizeHandle_ = {};
        const auto selected = manager_.selectedAnnotation();
        // While recording is armed, the press keeps the selection even when it lands elsewhere. At
        // most it takes hold of a link's node.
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
            // Option keeps a node from being gripped, so the link moves as a whole. Handles of
            // other kinds are gripped with or without it.
            if ((h.kind == ResizeHandle::Kind::node && !option) ||
                (h.kind != ResizeHandle::Kind::node && h.kind != ResizeHandle::Kind::none)) {
                activeResizeHandle_ = h;
                return;
            }
            // A press inside the selected drawing keeps it selected, so it can be dragged even
            // where another drawing overlaps it.
            if (manager_.contains(*selected, at)) return;
        }
        const auto picked = manager_.annotation(s, surface_.angleId, surface_.gameId);
        manager_.setSelectedAnnotationId(picked ? std::optional(picked->id()) : std::nullopt);
        // Lets a single press select a link and grip one of its nodes, without a click beforehand.
        activeResizeHandle_ = linkHandle(s);
        return;
    }
    // Keeps the tremor of a click from shifting a drawing. The distance is measured from the press
    // point each time, so moves that return inside the threshold are held back too.
    if (canvasDistance(p, *dragStartPoint_) <= CanvasRules::kDragThreshold) return;
    isActuallyDragging_ = true;
    const auto selected = manager_.selectedAnnotation();
    // The edit is opened at the first real movement, so a click that only selects opens none. It
    // is opened again if the manager no longer has one while the drag goes on.
    if ((!isEditOpen_ || !manager_.openEdit()) && selected) {
        manager_.beginEdit();
        isEditOpen_ = true;
        manager_.isDragging = true;
    }
    if (activeResizeHandle_.kind != ResizeHandle::Kind::none && selected) {
        manager_.dragHandle(activeResizeHandle_, manager_.drawingPoint(p, *selected));
    } else if (activeResizeHandle_.kind == ResizeHandle::Kind::none && selected && lastDragLocation_) {
        // Moves by the step since the last applied position, which starts at the press point. The
        // first step past the threshold thus makes up what was held back, and the drawing stays
        // under the pointer.
        const QPointF d = p - *lastDragLocation_;
        manager_.moveSelected(d.x(), d.y());
        lastDragLocation_ = p;
    }
}

void AnnotationCanvas::selectDragEnded(QPointF p, QPointF view, int clickCount) {
    // Must come before the resets below, as it depends on the drag's flags, and before `endPress`,
    // so that the keyframe falls within the drag's edit.
    manager_.recordDragKeyframe(isActuallyDragging_, activeResizeHandle_.kind == ResizeHandle::Kind::node, p);
    if (!isActuallyDragging_ && clickCount > 1) {
        // A double click without a drag opens the editor of a text drawing. The box is widened by
        // 8 units on each side, so a click just beside short text still counts.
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
    // Tried only at the start of a press. A stroke that happens to cross a dot later goes on as a
    // stroke.
    if (!dragStartPoint_ && !outlineEdit_) {
        // A press on a dot of the found player's outline pulls the outline instead of drawing.
        if ((outlineEdit_ = beginOutlineEdit(s))) {
            updatePointer(CanvasRules::toView(p, QSizeF(size())));
            update();
            return;
        }
    }
    if (outlineEdit_) {
        outlineEdit_->drag(p);
        update();
        return;
    }
    // `dragStartPoint_` is empty only at the first call of a press, so `onDrawingStarted` is told
    // once for each drawing begun.
    if (!dragStartPoint_) {
        dragStartPoint_ = s;
        if (onDrawingStarted) onDrawingStarted();
    }
    currentDragPoint_ = p;
    if (takesStroke(tool)) {
        // Compared with the last point before the new one is added. Small steps are collected too,
        // but only a step beyond the limit restarts the wait for a still pointer, so a slightly
        // trembling hand counts as still.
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
    // Each larger step leaves its own timer running, and only the newest may answer. After steps
    // stamped 1000 and 1040 the first timer finds 1040 and stops; the second passes if the pointer
    // has stayed still and the press has not ended.
    if (lastDrawingMoveTime_ != stamp || !manager_.isDrawing) return;
    shapeHoldDetected_ = true;
    update();
}

void AnnotationCanvas::drawingDragEnded(QPointF p, QPointF view, int clickCount) {
    const AnnotationToolType tool = manager_.currentTool();
    // One-drag tools finish their drawing here. Click tools only add to a placement that goes on
    // until a double click or a key ends it.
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
            // The plain drawing is made when recognition was not asked for or found no shape, so a
            // stroke is not lost for being unrecognized.
            if (!made) {
                made = manager_.createAnnotation(surface_.angleId, *dragStartPoint_, p);
                if (made) {
                    // Seconds to whole milliseconds: 2.5 becomes 2500, and a negative default
                    // counts as 0.
                    made->holdMs = static_cast<int64_t>(std::llround(std::max(0.0, manager_.holdSecondsDefault) * 1000));
                    made->gameId = surface_.gameId;
                }
            }
        }
        const std::string madeId = made ? made->id() : std::string();
        const bool isText = made && made->kind() == AnnotationKind::text;
        if (made) {
            manager_.addAnnotation(made);
            // The selection has to be set before `openTextEditor`, which finds its drawing by
            // asking for the selected one.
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
            // The second release of a double click first adds its node, then closes the placement
            // and keeps it.
            if (clickCount > 1) manager_.finishPendingClicks(true, host_);
        } else {
            std::vector<QPointF> stroke = drawingPoints_;
            stroke.push_back(p);
            finishMoveStroke(stroke, clickCount);
        }
        // Only this press's stroke is dropped. Nodes already placed are kept by the manager and
        // wait for the next click.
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

// Gives up a press without its release, for a canvas that is hidden, made passive or destroyed. An
// open edit is closed, no drawing is created and the gesture's state is cleared.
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
    outlineEdit_.reset();
    // Has to be tested before `press_` is reset below. An empty `press_` differs from any tool, so
    // the stroke is cleared in that case as well.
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

// ---- Finding and trimming a player move's player ----

bool AnnotationCanvas::canCut() const {
    if (!hold_ || !hold_->transport()) return false;
    // The transport must be able to show this canvas's angle: either it serves all angles, or the
    // hold runs on the same one.
    return hold_->transport()->servesEveryAngle || hold_->surface().angleId == surface_.angleId;
}

void AnnotationCanvas::finishMoveStroke(const std::vector<QPointF>& stroke, int clickCount) {
    // The click case reads `stroke.back()`, which needs at least one point.
    if (stroke.empty()) return;
    switch (manager_.moveStrokeKind(stroke, canCut(), place())) {
    case PlayerMoveStrokeKind::loop: {
        // A loop is drawn around the player, so its outline guides the cut and its centroid is the
        // seed. A click gives only the seed.
        const std::vector<QPointF> loop = VisionPlayerCutter::resampledOutline(stroke);
        findPlayer(loop, centroid(loop));
        break;
    }
    case PlayerMoveStrokeKind::click: findPlayer(std::nullopt, stroke.back()); break;
    case PlayerMoveStrokeKind::route: manager_.addRouteStroke(stroke, clickCount, place()); break;
    }
}

void AnnotationCanvas::findPlayer(std::optional<std::vector<QPointF>> outline, QPointF seed) {
    const DrawingPlace at = place();
    // The manager is told that a search has begun, so each way out of this method answers through
    // `found`, with nullopt when no player can be cut. An exit without an answer would leave the
    // search waiting.
    manager_.startFind(at, seed);
    QPointer<AnnotationManager> manager(&manager_);
    const auto found = [manager, at, seed](const std::optional<PlayerCutoutSource>& source) {
        if (manager) manager->playerPicked(source, at, seed);
    };
    if (!canCut()) return found(std::nullopt);
    const AnnotationHoldTransport transport = *hold_->transport();
    // Checked before anything is stopped, so a search that cannot succeed leaves the hold and the
    // playback as they are.
    if (!transport.displayedFrame(surface_.angleId)) return found(std::nullopt);
    hold_->dismissHold();
    transport.pause();
    // Pausing may land on another frame: the player is cut from the one that stays on screen.
    const auto frame = transport.displayedFrame(surface_.angleId);
    if (!frame) return found(std::nullopt);
    // Puts the transport at the exact start of the frame from which the player is cut, so picture
    // and cut-out belong together.
    transport.seek(frame->startMs, [] {});
    PlayerCutRequest request;
    request.seed = seed;
    request.outline = std::move(outline);
    request.keepingToTheBody = true;
    hold_->recut(request, frame->startMs, surface_.angleId, transport, frame->durationMs, found);
}

// Finds whether `at` is on a dot of the pending player's outline and prepares the pull. It changes
// no state, which lets the hover use it as a plain test.
std::optional<PlayerOutlineEdit> AnnotationCanvas::beginOutlineEdit(QPointF at) const {
    if (!interactive_) return std::nullopt;
    const auto cut = PendingPlacement::pendingCutout(manager_, hold_.data(), place(), manager_.pendingNodes(place()));
    if (!cut) return std::nullopt;
    const auto dot = PlayerOutlineEdit::handle(cut->outline, at);
    if (!dot) return std::nullopt;
    const int dots = static_cast<int>(PlayerOutlineEdit::handleIndices(cut->outline).size());
    PlayerOutlineEdit edit;
    edit.source = cut->source;
    edit.base = cut->outline;
    edit.outline = cut->outline;
    edit.toFrame = cut->toFrame;
    edit.point = *dot;
    // The number of outline points that belong to one dot: 120 points with 12 dots give 10. Both
    // lower bounds are needed, one against division by zero and one against a span of 0 on a short
    // outline.
    edit.span = std::max(1, static_cast<int>(cut->outline.size()) / std::max(dots, 1));
    edit.path = {at};
    return edit;
}

void AnnotationCanvas::commitOutlineEdit(const PlayerOutlineEdit& edit) {
    const std::vector<QPointF> outline = edit.outlineInFrame();
    const DrawingPlace at = place();
    const auto pull = manager_.beginRecut(outline, at);
    // Without a ticket from `beginRecut` there is nothing to answer, so leaving quietly is right
    // here. After this point each path must call `done`.
    if (!pull) return;
    QPointer<AnnotationManager> manager(&manager_);
    const auto done = [manager, at, pull = *pull](const std::optional<PlayerCutoutSource>& source) {
        if (manager) manager->playerRecut(source, pull, at);
    };
    // Two points or fewer enclose no area to cut. The test of `canCut` also guarantees the
    // transport that is dereferenced further down.
    if (!canCut() || outline.size() <= 2) return done(std::nullopt);
    std::optional<FloorDepth> depth;
    // The depth of a cut-out that is already there is passed on, since the pull changes the
    // outline and not where the player stands. Without one it stays empty.
    if (const PlayerCutout* ready = hold_->readyCutout(edit.source, surface_.angleId)) depth = ready->depth;
    const PlayerCutRequest request(edit.source, outline, depth);
    hold_->recut(request, edit.source.frameMs, surface_.angleId, *hold_->transport(),
                 edit.source.frameDurationMs.value_or(PlayerCutoutSource::kDefaultFrameDurationMs), done);
}

// ---- Keys, right click, popover ----

bool AnnotationCanvas::event(QEvent* event) {
    // Delete, Return, Escape and the keyframe keys belong to the canvas while it has the focus,
    // before any window shortcut sees them.
    if (event->type() == QEvent::ShortcutOverride && interactive_) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // `keyPressEvent` then handles. Keys not listed stay free for shortcuts.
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
        // Return keeps what has been placed and Escape drops it. With nothing pending the key is
        // ignored, so a parent widget can still use it.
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
        // A locked drawing stays, yet the key is accepted, so that it does not travel on and act
        // on something else.
        if (!selected->isLocked) {
            manager_.deleteAnnotation(*selected);
            manager_.setSelectedAnnotationId(std::nullopt);
        }
        return event->accept();
    }
    // Matched by the character typed, so the brackets work wherever the keyboard layout puts them.
    if (event->text() == QStringLiteral("[") || event->text() == QStringLiteral("]")) {
        const auto selected = manager_.selectedAnnotation();
        if (!onSeekToTimeMs || !selected) return event->ignore();
        const auto to = CanvasRules::keyframeStep(DrawingGeometry::sortedTimestamps(selected->keyframes),
                                            static_cast<double>(manager_.currentTimeMs()),
                                            manager_.keyframeToleranceMs, event->text() == QStringLiteral("]"));
        // No keyframe to step to: the key is passed on and the position stays.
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
    // A right click on empty ground clears the selection and closes the popover, which would
    // otherwise stay open for a drawing no longer selected.
    if (!picked) {
        manager_.setSelectedAnnotationId(std::nullopt);
        if (popover_) popover_->close();
        return;
    }
    // The popover is given the manager but no drawing, so the selection has to be right before it
    // opens.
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
    // Deleted later, not at once, because this may run while the old popover is still handling an
    // event.
    if (popover_) popover_->deleteLater();
    auto* popover = new AnnotationPropertiesPopover(manager_, typeText, this);
    popover_ = popover;
    // The popover's actions and the seek's callback can come after the canvas has gone, so each
    // checks this pointer first.
    QPointer<AnnotationCanvas> self(this);
    popover->onDone = [self] {
        if (!self) return;
        if (self->popover_) self->popover_->close();
        if (self->interactive_ && self->manager_.selectedAnnotationId()) self->setFocus();
    };
    popover->setDistanceActions(
        [self] {
            if (!self) return;
            if (self->popover_) self->popover_->close();
            const auto begin = [self](MeasuredFrame frame) {
                if (!self) return;
                self->manager_.beginCalibration(frame, SettingsManager::shared().defaultCourtRules(), self->host_);
                self->setFocus();
            };
            // Without a transport nothing can be paused or sought, so the measuring starts at once
            // at the manager's current time.
            if (!self->hold_ || !self->hold_->transport())
                return begin(MeasuredFrame{self->manager_.currentTimeMs(), self->manager_.keyframeToleranceMs});
            // Measured on the frame that stays on screen: stopped, and landed exactly on it.
            const AnnotationHoldTransport transport = *self->hold_->transport();
            const std::string angle = self->surface_.angleId;
            // As in `findPlayer`, the frame is asked for twice: first to leave playback alone when
            // there is none, then after the pause, which may land on another frame.
            if (!transport.displayedFrame(angle)) return;
            self->hold_->dismissHold();
            transport.pause();
            const auto frame = transport.displayedFrame(angle);
            if (!frame) return;
            // The session begins in the seek's callback, so it starts from the frame that was read
            // after the pause.
            transport.seek(frame->startMs, [begin, frame = *frame] { begin(frame); });
        },
        [self](MeasuredFrame frame) {
            if (!self) return;
            // Returning to a measured frame prefers the transport, where the hold is dismissed and
            // playback paused first so that neither moves the picture on. A canvas without one
            // asks its owner to seek.
            if (self->hold_ && self->hold_->transport()) {
                const AnnotationHoldTransport transport = *self->hold_->transport();
                self->hold_->dismissHold();
                transport.pause();
                transport.seek(frame.startMs, [] {});
            } else if (self->onSeekToTimeMs) {
                self->onSeekToTimeMs(static_cast<double>(frame.startMs));
            }
        });
    popover->showAt(mapToGlobal(view.toPoint()));
}

} // namespace vantorel
