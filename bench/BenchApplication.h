#pragma once

#include <functional>
#include <vector>

#include <QApplication>

namespace vantorel::bench {

// The widgets' application, made once per benchmark program; offscreen unless a platform was chosen.
// The programs' shared main makes it first; a benchmark run by another main still gets one.
inline void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// What a benchmark file must release after the runs and before the application goes (a project
// whose database queue posts to the application, say).
inline std::vector<std::function<void()>>& shutdownSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

inline void atShutdown(std::function<void()> step) { shutdownSteps().push_back(std::move(step)); }

} // namespace vantorel::bench
