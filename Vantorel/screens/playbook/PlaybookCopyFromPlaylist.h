#pragma once

#include <functional>
#include <vector>

#include "engines/playbook/PlaybookManager.h"
#include "screens/playlists/ClipPickerRules.h"

namespace vantorel {

class ClipPickerView;

// "Copy from Playlist": the clip picker over the playbook's other playlists; the picked clips are
// copied into the open playlist as one undoable step.
namespace PlaybookCopyFromPlaylist {

// The playbook's playlists other than the open one, in order.
std::vector<ClipPickerSource> sources(const PlaybookManager& manager);
// A picked clip's row: its moment category, else its game, as subtitle; its played length.
ClipPickerRow describe(const PlaylistFileManifest::ClipInfo& clip);
// The picker; it closes itself (`onDismiss`) before the copy starts.
ClipPickerView* make(PlaybookManager& manager, std::function<void()> onDismiss);

} // namespace PlaybookCopyFromPlaylist

} // namespace vantorel
