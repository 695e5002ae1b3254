/*
 * Turns the table data, the selection, the theme and the bridge's callbacks into self-contained
 * rows that can be drawn and compared. shared works out once what the rows have in common,
 * shownMoments applies the search, and fillLook combines both for one moment. build runs the whole
 * chain, while a caller that wants to compare first can call the steps itself and copy a moment
 * when needed.
 */
#include "screens/playback/table/MomentTableRows.h"

#include <QString>

#include "state/FloatingPanelBridge.h"
#include "screens/playback/table/TableRules.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"
#include "ui/ThemeColors.h"

namespace vantorel {

QColor toQColor(const Rgba& colour) { return QColor::fromRgbF(colour.r, colour.g, colour.b, colour.a); }

namespace {

// A hex text that cannot be parsed gives an invalid QColor instead of a default colour.
QColor legible(const std::string& hex, bool light) {
    const auto rgba = rgbaFromHex(hex);
    return rgba ? toQColor(contrastAdjusted(*rgba, light)) : QColor();
}

QColor legible(const QColor& colour, bool light) {
    return toQColor(contrastAdjusted({colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()}, light));
}

// The colour is taken by value, so the theme's own accent keeps its alpha.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

std::vector<MomentRowColumn> MomentTableRows::visibleColumns() const {
    std::vector<MomentRowColumn> columns;
    const auto& order = tableData.columnOrder.get();
    // The stored index is the place in the full column order, hidden columns included: with the
    // second of three hidden, the visible ones carry 0 and 2.
    for (size_t i = 0; i < order.size(); ++i)
        if (!tableData.hiddenColumnKeys->contains(order[i].id)) columns.push_back({static_cast<int>(i), order[i]});
    return columns;
}

// The values are matched by position, so their order has to follow MomentRowPalette.
MomentRowPalette MomentTableRows::palette() const {
    return {theme.primaryText,
            theme.secondaryText,
            theme.quaternaryText,
            theme.accent,
            withAlpha(theme.accent, 0.15),
            withAlpha(theme.accent, 0.08),
            theme.inputBackground,
            QColor(QStringLiteral("#ffd24c"))};
}

// The result points into the table data's list instead of copying moments, so it is good only
// until that list changes. A moment stays when its category or its notes contain the search text,
// in either case of letters.
std::vector<const Moment*> MomentTableRows::shownMoments() const {
    std::vector<const Moment*> shown;
    const QString needle = QString::fromStdString(searchText);
    for (const Moment& moment : tableData.tableRows.get()) {
        // The category as stored and as shown in the chosen language.
        if (!needle.isEmpty() &&
            !QString::fromStdString(moment.momentCategory).contains(needle, Qt::CaseInsensitive) &&
            !QString::fromStdString(localizedText(moment.momentCategory)).contains(needle, Qt::CaseInsensitive) &&
            !(moment.notes && QString::fromStdString(*moment.notes).contains(needle, Qt::CaseInsensitive)))
            continue;
        shown.push_back(&moment);
    }
    return shown;
}

MomentTableRows::Shared MomentTableRows::shared() const {
    Shared shared;
    auto columns = visibleColumns();
    std::map<std::string, QColor> layerColors;
    for (const MomentRowColumn& column : columns) {
        if (!isLayerColumnKey(column.def.id)) continue;
        const std::string type = layerTypeOfKey(column.def.id);
        // A missing callback and a layer type without a colour end the same way, in the theme's
        // tertiary text colour, which is used without contrast adjustment.
        const auto colour = bridge.colorForLayerType ? bridge.colorForLayerType(type) : std::nullopt;
        layerColors[type] = colour ? legible(*colour, isLightMode) : theme.tertiaryText;
    }
    // The list is moved away here, so the loop that reads the columns has to come before.
    shared.columns = std::make_shared<const std::vector<MomentRowColumn>>(std::move(columns));
    shared.palette = palette();
    if (const auto mode = modeTextColor(textColorMode, isLightMode)) shared.globalTextColor = toQColor(*mode);
    shared.layerColors = std::make_shared<const std::map<std::string, QColor>>(std::move(layerColors));
    return shared;
}

// The row passed in may be filled from an earlier moment, as refresh reuses one for a whole pass.
// Each field therefore has to be assigned or cleared, or a value would leak into the next row.
void MomentTableRows::fillLook(MomentRowData& row, const Moment& moment, int position, const Shared& shared) const {
    row.rowNumber = position + 1;
    const auto& numbers = tableData.originalMomentNumbers.get();
    const auto number = numbers.find(moment.id);
    // 0 stands for a moment without an original number.
    row.originalNumber = number != numbers.end() ? number->second : 0;
    const auto& selected = selection.selectedMoment.get();
    row.isSelected = selected && selected->id == moment.id;
    row.isInSelection = selection.selectedMomentIds->contains(moment.id);
    row.columns = shared.columns;
    row.palette = shared.palette;
    row.players = tableData.players(moment.id);
    // Cell colours are added key by key below, so the previous moment's entries are dropped first.
    row.cellColors.clear();
    if (const auto it = tableData.cellTextColors->find(moment.id); it != tableData.cellTextColors->end())
        for (const auto& [key, hex] : it->second) row.cellColors[key] = legible(hex, isLightMode);
    row.globalTextColor = shared.globalTextColor;
    // The bridge's note wins over the moment's own, even when it has none to give.
    row.noteText = bridge.noteText ? bridge.noteText(moment) : moment.notes;
    // Empty and absent notes become one state, so a switch between them does not count as a
    // changed row.
    if (row.noteText && row.noteText->empty()) row.noteText.reset();
    // An edit is kept just on the row it belongs to, so opening one leaves the look of other rows
    // equal.
    row.editing = editing && editing->momentId == moment.id ? editing : std::nullopt;
    row.isPlayerPopoverOpen = playerPopoverMomentId == moment.id;
    // The bridge is asked once per category and build; later rows of that category reuse the
    // answer. The map is mutable because shared arrives as const.
    auto colour = shared.categoryColors.find(moment.momentCategory);
    if (colour == shared.categoryColors.end())
        colour = shared.categoryColors
                     .emplace(moment.momentCategory, bridge.colorForCategory ? bridge.colorForCategory(moment.momentCategory)
                                                                             : QColor(Qt::gray))
                     .first;
    row.categoryColor = colour->second;
    row.layerColors = shared.layerColors;
    row.wrapsText = wrapsText;
}

MomentRowData MomentTableRows::rowData(const Moment& moment, int position, const Shared& shared) const {
    MomentRowData row;
    row.moment = moment;
    fillLook(row, moment, position, shared);
    return row;
}

// Positions count the shown rows, so after a search the first match is number 1 wherever it stands
// in the full table.
std::vector<MomentRowData> MomentTableRows::build() const {
    const auto common = shared();
    const auto shown = shownMoments();
    std::vector<MomentRowData> rows;
    rows.reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) rows.push_back(rowData(*shown[i], static_cast<int>(i), common));
    return rows;
}

} // namespace vantorel
