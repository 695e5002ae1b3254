#pragma once

#include <map>
#include <memory>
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

using MomentRowColumns = std::shared_ptr<const std::vector<MomentRowColumn>>;
using MomentLayerColors = std::shared_ptr<const std::map<std::string, QColor>>; // layer type -> legible colour

// Everything one row of a moments table shows; a row is drawn again only when this changes.
// What every row of a build shares (the columns, the layer colours) is held once and pointed to.
struct MomentRowData {
    Moment moment;
    int rowNumber = 0;
    int originalNumber = 0;
    bool isSelected = false;
    bool isInSelection = false;
    MomentRowColumns columns;
    MomentRowPalette palette;
    std::vector<std::string> players;
    std::map<std::string, QColor> cellColors;  // column key -> colour, already made legible
    std::optional<QColor> globalTextColor;
    std::optional<std::string> noteText;
    std::optional<TableCellEdit> editing;
    bool isPlayerPopoverOpen = false;
    QColor categoryColor;
    MomentLayerColors layerColors;
    bool wrapsText = false;

    // Field by field; the shared lists by what they hold.
    bool operator==(const MomentRowData& other) const { return moment == other.moment && sameLook(other); }
    // Equal in every field but the moment itself.
    bool sameLook(const MomentRowData& other) const;

    // The colour a text cell draws in: the table's mode colour, else the cell's own, else the
    // column's default.
    QColor textColor(const std::string& columnKey, const QColor& fallback) const;
    // The colour of a layer type's column, when it has one.
    std::optional<QColor> layerColor(const std::string& layerType) const;
    // What a layer column of the type shows: each layer's value (or its type) joined with ", ".
    std::string layerText(const std::string& layerType) const;
};

// The texts a row of the moments table shows.
struct MomentRow {
    // A moment's length as "m:ss", rounded to the nearest second (halves away from zero), with no
    // hours field (3725 s reads 62:05); a negative or not-finite length reads 0:00.
    static std::string durationText(double seconds);
};

} // namespace vantorel
