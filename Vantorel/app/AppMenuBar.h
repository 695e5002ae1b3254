#pragma once

class QMenuBar;
class QWidget;

namespace vantorel {

// The shell's menu bar until the full command menus exist: File with Open Analysis…, Close Window
// and Quit Vantorel and their standard shortcuts. The command menus replace this one function.
void installShellMenus(QMenuBar* bar, QWidget* window);

} // namespace vantorel
