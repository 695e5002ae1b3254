/*
 * Replaces the held state, then tells listeners to read it.
 */
#include "diagnostics/WhatsNewModel.h"

namespace vantorel {

void WhatsNewModel::setState(State state) {
    state_ = std::move(state);
    emit stateChanged();
}

} // namespace vantorel
