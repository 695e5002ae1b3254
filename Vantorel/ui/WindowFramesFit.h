#pragma once

#include <QObject>
#include <QRect>

namespace vantorel {

// Every window the application opens shows its whole frame, the desktop's title bar and close
// button included, inside the free area of its screen. A window is placed before the window
// manager has framed it, so its decorations are not counted then: once they are known, a new
// window that reaches past the area is moved in and, where it is larger, made smaller. Windows
// the desktop places itself (maximised, full screen, menus and popups, frameless) are left alone,
// and so is a window once its first moments on screen are over: where the user moves it is theirs.
// Installed once for the application; only a desktop's own window system frames windows.
class WindowFramesFit : public QObject {
    Q_OBJECT
public:
    static void install();
    // `frame` moved, and shrunk where it is larger, to lie inside `area`.
    static QRect fittedFrame(const QRect& frame, const QRect& area);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantorel
