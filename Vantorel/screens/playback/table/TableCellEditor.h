#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "records/Moment.h"
#include "screens/timeline/LayerDraft.h"
#include "state/MomentsTableData.h"

namespace vantorel {

// The one open cell of a moments table: a layer column's values as a draft of tokens, or the note.
struct TableCellEdit {
    struct ID {
        std::string momentId;
        int columnIndex = 0; // in the full column order, hidden columns counted
        bool operator==(const ID&) const = default;
    };
    struct Layer {
        std::string layerType;
        LayerDraft draft;
        bool operator==(const Layer&) const = default;
    };
    struct Notes {
        std::string original;
        std::string text;
        bool operator==(const Notes&) const = default;
    };
    using Content = std::variant<Layer, Notes>;

    std::string momentId;
    int columnIndex = 0;
    Content content;

    ID id() const { return {momentId, columnIndex}; }
    bool operator==(const TableCellEdit&) const = default;
};

// Who has the keyboard in a table: one cell's editor, or the table itself (no cell).
struct TableFocusTarget {
    std::optional<TableCellEdit::ID> cell;
    static TableFocusTarget table() { return {}; }
    static TableFocusTarget of(const TableCellEdit::ID& id) { return {id}; }
    bool operator==(const TableFocusTarget&) const = default;
};

// Opens, steps through and commits cell edits over a table's columns with the host's closures;
// it owns nothing and never touches storage itself.
struct TableCellEditor {
    std::vector<TableColumnDef> columns;
    std::set<std::string> hiddenKeys;
    std::function<std::optional<Moment>(const std::string& momentId)> moment;
    std::function<std::string(const vantorel::Layer&)> layerColumn;
    std::function<std::string(const vantorel::Layer&)> layerValue;
    std::function<std::optional<std::string>(const Moment&)> noteContent;
    std::function<LayerDraft(const std::string& text)> seedLayerDraft = [](const std::string& text) {
        return LayerDraft::editing(text);
    };
    std::function<void(const Moment&, const std::string& layerType, const std::string& text, const std::string& original)>
        applyLayer;
    std::function<void(const Moment&, const std::string& text, const std::string& original)> applyNotes;
    // A commit whose moment is gone: the host says the edit was not saved.
    std::function<void(const TableCellEdit&)> onLost;

    std::optional<int> adjacentColumn(int from, bool backward) const;
    // The edit that opening this cell starts; none for a column that does not edit.
    std::optional<TableCellEdit> makeEdit(const Moment& moment, int columnIndex) const;
    void commit(const TableCellEdit& edit) const;
};

// A table's open edit and keyboard focus, with the steps every host runs the same way.
class TableEditState {
public:
    std::optional<TableCellEdit> editing;
    TableFocusTarget focus = TableFocusTarget::table();

    // Replaces an open edit without committing it; false when the cell does not edit.
    bool open(const TableCellEditor& editor, const Moment& moment, int columnIndex);
    // Closes first, then stores; an identity naming another cell changes nothing.
    std::optional<TableCellEdit> commit(const TableCellEditor& editor, const std::optional<TableCellEdit::ID>& id = {});
    void cancel();
    // Tab / Shift-Tab: commit and open the next editable column of the same moment, if any.
    void move(const TableCellEditor& editor, bool backward);
};

} // namespace vantorel
