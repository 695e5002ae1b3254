/*
 * Watches the mouse presses of the whole application through one event filter, and takes the focus
 * from a text input when a left press lands elsewhere in the same window.
 */
#include "app/OutsideClickFocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vantorel {

namespace {

bool isTextInput(const QWidget* widget) {
    // The parents are searched too, because a press can land on an inner widget, such as the
    // viewport of a text edit.
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
            return true;
    return false;
}

} // namespace

void OutsideClickFocus::install() {
    static OutsideClickFocus* filter = nullptr;
    if (filter) return;
    filter = new OutsideClickFocus;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

bool OutsideClickFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    auto* clicked = qobject_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    // A press in another window, or while something other than a text input has the focus, changes
    // nothing.
    if (!clicked || !focused || !isTextInput(focused) || clicked->window() != focused->window()) return false;
    if (!isTextInput(clicked)) focused->clearFocus();
    return false;
}

} // namespace vantorel
