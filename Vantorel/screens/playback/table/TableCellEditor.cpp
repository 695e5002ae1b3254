/*
 * Turns a table cell into an edit, and hands the finished edit to the host's closures.
 * TableCellEditor reads and stores without keeping state; TableEditState holds the one open edit
 * and the focus, and calls the editor for each step. Moments are carried by id and looked up again
 * at commit.
 */
#include "screens/playback/table/TableCellEditor.h"

#include "screens/playback/table/TableRules.h"

namespace vantorel {

std::optional<int> TableCellEditor::adjacentColumn(int from, bool backward) const {
    return adjacentEditableColumn(columns, hiddenKeys, from, backward);
}

std::optional<TableCellEdit> TableCellEditor::makeEdit(const Moment& moment, int columnIndex) const {
    if (columnIndex < 0 || columnIndex >= static_cast<int>(columns.size())) return std::nullopt;
    const std::string& key = columns[static_cast<size_t>(columnIndex)].id;
    if (isLayerColumnKey(key)) {
        const std::string type = layerTypeOfKey(key);
        std::string text;
        // Several layers of the same column share one draft: values A and B give "A, B".
        for (const vantorel::Layer& layer : moment.layers) {
            if (layerColumn(layer) != type) continue;
            if (!text.empty()) text += ", ";
            text += layerValue(layer);
        }
        return TableCellEdit{moment.id, columnIndex, TableCellEdit::Layer{type, seedLayerDraft(text)}};
    }
    if (key == "notes") {
        const std::string text = noteContent ? noteContent(moment).value_or("") : std::string();
        // Both texts start equal; the original travels along so the host can compare them at
        // commit.
        return TableCellEdit{moment.id, columnIndex, TableCellEdit::Notes{text, text}};
    }
    return std::nullopt;
}

void TableCellEditor::commit(const TableCellEdit& edit) const {
    const auto found = moment(edit.momentId);
    if (!found) {
        if (onLost) onLost(edit);
        return;
    }
    if (const auto* notes = std::get_if<TableCellEdit::Notes>(&edit.content)) {
        if (applyNotes) applyNotes(*found, notes->text, notes->original);
    } else if (const auto* layer = std::get_if<TableCellEdit::Layer>(&edit.content)) {
        if (applyLayer) applyLayer(*found, layer->layerType, layer->draft.committedText(), layer->draft.original);
    }
}

bool TableEditState::open(const TableCellEditor& editor, const Moment& moment, int columnIndex) {
    auto edit = editor.makeEdit(moment, columnIndex);
    if (!edit) return false;
    focus = TableFocusTarget::of(edit->id());
    editing = std::move(edit);
    return true;
}

std::optional<TableCellEdit> TableEditState::commit(const TableCellEditor& editor,
                                                    const std::optional<TableCellEdit::ID>& id) {
    // Without an id, whatever is open is committed.
    if (!editing || (id && *id != editing->id())) return std::nullopt;
    // Emptied before storing, so a host closure that calls commit() again finds nothing open and
    // cannot store twice.
    auto committed = std::exchange(editing, std::nullopt);
    focus = TableFocusTarget::table();
    editor.commit(*committed);
    return committed;
}

void TableEditState::cancel() {
    if (!editing) return;
    editing.reset();
    focus = TableFocusTarget::table();
}

void TableEditState::move(const TableCellEditor& editor, bool backward) {
    const auto committed = commit(editor);
    if (!committed) return;
    const auto next = editor.adjacentColumn(committed->columnIndex, backward);
    if (!next) return;
    // Fetched afresh, so the next cell opens on what the commit left. If the moment is gone, focus
    // stays on the table.
    if (const auto moment = editor.moment(committed->momentId)) open(editor, *moment, *next);
}

} // namespace vantorel
