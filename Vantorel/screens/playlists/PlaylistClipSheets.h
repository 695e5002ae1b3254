#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Clip.h"
#include "records/Game.h"
#include "screens/playlists/ClipPickerView.h"

namespace vantorel {

class GameStore;
class MomentStore;
class PlaylistStore;

// The two hosts of the clip picker on the playlist screen: "Copy from Playlist" over the
// analysis's other playlists and "Browse Clips" over its games. Both only pick; the caller adds
// the clips and closes the sheet. The stores must outlive the picker.
namespace PlaylistClipSheets {

ClipPickerView* playlistClipPicker(const PlaylistStore& playlists, const std::string& projectId,
                                   const std::string& currentPlaylistId,
                                   std::function<void(const std::vector<Clip>&, const std::string& sourceId)> onAddClips,
                                   std::function<void()> onDismiss);

ClipPickerView* clipBrowser(const GameStore& games, const MomentStore& moments, const std::string& projectId,
                            const std::optional<std::string>& addingTo,
                            std::function<void(const std::vector<Clip>&)> onAddClips, std::function<void()> onDismiss);

// The games newest first; equal dates keep the database's order.
std::vector<Game> newestFirst(std::vector<Game> games);
// A game's clips as the browser lists them.
std::vector<ClipPickerView::Entry> browserEntries(const std::vector<Clip>& clips);
// The entries in the order of the playlist's clip ids (the lookup returns them in any order).
std::vector<PlaylistClipWithMetadata> inPlaylistOrder(std::vector<PlaylistClipWithMetadata> entries,
                                                      const std::vector<std::string>& clipIds);

} // namespace PlaylistClipSheets

} // namespace vantorel
