#pragma once

#include <functional>

#include "records/PlaylistClipWithMetadata.h"

class QAction;
class QMenu;

namespace vantorel {

// "Use Moment's Note" in a playlist entry's menu, only for an entry whose note can be taken from
// the moment it was made from; otherwise the menu gets nothing (no entry, no separator). The
// caller copies the note in `action`. Decided each time the menu is built.
struct UseMomentNoteMenuItem {
    // The added entry, or null when the entry cannot take its moment's note.
    static QAction* addTo(QMenu& menu, const PlaylistClipWithMetadata& clip, std::function<void()> action);
};

} // namespace vantorel
