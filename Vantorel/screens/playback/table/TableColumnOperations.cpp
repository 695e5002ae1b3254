/*
 * Carries out the column commands of the moments table: show or hide, clear, delete, rename and
 * colour. The commands that change stored data write to the store first and touch the shared table
 * and session state only after success, so a failed write leaves both as they were and shows a
 * toast. Clear, delete and rename then register an undo and a redo closure and ask the host to
 * reload. A column's name is part of several keys in memory, so deleting or renaming must go
 * through dropTraces or renameTraces to keep them in step.
 */
#include "screens/playback/table/TableColumnOperations.h"

#include <algorithm>

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrent>

#include "engines/tagging/MomentStore.h"
#include "log/DiagnosticLog.h"
#include "screens/playback/table/TableRules.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSession.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// Strips blanks at both ends. For two spaces, "Shot" and a trailing space, first is 2 and the last
// kept position is 5, so 5 - 2 + 1 = 4 characters are taken. Text of blanks alone gives an empty
// string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Hidden key, sort entry and sort mode of a layer column, kept so an undo can put them back.
struct ColumnTraces {
    bool hidden = false;
    // The index is the entry's place in the sort stack, kept so that its priority can come back
    // too.
    std::optional<std::pair<size_t, MomentsTableData::SortKey>> sortEntry;
    std::optional<ColumnSortMode> sortMode;
    // Place in the column order together with the definition; empty when the order did not hold
    // the column.
    std::optional<std::pair<size_t, TableColumnDef>> definition;
};

// Has to run before dropTraces, which erases what is read here.
ColumnTraces tracesOf(const MomentsTableData& table, const PlaybackSession& session, const std::string& name) {
    ColumnTraces traces;
    traces.hidden = table.hiddenColumnKeys->contains(layerColumnKey(name));
    const PlaybackTableColumn column{PlaybackTableColumn::Kind::layerType, name};
    const auto& stack = table.sortStack.get();
    if (const auto it = std::ranges::find(stack, column, &MomentsTableData::SortKey::first); it != stack.end())
        traces.sortEntry = std::pair(static_cast<size_t>(it - stack.begin()), *it);
    // Sort modes are keyed by "layer_" plus the name, written out here and in the other places
    // that read, erase or rename them; these must stay alike.
    if (const auto it = session.columnSortModes->find("layer_" + name); it != session.columnSortModes->end())
        traces.sortMode = it->second;
    const auto& order = table.columnOrder.get();
    if (const auto it = std::ranges::find(order, layerColumnKey(name), &TableColumnDef::id); it != order.end())
        traces.definition = std::pair(static_cast<size_t>(it - order.begin()), *it);
    return traces;
}

// The counterpart of dropTraces, run by the undo of a deletion. It changes memory alone; the
// stored column is restored before it is called.
void restoreTraces(MomentsTableData& table, PlaybackSession& session, const std::string& name,
                   const ColumnTraces& traces) {
    if (traces.hidden) table.hiddenColumnKeys.modify([&](auto& keys) { keys.insert(layerColumnKey(name)); });
    if (traces.sortEntry)
        table.sortStack.modify([&](auto& stack) {
            // The stack may have shrunk since the deletion. An entry saved at index 2 goes to
            // min(2, 1) = 1, the end, when one entry is left; without the limit the iterator would
            // run past the end.
            stack.insert(stack.begin() + static_cast<long>(std::min(traces.sortEntry->first, stack.size())),
                         traces.sortEntry->second);
        });
    if (traces.sortMode) session.columnSortModes.modify([&](auto& modes) { modes["layer_" + name] = *traces.sortMode; });
    // The column may already be back in the order, and a second definition with the same id would
    // show it twice.
    if (traces.definition && !holds(table.columnOrder.get(), traces.definition->second.id,
                                                     &TableColumnDef::id))
        table.columnOrder.modify([&](auto& order) {
            order.insert(order.begin() + static_cast<long>(std::min(traces.definition->first, order.size())),
                         traces.definition->second);
        });
}

} // namespace

TableColumnOperations::TableColumnOperations(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

bool TableColumnOperations::hasCustomColumn(const std::string& name) const {
    return holds(env_.session->customColumns.get(), name, &CustomColumn::name);
}

// Logs the text and shows it; the severity picks the tint, and anything but error or success gets
// the blue one.
void TableColumnOperations::toast(const ToastText& text, const QString& icon, DiagnosticSeverity severity) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, text.logText());
    const QString tint = severity == DiagnosticSeverity::error     ? QStringLiteral("ff5252")
                         : severity == DiagnosticSeverity::success ? QStringLiteral("5adc8c")
                                                                   : QStringLiteral("2979ff");
    emit env_.session->toastRequested(text, icon, tint);
}

// The technical error goes to the log alone, while the user sees the given text.
void TableColumnOperations::fail(const char* logLine, const std::string& error, const ToastText& text) {
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, std::string(logLine) + ": " + error);
    emit env_.session->toastRequested(text, QStringLiteral("exclamationmark.octagon.fill"), QStringLiteral("ff5252"));
}

// True means go ahead. The question is skipped when the user's setting turns it off, and also when
// the host gave no way to ask.
bool TableColumnOperations::ask(const ConfirmationText& text) const {
    if (env_.confirmBeforeDelete && !env_.confirmBeforeDelete()) return true;
    return !env_.confirm || env_.confirm(text);
}

// Hiding adds the key to the hidden set and leaves the order alone, so showing the column again
// usually finds it in its old place. The rest handles a key that the order no longer holds.
void TableColumnOperations::toggleColumnVisibility(const std::string& columnKey) {
    auto& table = *env_.tableData;
    if (!table.hiddenColumnKeys->contains(columnKey)) {
        table.hiddenColumnKeys.modify([&](auto& keys) { keys.insert(columnKey); });
        return;
    }
    table.hiddenColumnKeys.modify([&](auto& keys) { keys.erase(columnKey); });
    if (holds(table.columnOrder.get(), columnKey, &TableColumnDef::id)) return;
    // Put back where the default order has it: after the last column that precedes it there.
    const auto defaults = defaultTableColumns();
    const auto it = std::ranges::find(defaults, columnKey, &TableColumnDef::id);
    // A key outside the defaults is taken to be a layer column, and its definition is built from
    // the key.
    const TableColumnDef def = it != defaults.end() ? *it : layerColumnDef(layerTypeOfKey(columnKey));
    // With defaults A B C D and the order A D X, showing C finds A but not B, so C goes in after
    // A: A C D X. When no earlier default column is present, or the key is not a default one, it
    // is appended at the end.
    table.columnOrder.modify([&](auto& order) {
        auto at = order.end();
        if (it != defaults.end())
            for (auto before = defaults.begin(); before != it; ++before)
                if (auto found = std::ranges::find(order, before->id, &TableColumnDef::id); found != order.end())
                    at = found + 1;
        order.insert(at, def);
    });
}

// Empties the column for the current game and keeps the column itself. Returns false with nothing
// changed when there is no game or database, when the user declines, or when the write fails.
bool TableColumnOperations::clearColumnData(const std::string& columnName) {
    const auto gameId = env_.currentGameId();
    if (!gameId || !hasDatabase()) return false;
    if (!ask({AppLanguage::string("Clear \u201C%@\u201D?", std::nullopt, {columnName}),
              AppLanguage::string("This removes every value in this column for this game. You can undo it with Ctrl+Z."),
              AppLanguage::string("Clear")}))
        return false;
    auto cleared = store().clearColumnCells(columnName, *gameId);
    if (!cleared) {
        fail("Failed to clear a column's data", cleared.error().message(),
             ToastText::key("Couldn't clear \u201C%@\u201D \u2014 nothing was changed", {columnName}));
        return false;
    }
    // An already empty column gets no undo step, as there would be nothing to bring back.
    if (env_.undoStack && !cleared->layers.empty()) {
        // The undo stack can hold the closures longer than this object lives; the guarded pointer
        // turns null then and the step reports failure.
        QPointer<TableColumnOperations> self(this);
        std::vector<std::string> ids;
        for (const Layer& layer : cleared->layers) ids.push_back(layer.id);
        // Undo restores the snapshot of what was removed. Redo deletes those same layers by id
        // instead of clearing the column again, so values added by other means are not swept away.
        env_.undoStack->registerStep(
            AppLanguage::string("Clear %@", std::nullopt, {columnName}),
            [self, snapshot = *cleared] {
                if (!self || !self->hasDatabase() || !self->store().restoreColumn(snapshot)) return false;
                self->env_.reload();
                return true;
            },
            [self, ids] {
                if (!self || !self->hasDatabase() || !self->store().deleteLayers(ids)) return false;
                self->env_.reload();
                return true;
            });
    }
    env_.reload();
    return true;
}

// Removes a column's name from the state in memory: hidden set, sort stack, sort mode, column
// order and cell colours. It does not write to the store, and a name without traces is harmless.
void TableColumnOperations::dropTraces(const std::string& name) {
    auto& table = *env_.tableData;
    const std::string key = layerColumnKey(name);
    table.hiddenColumnKeys.modify([&](auto& keys) { keys.erase(key); });
    const PlaybackTableColumn column{PlaybackTableColumn::Kind::layerType, name};
    if (holds(table.sortStack.get(), column, &MomentsTableData::SortKey::first))
        table.sortStack.modify([&](auto& stack) { std::erase_if(stack, [&](const auto& e) { return e.first == column; }); });
    env_.session->columnSortModes.modify([&](auto& modes) { modes.erase("layer_" + name); });
    table.columnOrder.modify([&](auto& order) { std::erase_if(order, [&](const auto& d) { return d.id == key; }); });
    table.cellTextColors.modify([&](auto& colours) {
        // The colours are nested by moment and then by column key, so each moment's map has to be
        // visited.
        for (auto& [moment, byKey] : colours) byKey.erase(key);
    });
}

// Order matters: ask, save the traces, delete from the store, then forget the column in memory. A
// name that is not a custom column is refused before the question is asked.
bool TableColumnOperations::deleteCustomColumn(const std::string& columnName) {
    const auto gameId = env_.currentGameId();
    if (!gameId || !hasDatabase()) return false;
    const auto& columns = env_.session->customColumns.get();
    const auto found = std::ranges::find(columns, columnName, &CustomColumn::name);
    if (found == columns.end()) return false;
    // A copy, because found points into the list from which removeFromSession erases the column.
    const CustomColumn column = *found;
    if (!ask({AppLanguage::string("Delete the column \u201C%@\u201D?", std::nullopt, {columnName}),
              AppLanguage::string("Its values in this game go with it. You can undo it with Ctrl+Z."),
              AppLanguage::string("Delete")}))
        return false;
    // Taken before anything is dropped, since the undo closure needs the state as it was.
    const ColumnTraces traces = tracesOf(*env_.tableData, *env_.session, columnName);
    auto deleted = store().deleteColumn(column.id, *gameId);
    if (!deleted) {
        fail("Failed to delete a custom column", deleted.error().message(),
             ToastText::key("Couldn't delete \u201C%@\u201D \u2014 nothing was changed", {columnName}));
        return false;
    }
    // Takes the object as a parameter instead of capturing this, so the redo closure can keep a
    // copy and run it on the object its guarded pointer has just checked.
    auto removeFromSession = [](TableColumnOperations& ops, const std::string& name) {
        ops.env_.session->customColumns.modify(
            [&](auto& list) { std::erase_if(list, [&](const CustomColumn& c) { return c.name == name; }); });
        ops.dropTraces(name);
    };
    removeFromSession(*this, columnName);
    if (env_.undoStack) {
        QPointer<TableColumnOperations> self(this);
        env_.undoStack->registerStep(
            AppLanguage::string("Delete Column"),
            [self, snapshot = *deleted, traces] {
                if (!self || !self->hasDatabase() || !self->store().restoreColumn(snapshot)) return false;
                // The column returns to the end of the custom column list; its place in the
                // table's order comes from the traces.
                self->env_.session->customColumns.modify([&](auto& list) { list.push_back(*snapshot.column); });
                restoreTraces(*self->env_.tableData, *self->env_.session, snapshot.column->name, traces);
                self->env_.reload();
                return true;
            },
            [self, gameId = *gameId, column, traces, removeFromSession] {
                // Redo deletes by the column's id, so it depends on the undo having restored the
                // column under that same id.
                if (!self || !self->hasDatabase() || !self->store().deleteColumn(column.id, gameId))
                    return false;
                removeFromSession(*self, column.name);
                self->env_.reload();
                return true;
            });
    }
    env_.reload();
    return true;
}

// Moves a column's traces from one key to the other and keeps their places: the order and the sort
// stack are edited within their entries, not removed and added again. It serves the rename, its
// undo and its redo, and expects the store to have been changed already.
void TableColumnOperations::renameTraces(const std::string& from, const std::string& to) {
    auto& table = *env_.tableData;
    const std::string oldKey = layerColumnKey(from), newKey = layerColumnKey(to);
    env_.session->customColumns.modify([&](auto& list) {
        for (CustomColumn& c : list)
            if (c.name == from) c.name = to;
    });
    table.columnOrder.modify([&](auto& order) {
        for (TableColumnDef& def : order)
            if (def.id == oldKey) def.id = newKey;
    });
    if (table.hiddenColumnKeys->contains(oldKey))
        table.hiddenColumnKeys.modify([&](auto& keys) {
            keys.erase(oldKey);
            keys.insert(newKey);
        });
    const PlaybackTableColumn oldColumn{PlaybackTableColumn::Kind::layerType, from};
    if (holds(table.sortStack.get(), oldColumn, &MomentsTableData::SortKey::first))
        table.sortStack.modify([&](auto& stack) {
            for (auto& entry : stack)
                if (entry.first == oldColumn) entry.first.layerType = to;
        });
    if (const auto it = env_.session->columnSortModes->find("layer_" + from); it != env_.session->columnSortModes->end()) {
        // The mode is copied out first because the erase below invalidates the iterator.
        const ColumnSortMode mode = it->second;
        env_.session->columnSortModes.modify([&](auto& modes) {
            modes.erase("layer_" + from);
            modes["layer_" + to] = mode;
        });
    }
    // A colour found under the old key is taken out of the map and stored under the new one,
    // replacing a colour that was already there. Moments without the old key are left as they are.
    table.cellTextColors.modify([&](auto& colours) {
        for (auto& [moment, byKey] : colours)
            if (auto node = byKey.extract(oldKey)) {
                node.key() = newKey;
                byKey.insert_or_assign(newKey, node.mapped());
            }
    });
}

bool TableColumnOperations::renameColumn(const std::string& oldName, const std::string& newText) {
    const auto gameId = env_.currentGameId();
    if (!gameId || !hasDatabase()) return false;
    const auto& columns = env_.session->customColumns.get();
    const auto found = std::ranges::find(columns, oldName, &CustomColumn::name);
    if (found == columns.end()) return false;
    // The id stays the same through a rename, so undo and redo can find the column whatever its
    // current name is.
    const std::string columnId = found->id;
    // Trimming comes before the checks, so adding a space to the old name counts as no change and
    // nothing is written.
    const std::string name = trimmed(newText);
    if (name.empty() || name == oldName) return false;
    if (auto renamed = store().renameColumn(columnId, name, *gameId); !renamed) {
        fail("Failed to rename a custom column", renamed.error().message(),
             ToastText::key("Couldn't rename \u201C%@\u201D \u2014 nothing was changed", {oldName}));
        return false;
    }
    renameTraces(oldName, name);
    if (env_.undoStack) {
        QPointer<TableColumnOperations> self(this);
        // One closure serves both directions: undo calls it from the new name to the old, redo
        // from the old to the new. It stores first and moves the traces only if that worked.
        auto rename = [self, columnId, gameId = *gameId](const std::string& from, const std::string& to) {
            if (!self || !self->hasDatabase() || !self->store().renameColumn(columnId, to, gameId))
                return false;
            self->renameTraces(from, to);
            self->env_.reload();
            return true;
        };
        env_.undoStack->registerStep(
            AppLanguage::string("Rename Column"), [rename, oldName, name] { return rename(name, oldName); },
            [rename, oldName, name] { return rename(oldName, name); });
    }
    env_.reload();
    return true;
}

// Writes one cell's colour and then mirrors it in the map, with no reload and no undo step.
bool TableColumnOperations::applyCellColor(const std::string& momentId, const std::string& columnKey,
                                           const std::string& colorHex) {
    if (!hasDatabase()) return false;
    if (auto written = store().setCellTextColor(momentId, columnKey, colorHex); !written) {
        fail("Failed to colour a cell", written.error().message(), ToastText::key("Couldn't change the cell's colour"));
        return false;
    }
    // Creates the moment's inner map when this is its first coloured cell.
    env_.tableData->cellTextColors.modify([&](auto& colours) { colours[momentId][columnKey] = colorHex; });
    return true;
}

bool TableColumnOperations::clearCellColor(const std::string& momentId, const std::string& columnKey) {
    if (!hasDatabase()) return false;
    if (auto cleared = store().clearCellTextColor(momentId, columnKey); !cleared) {
        fail("Failed to reset a cell's colour", cleared.error().message(),
             ToastText::key("Couldn't change the cell's colour"));
        return false;
    }
    env_.tableData->cellTextColors.modify([&](auto& colours) {
        // Looks the moment up with find, because operator[] would add an empty entry for a moment
        // without colours.
        if (auto it = colours.find(momentId); it != colours.end()) it->second.erase(columnKey);
    });
    return true;
}

void TableColumnOperations::applyColumnColor(const std::string& columnKey, const std::string& colorHex) {
    colourColumn(columnKey, colorHex);
}

void TableColumnOperations::resetColumnColor(const std::string& columnKey) { colourColumn(columnKey, std::nullopt); }

// The transaction runs on a worker; the map and the toast change back on the main thread, and
// only after the write succeeded.
void TableColumnOperations::colourColumn(const std::string& columnKey, const std::optional<std::string>& colorHex) {
    const MomentStore moments = store();
    if (!moments) return;
    std::vector<std::string> ids;
    ids.reserve(env_.session->allMoments->size());
    // Gathered on the calling thread, so the worker does not read the session. The ids come from
    // all the session's moments, not just the rows the filter lets through.
    for (const Moment& moment : env_.session->allMoments.get()) ids.push_back(moment.id);
    QPointer<TableColumnOperations> self(this);
    (void)QtConcurrent::run([self, moments, ids = std::move(ids), columnKey, colorHex]() mutable {
        auto result = colorHex ? moments.setCellTextColors(ids, columnKey, *colorHex)
                               : moments.clearCellTextColors(ids, columnKey);
        // The application object is the context because it lives on the main thread and this
        // object may be gone by now; self is checked inside the callback, back on that thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, ids = std::move(ids), columnKey, colorHex, result = std::move(result)] {
                if (!self) return;
                if (!result) {
                    self->fail(colorHex ? "Failed to colour a column" : "Failed to reset a column's colours",
                               result.error().message(), ToastText::key("Couldn't change the column's colour"));
                } else {
                    self->env_.tableData->cellTextColors.modify([&](auto& colours) {
                        for (const std::string& id : ids) {
                            // Setting creates missing entries, while a reset touches just the
                            // moments that have one.
                            if (colorHex) colours[id][columnKey] = *colorHex;
                            else if (auto it = colours.find(id); it != colours.end()) it->second.erase(columnKey);
                        }
                    });
                    // The count comes from the store's result, not from the number of ids sent.
                    const auto n = static_cast<long long>(*result);
                    self->toast(colorHex ? ToastText::key("Applied color to %lld cells", {n})
                                         : ToastText::key("Reset %lld cells to default", {n}),
                                QStringLiteral("paintbrush.fill"), DiagnosticSeverity::info);
                }
                // Emitted after success and failure alike, so a listener waiting for the end of
                // the work hears of both.
                emit self->finished();
            },
            Qt::QueuedConnection);
    });
}

} // namespace vantorel
