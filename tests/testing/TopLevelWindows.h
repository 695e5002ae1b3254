#pragma once

#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vantorel::test {

// Deletes every window a test left open, and what they handed over for later deletion, so the
// next test starts with none. Guarded: deleting one window may delete another with it.
inline void deleteTopLevelWindows() {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget()) windows.emplace_back(window);
    for (auto& window : windows) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace vantorel::test
