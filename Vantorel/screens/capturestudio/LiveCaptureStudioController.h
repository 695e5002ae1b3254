#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

class QWidget;

namespace vantorel {

class LiveCaptureStudioWindow;
class StandaloneSessionDatabase;
class WindowKeyRouter;

// The capture studio: a window that records and tags a game with no analysis open, each window a
// session of its own (a new id and "session.db"). Opened by "New Live Capture" and the navigation
// bar's pill. Main thread only.
class LiveCaptureStudioController : public QObject {
    Q_OBJECT
public:
    static LiveCaptureStudioController& shared();
    LiveCaptureStudioController();
    ~LiveCaptureStudioController() override;

    // Brings the studio window forward, or opens a new session in a new window.
    QWidget& show();
    // From the moment show() built the window until it starts closing; windowOpenChanged follows it.
    bool isWindowOpen() const { return isWindowOpen_; }
    LiveCaptureStudioWindow* window() const;
    const std::optional<std::string>& sessionId() const { return sessionId_; }
    WindowKeyRouter& keyRouter() const { return *keyRouter_; }

    // How long after closing the window's session is let go.
    static int teardownDelayMs;

signals:
    void windowOpenChanged();

private:
    void windowWillClose(LiveCaptureStudioWindow* closing);

    QPointer<LiveCaptureStudioWindow> window_;
    bool isWindowOpen_ = false;
    std::shared_ptr<StandaloneSessionDatabase> sessionDatabase_;
    std::optional<std::string> sessionId_;
    WindowKeyRouter* keyRouter_ = nullptr;
};

} // namespace vantorel
