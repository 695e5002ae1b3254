#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "records/Playlist.h"
#include "screens/playlists/PlaylistSelectorRequest.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantorel {

class PlaylistManager;

// The sheet through which moments go to a playlist: the user picks one of the project's playlists
// or creates one inline. It only chooses: the choice leaves through `onSelect`, and a playlist that
// already holds the moments is handed over only after "Add Again". It never closes itself; the
// caller closes it in `onSelect` and `onCancel`.
class PlaylistSelectorSheet final : public QDialog {
    Q_OBJECT
public:
    // `playlistManager` is used only to create a playlist; none: creating is refused.
    PlaylistSelectorSheet(PlaylistManager* playlistManager, const PlaylistSelectorRequest& request,
                          QWidget* parent = nullptr);
    ~PlaylistSelectorSheet() override;

    std::function<void(const Playlist&)> onSelect;
    std::function<void()> onCancel;

    const std::vector<Playlist>& playlists() const { return playlists_; }
    int64_t momentCount() const { return momentCount_; }
    // For tests: the sheet's state, and typing a new playlist's name.
    bool isCreatingNew() const { return isCreatingNew_; }
    PlaylistPurpose selectedPurpose() const { return selectedPurpose_; }
    const std::optional<Playlist>& pendingDuplicatePlaylist() const { return pendingDuplicatePlaylist_; }
    QMessageBox* duplicateAlert() const { return duplicateAlert_; }
    void setNewPlaylistName(const QString& name);

    // A row's click: hands the playlist over, or asks first when it already holds the moments.
    void choose(const std::string& playlistId);
    // The duplicate question's answer.
    void answerDuplicate(bool addAgain);
    void beginCreating();
    void goBack();
    void selectPurpose(PlaylistPurpose purpose);
    // Creates the named playlist and hands it over; nothing when the trimmed name is empty or the
    // manager could not create it.
    void createPlaylist();

    // The caller's close, after a choice or a cancel.
    void dismiss();

    // The spaces and tabs (not line breaks) at both ends taken off.
    static QString trimmedName(const QString& name);

protected:
    // Escape and the window's close button are a cancel.
    void reject() override;

private:
    QWidget* buildListPage();
    QWidget* buildCreatePage();
    QWidget* playlistRow(const Playlist& playlist);
    void restyleCreatePage();

    QPointer<PlaylistManager> playlistManager_;
    std::vector<Playlist> playlists_;
    std::string projectId_;
    std::optional<Moment> momentToAdd_;
    int64_t momentCount_ = 1;
    std::set<std::string> alreadyAddedPlaylistIds_;
    bool isCreatingNew_ = false;
    QString newPlaylistName_;
    PlaylistPurpose selectedPurpose_ = PlaylistPurpose::teaching;
    std::optional<Playlist> pendingDuplicatePlaylist_;

    QStackedWidget* pages_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QPushButton* createButton_ = nullptr;
    std::vector<std::pair<PlaylistPurpose, QPushButton*>> purposeChips_;
    QPointer<QMessageBox> duplicateAlert_;
};

} // namespace vantorel
