/*
 * Shows the filter sidebar in a scrolling popup that the user can resize, and keeps the chosen
 * size in the settings. The grip turns mouse movement into a translation since the press and hands
 * it to resizeBy, which adds it to the size the drag began with, clamps the sum, stores it and
 * applies it. Releasing the mouse calls endResize, so the next drag reads its start afresh.
 */
#include "screens/playback/FilterPopover.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include "screens/playback/FilterSidebar.h"
#include "screens/playback/PlaybackRules.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// The corner grip: drags report their translation from the press.
class ResizeGrip : public QLabel {
public:
    ResizeGrip(FilterPopover* popover, QWidget* parent) : QLabel(parent), popover_(popover) {
        setPixmap(Symbols::tinted(QStringLiteral("arrow.up.left.and.arrow.down.right"), 12,
                                  ThemeColors::current().tertiaryText));
        setContentsMargins(6, 6, 6, 6);
        setCursor(Qt::SizeFDiagCursor);
        setObjectName(QStringLiteral("filterResizeGrip"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->globalPosition(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPointF moved = event->globalPosition() - pressedAt_;
        // Movement under 10 pixels is ignored until a drag has begun: (6, 7) is about 9.2 and does
        // nothing, (6, 8) is exactly 10 and starts it. From then on small movements count too, so
        // the box can be dragged back to its starting size.
        if (!dragging_ && std::hypot(moved.x(), moved.y()) < 10) return;
        dragging_ = true;
        popover_->resizeBy(moved);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        dragging_ = false;
        popover_->endResize();
    }

private:
    FilterPopover* popover_;
    QPointF pressedAt_;
    bool dragging_ = false;
};

} // namespace

FilterPopover::FilterPopover(PlaybackController& controller, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("filterPopover"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#filterPopover { background: %1; }").arg(ThemeColors::current().secondaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(12, 12, 12, 12);
    sidebar_ = new FilterSidebar(controller, FilterSidebar::Arrangement::popover, content);
    inner->addWidget(sidebar_);
    scroll->setWidget(content);
    column->addWidget(scroll);
    auto* grip = new ResizeGrip(this, this);
    grip->adjustSize();
    const QSizeF size = storedSize();
    setFixedSize(size.toSize());
    // The grip is in no layout, so its place is worked out by hand from the size fixed just
    // before.
    grip->move(width() - grip->width(), height() - grip->height());
    grip->raise();
}

QSizeF FilterPopover::storedSize() {
    QSettings settings;
    return clampedFilterPopoverSize(settings.value(kWidthKey, kFilterPopoverDefaultWidth).toDouble(),
                                    settings.value(kHeightKey, kFilterPopoverDefaultHeight).toDouble());
}

void FilterPopover::popUp(QWidget* anchor) {
    // Below the button, kept inside the screen.
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. A popup wider than the screen lands at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
}

void FilterPopover::resizeBy(QPointF translation) {
    QSettings settings;
    // The start is held for the whole drag because the translation counts from the press. Within
    // the limits, a width of 300 moved by 10 and then 25 gives 310 and 325; adding to the newly
    // stored width would give 335.
    if (!resizeStart_)
        resizeStart_ = QSizeF(settings.value(kWidthKey, kFilterPopoverDefaultWidth).toDouble(),
                              settings.value(kHeightKey, kFilterPopoverDefaultHeight).toDouble());
    const QSizeF size = clampedFilterPopoverSize(resizeStart_->width() + translation.x(),
                                                 resizeStart_->height() + translation.y());
    settings.setValue(kWidthKey, size.width());
    settings.setValue(kHeightKey, size.height());
    setFixedSize(size.toSize());
    // Looked up by the name its constructor sets, so the two names must stay the same.
    if (auto* grip = findChild<QLabel*>(QStringLiteral("filterResizeGrip")))
        grip->move(width() - grip->width(), height() - grip->height());
}

void FilterPopover::endResize() { resizeStart_.reset(); }

} // namespace vantorel
