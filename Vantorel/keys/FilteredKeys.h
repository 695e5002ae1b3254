#pragma once

#include <functional>

#include "keys/RoutedKey.h"

class QEvent;
class QWidget;

namespace vantorel {

// Hands the keys a screen's event filter sees to the screen's handler. A shortcut override it
// handles is taken before any shortcut of the window sees the key, and that key's press is then
// dropped, so the key acts once.
class FilteredKeys {
public:
    // `event` is a key press or a shortcut override of `window`; true when the key was used.
    bool route(QEvent* event, QWidget* window, const std::function<bool(const RoutedKey&)>& handle);

private:
    bool skipNextPress_ = false;
};

} // namespace vantorel
