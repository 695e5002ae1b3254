#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "engines/tagging/MomentStore.h"
#include "support/DiagnosticEvent.h"
#include "screens/playback/table/TableRules.h"
#include "ui/GlobalToast.h"

namespace vantorel {

class MomentsTableData;
class PlaybackSession;
class WindowUndoStack;

// What both moments tables (docked and popped out) and the "Configure Columns" dialog do to
// whole columns: hide and show, rename, delete, clear, colour and reset a custom or layer
// column, and colour one cell. Each change that writes asks first where it destroys data, is one
// undo step, carries or removes the column's traces (hidden key, sort entry, sort mode, cell
// colours) and tells a failure instead of changing nothing silently. Main thread only; the column
// colouring transaction runs on a worker.
class TableColumnOperations : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // The window's moments, which follow its analysis; none: nothing to write.
        const MomentStore* moments = nullptr;
        PlaybackSession* session = nullptr;
        MomentsTableData* tableData = nullptr;
        WindowUndoStack* undoStack = nullptr; // none: nothing is registered
        std::function<std::optional<std::string>()> currentGameId;
        std::function<bool()> confirmBeforeDelete;
        // Asks the user; true to go ahead.
        std::function<bool(const ConfirmationText&)> confirm;
        // Re-reads the game's moments, caches and rows.
        std::function<void()> reload;
        // Re-orders the rows after a change of sort stack or modes.
        std::function<void()> resort;
    };

    explicit TableColumnOperations(Environment environment, QObject* parent = nullptr);

    bool hasCustomColumn(const std::string& name) const;
    // Hides a shown column; a hidden one is shown again (put back at its default place when
    // the order no longer holds it).
    void toggleColumnVisibility(const std::string& columnKey);

    // Deletes exactly the layers the column shows in the current game, after asking.
    bool clearColumnData(const std::string& columnName);
    // Deletes a custom column, what it shows and its colours, after asking.
    bool deleteCustomColumn(const std::string& columnName);
    // Renames a custom column (trimmed; empty or unchanged text changes nothing); the column keeps
    // its place, widths, colours, sort entry, sort mode and hidden state.
    bool renameColumn(const std::string& oldName, const std::string& newText);

    // Every cell of the column, hidden moments included; a toast when done. Async: `finished`
    // fires once the result is applied.
    void applyColumnColor(const std::string& columnKey, const std::string& colorHex);
    void resetColumnColor(const std::string& columnKey);
    bool applyCellColor(const std::string& momentId, const std::string& columnKey, const std::string& colorHex);
    bool clearCellColor(const std::string& momentId, const std::string& columnKey);

signals:
    void finished();

private:
    MomentStore store() const { return env_.moments ? *env_.moments : MomentStore(nullptr); }
    bool hasDatabase() const { return static_cast<bool>(store()); }
    void toast(const ToastText& text, const QString& icon, DiagnosticSeverity severity);
    void fail(const char* logLine, const std::string& error, const ToastText& text);
    bool ask(const ConfirmationText& text) const;
    void renameTraces(const std::string& from, const std::string& to);
    void dropTraces(const std::string& name);
    void colourColumn(const std::string& columnKey, const std::optional<std::string>& colorHex);

    Environment env_;
};

} // namespace vantorel
