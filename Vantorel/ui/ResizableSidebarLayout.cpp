/*
 * Shows a row of left sidebar, centre and right sidebar whose widths live with the caller and are
 * read through bindings. A drag on a handle writes the width binding and then emits resized, which
 * runs layoutRow; a click on a collapsed side's strip writes its flag and runs the same step.
 * layoutRow takes off padding, handles, strips and gaps, lets SidebarSqueeze::compute share out
 * the rest and places the widgets from left to right. The squeezed widths stay in displayed_ and
 * are not written back, so a wider window brings the stored ones back.
 */
#include "ui/ResizableSidebarLayout.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "services/AppLanguage.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
// Used for the handle's fixed size, for the space reserve() holds back and for the step layoutRow
// takes past the handle; the three must agree or the row no longer fills its width exactly.
constexpr int kHandleThickness = 8;
constexpr int kStripWidth = 18;
constexpr qreal kLineThickness = 1.5;
constexpr qreal kDot = 2.5;
constexpr qreal kDotGap = 3;
} // namespace

// Scales both sides by the same factor when they don't fit beside the centre's minimum. With 700
// available, sides of 300 and 300, a centre minimum of 300 and a floor of 150, room is 400, the
// scale is 2/3, and the result is 200, 300 and 200.
SidebarSqueeze SidebarSqueeze::compute(double available, double L, double R, double centerMinWidth,
                                       double squeezeFloor) {
    const double A = std::max(0.0, available);
    SidebarSqueeze out;
    if (L <= 0 && R <= 0) {
        out.centre = A;
        return out;
    }
    const double leftFloor = L > 0 ? squeezeFloor : 0;
    const double rightFloor = R > 0 ? squeezeFloor : 0;
    const double room = std::max(0.0, A - centerMinWidth);
    const double desired = L + R;
    if (desired <= room) {
        out.left = std::max(0.0, L);
        out.right = std::max(0.0, R);
    } else {
        const double scale = desired > 0 ? room / desired : 0;
        // The left side is tested first and takes its floor; the right gets what is left of the
        // room, but no less than its own floor. With 500 available, sides of 200 and 400, centre
        // minimum 300 and floor 150, both end at 150 and the centre drops to 200.
        if (L > 0 && L * scale < leftFloor) {
            out.left = leftFloor;
            out.right = R > 0 ? std::min(R, std::max(rightFloor, room - leftFloor)) : 0;
        } else {
            const double scaledLeft = L > 0 ? L * scale : 0;
            const double scaledRight = R > 0 ? R * scale : 0;
            // Only the right side falls under its floor, so the left gives up the difference.
            // Sides of 400 and 150 in a room of 400 would scale to about 291 and 109; they become
            // 250 and 150.
            if (R > 0 && scaledRight < rightFloor) {
                out.right = rightFloor;
                out.left = L > 0 ? std::min(L, std::max(leftFloor, room - rightFloor)) : 0;
            } else {
                out.left = scaledLeft;
                out.right = scaledRight;
            }
        }
    }
    // The centre absorbs whatever the floors took, and stops at 0 when the two floors alone exceed
    // the available width.
    out.centre = std::max(0.0, A - out.left - out.right);
    return out;
}

// Two plain comparisons, as std::clamp is undefined when the minimum lies above the maximum.
double draggedPanelSize(double startSize, double offset, double minSize, double maxSize) {
    double size = startSize + offset;
    if (size <= minSize) size = minSize;
    if (maxSize < size) size = maxSize;
    return size;
}

PanelResizeHandle::PanelResizeHandle(Orientation orientation, Binding<double> size, double minSize, double maxSize,
                                     bool invertDrag, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), orientation_(orientation), size_(std::move(size)), minSize_(minSize), maxSize_(maxSize),
      invertDrag_(invertDrag), theme_(theme ? *theme : ThemeManager::shared()) {
    setCursor(orientation == Orientation::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    if (orientation == Orientation::vertical) {
        setFixedWidth(kHandleThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(kHandleThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // No restyling step is needed: paintEvent reads the theme's colours at each paint.
    followTheme(this, theme_, [] {});
}

// Leaves the drag state alone, so a drag under way goes on from its own starting size, within the
// new limits. The name hides QWidget::update, which is why repaints in this class are requested
// with the qualified call.
void PanelResizeHandle::update(Binding<double> size, double minSize, double maxSize) {
    size_ = std::move(size);
    minSize_ = minSize;
    maxSize_ = maxSize;
}

QSize PanelResizeHandle::sizeHint() const {
    return orientation_ == Orientation::vertical ? QSize(kHandleThickness, 40) : QSize(40, kHandleThickness);
}

void PanelResizeHandle::enterEvent(QEnterEvent*) {
    hovered_ = true;
    QWidget::update();
}

void PanelResizeHandle::leaveEvent(QEvent*) {
    hovered_ = false;
    QWidget::update();
}

void PanelResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Global coordinates, because the layout moves the handle itself during the drag and positions
    // local to it would shift along.
    dragStart_ = event->globalPosition();
    dragging_ = true; // a press without movement already counts as a drag
    // Offsets are added to this starting size and not to the last result, so a pointer that
    // overshot a limit has to come back to it before the size changes again.
    dragStartSize_ = size_.get ? size_.get() : 0;
    // Writes the size once with an offset of 0, which already pulls it into the limits: a stored
    // 600 with a maximum of 480 becomes 480 on the press.
    dragTo(dragStart_);
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) dragTo(event->globalPosition());
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    QWidget::update();
}

// Turns the pointer's way since the press into a size. For an inverted upright handle, as the
// right sidebar has, a move of 40 to the left gives moved.x() = -40, an offset of +40, and 300
// grows to 340.
void PanelResizeHandle::dragTo(const QPointF& global) {
    const QPointF moved = global - dragStart_;
    // Qt's y grows downwards: a lying handle moved up (negative y) grows the panel below it.
    const double offset = orientation_ == Orientation::vertical ? (invertDrag_ ? -moved.x() : moved.x())
                                                                 : (invertDrag_ ? moved.y() : -moved.y());
    // The binding must be written before the signal goes out, because the connected layoutRow
    // reads the width back through it.
    if (size_.set) size_.set(draggedPanelSize(dragStartSize_, offset, minSize_, maxSize_));
    emit resized();
    QWidget::update();
}

void PanelResizeHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = theme_.colors();
    QColor line = c.secondaryBorder, dots = c.tertiaryText;
    // A drag outranks hovering, so the accent stays while the pointer runs ahead of the handle.
    if (dragging_) line = dots = c.accent;
    else if (hovered_) line = c.tertiaryText, dots = c.secondaryText;
    else dots.setAlphaF(0.55f);
    const QPointF centre = QRectF(rect()).center();
    const bool upright = orientation_ == Orientation::vertical;
    p.fillRect(upright ? QRectF(centre.x() - kLineThickness / 2, 0, kLineThickness, height())
                       : QRectF(0, centre.y() - kLineThickness / 2, width(), kLineThickness),
               line);
    p.setPen(Qt::NoPen);
    p.setBrush(dots);
    for (int i = -1; i <= 1; ++i) {
        // The dot centres lie 2.5 + 3 = 5.5 apart, at -5.5, 0 and 5.5 from the middle, which
        // leaves gaps of 3 between the dots.
        const qreal along = i * (kDot + kDotGap);
        const QPointF at = upright ? centre + QPointF(0, along) : centre + QPointF(along, 0);
        p.drawEllipse(at, kDot / 2, kDot / 2);
    }
}

CollapseSidebarButton::CollapseSidebarButton(Direction direction, std::function<void()> action, ThemeManager* theme,
                                             QWidget* parent)
    : QAbstractButton(parent), direction_(direction), theme_(theme ? *theme : ThemeManager::shared()) {
    setFixedSize(kStripWidth, kStripWidth);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    // The tip follows the chevrons: pointing right expands, pointing left collapses.
    setHoverTip(this, direction == Direction::right ? localized("Expand sidebar") : localized("Collapse sidebar"),
                true, &theme_);
    followTheme(this, theme_, [] {});
}

void CollapseSidebarButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    QWidget::update();
}

void CollapseSidebarButton::leaveEvent(QEvent*) {
    hovered_ = false;
    QWidget::update();
}

void CollapseSidebarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = theme_.colors();
    QColor fill = c.secondaryBackground;
    fill.setAlphaF(hovered_ ? 0.95f : 0.85f);
    QColor outline = hovered_ ? c.accent : c.primaryBorder;
    if (hovered_) outline.setAlphaF(0.5f);
    const qreal pen = hovered_ ? 1.0 : 0.5;
    p.setPen(QPen(outline, pen));
    p.setBrush(fill);
    // Drawn half a pen width inside the edge; a stroke centred on the widget's border would lose
    // its outer half to clipping.
    p.drawEllipse(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    // The symbol is asked for in pixels, so the font is resolved to its pixel size; the chevrons
    // thereby grow with the user's font size adjustment.
    const int glyph = QFontInfo(scaledSystemFont(9, QFont::DemiBold)).pixelSize();
    const QPixmap chevrons = Symbols::tinted(
        direction_ == Direction::right ? QStringLiteral("chevron.right.2") : QStringLiteral("chevron.left.2"), glyph,
        hovered_ ? c.secondaryText : c.tertiaryText, devicePixelRatioF());
    if (!chevrons.isNull()) {
        const QSizeF size = chevrons.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), chevrons);
    }
}

ResizableSidebarLayout::ResizableSidebarLayout(Side left, QWidget* centre, Side right, Options options,
                                               ThemeManager* theme, QWidget* parent)
    : QWidget(parent), centre_(centre), options_(options), theme_(theme ? *theme : ThemeManager::shared()) {
    left_.side = std::move(left);
    right_.side = std::move(right);
    // The strip's callback keeps the pointer to left_ or right_ after this loop ends, which works
    // because both are members of this object.
    for (Parts* parts : {&left_, &right_}) {
        const bool isLeft = parts == &left_;
        if (parts->side.content) parts->side.content->setParent(this);
        // The right handle lies on its panel's left edge, so its drag is inverted: moving left
        // widens the panel.
        parts->handle = new PanelResizeHandle(PanelResizeHandle::Orientation::vertical, parts->side.width,
                                              parts->side.minWidth, parts->side.maxWidth, /*invertDrag=*/!isLeft,
                                              &theme_, this);
        connect(parts->handle, &PanelResizeHandle::resized, this, &ResizableSidebarLayout::layoutRow);
        parts->strip = new CollapseSidebarButton(
            isLeft ? CollapseSidebarButton::Direction::right : CollapseSidebarButton::Direction::left,
            [this, parts] {
                // A strip only expands. The flag is written first, since layoutRow reads it again
                // to choose between strip and panel.
                if (parts->side.isCollapsed.set) parts->side.isCollapsed.set(false);
                layoutRow();
            },
            &theme_, this);
    }
    if (centre) centre->setParent(this);
    // setParent hides a widget, and this pass shows again those that belong in the row.
    layoutRow();
}

void ResizableSidebarLayout::setSidesShown(bool left, bool right) {
    left_.side.show = left;
    right_.side.show = right;
    refresh();
}

void ResizableSidebarLayout::refresh() { layoutRow(); }

void ResizableSidebarLayout::resizeEvent(QResizeEvent*) { layoutRow(); }

// The width a side needs besides its content: nothing when absent, 18 plus the gap when collapsed,
// 8 plus the gap when expanded. It has to match what layoutRow adds to x for the same state.
double ResizableSidebarLayout::reserve(const Side& side, double spacing) {
    if (!side.show) return 0;
    const bool collapsed = side.isCollapsed.get && side.isCollapsed.get();
    return (collapsed ? kStripWidth : kHandleThickness) + spacing;
}

// With a width of 1000, padding 10, no gap, the left at 300 and the right collapsed, 1000 - 20 - 8
// - 18 = 954 is available. The content spans 10 to 310, the handle ends at 318, the centre at 972
// and the strip at 990.
void ResizableSidebarLayout::layoutRow() {
    const double pad = options_.outerPadding, gap = options_.interPanelSpacing;
    // A side without a collapsed getter counts as expanded, and one without a width getter as 0
    // wide.
    auto desired = [](const Side& side) {
        const bool collapsed = side.isCollapsed.get && side.isCollapsed.get();
        return side.show && !collapsed && side.width.get ? side.width.get() : 0.0;
    };
    const double available =
        width() - 2 * pad - reserve(left_.side, gap) - reserve(right_.side, gap);
    displayed_ = SidebarSqueeze::compute(available, desired(left_.side), desired(right_.side), options_.centerMinWidth,
                                         options_.squeezeFloor);
    const int top = static_cast<int>(pad), h = std::max(0, static_cast<int>(height() - 2 * pad));
    // Stays fractional and is rounded afresh for each widget, so rounding errors don't add up
    // along the row.
    double x = pad;
    auto place = [&](QWidget* w, double wide, bool visible) {
        // centre_ is a QPointer and turns null when its widget is destroyed elsewhere.
        if (!w) return;
        w->setVisible(visible);
        if (!visible) return;
        w->setGeometry(static_cast<int>(std::lround(x)), top, static_cast<int>(std::lround(wide)), h);
        x += wide;
    };
    auto placeStrip = [&](QWidget* strip, bool visible) {
        strip->setVisible(visible);
        if (!visible) return;
        // The strip has a fixed size, so it is only moved, to the middle of the row's height.
        strip->move(static_cast<int>(std::lround(x)), top + (h - kStripWidth) / 2);
        x += kStripWidth;
    };
    const bool leftCollapsed = left_.side.isCollapsed.get && left_.side.isCollapsed.get();
    const bool rightCollapsed = right_.side.isCollapsed.get && right_.side.isCollapsed.get();
    if (left_.side.show) {
        placeStrip(left_.strip, leftCollapsed);
        place(left_.side.content, displayed_.left, !leftCollapsed);
        place(left_.handle, kHandleThickness, !leftCollapsed);
        x += gap;
    } else {
        // An absent side takes no gap either. The casts give the list one common element type.
        for (QWidget* w : {static_cast<QWidget*>(left_.strip), left_.side.content, static_cast<QWidget*>(left_.handle)})
            if (w) w->hide();
    }
    place(centre_, displayed_.centre, true);
    if (right_.side.show) {
        x += gap;
        // The mirror image of the left side: the handle comes before the content, so that it
        // borders on the centre.
        placeStrip(right_.strip, rightCollapsed);
        place(right_.handle, kHandleThickness, !rightCollapsed);
        place(right_.side.content, displayed_.right, !rightCollapsed);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(right_.strip), right_.side.content, static_cast<QWidget*>(right_.handle)})
            if (w) w->hide();
    }
}

} // namespace vantorel
