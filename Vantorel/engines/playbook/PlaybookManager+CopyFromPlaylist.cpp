/*
 * Copies clips from one playlist to another. The clips come either from another playlist's
 * manifest, through pickerClips, or from rows of the shown list, through clipInfos. addPickedClips
 * and copyClips then look up the source folder and hand the clips to landCopies, which gets the
 * target playlist and the name of the action.
 */
#include "engines/playbook/PlaybookManager.h"

#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"

namespace vantorel {

// Leaves out the selected playlist, as it is the target of the copy. With nothing selected, every
// playlist is listed.
std::vector<PlaybookManager::SourcePlaylist> PlaybookManager::copySourcePlaylists() const {
    std::vector<SourcePlaylist> list;
    for (const auto& entry : playlists.get())
        if (entry.id != selectedPlaylistId_) list.push_back({entry.id, entry.name, entry.clipCount});
    return list;
}

// Reads the manifest from disk, since only the selected playlist's clips are held in currentClips.
// An unknown playlist gives an empty list silently, an unreadable manifest gives one with a log
// entry.
std::vector<PlaybookPickerClip> PlaybookManager::pickerClips(const std::string& playlistId) const {
    const auto* entry = entryWithId(playlistId);
    const auto folder = entry ? playlistFolderURL(*entry) : std::nullopt;
    if (!folder) return {};
    const auto manifest = PlaylistFileManifest::read(*folder / PlaylistFileManifest::kManifestName);
    if (!manifest) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "copy from playlist: source manifest unreadable");
        return {};
    }
    std::vector<PlaybookPickerClip> clips;
    const auto sorted = sortedByDisplayOrder(manifest->clips);
    // A clip without an id gets a key from its sorted place, such as "position-2" for the third,
    // so the picker can tell such clips apart. The clip itself stays without an id.
    for (size_t n = 0; n < sorted.size(); ++n)
        clips.push_back({sorted[n].id.value_or("position-" + std::to_string(n)), sorted[n]});
    return clips;
}

std::vector<PlaybookManager::ClipInfo> PlaybookManager::clipInfos(const std::vector<int64_t>& rows) const {
    std::vector<ClipInfo> clips;
    const auto& current = currentClips.get();
    // The set drops repeated rows and puts the rest in list order: 3, 1, 3 gives the clips at 1
    // and 3. Rows outside the list are skipped.
    for (const auto row : std::set<int64_t>(rows.begin(), rows.end()))
        if (row >= 0 && row < static_cast<int64_t>(current.size())) clips.push_back(current[static_cast<size_t>(row)]);
    return clips;
}

// Keeps the clips in the sequence in which they were picked. Without a selection, with the same
// playlist on both sides or with no picks, nothing happens and nothing is reported.
void PlaybookManager::addPickedClips(const std::vector<PlaybookPickerClip>& picked, const std::string& fromPlaylistId) {
    if (!selectedPlaylistId_ || *selectedPlaylistId_ == fromPlaylistId || picked.empty()) return;
    std::vector<ClipInfo> clips;
    for (const auto& each : picked) clips.push_back(each.clip);
    const auto* source = entryWithId(fromPlaylistId);
    const auto folder = source ? playlistFolderURL(*source) : std::nullopt;
    if (!folder) return;
    landCopies(clips, CopySource{*folder, this, fromPlaylistId}, *selectedPlaylistId_, std::nullopt,
               AppLanguage::string(clips.size() == 1 ? "Add Clip" : "Add Clips"));
}

void PlaybookManager::copyClips(const std::vector<ClipInfo>& clips, const std::string& fromPlaylistId,
                                const std::string& toPlaylistId, std::function<void(bool)> done) {
    const auto* source = entryWithId(fromPlaylistId);
    const auto folder = source ? playlistFolderURL(*source) : std::nullopt;
    // A copy refused here still answers through the callback, so a caller waiting for it isn't
    // left hanging.
    if (fromPlaylistId == toPlaylistId || clips.empty() || !folder) {
        if (done) done(false);
        return;
    }
    landCopies(clips, CopySource{*folder, this, fromPlaylistId}, toPlaylistId, std::nullopt,
               AppLanguage::string(clips.size() == 1 ? "Copy Clip" : "Copy Clips"),
               [done = std::move(done)](std::optional<std::vector<std::string>> ids) {
                   // Ids mean the copies landed; no value means they didn't.
                   if (done) done(ids.has_value());
               });
}

void PlaybookManager::copyRow(int64_t row, const std::string& toPlaylistId, std::function<void(bool)> done) {
    if (!selectedPlaylistId_) {
        if (done) done(false);
        return;
    }
    // A row outside the list gives no clips, which copyClips answers with false.
    copyClips(clipInfos({row}), *selectedPlaylistId_, toPlaylistId, std::move(done));
}

} // namespace vantorel
