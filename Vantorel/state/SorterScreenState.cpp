/*
 * Listens to the shared notification center while the state lives and flags a reload when
 * "TagCreated" is posted.
 */
#include "state/SorterScreenState.h"

#include "services/NotificationCenter.h"

namespace vantorel {

SorterScreenState::SorterScreenState(QObject* parent) : SessionObject(parent) {
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String("TagCreated")) needsReload = true;
    });
}

} // namespace vantorel
