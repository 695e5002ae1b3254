#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include "screens/playlists/ClipPickerRules.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantorel {

class ClipPickerView;

// The clips of the chosen source that the search shows, for the picker's list.
class ClipPickerListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1, rowRole, startRole, tickedRole };
    explicit ClipPickerListModel(const ClipPickerView& picker, QObject* parent = nullptr);
    void reset();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ClipPickerView& picker_;
};

// Paints one clip row: tick box, star, title and subtitle, duration and (when shown) start.
class ClipPickerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ClipPickerRowDelegate(bool showsStart, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool showsStart_;
};

// The two-column clip picker: sources on the left, the chosen source's clips on the right with a
// search and a tick box per clip. It only picks: the host reads sources and clips, adds the
// ticked clips and closes it. "Copy from Playlist" and "Browse Clips" are two hosts of it.
class ClipPickerView final : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        std::string id;
        ClipPickerRow row;
        std::string startText; // shown only with `showsStart`
    };
    struct Host {
        std::function<std::vector<ClipPickerSource>()> loadSources;
        // Hands the source's clips, in display order, to `done` on the main thread; may answer at once.
        std::function<void(const std::string& sourceId, std::function<void(std::vector<Entry>)> done)> loadClips;
        // The ticked clips' ids in the source's order, and the source.
        std::function<void(const std::vector<std::string>& ids, const std::string& sourceId)> onAddClips;
        std::function<void()> onDismiss;
    };
    // What tells the two hosts apart; every text a localisation key.
    struct Options {
        const char* title = "Copy from Playlist";
        QString subtitle; // already in the chosen language; empty: none
        const char* sourcesCaption = "PLAYLISTS";
        const char* noSources = "No other playlists here yet"; // none: nothing shown
        const char* noSourceChosen = "Select a playlist to browse its clips";
        const char* noSourceSymbol = "list.clipboard";
        const char* prompt = "Select clips to add to the current playlist";
        bool offersStarredFilter = false;
        bool showsStart = false;
        bool hintsFilters = false; // "Try adjusting your filters" under "No clips found"
        // Add hands over only the ticked clips the search and filters show (the footer still
        // counts the hidden ones); otherwise every ticked clip of the source.
        bool addsOnlyShownClips = false;
    };
    ClipPickerView(Host host, Options options, QWidget* parent = nullptr);
    ~ClipPickerView() override;

    // ---- State ----
    const std::vector<ClipPickerSource>& otherPlaylists() const { return sources_; }
    const std::vector<Entry>& clipsForSelectedPlaylist() const { return entries_; }
    const std::optional<std::string>& selectedPlaylistId() const { return selectedSourceId_; }
    const std::set<std::string>& selectedClipIds() const { return selectedClipIds_; }
    const QString& searchText() const { return searchText_; }
    bool isLoading() const { return isLoading_; }
    // Positions in `clipsForSelectedPlaylist` of the clips the list shows.
    const std::vector<size_t>& filteredClips() const { return filtered_; }
    bool allFilteredSelected() const;
    // "No source", "loading", "nothing found" or the list, as the clips column shows it.
    enum class Content { noSource, loading, empty, list };
    Content content() const;
    QString statusText() const;
    QPushButton* addButton() const { return addButton_; }
    // For tests: the search field.
    QLineEdit* searchField() const { return searchField_; }
    QListView* list() const { return list_; }

    // ---- Actions ----
    // Coming on screen: the sources again, and the first chosen when none is.
    void appear();
    void selectSource(const std::string& id);
    void setSearchText(const QString& text);
    void setStarredOnly(bool on);
    void toggleSelection(const std::string& id);
    void toggleSelectAll();
    void addSelectedClips();
    void dismiss();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildSources();
    QWidget* buildClips();
    QWidget* buildFooter();
    void startLoading(const std::string& id);
    void refilter();
    void refreshSources();
    void refreshClips();
    void refreshFooter();

    Host host_;
    Options options_;
    std::vector<ClipPickerSource> sources_;
    std::vector<Entry> entries_;
    std::optional<std::string> selectedSourceId_;
    QString searchText_;
    std::set<std::string> selectedClipIds_;
    bool isLoading_ = false;
    bool starredOnly_ = false;
    std::vector<size_t> filtered_;
    std::vector<ClipPickerRow> rowsForSearch_;

    QVBoxLayout* sourceRows_ = nullptr;
    QStackedWidget* sourceStates_ = nullptr;
    QStackedWidget* clipStates_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* starButton_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QListView* list_ = nullptr;
    ClipPickerListModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* addButton_ = nullptr;
};

} // namespace vantorel
