/*
 * Marks the live capture screen for reloading on a BlueprintChanged notice and takes down the
 * popped-out left sidebar.
 */
#include "state/LiveCaptureSession.h"

#include "services/NotificationCenter.h"

namespace vantorel {

LiveCaptureSession::LiveCaptureSession(QObject* parent) : SessionObject(parent) {
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String("BlueprintChanged")) needsReload = true;
    });
}

// The close comes first because it needs the pointer; without a window the state is still reset.
void LiveCaptureSession::closeLeftSidebarWindow() {
    if (leftSidebarWindow) leftSidebarWindow->close();
    leftSidebarWindow = nullptr;
    leftSidebarHostingView = nullptr;
    isLeftSidebarPoppedOut = false;
}

} // namespace vantorel
