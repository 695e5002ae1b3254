/*
 * Deletes the first layer of a moment whose type and value both match; a layer without a value
 * never matches.
 */
#include "database/DatabaseManager.h"

namespace vantorel {

void DatabaseManager::removeLayer(const std::string& momentId, const std::string& layerType, const std::string& value) {
    for (const auto& layer : getLayers(momentId)) {
        if (layer.layerType != layerType || !layer.value || *layer.value != value) continue;
        (void)deleteLayers({layer.id});
        return;
    }
}

} // namespace vantorel
