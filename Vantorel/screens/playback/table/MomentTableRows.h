#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "screens/playback/table/MomentRowData.h"

namespace vantorel {

class FloatingPanelBridge;
class MomentsTableData;
class PlaybackSelection;
struct ThemeColors;

// Builds the row data of a moments table from the window's shared objects and the table's own
// view state; the docked and the popped-out table differ only in that state.
struct MomentTableRows {
    const MomentsTableData& tableData;
    const PlaybackSelection& selection;
    const FloatingPanelBridge& bridge;
    const ThemeColors& theme;
    bool isLightMode = false;
    std::string textColorMode = "default";
    bool wrapsText = false;
    std::optional<TableCellEdit> editing;
    std::optional<std::string> playerPopoverMomentId;
    std::string searchText; // the popped-out table's own search; empty: every row

    // What every row of one build shares, worked out once per build.
    struct Shared {
        MomentRowColumns columns;
        MomentRowPalette palette;
        std::optional<QColor> globalTextColor;
        MomentLayerColors layerColors;
        mutable std::unordered_map<std::string, QColor> categoryColors; // filled as rows ask
    };

    std::vector<MomentRowColumn> visibleColumns() const;
    MomentRowPalette palette() const;
    Shared shared() const;
    // The shown moments after the search, in table order.
    std::vector<const Moment*> shownMoments() const;
    std::vector<MomentRowData> build() const;
    MomentRowData rowData(const Moment& moment, int position, const Shared& shared) const;
    // Every field of a row but its moment, which the caller copies only when the row changed.
    void fillLook(MomentRowData& row, const Moment& moment, int position, const Shared& shared) const;
};

QColor toQColor(const struct Rgba& colour);

} // namespace vantorel
