#include "engines/BlueprintChangeNotifier.h"

namespace vantorel {

BlueprintChangeNotifier& BlueprintChangeNotifier::shared() {
    static auto* notifier = new BlueprintChangeNotifier(); // lives as long as the process
    return *notifier;
}

} // namespace vantorel
