#include "app/settings/ShortcutRecorderField.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace vantorel {

ShortcutRecorderField::ShortcutRecorderField(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(1, 1);
}

ShortcutRecorderField::~ShortcutRecorderField() {
    // Removed with its row: no report of a focus it loses by going away.
    onEnd = nullptr;
    onKey = nullptr;
}

void ShortcutRecorderField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<ShortcutRecorderField> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self && self->window()->isVisible()) self->setFocus(Qt::OtherFocusReason);
    });
}

bool ShortcutRecorderField::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // A key that makes a chord is this field's, not a menu item's.
        if (KeyChord::fromEvent(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    if (event->type() == QEvent::KeyPress) {
        // Handled here, before Tab can move the focus; a key without a chord is dropped silently.
        if (auto chord = KeyChord::fromEvent(*static_cast<QKeyEvent*>(event)); chord && onKey) onKey(*chord);
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorderField::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (onEnd) onEnd();
}

} // namespace vantorel
