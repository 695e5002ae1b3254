#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "keys/WindowKeyRouter.h"

class QApplication;
class QKeyEvent;

namespace vantorel {

// Where key presses enter the program's shortcut handling: an event filter on the application
// that sees each key (as ShortcutOverride, then KeyPress) before any menu shortcut or focused
// widget, finds the window's router and swallows the keys a handler consumes.
class KeyDispatcher : public QObject {
    Q_OBJECT
public:
    struct Registration {
        QPointer<WindowKeyRouter> router;
        std::optional<AppScreen> screen; // a fixed screen; else the router's current one
    };

    static KeyDispatcher& shared();
    // Installs the filter once per process; later calls do nothing.
    static void install(QApplication& application);

    // Binds a top-level window (and the windows opened from it) to a router.
    static void registerWindow(QWidget* window, WindowKeyRouter* router, std::optional<AppScreen> screen = std::nullopt);
    static std::optional<Registration> registration(const QWidget* window);
    static std::vector<QPointer<QWidget>> windowChain(QWidget* window);
    // True for windows that handle their own keys: modal dialogs and sheets.
    static bool isSheet(const QWidget* window);

    // Routes one key event; true when a handler consumed it.
    bool dispatch(const QKeyEvent& event, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pending {
        int key = 0;
        int modifiers = 0;
        bool consumed = false;
        const QEvent* overrideEvent = nullptr; // the events already decided, while they
        const QEvent* pressEvent = nullptr;    // travel up the widget parents
    };
    std::optional<Pending> pending_;
};

} // namespace vantorel
