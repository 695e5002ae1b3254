#pragma once

#include <functional>

class QWidget;

namespace vantorel {

// The name of the property a project window sets on each screen it keeps alive: true only for the
// current screen. A widget is on screen when neither it nor any ancestor says false.
inline constexpr const char* kIsOnScreenProperty = "isOnScreen";

bool isOnScreen(const QWidget* widget);

// Turns changes of the on-screen flag above `view` into calls: `arrive` when its screen becomes
// current again, `leave(false)` when the user navigates away while the screen stays alive,
// `leave(true)` when the view goes. No `arrive` for the first appearance: the screen does that
// work itself. `leave(true)` runs while the view is being destroyed: it must not touch the view.
void watchScreenPresence(QWidget* view, std::function<void()> arrive, std::function<void(bool removed)> leave);

// Keeps Tab and Shift-Tab from moving the keyboard focus among a window's controls and turns off
// focus rings there; every other key behaves as usual.
void applyAppFocusPolicy(QWidget* window);

} // namespace vantorel
