#pragma once

#include <functional>

#include <QString>

class QUrl;
class QWidget;

namespace vantorel {

// Hands an address or a folder to the desktop; says so when nothing here can open it (a machine
// without a browser or a file manager), rather than doing nothing. The desktop answers later, so
// the alert may come after this returns.
void openExternally(const QUrl& url, QWidget* parent = nullptr);

struct ExternalOpener {
    // Gives `url` to the desktop and answers later, on the main thread, whether it was opened.
    // By default `program`, the desktop's opener, whose exit status is the answer. Tests replace
    // either.
    static std::function<void(const QUrl&, std::function<void(bool opened)>)> open;
    static QString program;
};

} // namespace vantorel
