/*
 * Answers the launch check with a fixed no and writes the priming flag only while it is unset.
 */
#include "app/InstallLocation.h"

#include <QSettings>

namespace vantorel {

bool InstallLocation::checkAtLaunch() { return false; }

void CapturePermissions::primeOnce() {
    QSettings settings;
    if (!settings.value(kPrimedSetting, false).toBool()) settings.setValue(kPrimedSetting, true);
}

} // namespace vantorel
