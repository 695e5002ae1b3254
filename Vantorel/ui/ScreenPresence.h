#pragma once

#include <functional>
#include <vector>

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

// A window building its screens again from the states they show (a new theme), not leaving them:
// while one is under way, a screen that goes leaves its video playing and hands what it drew on
// to the screen built in its place. Scopes nest; the outermost one's end runs the `atEnd` work.
class ScreenRebuild {
public:
    ScreenRebuild();
    ~ScreenRebuild();
    ScreenRebuild(const ScreenRebuild&) = delete;
    ScreenRebuild& operator=(const ScreenRebuild&) = delete;

    static bool isUnderWay();
    // Runs `work` when the rebuild under way ends; at once when none is.
    static void atEnd(std::function<void()> work);

private:
    static int depth_;
    static std::vector<std::function<void()>>& endWork();
};

// Keeps Tab and Shift-Tab from moving the keyboard focus among a window's controls and turns off
// focus rings there; every other key behaves as usual.
void applyAppFocusPolicy(QWidget* window);

} // namespace vantorel
