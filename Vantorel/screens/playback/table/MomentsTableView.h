#pragma once

#include <functional>

#include <optional>
#include <set>
#include <string>

#include <QPointer>
#include <QWidget>

#include "engines/tagging/MomentAlignment.h"
#include "screens/playback/table/MomentNoteCell.h"
#include "screens/playback/table/MomentTableRows.h"
#include "screens/playback/table/TableCellEditor.h"
#include "screens/timeline/DoubleClickWindow.h"

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace vantorel {

class FloatingPanelBridge;
class MomentCellDelegate;
class MomentTableGutter;
class MomentTableHeader;
class MomentTableModel;
class MomentsEmptyState;
class MomentsTableData;
class PlaybackSelection;
class PlaybackSession;

// The moments table: one QTableView over one model of row data, a header that sorts, resizes,
// reorders and offers each column's menu, a gutter pinned at the left with row numbers and stars,
// and in-place editors for layer and notes cells. The docked table of the playback screen and the
// popped-out "Moments" window are two of these over the same shared objects; everything they
// change goes through the window's panel bridge.
class MomentsTableView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { docked, poppedOut };

    MomentsTableView(Kind kind, MomentsTableData& tableData, PlaybackSelection& selection, PlaybackSession& session,
                     FloatingPanelBridge& bridge, QWidget* parent = nullptr);
    ~MomentsTableView() override;

    Kind kind() const { return kind_; }
    QTableView* tableView() const { return view_; }
    MomentTableModel* model() const { return model_; }
    MomentTableHeader* header() const { return header_; }
    MomentCellDelegate* delegate() const { return delegate_; }
    // For tests: the whole-note popover while it is open; the bar's button, title and search.
    MomentWholeNote* wholeNote() const { return wholeNote_; }
    QToolButton* starredOnlyButton() const { return starFilter_; }
    // The header's corner over the row numbers: configure columns, "#" and the starred-first star.
    QWidget* gutterHeader() const { return gutterHeader_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* searchField() const { return search_; }
    // Shown in place of rows: "Loading moments..." or "No moments found"; empty when rows show.
    QString emptyText() const;
    // For tests: the cell edit under way; how many rows the last change redrew.
    const TableEditState& editState() const { return edits_; }
    int lastChangedRows() const { return lastChanged_; }

    // Stops following the shared objects (the window is going; they may go first).
    void detach();
    // Rebuilds every row's data; only rows that changed are drawn again.
    void rebuild();
    // The same once the current batch of changes is over (many published values change at once).
    void rebuildSoon();
    // Brings the rows of these moments alone up to date when nothing else changed; otherwise
    // (or with a whole rebuild pending) every row.
    void rebuildRows(const std::set<std::string>& momentIds);

    // ---- Editing ----
    TableCellEditor cellEditor() const;
    void openCell(const Moment& moment, int columnIndex);
    std::optional<TableCellEdit> commitCellEdit(const std::optional<TableCellEdit::ID>& id = {});
    void cancelCellEdit();
    void moveCellEdit(bool backward);
    void editFirstCell();              // of the selected moment
    void moveToAdjacentCell(bool backward);
    bool isEditingCell() const { return edits_.editing.has_value(); }
    // The draft of the open cell is rewritten as the user types.
    void updateDraft(const TableCellEdit::Content& content);

    // ---- Header ----
    bool isCustomColumn(const std::string& name) const;
    void beginHeaderRename(const std::string& name);
    void commitHeaderRename(const std::string& text);
    void cancelHeaderRename();
    std::optional<std::string> renamingColumn() const { return renaming_; } // for tests

    // The column menus and the row menu, filled for the column or row (tests read them).
    void fillColumnMenu(class QMenu& menu, const std::string& columnKey);
    void fillRowMenu(class QMenu& menu, const Moment& clicked);

    // A click on a column's header: sorts; a double click on a custom column's header puts back
    // the order the first click changed and opens its rename instead.
    void headerClicked(int section, bool modified);

    void setPlayerPopover(const std::optional<std::string>& momentId);
    // Keyboard moves of the selection scroll the row into view; clicks never do.
    void revealSelectedRow();

    // ---- The docked panel's collapse and dock (the screen acts on them) ----
    std::function<void()> onToggleCollapsed, onToggleDock;
    // The team whose players the player popover offers: the screen's choice, else the analysis's
    // saved roster team; without it, the team chosen in this session.
    std::function<std::optional<std::string>()> chosenTeamId;
    // The docked row menu's "Align to Playhead", for a mode and the chosen moments' ids.
    std::function<void(MomentAlignment::Mode, const std::set<std::string>&)> onAlignToPlayhead;
    // Collapsed, only the bar's collapse and dock buttons and title show.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return collapsed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBar();
    void cellPressed(const QModelIndex& index, const QPoint& viewportPos);
    void showEditor();
    void showPlayerPopover();
    void showWholeNote(const QModelIndex& index);
    void showRowMenu(const QPoint& at);

    Kind kind_;
    MomentsTableData& tableData_;
    PlaybackSelection& selection_;
    PlaybackSession& session_;
    FloatingPanelBridge& bridge_;
    QTableView* view_ = nullptr;
    MomentTableModel* model_ = nullptr;
    MomentTableHeader* header_ = nullptr;
    MomentTableGutter* gutter_ = nullptr;
    QWidget* gutterHeader_ = nullptr;
    void placeGutterHeader();
    QLabel* title_ = nullptr;
    MomentsEmptyState* empty_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* starFilter_ = nullptr;
    // The docked bar: what collapsing hides, and the collapse button's state.
    std::vector<QWidget*> collapsible_;
    QToolButton* collapseButton_ = nullptr;
    bool collapsed_ = false;
    TableEditState edits_;
    std::optional<std::string> playerPopoverMomentId_;
    std::optional<std::string> renaming_;
    std::optional<std::string> lastSelectedId_;
    QPointer<QWidget> editorPopup_;
    QPointer<QWidget> playerPopup_;
    QPointer<MomentWholeNote> wholeNote_;
    MomentCellDelegate* delegate_ = nullptr;
    int lastChanged_ = 0;
    DoubleClickWindow<std::string> headerClicks_;
    std::optional<std::vector<MomentsTableData::SortKey>> sortStackBeforeHeaderClick_;
    bool rowsWrap_ = false;
    bool rebuilding_ = false;
    MomentTableRows rowsBuilder() const;
    std::set<std::string> editedRows() const;
    bool rebuildPending_ = false;
    // Moments replaced in place since the last rebuild, and whether the announcement now coming
    // is such a replacement.
    std::set<std::string> replacedRows_;
    bool replacing_ = false;
    // The selection the rows were last told of.
    std::optional<std::string> shownSelectionLead_;
    std::set<std::string> shownSelectionIds_;
    void refreshRowsSoon();
    void selectionChanged();
    bool detached_ = false;
};

} // namespace vantorel
