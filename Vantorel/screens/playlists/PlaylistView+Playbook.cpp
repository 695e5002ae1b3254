/*
 * Copies clips or a whole playlist from the open project into a playbook, and builds the row menu
 * that offers this. The copying is done by the playlistImport of a playbook manager: the shared
 * one, or the one that recentPlaybook returns after opening the chosen playbook. The menu takes
 * one of three shapes, depending on whether a playbook is open, only recent ones are known, or
 * neither. A single clip's success is announced from a callback, so addClipToPlaybook may return
 * before the copy has ended.
 */
#include "screens/playlists/PlaylistView.h"

#include <QColor>
#include <QMenu>
#include <QPointer>

#include "engines/playbook/PlaybookManager.h"
#include "log/DiagnosticLog.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "playbook/PlaybookManifest.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/playlists/RowMenus.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/playlist/PlaylistStore.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/Symbols.h"
#include "ui/ToastManager.h"
#include "window/ProjectOpenRouter.h"
#include "window/ProjectContext.h"

namespace vantorel {

// A null into means the shared playbook manager. The result says whether the copy was started, not
// whether it succeeded: false comes back only when no project is open.
bool PlaylistView::addClipToPlaybook(const PlaylistClipWithMetadata& entry, const PlaybookPlaylistEntry& playlist,
                                     PlaybookManager* into) {
    // The playbook's copy needs the analysis the clip comes from; without one it would be cut from nothing.
    const auto& project = navigation_.currentProject();
    if (!project) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                           "clip not added to playbook: no analysis is open");
        toasts_->display(localized("Open an analysis to add its clips to a playbook."),
                         QStringLiteral("exclamationmark.octagon.fill"), QColor(QStringLiteral("#ff5252")));
        return false;
    }
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::blueprint, "adding clip to playbook playlist");
    toasts_->display(localized("Adding to “%@”…", {playlist.name}), QStringLiteral("square.and.arrow.up"),
                     QColor(QStringLiteral("#2979ff")));
    // The callback may run after this function has returned and even after the view is gone, so it
    // holds a guarded pointer and its own copies of both names.
    QPointer<PlaylistView> self(this);
    const std::string title = entry.displayTitle(), target = playlist.name;
    (into ? *into : playbooks()).playlistImport().addClipsFromProject(
        {entry}, project->id, playlist.id, &context_.database(), context_.projectBundle(),
        [self, title, target](bool added) {
            // A failed copy was reported by the playbook already; only a whole one is announced here.
            if (!self || !added) return;
            DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, "clip added to playbook playlist");
            self->toasts_->display(localized("Added “%1$@” to “%2$@”", {title, target}),
                                   QStringLiteral("checkmark.circle.fill"), QColor(QStringLiteral("#5adc8c")));
        });
    return true;
}

// Returns the manager that now has the playbook open, or null if it couldn't be opened. When the
// openPlaybook hook is set its answer is final, null included; the shared manager is used only
// without the hook.
PlaybookManager* PlaylistView::recentPlaybook(const std::filesystem::path& url) {
    if (openPlaybook) return openPlaybook(url);
    PlaybookManager& shared = playbooks();
    // The playbook window is brought up only after a successful open, so a failure leaves the
    // screen as it was.
    if (!shared.saving().openPlaybook(url)) return nullptr;
    if (showPlaybookWindow) showPlaybookWindow();
    return &shared;
}

void PlaylistView::addClipToRecentPlaybook(const PlaylistClipWithMetadata& entry, const std::filesystem::path& url) {
    // A playbook already open in a window takes the clip there: a second manager on the same
    // folder would save over what that window saves.
    PlaybookManager* into = recentPlaybook(url);
    // A recent playbook's menu entry names no playlist, so the clip goes to the first one. A
    // playbook without playlists takes nothing.
    if (into && !into->playlists->empty()) addClipToPlaybook(entry, into->playlists->front(), into);
}

void PlaylistView::addPlaylistToRecentPlaybook(const Playlist& playlist, const std::filesystem::path& url) {
    if (PlaybookManager* into = recentPlaybook(url)) addPlaylistToPlaybook(playlist, *into);
}

// Sends the clips with this playlist's overrides already merged in, along with its custom items.
void PlaylistView::addPlaylistToPlaybook(const Playlist& playlist, PlaybookManager& manager) {
    const PlaylistStore& store = context_.playlistStore();
    const auto clips = PlaylistEntryIdentity::clipsWithOverrides(store.getPlaylistClipsWithMetadata(playlist.clipIds),
                                                                 store.getPlaylistClipOverrides(playlist.id),
                                                                 playlist.clipIds);
    const auto customItems = store.getPlaylistCustomItems(playlist.id);
    const auto& project = navigation_.currentProject();
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::blueprint, "adding playlist to playbook");
    // The number counts clips only: a playlist of five clips and two slides announces 5.
    toasts_->display(localized("Adding %lld clips to the Playbook…", {static_cast<long long>(clips.size())}),
                     QStringLiteral("square.and.arrow.up"), QColor(QStringLiteral("#2979ff")));
    // Unlike the single-clip path, this one goes ahead without an open project and passes an empty
    // project id.
    manager.playlistImport().addPlaylistFromProject(playlist, clips, customItems, project ? project->id : std::string(), &context_.database(),
                                                    context_.projectBundle());
}

// Rows mix clips with slides and videos, so the row number has to be translated into a position
// among the clips. A row that gives no such position adds nothing to the menu.
void PlaylistView::addPlaybookMenu(QMenu& menu, int64_t row) {
    const auto index = PlaylistScreenRules::clipIndexForRow(manager_.orderedItems(), manager_.enrichedClips.get(), row);
    if (!index) return;
    // Copied, because the actions run when the user picks one, by which time the manager may have
    // reloaded its clips.
    const PlaylistClipWithMetadata entry = manager_.enrichedClips.get()[*index];
    const QIcon book = playlistMenuIcon(QStringLiteral("book"));
    PlaybookManager& shared = playbooks();
    const auto& recent = shared.recentPlaybooks.get();
    // Without a playbook open or one to reopen, the item opens the playbook window instead.
    if (!shared.currentPlaybook.get() && recent.empty()) {
        menu.addAction(book, localized("Add to Playbook…"), this, [this] {
            if (showPlaybookWindow) showPlaybookWindow();
        });
        return;
    }
    QMenu* into = menu.addMenu(book, localized("Add to Playbook"));
    if (shared.currentPlaybook.get()) {
        const auto& playlists = shared.playlists.get();
        // The disabled entry explains why the submenu has nothing to pick; without it the submenu
        // would open empty.
        if (playlists.empty()) into->addAction(localized("No Playlists in Playbook"))->setEnabled(false);
        for (const PlaybookPlaylistEntry& playlist : playlists)
            into->addAction(QString::fromStdString(playlist.name), this,
                            [this, entry, playlist] { addClipToPlaybook(entry, playlist); });
        // With a playbook open, its playlists are the only targets. Recent playbooks and browsing
        // are offered only when none is open.
        return;
    }
    // Each action takes its own copy of the url, since the list of recent playbooks can change
    // while the menu is open.
    for (const RecentPlaybook& playbook : recent)
        into->addAction(QString::fromStdString(playbook.name), this,
                        [this, entry, url = playbook.url] { addClipToRecentPlaybook(entry, url); });
    into->addSeparator();
    into->addAction(localized("Browse for Playbook…"), this, [] {
        // Browsing only opens the playbook: which playlist takes the clip is the user's next choice.
        if (!ProjectOpenRouter::openPlaybookPanel || !ProjectOpenRouter::openPlaybook) return;
        // The panel returns no url when nothing was chosen, and then nothing is opened.
        if (const auto url = ProjectOpenRouter::openPlaybookPanel()) ProjectOpenRouter::openPlaybook(*url);
    });
}

} // namespace vantorel
