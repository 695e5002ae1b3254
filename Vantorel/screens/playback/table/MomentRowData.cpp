/*
 * Compares the data of table rows and derives the colours and texts they show. Lookups that find
 * nothing answer with an empty value or the caller's fallback, so a row without layer colours or
 * cell colours still draws.
 */
#include "screens/playback/table/MomentRowData.h"

#include <cmath>

#include "records/MinutesSeconds.h"
#include "records/MomentPreview.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

template <typename T>
bool samePointee(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    // The same pointer, or two nulls, is equal without reading the contents; one null is unequal.
    if (a == b) return true;
    return a && b && *a == *b;
}

} // namespace

bool MomentRowData::sameLook(const MomentRowData& o) const {
    // A new field must be added here too, or a change in it alone would leave the old row on
    // screen.
    return rowNumber == o.rowNumber && originalNumber == o.originalNumber && isSelected == o.isSelected &&
           isInSelection == o.isInSelection && samePointee(columns, o.columns) && palette == o.palette &&
           players == o.players && cellColors == o.cellColors && globalTextColor == o.globalTextColor &&
           noteText == o.noteText && editing == o.editing && isPlayerPopoverOpen == o.isPlayerPopoverOpen &&
           categoryColor == o.categoryColor && samePointee(layerColors, o.layerColors) && wrapsText == o.wrapsText;
}

std::optional<QColor> MomentRowData::layerColor(const std::string& layerType) const {
    if (!layerColors) return std::nullopt;
    const auto it = layerColors->find(layerType);
    return it == layerColors->end() ? std::nullopt : std::optional(it->second);
}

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
        text += localizedText(layerDisplayName(layer));
    }
    return text;
}

std::string MomentRow::durationText(double seconds) {
    // Tested before rounding, so -0.4 also reads as zero and NaN never reaches `round`.
    if (!std::isfinite(seconds) || seconds < 0) return minutesSecondsText(int64_t{0});
    // 89.5 rounds to 90 and reads 1:30.
    return minutesSecondsText(std::round(seconds));
}

} // namespace vantorel
