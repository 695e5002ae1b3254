#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace vantorel {

// The name of the property a project window sets on each screen it keeps alive: true only for the
// current screen.
inline constexpr const char* kIsOnScreenProperty = "isOnScreen";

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
