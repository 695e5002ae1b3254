/*
 * Posts the library's change notification, by name alone, on the shared notification centre.
 */
#include "engines/blueprints/BlueprintChangeNotifier.h"

#include "services/NotificationCenter.h"

namespace vantorel {

void BlueprintChangeNotifier::post() { NotificationCenter::shared().post(QString::fromLatin1(kName)); }

} // namespace vantorel
