/*
 * Carries out the playlist commands of a screen: it changes the manager's data, then has the
 * screen refresh through the callbacks in screen_. Those callbacks are called without a check, so
 * the screen has to fill them all in. Renaming and changing the purpose share storeEdit, which
 * reads the manager's list back before it registers an undo step; undo and redo return through
 * applySnapshot. Dialogs, file panels and undo steps can outlast the call that made them, so their
 * closures hold copies of the data and guard against the library being gone.
 */
#include "screens/playlists/PlaylistLibrary.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/PlaylistRowRules.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "services/WindowUndoStack.h"
#include "state/NavigationState.h"
#include "ui/Alerts.h"
#include "window/PlaylistFileImportRun.h"
#include "window/ProjectContext.h"

namespace vantorel {

// As a child of `view` the library is deleted with it. `undo` may be null, and registerUndo then
// does nothing.
PlaylistLibrary::PlaylistLibrary(ProjectContext& context, NavigationState& navigation, PlaylistManager& manager,
                                 WindowUndoStack* undo, QWidget* view, Screen screen)
    : QObject(view), context_(context), navigation_(navigation), manager_(manager), undo_(undo), view_(view),
      screen_(std::move(screen)) {}

// Gives back a copy, which stays valid when the manager's list is replaced or edited later.
std::optional<Playlist> PlaylistLibrary::storedPlaylist(const std::string& id) const {
    for (const Playlist& p : manager_.playlists.get())
        if (p.id == id) return p;
    return std::nullopt;
}

void PlaylistLibrary::reloadPlaylists() {
    // Without a project the list stays as it is, but the screen is refreshed all the same.
    if (const auto id = screen_.projectId()) manager_.playlists = manager_.loadPlaylists(*id);
    screen_.refresh();
}

void PlaylistLibrary::createPlaylist(const std::string& name, PlaylistPurpose purpose, PlaylistType type,
                                     const std::optional<std::string>& description) {
    const auto project = screen_.projectId();
    if (!project) return;
    if (const auto made = manager_.createPlaylist(*project, name, purpose, type, description, std::nullopt)) {
        // The manager may have listed the new playlist already; adding it unchecked would show it
        // twice.
        if (!storedPlaylist(made->id)) manager_.playlists.modify([&](auto& l) { l.push_back(*made); });
        screen_.selectPlaylist(*made);
        screen_.toast(localized("Created “%@”", {made->name}), false);
    }
}

void PlaylistLibrary::renamePlaylist(const Playlist& playlist, const std::string& name) {
    // Both lambdas capture by reference, which works because storeEdit calls them before it
    // returns and keeps neither.
    storeEdit(
        localized("Rename Playlist"), playlist, [&](Playlist& p) { p.name = name; },
        [&](const Playlist& stored) { return stored.name == name; });
}

void PlaylistLibrary::changePurpose(const Playlist& playlist, PlaylistPurpose purpose) {
    storeEdit(
        localized("Change Purpose"), playlist, [&](Playlist& p) { p.purpose = purpose; },
        [&](const Playlist& stored) { return stored.purpose == purpose; });
}

void PlaylistLibrary::storeEdit(const QString& undoTitle, const Playlist& before, const std::function<void(Playlist&)>& edit,
                                const std::function<bool(const Playlist&)>& kept) {
    // The edit is made to a copy, so `before` stays as the state that undo goes back to.
    Playlist after = before;
    edit(after);
    after.modifiedAt = Date::now();
    manager_.updatePlaylist(after);
    // Only a stored edit is worth undoing; a failed one was reported by the manager.
    if (const auto stored = storedPlaylist(before.id); stored && kept(*stored)) registerUndo(undoTitle, before, after);
    screen_.refresh();
}

void PlaylistLibrary::deletePlaylist(const Playlist& playlist) {
    // The question is asked only while the setting wants deletions confirmed.
    if (SettingsManager::shared().confirmBeforeDelete()) {
        Alert alert;
        alert.title = localized("Delete Playlist");
        alert.text = localized("Are you sure you want to delete \"%@\"? This action cannot be undone.", {playlist.name});
        alert.style = Alert::Style::warning;
        alert.buttons = {localized("Delete"), localized("Cancel")};
        // Numbers are positions in `buttons`: 1 makes Cancel the default, and any answer but 0,
        // Delete, leaves the playlist alone.
        alert.defaultButton = 1;
        alert.parent = view_;
        if (Alerts::present(alert) != 0) return;
    }
    // Read before the deletion, which can change the manager's current playlist.
    const bool wasCurrent = manager_.currentPlaylist.get() && manager_.currentPlaylist.get()->id == playlist.id;
    if (wasCurrent) screen_.leaveCustomItem();
    manager_.deletePlaylist(playlist.id);
    if (wasCurrent) {
        // Selection, watched clip and player belong to the open playlist, so deleting another one
        // leaves playback running.
        manager_.selectedClipIndex = std::nullopt;
        screen_.forgetWatchedClip();
        context_.playerManager().pause();
    }
    screen_.refresh();
}

void PlaylistLibrary::askToRenamePlaylist(const Playlist& playlist) {
    auto* dialog = new QInputDialog(view_);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(localized("Rename Playlist"));
    dialog->setLabelText(localized("Enter a new name for \"%@\"", {playlist.name}));
    dialog->setTextValue(QString::fromStdString(playlist.name));
    dialog->setOkButtonText(localized("Rename"));
    if (auto* field = dialog->findChild<QLineEdit*>()) field->setPlaceholderText(localized("Playlist name"));
    // The playlist is captured by value because the caller's reference may be gone when the user
    // answers. With `this` as context, the connection ends with the library.
    connect(dialog, &QInputDialog::textValueSelected, this, [this, playlist](const QString& text) {
        const std::string name = PlaylistScreenRules::trimmed(text.toStdString());
        // An empty or unchanged name stores nothing and so leaves no undo step.
        if (!name.empty() && name != playlist.name) renamePlaylist(playlist, name);
    });
    dialog->open();
}

void PlaylistLibrary::askToConvertPlaylist(const Playlist& playlist, PlaylistType to) {
    if (playlist.playlistType == to) return;
    Alert alert;
    alert.title = localized("Convert Playlist Type");
    alert.text = localized(PlaylistRowRules::convertTypeMessage(to));
    alert.buttons = {localized("Convert"), localized("Cancel")};
    alert.defaultButton = 1;
    alert.parent = view_;
    if (Alerts::present(alert) == 0) convertPlaylist(playlist, to);
}

void PlaylistLibrary::convertPlaylist(const Playlist& playlist, PlaylistType to) {
    // Checked here as well as in askToConvertPlaylist, since this method can be called directly.
    if (playlist.playlistType == to) return;
    manager_.setPlaylistType(playlist, to);
    screen_.refresh();
}

void PlaylistLibrary::importPlaylistFile() {
    const auto project = navigation_.currentProject();
    if (!project) return;
    FilePanel panel;
    panel.message = localized("Select a .vantorel-playlist file to import");
    // The file panel picks files only: a bundle folder is chosen by the manifest inside it.
    panel.nameFilters = {localized("Vantorel Playlist") + QStringLiteral(" (*.vantorel-playlist *.json)")};
    panel.parent = view_;
    QPointer<PlaylistLibrary> self(this);
    // The project id is copied now, so the file goes into the project that was open when the panel
    // appeared, even if the user has moved on.
    FilePanels::present(panel, [self, projectId = project->id](std::optional<std::filesystem::path> url) {
        // No path means that nothing was chosen; a null `self` means that the library went away
        // while the panel was open.
        if (!url || !self) return;
        PlaylistFileImportRun::start(*url, projectId, self->context_, [self](bool imported) {
            // The library can also go away during the import, so the guard is tested a second
            // time.
            if (self && imported) self->reloadPlaylists();
        });
    });
}

void PlaylistLibrary::registerUndo(const QString& title, const Playlist& before, const Playlist& after) {
    if (!undo_) return;
    // The changed date is left out on purpose of the comparison: storeEdit renews it each time,
    // and it alone would make every edit a step.
    if (before.clipIds == after.clipIds && before.name == after.name && before.purpose == after.purpose) return;
    QPointer<PlaylistLibrary> self(this);
    // Both states are captured whole and by value. The guard turns a step into a no-op if the
    // stack still holds it after the library is gone.
    undo_->registerUndo(
        title, [self, before] { if (self) self->applySnapshot(before); },
        [self, after] { if (self) self->applySnapshot(after); });
}

void PlaylistLibrary::applySnapshot(const Playlist& playlist) {
    manager_.updatePlaylist(playlist);
    // What gets loaded is the manager's own record, read back after the update, and not the
    // snapshot. If the playlist is no longer in the list, nothing is loaded.
    if (const auto stored = storedPlaylist(playlist.id)) manager_.loadPlaylist(*stored);
    screen_.refresh();
}

} // namespace vantorel
