#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "records/Playlist.h"

class QWidget;

namespace vantorel {

class NavigationState;
class PlaylistManager;
class ProjectContext;
class WindowUndoStack;

// The library of the analysis's playlists on the playlist screen: loading them, and making,
// renaming, re-purposing, converting, deleting and importing one, with undo where it is offered.
class PlaylistLibrary final : public QObject {
    Q_OBJECT
public:
    // What the library asks of the screen that holds it.
    struct Screen {
        std::function<std::optional<std::string>()> projectId;
        std::function<void()> refresh;
        std::function<void(const Playlist&)> selectPlaylist;
        // The open playlist goes: the stage lets go of its slide or video, then of the clip it watched.
        std::function<void()> leaveCustomItem;
        std::function<void()> forgetWatchedClip;
        std::function<void(const QString& text, bool failure)> toast;
    };

    // `view` is the screen's widget: the library's questions sit over it.
    PlaylistLibrary(ProjectContext& context, NavigationState& navigation, PlaylistManager& manager,
                    WindowUndoStack* undo, QWidget* view, Screen screen);

    void reloadPlaylists();
    void createPlaylist(const std::string& name, PlaylistPurpose purpose, PlaylistType type,
                        const std::optional<std::string>& description);
    void renamePlaylist(const Playlist& playlist, const std::string& name);
    void changePurpose(const Playlist& playlist, PlaylistPurpose purpose);
    void deletePlaylist(const Playlist& playlist);
    // No undo step: converting back is the row's own question.
    void askToRenamePlaylist(const Playlist& playlist);
    // Asks first: a conversion copies or lets go of every clip's video.
    void askToConvertPlaylist(const Playlist& playlist, PlaylistType to);
    void convertPlaylist(const Playlist& playlist, PlaylistType to);
    // Asks for a playlist file and imports it as a new playlist of the analysis, off the main thread.
    void importPlaylistFile();

    // The loaded playlist with the id; none when the library holds none.
    std::optional<Playlist> storedPlaylist(const std::string& id) const;
    // An undo step between two states of a playlist; none when nothing the user sees changed.
    void registerUndo(const QString& title, const Playlist& before, const Playlist& after);

private:
    // Stores `edit` made to the playlist, with an undo step once the store holds what `kept` checks.
    void storeEdit(const QString& undoTitle, const Playlist& before, const std::function<void(Playlist&)>& edit,
                   const std::function<bool(const Playlist&)>& kept);
    void applySnapshot(const Playlist& playlist);

    ProjectContext& context_;
    NavigationState& navigation_;
    PlaylistManager& manager_;
    WindowUndoStack* undo_;
    QWidget* view_;
    Screen screen_;
};

} // namespace vantorel
