#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include "records/Moment.h"
#include "records/Playlist.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vantorel {

class NavigationState;
class ProjectContext;
class SorterScreenState;

// The sorter's table over the window's sorter state: the rows its rules keep, in their order.
class SorterTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { selectionColumn, momentColumn, startTimeColumn, durationColumn, notesColumn, actionsColumn, columnCount_ };

    explicit SorterTableModel(SorterScreenState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const Moment* moment(int row) const;
    void refresh();

private:
    SorterScreenState& state_;
    std::vector<size_t> rows_;
};

// The sorter screen: a game's moments in a sortable, searchable table, picked in bulk to go to a
// playlist or a SportsCode XML file, starred and played in the window's players.
class SorterView final : public QWidget {
    Q_OBJECT
public:
    SorterView(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);

    SorterScreenState& state() const { return state_; }
    SorterTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    QLineEdit* searchField() const { return search_; } // for tests
    QLabel* selectionCount() const { return count_; } // for tests
    QPushButton* addToPlaylistButton() const { return addButton_; } // for tests
    QPushButton* exportButton() const { return exportButton_; }
    const std::optional<std::pair<std::vector<Moment>, Playlist>>& pendingDuplicateAdd() const { return pending_; } // for tests

    void loadMoments();
    void loadPlaylists();
    bool allSelected() const;
    void toggleSelection(const std::string& momentId);
    void toggleSelectAll();
    void selectSortColumn(int column);
    void toggleStar(const std::string& momentId);
    void setStarColor(const std::optional<std::string>& hex, const std::string& momentId);
    void playMoment(const Moment& moment);
    // Adds the selected moments (database order) to the playlist; moments it already holds wait
    // for the "Already in Playlist" answer.
    void addSelectedMoments(const Playlist& playlist);
    void confirmAddAgain();
    void cancelAddAgain();
    // The project's playlists over the Add to Playlist button; a pick adds the selection to it.
    void showAddToPlaylist();
    QWidget* playlistPicker() const { return picker_; } // for tests
    // The selected moments as a SportsCode XML file, through the export jobs.
    void exportSelected();
    QString duplicateMessage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void stateChanged();
    void askAboutDuplicates();
    std::vector<Moment> selectedMoments() const;

    ProjectContext& context_;
    NavigationState& navigation_;
    SorterScreenState& state_;
    SorterTableModel* model_;
    QTableView* table_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    std::vector<Playlist> playlists_;
    QPointer<QWidget> picker_;
    std::optional<std::pair<std::vector<Moment>, Playlist>> pending_;
    uint64_t shownRevision_ = ~0ull;
};

} // namespace vantorel
