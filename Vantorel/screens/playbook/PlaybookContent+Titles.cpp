/*
 * Holds the text and target of two inline edits, a playlist's name and a clip's title, from
 * opening the field to committing or cancelling it. Playlists are remembered by id and clips by
 * item key, so the target is looked up again on commit. The edited text lives in shared fields
 * between begin and commit, and each change ends in publish().
 */
#include "screens/playbook/PlaybookContent.h"

#include <algorithm>

namespace vantorel {

using ItemKind = PlaybookItemID::Kind;

// ---- Playlist names edited in the sidebar ----

void PlaybookContent::beginPlaylistRename(const std::string& playlistId) {
    const auto& entries = manager_.playlists.get();
    const auto entry = std::ranges::find(entries, playlistId, &PlaybookPlaylistEntry::id);
    if (entry == entries.end()) return;
    renamingPlaylistId = playlistId;
    renamingPlaylistText = entry->name;
    publish();
}

void PlaybookContent::commitPlaylistRename(const std::string& playlistId) {
    // An entry gone meanwhile is the manager's to ignore; the field closes either way.
    manager_.renamePlaylistEntry(playlistId, renamingPlaylistText);
    renamingPlaylistId.reset();
    publish();
}

void PlaybookContent::cancelPlaylistRename() {
    if (!renamingPlaylistId) return;
    renamingPlaylistId.reset();
    publish();
}

// ---- Clip titles edited in their rows ----

std::optional<int64_t> PlaybookContent::editingTitleRow() const {
    // The key is resolved against the rows as they stand now, so a clip that moved is still found,
    // and one that is gone gives no row, which makes commitTitleEdit close the field without
    // renaming.
    if (!editingTitleClipKey || editingTitleClipKey->kind != ItemKind::clip) return std::nullopt;
    const auto row = editingTitleClipKey->rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
    if (!row || *row >= static_cast<int64_t>(manager_.currentClips->size())) return std::nullopt;
    return row;
}

void PlaybookContent::beginTitleEdit(int64_t sourceIndex) {
    const auto& clips = manager_.currentClips.get();
    // An out-of-range row opens with empty text instead of reading past the list.
    editingTitleText = sourceIndex >= 0 && sourceIndex < static_cast<int64_t>(clips.size())
                           ? clips[static_cast<size_t>(sourceIndex)].title
                           : std::string();
    editingTitleClipKey = PlaybookItemKey::forRow(manager_.selectedPlaylistId(), manager_.rowIdentities(),
                                                  ItemKind::clip, sourceIndex);
    publish();
}

void PlaybookContent::pauseAndEditTitle(int64_t sourceIndex) {
    // Footage still loading would otherwise start playing under the open field once it lands.
    if (stage_.loadingKey() && stage_.playOnArrival()) stage_.togglePlayOnArrival();
    if (auto* voice = stage_.voiceOver()) voice->stop();
    if (MediaPlayer* player = stage_.currentPlayer()) player->pause();
    beginTitleEdit(sourceIndex);
}

void PlaybookContent::commitTitleEdit() {
    if (const auto row = editingTitleRow()) manager_.clipEdits().renameClips({*row}, editingTitleText);
    editingTitleClipKey.reset();
    publish();
}

void PlaybookContent::cancelTitleEdit() {
    if (!editingTitleClipKey) return;
    editingTitleClipKey.reset();
    publish();
}

} // namespace vantorel
