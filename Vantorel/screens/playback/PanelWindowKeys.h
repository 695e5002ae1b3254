#pragma once

#include <functional>

class QWidget;

namespace vantorel {

struct RoutedKey;

// Hands the keys typed in a popped-out panel's window to its screen, as if typed there (Delete,
// copy and paste, the transport, Tab and Return); the routing goes with the window. The table's
// cell editors are windows of their own and keep their keys.
void routePanelWindowKeys(QWidget* window, std::function<bool(const RoutedKey&)> handle);

} // namespace vantorel
