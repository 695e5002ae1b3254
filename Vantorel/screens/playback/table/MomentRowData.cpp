#include "screens/playback/table/MomentRowData.h"

#include "records/MomentPreview.h"

namespace vantorel {

QColor MomentRowData::textColor(const std::string& columnKey, const QColor& fallback) const {
    if (globalTextColor) return *globalTextColor;
    if (const auto it = cellColors.find(columnKey); it != cellColors.end()) return it->second;
    return fallback;
}

std::string MomentRowData::layerText(const std::string& layerType) const {
    std::string text;
    for (const Layer& layer : moment.layers) {
        if (layerGroupName(layer) != layerType) continue;
        if (!text.empty()) text += ", ";
        text += layerDisplayName(layer);
    }
    return text;
}

} // namespace vantorel
