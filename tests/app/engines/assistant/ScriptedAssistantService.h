#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantMap>

#include "services/NotificationCenter.h"
#include "testing/ScriptedAssistantService.h"
#include "ui/GlobalToast.h"

namespace vantorel::test {

// The scripted assistant service itself is Qt-free and lives in testing/; these are the
// application tests' own waits on it.

// Runs the event loop until `done` holds, for at most 30 seconds (answers cross a local server).
inline bool waitForAssistant(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The texts of the global toasts posted while it lives.
struct PostedToasts {
    PostedToasts() {
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(kGlobalToastNotification))
                                 texts.push_back(info.value("message").toString().toStdString());
                         });
    }
    // Lets queued posts arrive.
    std::vector<std::string> settled() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return texts;
    }
    QObject receiver;
    std::vector<std::string> texts;
};

} // namespace vantorel::test
