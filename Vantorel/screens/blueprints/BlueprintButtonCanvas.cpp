/*
 * Paints a blueprint's positioned buttons on a large plane inside a scroll area, and turns
 * presses, the wheel and pinches into actions and zoom changes. Button positions stay in unscaled
 * canvas units: the plane is sized and painted by `zoom_`, and mouse points are divided by it
 * before the hit test. `lastZoom_` is the zoom a running pinch multiplies, so the two values
 * travel together in `zoomChanged`. Until the user zooms, the canvas can hold a start view at the
 * default zoom. The zoom bar knows no canvas: it emits the zoom it wants and shows what
 * `setValues` gives it, so its owner must carry values between the two.
 */
#include "screens/blueprints/BlueprintButtonCanvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "records/CanvasZoom.h"
#include "screens/blueprints/ButtonFaces.h"
#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr double kCornerRadius = 6;
constexpr QPointF kEmptyStateCentre{200, 200};
// One notch of Ctrl and the wheel zooms as a pinch to 1.1 times does.
constexpr double kWheelZoomFactor = 1.1;
// Room left above and left of the buttons in the start view, in pixels.
constexpr double kStartMargin = 8;

ButtonFace faceOf(const MomentButton& b) { return {localizedText(b.name), b.color, b.hotkey, true}; }
ButtonFace faceOf(const LayerButton& b) { return {localizedText(b.layerType), b.color, b.hotkey, false}; }

// Painting, hit testing, bounds and scrolling all take their rectangles from here, which keeps
// what is seen and what can be pressed the same. The icon setting matters for buttons without a
// stored size, as their face's ideal size depends on it.
template <typename Button>
std::optional<QRectF> frameFor(const Button& b, bool showIcons) {
    return BlueprintButtonCanvas::frameOf(b.x, b.y, b.width, b.height, faceOf(b).idealSize(showIcons));
}

// The symbol in the colour the bar gives it (the theme's own icons are dark, lost on the dark
// bar); where the icon theme lacks it, a character of the same meaning stands in.
void setSymbol(QToolButton* b, const char* symbol, const QColor& color) {
    static const std::map<std::string, const char*> fallbacks = {
        {"minus.magnifyingglass", "\u2212"}, {"plus.magnifyingglass", "+"}, {"arrow.counterclockwise", "\u21BA"},
        {"scope", "\u2316"},                 {"scope.fill", "\u2316"}};
    const QIcon icon = Symbols::tintedIcon(QString::fromLatin1(symbol), color);
    b->setIcon(icon);
    const auto fallback = fallbacks.find(symbol);
    // A symbol with neither an icon nor an entry in the table leaves the button without text.
    b->setText(icon.isNull() && fallback != fallbacks.end() ? QString::fromUtf8(fallback->second) : QString());
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; }").arg(color.name()));
}

} // namespace

// The scaled plane: the document of the scroll area.
class BlueprintButtonCanvas::Plane : public QWidget {
public:
    // With tracking on, moves arrive without a pressed button, so `focus_` follows the pointer and
    // a pinch knows where it is.
    explicit Plane(BlueprintButtonCanvas& canvas) : QWidget(nullptr), canvas_(canvas) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto theme = ThemeColors::current();
        p.fillRect(rect(), theme.primaryBackground);
        // Set after the background, which is filled in widget pixels. From here on drawing is in
        // canvas units: at zoom 0.5 a button at x 400 appears at pixel 200.
        p.scale(canvas_.zoom_, canvas_.zoom_);
        p.setRenderHint(QPainter::Antialiasing);
        const bool icons = ButtonFace::showButtonIcons();
        bool drewAny = false;
        const auto draw = [&](const ButtonFace& face, const QRectF& frame, bool running) {
            QColor fill = HexColor::color(QString::fromStdString(face.colorHex));
            // Only the fill fades; the face's text and icon are painted by their own code without
            // this opacity.
            if (!canvas_.enabled_) fill.setAlphaF(kDisabledOpacity);
            QPainterPath shape;
            shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
            p.fillPath(shape, fill);
            p.save();
            p.setClipPath(shape);
            face.paint(p, frame, icons);
            p.restore();
            if (running) {
                QPen pen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPath(shape);
            }
            drewAny = true;
        };
        // Moments first, layers second: `hitAt` searches in exactly the reverse order, so a change
        // here needs the same change there.
        for (const auto& b : canvas_.moments_)
            if (const auto frame = frameFor(b, icons))
                draw(faceOf(b), *frame, canvas_.actions_.isMomentActive && canvas_.actions_.isMomentActive(b));
        for (const auto& b : canvas_.layers_)
            if (const auto frame = frameFor(b, icons)) draw(faceOf(b), *frame, false);
        // Depends on what was drawn, not on the lists being empty, so a set whose buttons all lack
        // a position shows the hint too.
        if (!drewAny) paintEmptyState(p, theme);
    }

    // Everything here is in canvas units around the fixed centre and scales with the zoom. The
    // square spans y 148 to 180, the title 192 to 210 and the hint 216 to 234.
    void paintEmptyState(QPainter& p, const ThemeColors& theme) {
        const bool filtered = canvas_.isFiltered_;
        const QString title = AppLanguage::string(filtered ? "No matching items" : "No items on canvas");
        const QString hint = AppLanguage::string(filtered ? "Try a different search term"
                                                          : "Items must be positioned in blueprint editor first");
        QPen dashed(theme.primaryBorder, 2, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(kEmptyStateCentre.x() - 16, kEmptyStateCentre.y() - 52, 32, 32), 4, 4);
        p.setPen(theme.tertiaryText);
        p.setFont(scaledSystemFont(11, QFont::Medium));
        p.drawText(QRectF(kEmptyStateCentre.x() - 200, kEmptyStateCentre.y() - 8, 400, 18), Qt::AlignCenter, title);
        p.setFont(scaledSystemFont(10));
        p.drawText(QRectF(kEmptyStateCentre.x() - 200, kEmptyStateCentre.y() + 16, 400, 18), Qt::AlignCenter, hint);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        // Kept in canvas units, so the point still names the same spot after the zoom changes.
        canvas_.focus_ = event->position() / canvas_.zoom_;
        QWidget::mouseMoveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        canvas_.clickAt(event->position() / canvas_.zoom_, event->button(), event->globalPosition().toPoint());
    }

private:
    BlueprintButtonCanvas& canvas_;
};

BlueprintButtonCanvas::BlueprintButtonCanvas(Actions actions, QWidget* parent)
    : QScrollArea(parent), actions_(std::move(actions)), plane_(new Plane(*this)) {
    setWidget(plane_);
    // The plane's size comes from the zoom through `relayout`; a resizable widget would be fitted
    // to the viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    relayout();
    // The editor's "Show type icons" shows here at once, also in another window.
    connect(&ButtonFaceSetting::shared(), &ButtonFaceSetting::showIconsChanged, this, [this] { plane_->update(); });
}

// Positions are centres: x 100, y 50 with a size of 80 by 40 gives a rectangle from (60, 30). One
// missing coordinate means no frame, while a missing width or height is replaced on its own by the
// face's.
std::optional<QRectF> BlueprintButtonCanvas::frameOf(std::optional<double> x, std::optional<double> y,
                                                     std::optional<double> width, std::optional<double> height,
                                                     QSizeF face) {
    if (!x || !y) return std::nullopt;
    const double w = width.value_or(face.width());
    const double h = height.value_or(face.height());
    return QRectF(*x - w / 2, *y - h / 2, w, h);
}

double BlueprintButtonCanvas::zoomToolClick(double zoom) { return std::min(zoom + kZoomToolStep, CanvasZoom::maximum); }

// `scale` is the whole pinch so far, not its last step: a start of 0.5 and a scale of 1.2 give
// 0.6, within the limits.
double BlueprintButtonCanvas::pinched(double lastZoom, double scale) {
    return std::clamp(lastZoom * scale, CanvasZoom::minimum, CanvasZoom::maximum);
}

QPointF BlueprintButtonCanvas::anchoredOrigin(QPointF origin, QPointF focus, double oldZoom, double newZoom) {
    const CanvasPoint offset = CanvasZoom::anchoredOffset({origin.x(), origin.y()}, {focus.x(), focus.y()}, oldZoom, newZoom);
    return {offset.x, offset.y};
}

void BlueprintButtonCanvas::setButtons(std::vector<MomentButton> moments, std::vector<LayerButton> layers,
                                       bool isFiltered) {
    // A button added to the shown set (not one a search brought back, nor a whole other
    // blueprint) is scrolled into view: new buttons land in the first free cell, often off to the right.
    std::set<std::string> before;
    // The old ids and the old filter flag must be read before the members are replaced below.
    for (const auto& b : moments_) before.insert(b.id);
    for (const auto& b : layers_) before.insert(b.id);
    const bool sameSet = !isFiltered && !isFiltered_ && !before.empty();
    moments_ = std::move(moments);
    layers_ = std::move(layers);
    isFiltered_ = isFiltered;
    plane_->update();
    // Comes before the scroll to an added button. New bounds can move the view back to its start,
    // and the other order would undo that scroll.
    showStartView();
    if (!sameSet) return;
    const bool icons = ButtonFace::showButtonIcons();
    std::optional<QRectF> added;
    bool kept = false;
    // Notes whether an old button is still there and the frame of the first new one that has a
    // position, moments before layers.
    const auto look = [&](const auto& list) {
        for (const auto& b : list) {
            if (before.contains(b.id)) {
                kept = true;
            } else if (!added) {
                added = frameFor(b, icons);
            }
        }
    };
    look(moments_);
    look(layers_);
    // From {a, b} to {a, b, c} the view scrolls to c. From {a, b} to {x, y} nothing was kept,
    // which marks another blueprint, and the view stays.
    if (kept && added) scrollToShow(*added);
}

void BlueprintButtonCanvas::scrollToShow(const QRectF& canvasFrame) {
    const QRectF shown(canvasFrame.topLeft() * zoom_, canvasFrame.size() * zoom_);
    const int margin = 8;
    // The call takes a centre and margins around it, so half the size plus 8 covers the whole
    // button. A frame at (60, 30) of 80 by 40 at zoom 0.5 becomes centre (50, 25) with margins 28
    // and 18.
    ensureVisible(static_cast<int>(shown.center().x()), static_cast<int>(shown.center().y()),
                  static_cast<int>(shown.width() / 2) + margin, static_cast<int>(shown.height() / 2) + margin);
}

// Not the widget's own enabled state: scrolling, zooming and the context menus go on working, and
// only left presses on buttons are held back.
void BlueprintButtonCanvas::setEnabledForPresses(bool enabled) {
    enabled_ = enabled;
    plane_->update();
}

// Takes values from outside and emits nothing, so an owner can pass `zoomChanged` back in without
// a loop. Equal values return early and spare the repaint.
void BlueprintButtonCanvas::setZoom(double zoom, double lastZoom) {
    if (zoom == zoom_ && lastZoom == lastZoom_) return;
    zoom_ = zoom;
    lastZoom_ = lastZoom;
    relayout();
}

void BlueprintButtonCanvas::refreshRunning() { plane_->update(); }

void BlueprintButtonCanvas::setKeepsStartView(bool keeps) {
    if (keeps == keepsStart_) return;
    keepsStart_ = keeps;
    // Forgetting the bounds makes the start view apply again even though the buttons are the same.
    startBounds_ = {};
    showStartView();
}

// Stays a null rectangle when no button has a position, and `showStartView` then does nothing.
QRectF BlueprintButtonCanvas::placedBounds() const {
    const bool icons = ButtonFace::showButtonIcons();
    QRectF bounds;
    const auto add = [&](const auto& list) {
        for (const auto& b : list)
            if (const auto frame = frameFor(b, icons)) bounds = bounds.isNull() ? *frame : bounds.united(*frame);
    };
    add(moments_);
    add(layers_);
    return bounds;
}

void BlueprintButtonCanvas::showStartView() {
    // A search narrows the set for a moment; the view stays as the whole set had it.
    if (!keepsStart_ || isFiltered_ || !isVisible()) return;
    const QRectF bounds = placedBounds();
    // Leaves before `startBounds_` is recorded, so the next show or resize gets another try.
    if (bounds.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0) return;
    // Scrolled once per set of buttons: a resize leaves where the user scrolled to.
    if (bounds == startBounds_) return;
    startBounds_ = bounds;
    const double zoom = CanvasZoom::defaultZoom;
    if (zoom != zoom_ || lastZoom_ != zoom) {
        zoom_ = zoom;
        lastZoom_ = zoom;
        // The plane gets its new size before the scroll bars are set, because their range depends
        // on it.
        relayout();
        emit startZoomTaken(zoom);
    }
    // At zoom 0.75 a left edge of 100 gives 75 - 8 = 67. An edge at 0 gives -8, which the scroll
    // bar limits to its minimum.
    horizontalScrollBar()->setValue(static_cast<int>(std::floor(bounds.left() * zoom - kStartMargin)));
    verticalScrollBar()->setValue(static_cast<int>(std::floor(bounds.top() * zoom - kStartMargin)));
}

void BlueprintButtonCanvas::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    showStartView(); // the first show may have come before the viewport had a size
}

void BlueprintButtonCanvas::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    showStartView(); // the buttons came before the canvas was visible
}

void BlueprintButtonCanvas::relayout() {
    // Rounded up, so a fraction of a pixel at the right or bottom edge of the plane isn't cut off.
    plane_->resize(static_cast<int>(std::ceil(kPlaneWidth * zoom_)), static_cast<int>(std::ceil(kPlaneHeight * zoom_)));
    plane_->update();
}

// For zooms the user asks for on the canvas. It ends the start view, or the next change of buttons
// could take the chosen zoom away again, and it reports the values, which `setZoom` alone does
// not.
void BlueprintButtonCanvas::changeZoom(double zoom, double lastZoom) {
    keepsStart_ = false;
    setZoom(zoom, lastZoom);
    emit zoomChanged(zoom_, lastZoom_);
}

// At most one of the two fields is filled, and neither on bare canvas. The test uses the full
// rectangle, so the small areas outside the rounded corners count as the button.
BlueprintButtonCanvas::Hit BlueprintButtonCanvas::hitAt(QPointF point) const {
    const bool icons = ButtonFace::showButtonIcons();
    // Layers are drawn over moments, later over earlier: search from the top.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (const auto frame = frameFor(*it, icons); frame && frame->contains(point)) return {std::nullopt, *it};
    for (auto it = moments_.rbegin(); it != moments_.rend(); ++it)
        if (const auto frame = frameFor(*it, icons); frame && frame->contains(point)) return {*it, std::nullopt};
    return {};
}

void BlueprintButtonCanvas::clickAt(QPointF point, Qt::MouseButton button, QPoint globalPos) {
    const Hit hit = hitAt(point);
    // Doesn't look at `enabled_`: buttons can be edited while presses are off.
    if (button == Qt::RightButton) {
        if (hit.layer && actions_.onEditLayer) {
            QMenu menu(this);
            // The action holds its own copy, because the menu runs an event loop in which
            // `setButtons` may replace the lists.
            const LayerButton pressed = *hit.layer;
            menu.addAction(AppLanguage::string("Edit Layer"), [this, pressed] { actions_.onEditLayer(pressed); });
            menu.exec(globalPos);
            return;
        }
        // A layer without an edit callback also arrives here and leaves without a menu, as
        // `hit.moment` is empty.
        if (!hit.moment || (!actions_.onEditMoment && !actions_.onDeleteMoment)) return;
        QMenu menu(this);
        const MomentButton pressed = *hit.moment;
        if (actions_.onEditMoment)
            menu.addAction(AppLanguage::string("Edit Moment"), [this, pressed] { actions_.onEditMoment(pressed); });
        if (actions_.onDeleteMoment)
            menu.addAction(AppLanguage::string("Delete Moment"), [this, pressed] { actions_.onDeleteMoment(pressed); });
        menu.exec(globalPos);
        return;
    }
    if (button != Qt::LeftButton) return;
    // A button takes the press even when it is disabled or has no callback, so the zoom tool acts
    // only on bare canvas.
    if (hit.moment) {
        if (enabled_ && actions_.onMoment) actions_.onMoment(*hit.moment);
        return;
    }
    if (hit.layer) {
        if (enabled_ && actions_.onLayer) actions_.onLayer(*hit.layer);
        return;
    }
    if (zoomToolActive_) {
        const double zoomed = zoomToolClick(zoom_);
        changeZoom(zoomed, zoomed);
    }
}

void BlueprintButtonCanvas::pinchBegin() { pinchTotal_ = 1; }

void BlueprintButtonCanvas::pinchScale(double factor) {
    pinchTotal_ *= factor;
    keepsStart_ = false;
    const double old = zoom_;
    const double zoomed = pinched(lastZoom_, pinchTotal_);
    if (zoomed == old) return;
    // The scroll position must be read before `relayout`, since a smaller plane can shrink the
    // range and shift it.
    const QPointF origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPointF target = anchoredOrigin(origin, focus_, old, zoomed);
    zoom_ = zoomed;
    relayout();
    // `lastZoom_` still holds the value from before the pinch; `pinchEnd` is what moves it on.
    emit zoomChanged(zoom_, lastZoom_);
    // After the plane has its new size, so the scroll bars can reach the target.
    QPointer<BlueprintButtonCanvas> self(this);
    QTimer::singleShot(0, this, [self, target] {
        if (!self) return;
        self->horizontalScrollBar()->setValue(static_cast<int>(std::lround(target.x())));
        self->verticalScrollBar()->setValue(static_cast<int>(std::lround(target.y())));
    });
}

// Makes the reached zoom the base for the next pinch. Without it the next one would start from the
// old zoom and jump.
void BlueprintButtonCanvas::pinchEnd() {
    lastZoom_ = zoom_;
    emit zoomChanged(zoom_, lastZoom_);
}

void BlueprintButtonCanvas::wheelEvent(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // A common wheel notch reports 120. Two notches up zoom by 1.1 squared, 1.21, and one down by
    // about 0.91. A purely sideways turn gives 0 and is dropped.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    // Set from the wheel's own position and divided by the zoom before that changes. Each wheel
    // event is then a complete pinch, so the next begins from the zoom this one reached.
    focus_ = QPointF(plane_->mapFrom(viewport(), event->position().toPoint())) / zoom_;
    pinchBegin();
    pinchScale(std::pow(kWheelZoomFactor, notches));
    pinchEnd();
}

bool BlueprintButtonCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: pinchBegin(); return true;
        // The gesture reports the change since its last event: 0.05 becomes a factor of 1.05.
        case Qt::ZoomNativeGesture: pinchScale(1.0 + gesture->value()); return true;
        case Qt::EndNativeGesture: pinchEnd(); return true;
        default: break;
        }
    }
    return QScrollArea::event(event);
}

// ---- Zoom bar ----

BlueprintCanvasZoomBar::BlueprintCanvasZoomBar(QWidget* parent) : QWidget(parent) {
    const auto theme = ThemeColors::current();
    setObjectName(QStringLiteral("canvasZoomBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#canvasZoomBar { background: %1; } QToolButton { border: none; color: %2; }")
                      .arg(theme.surfaceBackground.name(), theme.primaryText.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    // Adds the button to the row as it makes it, so the order of the calls is the order on screen.
    const auto button = [&](const char* symbol, const char* tip, const QColor& color) {
        auto* b = new QToolButton(this);
        setSymbol(b, symbol, color);
        b->setIconSize({14, 14});
        b->setToolTip(AppLanguage::string(tip));
        b->setAccessibleDescription(AppLanguage::string(tip));
        row->addWidget(b);
        return b;
    };
    out_ = button("minus.magnifyingglass", "Zoom out", theme.primaryText);
    percent_ = new QLabel(this);
    // A fixed width keeps the buttons beside it in place when the text grows from 75% to 100%.
    percent_->setFixedWidth(35);
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setFont(scaledSystemFont(9));
    percent_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    row->addWidget(percent_);
    in_ = button("plus.magnifyingglass", "Zoom in", theme.primaryText);
    reset_ = button("arrow.counterclockwise", "Reset to 75%", theme.tertiaryText);
    row->addStretch(1);
    tool_ = button("scope", "Zoom tool", theme.primaryText);
    tool_->setCheckable(true);

    // The bar leaves its own `zoom_` alone and waits for `setValues`. Both arguments carry the
    // same number, so a later pinch starts from the zoom chosen here.
    connect(out_, &QToolButton::clicked, this, [this] {
        const double z = CanvasZoom::zoomOut(zoom_);
        emit zoomChanged(z, z);
    });
    connect(in_, &QToolButton::clicked, this, [this] {
        const double z = CanvasZoom::zoomIn(zoom_);
        emit zoomChanged(z, z);
    });
    connect(reset_, &QToolButton::clicked, this, [this] { emit zoomChanged(CanvasZoom::defaultZoom, CanvasZoom::defaultZoom); });
    // The click has already flipped the button's own check mark, so the request is worked out from
    // `toolActive_`, and `setValues` then sets the mark to match.
    connect(tool_, &QToolButton::clicked, this, [this] { emit zoomToolToggled(!toolActive_); });
    setValues(zoom_, false);
}

QString BlueprintCanvasZoomBar::percentText(double zoom) {
    // Cuts off rather than rounds, so 0.299 reads 29%. The tiny addition is for products just
    // under a whole number: 0.29 times 100 comes out slightly below 29 and would read 28%.
    return QString::number(static_cast<long long>(std::trunc(zoom * 100 + 1e-9))) + QStringLiteral("%");
}

// The tolerance absorbs small rounding differences: with a default of 0.75, a zoom of 0.755 hides
// the reset button and 0.8 shows it.
bool BlueprintCanvasZoomBar::showsReset(double zoom) { return std::abs(zoom - CanvasZoom::defaultZoom) > 0.01; }

void BlueprintCanvasZoomBar::setValues(double zoom, bool zoomToolActive) {
    // Stored because the next click on zoom in or out steps from this value.
    zoom_ = zoom;
    toolActive_ = zoomToolActive;
    percent_->setText(percentText(zoom));
    out_->setEnabled(zoom > CanvasZoom::minimum);
    in_->setEnabled(zoom < CanvasZoom::maximum);
    reset_->setVisible(showsReset(zoom));
    tool_->setChecked(zoomToolActive);
    // Off, the tool reads in the text colour (white on the dark theme) so it shows on either theme.
    const auto theme = ThemeColors::current();
    setSymbol(tool_, zoomToolActive ? "scope.fill" : "scope", zoomToolActive ? theme.accent : theme.primaryText);
}

} // namespace vantorel
