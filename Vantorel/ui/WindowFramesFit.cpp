#include "ui/WindowFramesFit.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace vantorel {

namespace {

// How long after it is shown a window is still being framed and placed by the window manager.
constexpr int kFramingMs = 2000;
constexpr const char* kBeingFramed = "vantorelBeingFramed";

bool isFramedWindow(const QWidget* widget) {
    if (!widget->isWindow() || widget->windowFlags().testFlag(Qt::FramelessWindowHint)) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

void fitFrameOnScreen(QWidget* window) {
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    const QRect target = WindowFramesFit::fittedFrame(frame, screen->availableGeometry());
    if (target == frame) return;
    const QSize decorations = frame.size() - window->geometry().size();
    const QSize inside = target.size() - decorations;
    if (inside != window->size()) {
        if (window->minimumSize() == window->maximumSize()) {
            window->setFixedSize(inside);
        } else {
            window->setMinimumSize(window->minimumSize().boundedTo(inside));
            window->resize(inside);
        }
    }
    // A window's position is its frame's.
    window->move(target.topLeft());
}

} // namespace

void WindowFramesFit::install() {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return;
    static WindowFramesFit* filter = [] {
        auto* f = new WindowFramesFit;
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

QRect WindowFramesFit::fittedFrame(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

bool WindowFramesFit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !isFramedWindow(window)) return false;
    if (type == QEvent::Show) {
        if (window->property(kBeingFramed).toBool()) return false;
        window->setProperty(kBeingFramed, true);
        QPointer<QWidget> shown(window);
        // The decorations arrive with the window manager's answers (a move, a resize); the last
        // look is for a window manager that sends none.
        QTimer::singleShot(kFramingMs, window, [shown] {
            if (!shown) return;
            fitFrameOnScreen(shown);
            shown->setProperty(kBeingFramed, false);
        });
        QTimer::singleShot(0, window, [shown] {
            if (shown) fitFrameOnScreen(shown);
        });
        return false;
    }
    if (window->property(kBeingFramed).toBool() && window->isVisible()) {
        QPointer<QWidget> moved(window);
        // After the event: the frame geometry it reports is the one the window manager has set.
        QTimer::singleShot(0, window, [moved] {
            if (moved) fitFrameOnScreen(moved);
        });
    }
    return false;
}

} // namespace vantorel
