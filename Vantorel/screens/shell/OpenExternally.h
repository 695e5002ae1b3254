#pragma once

class QUrl;
class QWidget;

namespace vantorel {

// Hands an address or a folder to the desktop; says so when nothing here can open it (a machine
// without a browser or a file manager), rather than doing nothing.
bool openExternally(const QUrl& url, QWidget* parent = nullptr);

} // namespace vantorel
