/*
 * Draws the blueprint editor's canvas in a scrolling, zooming viewport and turns mouse, wheel,
 * pinch, menu and drop input into calls on the view model. The model's state holds the zoom,
 * selection, buttons and drag state; the surface keeps just the gesture in progress, the last
 * click and its cached images. Input is first mapped from viewport to canvas units, then the model
 * changes, and its changed signal brings the scroll position in line with a new zoom and asks for
 * a repaint. Painting goes from the cached backdrop up to the selection rectangle, and while
 * buttons are dragged they travel as one cached image. A zoom focus point has to be in the state
 * before the zoom changes, because the signal handler reads it at that moment.
 */
#include "screens/blueprints/BlueprintCanvasSurface.h"

#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>

#include "engines/blueprints/BlueprintLayout.h"
#include "screens/blueprints/BlueprintLinkLayer.h"
#include "screens/blueprints/ButtonFaces.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

using Rules = BlueprintCanvasRules;
using VM = BlueprintEditorViewModel;

// Totals for both sides together: minimumButtonSize adds them once to the measured label, not once
// per edge.
constexpr double kLabelPaddingWithIcon = 44, kLabelPaddingWithoutIcon = 24, kLabelPaddingHeight = 12;
constexpr double kFaceFontSize = 13;
// In canvas units. With the size below, the hint's box spans 700 to 1300 across and 240 to 360
// down.
constexpr QPointF kEmptyHintCentre{1000, 300};
constexpr QSizeF kEmptyHintSize{600, 120};
// How far an outlined button's ring and handles reach beyond its frame.
constexpr double kHandleReach = BlueprintCanvasSurface::kHandleDiameter;

QRectF toQt(const CanvasRect& r) { return {r.x, r.y, r.width, r.height}; }

// A button without a width of its own is as wide as its face, the width the layout and the hit
// tests count it at too; without a height of its own it is 40 high.
template <typename Button>
std::optional<QRectF> faceFrame(const Button& b, const ButtonFace&, bool) {
    // A button missing either coordinate is not placed and has no frame; callers treat the empty
    // result as nothing to draw or hit.
    if (!b.x || !b.y) return std::nullopt;
    const double w = BlueprintLayout::widthOf(b);
    const double h = b.height.value_or(Rules::kDefaultHeight);
    // The stored point is the centre, not the corner: x 500 with width 120 gives a left edge at
    // 440.
    return QRectF(*b.x - w / 2, *b.y - h / 2, w, h);
}

// A moment is labelled with its name, a layer with its type. The shared name lets the paintButton
// template pick the right overload from its argument.
ButtonFace editorFaceOf(const MomentButton& b) { return {localizedText(b.name), b.color, b.hotkey, true, false}; }
ButtonFace editorFaceOf(const LayerButton& b) { return {localizedText(b.layerType), b.color, b.hotkey, false, false}; }

// Walks the edges by number, so ResizeEdge has to keep eight values running from 0 to 7; handleAt
// loops the same way, which keeps the drawn handles and the places that react to a press together.
void paintHandles(QPainter& p, const QRectF& frame, const QColor& accent) {
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(accent);
    for (int i = 0; i < 8; ++i) {
        // The offset counts from the frame's top-left corner, hence the frame's own position is
        // added on the next line.
        const auto off = Rules::handleOffset(static_cast<ResizeEdge>(i), {frame.width(), frame.height()});
        const QPointF c(frame.left() + off.x, frame.top() + off.y);
        p.drawEllipse(c, BlueprintCanvasSurface::kHandleDiameter / 2, BlueprintCanvasSurface::kHandleDiameter / 2);
    }
}

// The canvas points the painter's device shows, so that what lies outside is not drawn.
QRectF visibleCanvas(const QPainter& p) {
    // Inverts the painter's transform: at zoom 0.5, scrolled by 100, a device 800 wide shows
    // canvas x from 200 to 1800.
    const QPaintDevice* device = p.device();
    return p.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
}

// Paints one button from bottom to top: filled shape, face, then for an outlined one the ring and
// the handles.
template <typename Button>
void paintButton(QPainter& p, const Button& b, bool outlined, bool showIcons, const QColor& accent,
                 const QRectF& visible) {
    const auto face = editorFaceOf(b);
    const auto frame = faceFrame(b, face, showIcons);
    // The test uses the frame widened by the handles' reach, so a button whose frame has just left
    // the view still shows the ring and handles that stick out of it.
    if (!frame || !frame->adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach).intersects(visible))
        return;
    QPainterPath shape;
    shape.addRoundedRect(*frame, BlueprintCanvasSurface::kCornerRadius, BlueprintCanvasSurface::kCornerRadius);
    // Strips any # before adding one, so a stored colour works with or without it.
    p.fillPath(shape, QColor(QStringLiteral("#") + QString::fromStdString(b.color).remove(QLatin1Char('#'))));
    // The clip has to be gone again before the ring is drawn: its 2.5 wide stroke is centred on
    // the edge, so 1.25 of it lies outside the frame and would be cut away.
    p.save();
    // The face keeps its padding from the edges, so the rectangle clips as the rounded shape
    // would, at a fraction of the cost.
    p.setClipRect(*frame, Qt::IntersectClip);
    face.paint(p, *frame, showIcons);
    p.restore();
    if (!outlined) return;
    p.setPen(QPen(accent, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    paintHandles(p, *frame, accent);
}

// Gathers the lines in one path and strokes them in one call. Both loops stop short of the far
// side, so the right and bottom edges of the canvas get no line. The pen is 1 canvas unit wide and
// therefore thins and thickens with the zoom.
void paintGrid(QPainter& p, const ThemeColors& theme) {
    QPainterPath grid;
    for (double x = 0; x < Rules::kCanvasWidth; x += Rules::kGridStep) {
        grid.moveTo(x, 0);
        grid.lineTo(x, Rules::kCanvasHeight);
    }
    for (double y = 0; y < Rules::kCanvasHeight; y += Rules::kGridStep) {
        grid.moveTo(0, y);
        grid.lineTo(Rules::kCanvasWidth, y);
    }
    QPen pen(theme.surfaceBackground, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.strokePath(grid, pen);
}

// Stacks symbol and texts downwards from the top of the hint's box. Centred at y 300 the box
// starts at 240: the symbol fills 240 to 288, the first text 304 to 324, the second 328 to 348.
void paintEmptyHint(QPainter& p, const ThemeColors& theme, QPointF centre) {
    const QRectF area(centre.x() - kEmptyHintSize.width() / 2, centre.y() - kEmptyHintSize.height() / 2,
                      kEmptyHintSize.width(), kEmptyHintSize.height());
    p.drawPixmap(QRectF(centre.x() - 24, area.top(), 48, 48),
                 Symbols::tinted(QStringLiteral("square.dashed"), 48, theme.primaryBorder), QRectF(0, 0, 48, 48));
    p.setPen(theme.tertiaryText);
    p.setFont(scaledSystemFont(14, QFont::Medium));
    p.drawText(QRectF(area.left(), area.top() + 64, area.width(), 20), Qt::AlignCenter,
               localized("Drag moments and layers here"));
    p.setFont(scaledSystemFont(12));
    p.drawText(QRectF(area.left(), area.top() + 88, area.width(), 20), Qt::AlignCenter,
               localized("They can be freely positioned anywhere on the canvas"));
}

// Looked up afresh on each paint, so a changed palette shows at the next one; the accent is also
// part of the cache keys for images that contain it.
QColor platformAccent() { return QApplication::palette().color(QPalette::Highlight); }

} // namespace

// The model is held by reference and must outlive the surface.
BlueprintCanvasSurface::BlueprintCanvasSurface(BlueprintEditorViewModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model) {
    setObjectName(QStringLiteral("blueprintCanvas"));
    // Bars that are always shown keep the viewport's size independent of the scroll range;
    // otherwise a zoom step could show or hide a bar and so change the size the range is computed
    // from.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // With tracking on, moves also arrive while no button is held; mouseMoveEvent drops them
    // because the gesture is then none.
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    // Taken from the state at the start, so the first change signal does not pass for a zoom
    // change and shift the scroll position.
    lastZoom_ = model_.state().canvasZoom;
    connect(&model_, &BlueprintEditorViewModel::changed, this, [this] {
        // The scroll bars still hold the values for the old zoom here, so the focus point's place
        // on screen can be worked out. Example: focus x 1000, zoom 0.5, scroll 300 puts it at 200;
        // at zoom 1 the scroll value becomes 1000 - 200 = 800.
        if (model_.state().canvasZoom != lastZoom_) {
            const auto focus = model_.state().zoomFocusPoint;
            const double old = lastZoom_;
            lastZoom_ = model_.state().canvasZoom;
            // Keeps the focus point (a zoom-tool click, the centre otherwise) where it was on screen.
            const QPointF onScreen(focus.x * old - horizontalScrollBar()->value(), focus.y * old - verticalScrollBar()->value());
            // Must come before the two setValue calls: a scroll bar clamps to its range, and the
            // old, smaller range would cut the new position short when zooming in.
            updateScrollRange();
            horizontalScrollBar()->setValue(static_cast<int>(std::lround(focus.x * lastZoom_ - onScreen.x())));
            verticalScrollBar()->setValue(static_cast<int>(std::lround(focus.y * lastZoom_ - onScreen.y())));
        }
        viewport()->update();
    });
    updateScrollRange();
}

// The inverse of the transform set up in paintEvent: add the scroll position, then divide by the
// zoom. At zoom 0.5 and scroll 200, viewport x 100 is canvas x 600.
QPointF BlueprintCanvasSurface::canvasPoint(QPointF viewportPoint) const {
    const double zoom = model_.state().canvasZoom;
    return {(viewportPoint.x() + horizontalScrollBar()->value()) / zoom,
            (viewportPoint.y() + verticalScrollBar()->value()) / zoom};
}

// Stores the middle of the view as the focus, so that a zoom change made after this call keeps the
// centre in place. It has no effect on a zoom that has already changed.
void BlueprintCanvasSurface::focusOnViewCentre() {
    const QPointF c = canvasPoint(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    model_.edit([&](VM::State& s) { s.zoomFocusPoint = {c.x(), c.y()}; });
}

// Measures the translated label, so the minimum differs between languages. The text is rounded up
// before the padding is added: a label 50.2 wide needs 51 + 44 = 95 with icons and 51 + 24 = 75
// without.
CanvasSize BlueprintCanvasSurface::minimumButtonSize(const std::string& label) {
    const QFontMetricsF metrics(scaledSystemFont(kFaceFontSize, QFont::Medium));
    const QString text = QString::fromStdString(localizedText(label));
    const double padding = ButtonFace::showButtonIcons() ? kLabelPaddingWithIcon : kLabelPaddingWithoutIcon;
    return {std::ceil(metrics.horizontalAdvance(text)) + padding, std::ceil(metrics.height()) + kLabelPaddingHeight};
}

std::optional<QRectF> BlueprintCanvasSurface::drawnFrame(const MomentButton& button, bool showIcons) {
    return faceFrame(button, editorFaceOf(button), showIcons);
}

std::optional<QRectF> BlueprintCanvasSurface::drawnFrame(const LayerButton& button, bool showIcons) {
    return faceFrame(button, editorFaceOf(button), showIcons);
}

namespace {

// An image of the device area `area` (logical pixels) painted through `transform`, as the device
// would show it; started from `background` when given.
QImage paintedLayer(const QRectF& area, double ratio, const QTransform& transform, std::optional<QColor> background,
                  const std::function<void(QPainter&)>& paint) {
    // The image has area times ratio real pixels, while the ratio set on it lets the painter go on
    // working in logical ones. Without a background its pixels start out undefined, so the paint
    // function then has to cover the whole area itself.
    QImage image((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    if (background) image.fill(*background);
    QPainter layer(&image);
    // The left factor applies first: canvas to device, then the shift that brings the area's
    // corner to the image's origin.
    layer.setWorldTransform(transform * QTransform::fromTranslate(-area.left(), -area.top()));
    paint(layer);
    layer.end();
    return image;
}

} // namespace

// Keeps the painted image and reuses it while key, transform, covered area and pixel ratio stay
// the same. The key must therefore cover everything else that paint reads, or an outdated image
// stays on screen. Scrolling and zooming alter the transform and so lead to a repaint.
void BlueprintCanvasSurface::Backdrop::draw(QPainter& painter, size_t key,
                                            const std::function<void(QPainter&, const QRectF&)>& paint) {
    const QTransform transform = painter.worldTransform();
    const QPaintDevice* device = painter.device();
    // The part of the device the canvas covers, in whole logical pixels so that the image lands
    // on the pixel grid.
    const QRectF canvas = transform.mapRect(QRectF(0, 0, Rules::kCanvasWidth, Rules::kCanvasHeight));
    const QRectF area = QRectF(canvas.intersected(QRectF(0, 0, device->width(), device->height())).toAlignedRect());
    // With no part of the canvas in view there is nothing to copy, and the cached image is left as
    // it was.
    if (area.isEmpty()) return;
    const double ratio = device->devicePixelRatioF();
    if (key_ != key || transform_ != transform || area_ != area || image_.devicePixelRatioF() != ratio) {
        // The area is mapped back to canvas units, so paint can skip what lies outside it.
        image_ = paintedLayer(area, ratio, transform, std::nullopt,
                            [&](QPainter& layer) { paint(layer, transform.inverted().mapRect(area)); });
        key_ = key;
        transform_ = transform;
        area_ = area;
        ++rebuilds_;
    }
    painter.save();
    // The image is already in device coordinates; under the canvas transform it would be scaled
    // and shifted a second time.
    painter.setWorldTransform(QTransform());
    painter.setCompositionMode(QPainter::CompositionMode_Source); // opaque: a copy, not a blend
    painter.drawImage(area.topLeft(), image_);
    painter.restore();
}

// Caches an image that follows its anchor. Unlike draw, it leaves the translation out of the
// comparison, so dragging or scrolling by whole pixels just places the same image elsewhere. The
// key must stay the same during such a move and change with anything that alters the picture.
void BlueprintCanvasSurface::Backdrop::drawCarried(QPainter& painter, size_t key, QPointF anchor, const QRectF& bounds,
                                                   const std::function<void(QPainter&, const QRectF&)>& paint) {
    const QTransform transform = painter.worldTransform();
    // Just the scaling part of the transform; a zoom change makes the image stale, a scroll does
    // not.
    const QTransform linear(transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0, 0);
    const double ratio = painter.device()->devicePixelRatioF();
    const QPointF deviceAnchor = transform.map(anchor);
    // The image moves by whole pixels only; a drag that lands between them draws it afresh.
    const QPointF fraction(deviceAnchor.x() - std::floor(deviceAnchor.x()), deviceAnchor.y() - std::floor(deviceAnchor.y()));
    // The tolerance absorbs rounding noise. A fraction of 0.9999 against 0 counts as different
    // although the places almost coincide, which costs one repaint and nothing more.
    const bool samePixelGrid = std::abs(fraction.x() - carriedFraction_.x()) < 1e-3 &&
                               std::abs(fraction.y() - carriedFraction_.y()) < 1e-3;
    if (carriedKey_ != key || carriedLinear_ != linear || carried_.devicePixelRatioF() != ratio || !samePixelGrid) {
        const QRect area = transform.mapRect(bounds).toAlignedRect();
        if (area.isEmpty()) return;
        // Paints the full bounds, not just the visible part, since a later step of the drag may
        // bring the rest into view. The transparent ground lets the backdrop show between the
        // buttons.
        carried_ = paintedLayer(QRectF(area), ratio, transform, Qt::transparent, [&](QPainter& layer) { paint(layer, bounds); });
        // Example at zoom 0.5 without scrolling: anchor x 401 lies at 200.5 and the image starts
        // at 150, so the offset is -50.5. With the anchor at 441, or 220.5, the image goes to 170
        // unchanged; at 442, or 221, the fraction differs and it is painted again.
        carriedOffset_ = QPointF(area.topLeft()) - deviceAnchor;
        carriedFraction_ = fraction;
        carriedKey_ = key;
        carriedLinear_ = linear;
        ++carriedRebuilds_;
    }
    painter.save();
    painter.setWorldTransform(QTransform());
    // Offset and anchor share the same fraction, so their sum is a whole pixel but for rounding
    // noise, which toPoint removes.
    painter.drawImage((deviceAnchor + carriedOffset_).toPoint(), carried_);
    painter.restore();
}

// Works on each axis by itself. Across, where half the box is 300: a view from 0 to 1600 keeps the
// wanted 1000, one from 0 to 1100 pulls it back to 800, and one from 0 to 500 cannot hold the box
// and gets its middle, 250.
QPointF BlueprintCanvasSurface::emptyHintCentre(const QRectF& visible) {
    // Along one axis: the hint's own place when the view shows all of it, else as near to it as
    // the view allows, else the middle of the view.
    const auto along = [](double wanted, double half, double low, double high) {
        // Has to come before the clamp, whose lower limit would otherwise exceed the upper one,
        // which std::clamp does not allow.
        if (high - low < 2 * half) return (low + high) / 2;
        return std::clamp(wanted, low + half, high - half);
    };
    const QRectF plane(0, 0, Rules::kCanvasWidth, Rules::kCanvasHeight);
    const QRectF shown = visible.intersected(plane);
    if (shown.isEmpty()) return kEmptyHintCentre;
    return {along(kEmptyHintCentre.x(), kEmptyHintSize.width() / 2, shown.left(), shown.right()),
            along(kEmptyHintCentre.y(), kEmptyHintSize.height() / 2, shown.top(), shown.bottom())};
}

// Expects the painter to carry the canvas transform already. With a backdrop, the slow-changing
// parts come from cached images; with a null one, the same paint functions draw straight to the
// painter.
void BlueprintCanvasSurface::paintCanvas(QPainter& p, const VM& model, bool showIcons, Backdrop* backdrop) {
    const auto& s = model.state();
    const auto theme = ThemeColors::current();
    const QColor accent = platformAccent();
    const QRectF visible = visibleCanvas(p);
    const auto& bp = s.currentBlueprint;
    const bool grid = s.showGrid && s.canvasMode == VM::CanvasMode::edit;
    // Ring and handles belong to a selection of exactly one button; from two on, the group box
    // takes their place.
    const std::string single = s.selectedIds.size() == 1 ? *s.selectedIds.begin() : std::string();
    using Links = BlueprintLinkLayer;
    // While buttons are dragged they are drawn over the resting ones: the resting buttons and the
    // links among them stay in the backdrop, the dragged buttons, their group box and the links
    // among them move as one image, and only the links between the two are drawn afresh.
    const std::set<std::string> moving = model.movingButtonIds();
    const bool dragging = !moving.empty();
    enum class Which { all, resting, moving };
    const auto paintButtons = [&](QPainter& q, const QRectF& shown, Which which) {
        const auto each = [&](const auto& list) {
            for (const auto& b : list) {
                if (!b.x || !b.y) continue;
                // Skips a button whose membership in the dragged set does not match the requested
                // half: for resting, a dragged button compares true with false and is left out.
                if (which != Which::all && moving.contains(b.id) != (which == Which::moving)) continue;
                paintButton(q, b, b.id == single, showIcons, accent, shown);
            }
        };
        q.setRenderHint(QPainter::Antialiasing);
        // Moments first, so layers lie on top where the two overlap.
        each(bp.moments);
        each(bp.layers);
    };
    const auto paintGroupBox = [&](QPainter& q) {
        if (s.selectedIds.size() < 2) return;
        const auto bounds = Rules::groupSelectionBounds(bp, s.selectedIds);
        // A value-initialised rectangle stands for no bounds, so no box is drawn.
        if (bounds == CanvasRect{}) return;
        QColor fill = accent;
        fill.setAlphaF(0.06f);
        // A tint this faint shows no jagged corners, and filling it without smoothing costs a
        // fraction of a smoothed fill over a box as wide as the canvas.
        q.setRenderHint(QPainter::Antialiasing, false);
        q.setPen(Qt::NoPen);
        q.setBrush(fill);
        q.drawRoundedRect(toQt(bounds), 8, 8);
        q.setRenderHint(QPainter::Antialiasing);
        QPen pen(accent, 2);
        pen.setDashPattern({3, 2}); // 6 on, 4 off at width 2
        q.setPen(pen);
        q.setBrush(Qt::NoBrush);
        q.drawRoundedRect(toQt(bounds), 8, 8);
    };
    // The fill over the whole canvas has to stay first: the backdrop's image starts with undefined
    // pixels. While dragging, the resting buttons join this image, which is why the key below then
    // includes their look.
    const auto paintBackdrop = [&](QPainter& q, const QRectF& shown) {
        q.fillRect(QRectF(0, 0, Rules::kCanvasWidth, Rules::kCanvasHeight), theme.primaryBackground);
        if (grid) paintGrid(q, theme);
        if (s.showLinks) Links::drawLinks(q, bp, shown, dragging ? Links::Part::resting : Links::Part::all, moving);
        if (dragging) paintButtons(q, shown, Which::resting);
    };
    // The group box goes underneath, then the links among the dragged buttons, then the buttons
    // themselves.
    const auto paintCarried = [&](QPainter& q, const QRectF& shown) {
        paintGroupBox(q);
        if (s.showLinks) Links::drawLinks(q, bp, shown, Links::Part::among, moving);
        paintButtons(q, shown, Which::moving);
    };
    if (backdrop) {
        // Has to reflect whatever paintBackdrop reads. Hidden links add a constant, so a change
        // that matters to links alone does not repaint the backdrop while they are off.
        size_t key = s.showLinks ? model.linkLayoutSignature(moving) : 0;
        const auto mix = [&key](size_t v) { key ^= v + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2); };
        // The result of mix depends on the order of the values; the set iterates in sorted order,
        // so equal sets give equal keys.
        for (const auto& id : moving) mix(std::hash<std::string>{}(id));
        // The flags and colours are converted to size_t because the list needs a single element
        // type. The two theme colours are in it so that a theme change repaints.
        for (const size_t part : {size_t(grid), size_t(s.showLinks), size_t(theme.primaryBackground.rgba()),
                                  size_t(theme.surfaceBackground.rgba()), size_t(dragging)})
            mix(part);
        // At rest the backdrop holds no buttons, so their look, the outline, icons and accent
        // count just during a drag.
        if (dragging) {
            mix(model.buttonLookSignature(moving, false, {}));
            for (const size_t part : {std::hash<std::string>{}(single), size_t(showIcons), size_t(accent.rgba())})
                mix(part);
        }
        backdrop->draw(p, key, paintBackdrop);
    } else {
        paintBackdrop(p, visible);
    }
    // At rest, box and buttons are painted anew each time over the cached backdrop, so a change of
    // selection leaves the backdrop valid.
    if (!dragging) {
        paintGroupBox(p);
        paintButtons(p, visible, Which::all);
    } else {
        // These links stretch with each step of the drag, so no cached image could hold them. They
        // lie above the resting buttons and below the dragged ones.
        if (s.showLinks) Links::drawLinks(p, bp, visible, Links::Part::crossing, moving);
        // The carried image is anchored on the first dragged button and spans everything it holds.
        std::optional<QPointF> anchor;
        QRectF bounds;
        const auto span = [&](const auto& list) {
            for (const auto& b : list) {
                if (!b.x || !b.y || !moving.contains(b.id)) continue;
                // Moments are spanned before layers and in list order, so the same button serves
                // as anchor throughout a drag as long as the lists and the dragged set stay the
                // same.
                if (!anchor) anchor = QPointF(*b.x, *b.y);
                if (const auto frame = faceFrame(b, editorFaceOf(b), showIcons))
                    bounds |= frame->adjusted(-Links::kReach, -Links::kReach, Links::kReach, Links::kReach);
            }
        };
        span(bp.moments);
        span(bp.layers);
        // Without a cache, or with no dragged button placed, there is nothing to anchor an image
        // on, and the content is painted directly.
        if (!backdrop || !anchor) {
            paintCarried(p, visible);
        } else {
            // The anchor is handed over because this key has to stay equal while the dragged
            // buttons move together; if it took in their plain positions, each step would repaint
            // the image.
            const size_t look = model.buttonLookSignature(moving, true, {anchor->x(), anchor->y()});
            size_t key = look;
            const auto mix = [&key](size_t v) { key ^= v + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2); };
            // The size of the selection counts because the group box in this image appears from
            // two selected buttons on.
            for (const size_t part : {std::hash<std::string>{}(single), size_t(showIcons), size_t(accent.rgba()),
                                      size_t(s.showLinks), s.selectedIds.size()})
                mix(part);
            backdrop->drawCarried(p, key, *anchor, bounds, paintCarried);
        }
    }
    // Counts placed buttons, not listed ones: a blueprint whose buttons all lack a coordinate
    // still shows the hint.
    const bool anyPlaced = std::any_of(bp.moments.begin(), bp.moments.end(), [](const auto& b) { return b.x && b.y; }) ||
                           std::any_of(bp.layers.begin(), bp.layers.end(), [](const auto& b) { return b.x && b.y; });
    if (!anyPlaced) paintEmptyHint(p, theme, emptyHintCentre(visible));
    if (s.selectionRect) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = accent;
        fill.setAlphaF(0.08f);
        QPen pen(accent, 1.5);
        pen.setDashPattern({4, 2}); // 6 on, 3 off at width 1.5
        p.setPen(pen);
        p.setBrush(fill);
        p.drawRect(toQt(*s.selectionRect));
    }
}

void BlueprintCanvasSurface::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const auto theme = ThemeColors::current();
    // Shows around the canvas wherever the zoomed canvas is smaller than the viewport.
    p.fillRect(viewport()->rect(), theme.secondaryBackground);
    const double zoom = model_.state().canvasZoom;
    p.save();
    // Translates before scaling because scroll values are viewport pixels. Canvas x 600 at zoom
    // 0.5 and scroll 200 lands on 600 × 0.5 - 200 = 100, matching canvasPoint.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    p.scale(zoom, zoom);
    paintCanvas(p, model_, ButtonFace::showButtonIcons(), &backdrop_);
    p.restore();
    // Drawn after the restore, so the label keeps its size and corner whatever the zoom and scroll
    // position.
    if (model_.state().isZoomToolActive) {
        const QString text = localized("Click to zoom in");
        p.setFont(scaledSystemFont(11));
        const QFontMetricsF m(p.font());
        // Leaves 16 to the right and 12 on either side of the text: a text 100 wide in a viewport
        // of 800 gives a label from 660 to 784.
        const QRectF label(viewport()->width() - 16 - m.horizontalAdvance(text) - 24, 16,
                           m.horizontalAdvance(text) + 24, m.height() + 12);
        QPainterPath shape;
        shape.addRoundedRect(label, 4, 4);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, theme.accent);
        p.setPen(Qt::white);
        p.drawText(label, Qt::AlignCenter, text);
    }
}

void BlueprintCanvasSurface::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

// Repaints everything instead of shifting pixels, because the zoom tool's label stays put while
// the canvas moves beneath it.
void BlueprintCanvasSurface::scrollContentsBy(int, int) { viewport()->update(); }

// Has to run after each change of zoom or viewport size. A canvas 1500 wide after zooming in a
// viewport of 800 scrolls from 0 to 700; one that fits gets the range 0 to 0 and sits at the top
// left.
void BlueprintCanvasSurface::updateScrollRange() {
    const double zoom = model_.state().canvasZoom;
    const QSize content(static_cast<int>(std::ceil(Rules::kCanvasWidth * zoom)),
                        static_cast<int>(std::ceil(Rules::kCanvasHeight * zoom)));
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

// Zooms so that the canvas point under viewportPoint stays there. The point is computed with the
// old zoom and stored first, since the change handler reads it as soon as it sees the new zoom.
void BlueprintCanvasSurface::zoomKeeping(double zoom, QPointF viewportPoint) {
    const QPointF c = canvasPoint(viewportPoint);
    model_.edit([&](VM::State& s) { s.zoomFocusPoint = {c.x(), c.y()}; });
    model_.setZoom(zoom);
}

// Finds the resize handle under a canvas point. Handles exist just for a single selected button
// that is placed; otherwise the result is empty.
std::optional<ResizeEdge> BlueprintCanvasSurface::handleAt(QPointF canvas) const {
    const auto& s = model_.state();
    if (s.selectedIds.size() != 1) return std::nullopt;
    const std::string& id = *s.selectedIds.begin();
    std::optional<QRectF> frame;
    for (const auto& b : s.currentBlueprint.moments)
        if (b.id == id) {
            frame = drawnFrame(b, ButtonFace::showButtonIcons());
            break;
        }
    if (!frame)
        for (const auto& b : s.currentBlueprint.layers)
            if (b.id == id) {
                frame = drawnFrame(b, ButtonFace::showButtonIcons());
                break;
            }
    if (!frame) return std::nullopt;
    // The target is a square in canvas units, so it shrinks on screen as the view zooms out. Where
    // squares overlap on a small button, the lower edge number wins.
    const double half = kHandleHitSize / 2;
    for (int i = 0; i < 8; ++i) {
        const auto edge = static_cast<ResizeEdge>(i);
        const auto off = Rules::handleOffset(edge, {frame->width(), frame->height()});
        const QPointF c(frame->left() + off.x, frame->top() + off.y);
        if (std::abs(canvas.x() - c.x()) <= half && std::abs(canvas.y() - c.y()) <= half) return edge;
    }
    return std::nullopt;
}

// Decides what the press may become, from the most specific target to the least: a handle, a
// button, the group box, then the empty canvas. The pending gestures leave the model untouched
// until the pointer has moved far enough or the button is released.
void BlueprintCanvasSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    pressViewport_ = event->position();
    pressCanvas_ = canvasPoint(pressViewport_);
    const auto& s = model_.state();
    const CanvasPoint p{pressCanvas_.x(), pressCanvas_.y()};
    // Handles are tested before buttons because they reach beyond their frame and may lie over a
    // neighbour.
    if (const auto edge = handleAt(pressCanvas_)) {
        pressId_ = *s.selectedIds.begin();
        pressEdge_ = *edge;
        pressIsMoment_ = std::any_of(s.currentBlueprint.moments.begin(), s.currentBlueprint.moments.end(),
                                     [&](const auto& b) { return b.id == pressId_; });
        std::optional<QRectF> frame;
        if (pressIsMoment_) {
            for (const auto& b : s.currentBlueprint.moments)
                if (b.id == pressId_) frame = drawnFrame(b, ButtonFace::showButtonIcons());
        } else {
            for (const auto& b : s.currentBlueprint.layers)
                if (b.id == pressId_) frame = drawnFrame(b, ButtonFace::showButtonIcons());
        }
        // The size at the time of the press is kept because moves report the distance from the
        // press; added to a size that already grew, the distance would count twice. It is the
        // drawn size, since the button may have none of its own.
        pressDrawnSize_ = frame ? frame->size() : QSizeF(Rules::kDefaultWidth, Rules::kDefaultHeight);
        gesture_ = Gesture::resize;
        return;
    }
    if (const auto hit = Rules::buttonAt(s.currentBlueprint, p)) {
        pressId_ = hit->id;
        pressIsMoment_ = hit->isMoment;
        gesture_ = Gesture::pendingButton;
        return;
    }
    const auto group = Rules::groupSelectionBounds(s.currentBlueprint, s.selectedIds);
    // Reached just when no button was hit, so this is a press on the gaps inside the group box,
    // which then drags the whole selection.
    if (s.selectedIds.size() >= 2 && !(group == CanvasRect{}) && toQt(group).contains(pressCanvas_)) {
        gesture_ = Gesture::pendingGroup;
        return;
    }
    gesture_ = Gesture::pendingMarquee;
}

void BlueprintCanvasSurface::mouseMoveEvent(QMouseEvent* event) {
    // Measured from the press, not from the previous move, so each call hands the model the total
    // distance.
    const QPointF delta = event->position() - pressViewport_;
    const double moved = std::hypot(delta.x(), delta.y());
    const double zoom = model_.state().canvasZoom;
    const QPointF canvas = canvasPoint(event->position());
    switch (gesture_) {
    case Gesture::none: return;
    case Gesture::resize:
        // The threshold applies until the resize has begun; after that, short distances pass too,
        // so the button can be brought back to its starting size.
        if (moved < kHandleDragDistance && !model_.state().resizingButtonId) return;
        // The distance is converted to canvas units: 30 pixels at zoom 0.5 resize by 60. The
        // lambda is called on the spot and yields the minimum size for the pressed button's label.
        model_.resizeButton(pressId_, pressIsMoment_, pressEdge_, {delta.x() / zoom, delta.y() / zoom},
                            {pressDrawnSize_.width(), pressDrawnSize_.height()}, [&] {
                                for (const auto& b : model_.state().currentBlueprint.moments)
                                    if (b.id == pressId_) return minimumButtonSize(b.name);
                                for (const auto& b : model_.state().currentBlueprint.layers)
                                    if (b.id == pressId_) return minimumButtonSize(b.layerType);
                                return minimumButtonSize("");
                            }());
        return;
    case Gesture::pendingButton:
        if (moved < kButtonDragDistance) return;
        // Falls through, so the move that crosses the threshold already drags. From then on the
        // gesture is no longer pending, and moving back near the start does not stop it.
        gesture_ = Gesture::button;
        [[fallthrough]];
    case Gesture::button:
        // The distance goes over in viewport pixels, not divided by the zoom as it is for a
        // resize; the group drag below does the same.
        model_.dragButton(pressId_, pressIsMoment_, {delta.x(), delta.y()});
        // Comes after the drag call, so the frame is read from the updated state.
        reportDraggedFrame();
        return;
    case Gesture::pendingGroup:
        if (moved < kButtonDragDistance) return;
        gesture_ = Gesture::group;
        [[fallthrough]];
    case Gesture::group:
        model_.updateGroupDrag({delta.x(), delta.y()});
        return;
    case Gesture::pendingMarquee:
        if (moved < kMarqueeDragDistance) return;
        gesture_ = Gesture::marquee;
        [[fallthrough]];
    case Gesture::marquee:
        model_.updateMarquee({pressCanvas_.x(), pressCanvas_.y()}, {canvas.x(), canvas.y()});
        return;
    }
}

void BlueprintCanvasSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    // Cleared before the model is called, so that events arriving during those calls find no
    // gesture in progress.
    const auto gesture = std::exchange(gesture_, Gesture::none);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (gesture) {
    case Gesture::none:
    // A click in the gaps of the group box does nothing, which keeps the selection.
    case Gesture::pendingGroup: return;
    case Gesture::resize:
        // A handle pressed and released without passing the threshold never began a resize, so
        // there is none to end.
        if (model_.state().resizingButtonId) model_.endResize();
        return;
    case Gesture::pendingButton: clickButton(pressId_, pressIsMoment_, shift); return;
    case Gesture::button:
    case Gesture::group:
        model_.endButtonDrag();
        // The empty argument tells the listener that the drag is over.
        if (onDraggedFrame) onDraggedFrame({});
        return;
    case Gesture::pendingMarquee: model_.tapCanvas({pressCanvas_.x(), pressCanvas_.y()}); return;
    case Gesture::marquee: model_.endMarquee(shift); return;
    }
}

// The first click selects at once, without waiting for a second; another click on the same button
// within the system's double-click time opens the editor. Both are counted at release.
void BlueprintCanvasSurface::clickButton(const std::string& id, bool isMoment, bool shift) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (lastTapId_ == id && lastTapTime_.isValid() && lastTapTime_.elapsed() < interval) {
        // Forgetting the click makes a third one start afresh: with an interval of 400 ms, clicks
        // at 0, 200 and 300 ms select, open and select again.
        lastTapId_.clear();
        lastTapTime_.invalidate();
        openEditor(id, isMoment);
        return;
    }
    model_.selectButton(id, shift);
    lastTapId_ = id;
    lastTapTime_.start();
}

// Looks the button up by id when it runs, so an id that no longer exists leaves the state
// unchanged. The returns leave the lambda as soon as the button is found.
void BlueprintCanvasSurface::openEditor(const std::string& id, bool isMoment) {
    model_.edit([&](VM::State& s) {
        if (isMoment) {
            for (const auto& b : s.currentBlueprint.moments)
                if (b.id == id) {
                    s.editingMoment = b;
                    return;
                }
        } else {
            for (const auto& b : s.currentBlueprint.layers)
                if (b.id == id) {
                    s.editingLayer = b;
                    return;
                }
        }
    });
}

// Reports where the dragged button appears, in this widget's coordinates instead of the
// viewport's. It follows the ids in the model's state, a moment before a layer, and stays silent
// if neither gives a placed button.
void BlueprintCanvasSurface::reportDraggedFrame() {
    if (!onDraggedFrame) return;
    const auto& s = model_.state();
    std::optional<QRectF> frame;
    if (s.draggedMomentId)
        for (const auto& b : s.currentBlueprint.moments)
            if (b.id == *s.draggedMomentId) frame = drawnFrame(b, ButtonFace::showButtonIcons());
    if (!frame && s.draggedLayerId)
        for (const auto& b : s.currentBlueprint.layers)
            if (b.id == *s.draggedLayerId) frame = drawnFrame(b, ButtonFace::showButtonIcons());
    if (!frame) return;
    const double zoom = s.canvasZoom;
    // Canvas to viewport: left 600 at zoom 0.5 and scroll 200 becomes 100. The corner is then
    // rounded to whole pixels, while the size is not.
    const QPointF topLeft(frame->left() * zoom - horizontalScrollBar()->value(),
                          frame->top() * zoom - verticalScrollBar()->value());
    onDraggedFrame(QRectF(viewport()->mapTo(this, topLeft.toPoint()), frame->size() * zoom));
}

void BlueprintCanvasSurface::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
    // Ctrl and the wheel stand in for the pinch: each notch scales by 10 %.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely sideways turn has no vertical part and leaves the zoom alone.
    if (notches == 0) return;
    // The power makes steps cancel out: two notches up give 1.21 times the zoom, two down bring it
    // back. Partial notches from fine wheels scale in proportion.
    zoomKeeping(model_.state().canvasZoom * std::pow(1.1, notches), event->position());
    event->accept();
}

bool BlueprintCanvasSurface::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: model_.endPinch(); return true;
        // Turns the step into a total: started at 1, now at 1.2, a step of 0.05 gives 1.2 × 1.05 =
        // 1.26.
        case Qt::ZoomNativeGesture: {
            // The platform reports each step's change; the pinch scales the zoom it started from.
            const double factor = model_.state().canvasZoom / model_.state().pinchStartZoom * (1 + gesture->value());
            const QPointF c = canvasPoint(gesture->position());
            // Stored before updatePinch for the same reason as in zoomKeeping: the change handler
            // needs the point under the fingers when the zoom changes.
            model_.edit([&](VM::State& s) { s.zoomFocusPoint = {c.x(), c.y()}; });
            model_.updatePinch(factor);
            return true;
        }
        case Qt::EndNativeGesture: model_.endPinch(); return true;
        default: break;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Shows the menu for one button or several and returns once it is closed. Edit appears just for a
// single button whose id is given; without an id, editMoment is not used.
void BlueprintCanvasSurface::showMenu(const std::set<std::string>& ids, const std::optional<std::string>& editId,
                                      bool editMoment, QPoint globalPos) {
    QMenu menu(this);
    // Converted to long long to match the %lld in the translated texts.
    const auto n = static_cast<long long>(ids.size());
    const bool several = n > 1;
    if (!several && editId)
        connect(menu.addAction(Symbols::icon(QStringLiteral("pencil")), localized("Edit")), &QAction::triggered, this,
                [this, id = *editId, editMoment] { openEditor(id, editMoment); });
    // The actions capture the ids by value: the caller may pass the model's own selection, which
    // these calls can change while they run.
    connect(menu.addAction(Symbols::icon(QStringLiteral("plus.square.on.square")),
                           several ? localized("Duplicate %lld Buttons", {n}) : localized("Duplicate")),
            &QAction::triggered, this, [this, ids] { model_.duplicateButtons(ids); });
    menu.addSeparator();
    connect(menu.addAction(Symbols::icon(QStringLiteral("arrow.left.to.line")),
                           several ? localized("Remove %lld from Canvas", {n}) : localized("Remove from Canvas")),
            &QAction::triggered, this, [this, ids] { model_.removeFromCanvas(ids); });
    connect(menu.addAction(Symbols::icon(QStringLiteral("trash")),
                           several ? localized("Delete %lld Buttons", {n}) : localized("Delete")),
            &QAction::triggered, this, [this, ids] { model_.deleteButtons(ids); });
    menu.exec(globalPos);
}

void BlueprintCanvasSurface::contextMenuEvent(QContextMenuEvent* event) {
    const QPointF c = canvasPoint(event->pos()); // viewport coordinates, as forwarded
    const auto& s = model_.state();
    if (const auto hit = Rules::buttonAt(s.currentBlueprint, {c.x(), c.y()})) {
        // The model decides which buttons the menu acts on; the clicked one is passed separately
        // so that Edit knows its target.
        showMenu(model_.actionTargetIds(hit->id), hit->id, hit->isMoment, event->globalPos());
        return;
    }
    const auto group = Rules::groupSelectionBounds(s.currentBlueprint, s.selectedIds);
    // Same test as in mousePressEvent, so the box offers its menu where it can also be dragged.
    // Elsewhere on the empty canvas no menu opens.
    if (s.selectedIds.size() >= 2 && !(group == CanvasRect{}) && toQt(group).contains(c))
        showMenu(s.selectedIds, std::nullopt, true, event->globalPos());
}

void BlueprintCanvasSurface::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void BlueprintCanvasSurface::dragMoveEvent(QDragMoveEvent* event) {
    const QPointF c = canvasPoint(event->position());
    // Move events can repeat the same position; comparing first spares the model an edit that
    // changes nothing.
    if (!(model_.state().lastDropLocation == CanvasPoint{c.x(), c.y()}))
        model_.edit([&](VM::State& s) { s.lastDropLocation = {c.x(), c.y()}; });
    // Set explicitly, so the action stays a move whatever action was proposed.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void BlueprintCanvasSurface::dropEvent(QDropEvent* event) {
    const QPointF inViewport = event->position();
    // Scroll is added but the zoom is not divided out, unlike in canvasPoint: viewport x 100 with
    // scroll 200 is passed as 300 at any zoom.
    const CanvasPoint scaled{inViewport.x() + horizontalScrollBar()->value(), inViewport.y() + verticalScrollBar()->value()};
    if (model_.dropOnCanvas(scaled, event->mimeData()->hasText())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // A drop the model refuses is left unaccepted, so the drag's source does not take it as
        // done.
        event->ignore();
    }
}

} // namespace vantorel
