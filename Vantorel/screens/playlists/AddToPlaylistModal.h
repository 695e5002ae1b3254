#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "playlist/PlaylistAddCounts.h"
#include "records/Clip.h"
#include "records/Playlist.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class PlaylistManager;
class PlaylistStore;

// The card in which clips go to a playlist of the open project: an existing one from the list
// (playlists that already hold every clip are marked and asked about first) or a new one made
// with a name and a purpose. It closes itself after anything was added and hands the outcome to
// its presenter.
class AddToPlaylistModal final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::vector<Clip> clips;
        std::string projectId;
        std::optional<std::string> rosterPlayerId;
        std::function<void(const PlaylistAddCounts&, const std::string& playlistName)> onSuccess;
        std::function<void()> onClose; // the presenter's flag goes false
    };
    // `playlists` must outlive the card.
    AddToPlaylistModal(const PlaylistStore& playlists, PlaylistManager& manager, Inputs inputs,
                       QWidget* parent = nullptr);
    ~AddToPlaylistModal() override;

    // Shows the card over `host` (a dimmed area whose click closes it); `closed` runs once when it goes.
    static AddToPlaylistModal* present(QWidget* host, const PlaylistStore& playlists, PlaylistManager& manager,
                                       Inputs inputs, std::function<void()> closed);

    // ---- State ----
    bool isLoading() const { return isLoading_; }
    // For tests: the card's state as the user sees it.
    bool isCreatingNew() const { return isCreatingNew_; }
    const std::set<std::string>& addedPlaylistIds() const { return addedPlaylistIds_; }
    const std::optional<Playlist>& pendingDuplicatePlaylist() const { return pendingDuplicatePlaylist_; }
    bool showsDuplicateAlert() const { return showDuplicateAlert_; }
    QMessageBox* duplicateAlert() const { return duplicateAlert_; }
    PlaylistPurpose selectedPurpose() const { return selectedPurpose_; }
    const std::optional<std::string>& hoveredPlaylistId() const { return hoveredPlaylistId_; }
    QPushButton* createButton() const { return createButton_; }
    const std::vector<Playlist>& playlists() const { return playlists_; }
    QLineEdit* nameField() const { return nameField_; }
    QString summaryTitle() const;
    std::string totalDurationText() const;
    QString duplicateMessage() const;

    // ---- Actions ----
    void beginLoading();
    void loadExistingPlaylists();
    // A row's click: adds, or asks first when the playlist already holds every clip.
    void addToPlaylist(const std::string& playlistId);
    // Whether the card closed.
    bool finishAdd(const PlaylistAddCounts& counts, const Playlist& playlist);
    void addAgain();
    void cancelDuplicate();
    void startCreatingNew();
    void goBack();
    void selectPurpose(PlaylistPurpose purpose);
    void setHovered(const std::optional<std::string>& playlistId);
    void createAndAdd();
    void close();

    // Spaces, tabs and the other space separators off both ends; line breaks stay.
    static QString trimmedName(const QString& name);

private:
    void buildCard();
    QWidget* buildListPage();
    QWidget* buildCreatePage();
    QWidget* playlistRow(const Playlist& playlist);
    void restyleRows();
    void restyleCreatePage();
    void showDuplicateQuestion();

    const PlaylistStore& store_;
    QPointer<PlaylistManager> manager_;
    Inputs inputs_;
    std::vector<Playlist> playlists_;
    bool isCreatingNew_ = false;
    QString newPlaylistName_;
    PlaylistPurpose selectedPurpose_ = PlaylistPurpose::teaching;
    bool isLoading_ = true;
    std::optional<std::string> hoveredPlaylistId_;
    bool showDuplicateAlert_ = false;
    std::set<std::string> addedPlaylistIds_;
    std::optional<Playlist> pendingDuplicatePlaylist_;
    bool closed_ = false;

    QStackedWidget* body_ = nullptr;
    QWidget* listPage_ = nullptr;
    QVBoxLayout* listHolder_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QPushButton* createButton_ = nullptr;
    std::vector<std::pair<PlaylistPurpose, QToolButton*>> purposeChips_;
    std::vector<std::pair<std::string, QPushButton*>> rows_;
    QPointer<QMessageBox> duplicateAlert_;
};

} // namespace vantorel
