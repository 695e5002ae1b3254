/*
 * Adds an entry to a playlist clip's menu when the clip passes the moment-note test, and runs the
 * caller's action when it is chosen.
 */
#include "screens/playlists/UseMomentNoteMenuItem.h"

#include <QMenu>

#include "playlist/PlaylistMomentNote.h"
#include "services/AppLanguage.h"
#include "screens/playlists/RowMenus.h"

namespace vantorel {

QAction* UseMomentNoteMenuItem::addTo(QMenu& menu, const PlaylistClipWithMetadata& clip, std::function<void()> action) {
    if (!PlaylistMomentNote::canUseMomentNote(clip)) return nullptr;
    return menu.addAction(playlistMenuIcon(QStringLiteral("text.badge.checkmark")), localized("Use Moment's Note"),
                          [action = std::move(action)] {
                              // An empty function may be passed; the entry then does nothing when
                              // chosen.
                              if (action) action();
                          });
}

} // namespace vantorel
