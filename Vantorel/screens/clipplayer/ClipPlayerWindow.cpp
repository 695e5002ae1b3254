/*
 * Turns two window events into signals: a close that was accepted, and the change out of full
 * screen. Qt's own handling runs first in both.
 */
#include "screens/clipplayer/ClipPlayerWindow.h"

#include <QCloseEvent>
#include <QWindowStateChangeEvent>

namespace vantorel {

ClipPlayerWindow::ClipPlayerWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

void ClipPlayerWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) emit willClose(this);
}

void ClipPlayerWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // The event carries only the old state; the window itself gives the new one.
    if (change->oldState().testFlag(Qt::WindowFullScreen) && !isFullScreenNow()) emit didExitFullScreen(this);
}

} // namespace vantorel
