#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>

#include "records/Moment.h"
#include "screens/playback/table/TableCellEditor.h"
#include "state/MomentsTableData.h"

namespace vantorel {

// One visible column of a row: its place in the full column order (hidden columns counted) and
// its definition.
struct MomentRowColumn {
    int index = 0;
    TableColumnDef def;
    bool operator==(const MomentRowColumn&) const = default;
};

struct MomentRowPalette {
    QColor primaryText, secondaryText, quaternaryText, accent;
    QColor selectedBackground, inSelectionBackground, alternatingBackground, activeDuration;
    bool operator==(const MomentRowPalette&) const = default;
};

// Everything one row of a moments table shows; a row is drawn again only when this changes.
struct MomentRowData {
    Moment moment;
    int rowNumber = 0;
    int originalNumber = 0;
    bool isSelected = false;
    bool isInSelection = false;
    std::vector<MomentRowColumn> columns;
    MomentRowPalette palette;
    std::vector<std::string> players;
    std::map<std::string, QColor> cellColors;  // column key -> colour, already made legible
    std::optional<QColor> globalTextColor;
    std::optional<std::string> noteText;
    std::optional<TableCellEdit> editing;
    bool isPlayerPopoverOpen = false;
    QColor categoryColor;
    std::map<std::string, QColor> layerColors; // layer type -> colour, already made legible
    bool wrapsText = false;

    bool operator==(const MomentRowData&) const = default;

    // The colour a text cell draws in: the table's mode colour, else the cell's own, else the
    // column's default.
    QColor textColor(const std::string& columnKey, const QColor& fallback) const;
    // What a layer column of the type shows: each layer's value (or its type) joined with ", ".
    std::string layerText(const std::string& layerType) const;
};

} // namespace vantorel
