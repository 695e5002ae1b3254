#pragma once

#include <QString>

class QUrl;
class QWidget;

namespace vantorel {

// Hands an address or a folder to the desktop; says so when nothing here can open it (a machine
// without a browser or a file manager), rather than doing nothing. The desktop's opener answers
// later, so the alert may come after this returns.
void openExternally(const QUrl& url, QWidget* parent = nullptr);

struct ExternalOpener {
    // The program given the address; its exit status says whether the desktop could open it.
    // Tests name another.
    static QString program;
};

} // namespace vantorel
