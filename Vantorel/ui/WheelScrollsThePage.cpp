#include "ui/WheelScrollsThePage.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace vantorel {

namespace {

bool isValueControl(const QWidget* widget) {
    // A scroll bar is the page's own way to scroll.
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    return qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

bool canScroll(const QScrollBar* bar) { return bar && bar->isVisible() && bar->maximum() > bar->minimum(); }

// The nearest page around `widget` that can scroll now.
QAbstractScrollArea* scrollingPageOf(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w);
            area && (canScroll(area->verticalScrollBar()) || canScroll(area->horizontalScrollBar())))
            return area;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// Set on a control while the user has given it the focus (a click, Tab, a shortcut); the focus
// a window hands its first control when it opens is not the user's.
constexpr const char* kUserFocused = "vantorelUserFocused";

void followFocus(QWidget* control, const QFocusEvent& event) {
    const Qt::FocusReason reason = event.reason();
    if (event.type() == QEvent::FocusIn) {
        const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                            reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        // Coming back with its window or from a popup, the control keeps what it had.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) control->setProperty(kUserFocused, byUser);
    } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        control->setProperty(kUserFocused, false);
    }
}

} // namespace

void WheelScrollsThePage::install() {
    static WheelScrollsThePage* filter = [] {
        auto* f = new WheelScrollsThePage;
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

bool WheelScrollsThePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget && isValueControl(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::FocusIn && type != QEvent::FocusOut &&
        type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !isValueControl(control)) return false;
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        // Clicked or typed into while it already had the focus: now the user's.
        if (control->hasFocus()) control->setProperty(kUserFocused, true);
        return false;
    }
    if (type != QEvent::Wheel) {
        followFocus(control, static_cast<const QFocusEvent&>(*event));
        return false;
    }
    if (control->hasFocus() && control->property(kUserFocused).toBool()) return false;
    if (QAbstractScrollArea* page = scrollingPageOf(control)) {
        QCoreApplication::sendEvent(page->viewport(), event);
        return true;
    }
    // Nothing around it scrolls: a slider still leaves its value alone, and the wheel, ignored,
    // goes on to what holds it (the timeline it sits in, a video's zoom).
    if (!qobject_cast<QAbstractSlider*>(control)) return false;
    event->ignore();
    return true;
}

} // namespace vantorel
