#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace vantorel {

class NavigationState;
class WindowUndoStack;
class WindowKeyRouter;

// Where a new panel window goes: an outer frame in screen coordinates, or a size centred on its
// screen.
struct PanelWindowPlacement {
    struct Frame { QRect rect; };
    struct Centered { QSize size; };
    std::variant<Frame, Centered> where;

    static PanelWindowPlacement frame(QRect rect) { return {Frame{rect}}; }
    static PanelWindowPlacement centered(QSize size) { return {Centered{size}}; }
};

struct PanelWindowRequest {
    QString title;
    PanelWindowPlacement placement = PanelWindowPlacement::centered({480, 360});
    std::optional<QSize> minSize;
    bool localUndo = false;                 // Ctrl+Z and Ctrl+Shift+Z work on the owner's history
    NavigationState* navigation = nullptr;  // the owning window's
    QWidget* content = nullptr;             // becomes the window's only child
    std::function<void()> onClose;
};

// A panel popped out of a project window: floats above the project windows, carries the owning
// window's state, routes keys through its router as if on the screen that opened it and tells
// its screen once when it closes. A navigation state of no registered window gives a plain
// floating panel that still reports its closing. The window is not deleted on close: the
// caller keeps it to dock the content back.
QWidget* openPanelWindow(PanelWindowRequest request);

// Calls `perform` once, when `window` is about to close (a later reopen and close calls nothing).
void observeWindowWillClose(QWidget* window, std::function<void()> perform);

// Ctrl+Z / Ctrl+Shift+Z in `window` undo and redo on `stack` while it has a step; otherwise the
// key goes on to the window's own handling (a text field's undo). Registered on `router` for
// that window only.
void installLocalUndo(QWidget* window, WindowKeyRouter& router, WindowUndoStack& stack);

} // namespace vantorel
