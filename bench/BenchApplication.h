#pragma once

#include <QApplication>

namespace vantorel::bench {

// The widgets' application, made once per benchmark program; offscreen unless a platform was chosen.
inline void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

} // namespace vantorel::bench
