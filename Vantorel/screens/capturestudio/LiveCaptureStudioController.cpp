#include "screens/capturestudio/LiveCaptureStudioController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "engines/live/LiveRecordingManager.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "keys/KeyDispatcher.h"
#include "keys/WindowKeyRouter.h"
#include "screens/capturestudio/LiveCaptureStudioWindow.h"
#include "state/AppScreen.h"
#include "support/Uuid.h"
#include "ui/LayoutTools.h"

namespace vantorel {

int LiveCaptureStudioController::teardownDelayMs = 500;

LiveCaptureStudioController& LiveCaptureStudioController::shared() {
    static auto* controller = new LiveCaptureStudioController();
    return *controller;
}

LiveCaptureStudioController::LiveCaptureStudioController() {
    keyRouter_ = new WindowKeyRouter([]() -> std::optional<AppScreen> { return AppScreen::liveCapture; }, this);
}

LiveCaptureStudioController::~LiveCaptureStudioController() { delete window_.data(); }

LiveCaptureStudioWindow* LiveCaptureStudioController::window() const { return window_; }

QWidget& LiveCaptureStudioController::show() {
    if (window_ && window_->isVisible()) {
        // A minimised studio comes back as it was, not a second session beside it.
        if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->raise();
        window_->activateWindow();
        return *window_;
    }
    sessionId_ = newUuidString();
    sessionDatabase_ = std::make_shared<StandaloneSessionDatabase>(*sessionId_);
    auto* window = new LiveCaptureStudioWindow(sessionDatabase_.get(), *keyRouter_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The studio covers the free area of its screen with its frame, the desktop's title bar and
    // its close button inside it: the window manager maximises it, decorations counted. Restored,
    // it keeps most of that area.
    QSize minimum(1200, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        minimum = minimum.boundedTo(area.size() * 9 / 10);
        window->setGeometry(fittedWindowFrame(area, minimum));
    }
    window->setMinimumSize(minimum);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    KeyDispatcher::registerWindow(window, keyRouter_);
    QPointer<LiveCaptureStudioController> self(this);
    connect(window, &LiveCaptureStudioWindow::willClose, this, [self, window] {
        if (self) self->windowWillClose(window);
    });
    window_ = window;
    isWindowOpen_ = true;
    emit windowOpenChanged();
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

void LiveCaptureStudioController::windowWillClose(LiveCaptureStudioWindow*) {
    LiveRecordingManager::shared().stopSession();
    isWindowOpen_ = false;
    emit windowOpenChanged();
    // Only this window's session goes: a studio opened again meanwhile keeps its own.
    std::shared_ptr<StandaloneSessionDatabase> closing = sessionDatabase_;
    QPointer<LiveCaptureStudioController> self(this);
    QTimer::singleShot(teardownDelayMs, this, [self, closing] {
        if (!self) return;
        if (closing) closing->closeRemovingIfFinished();
        if (self->sessionDatabase_ == closing) {
            self->sessionDatabase_.reset();
            self->sessionId_.reset();
        }
    });
}

} // namespace vantorel
