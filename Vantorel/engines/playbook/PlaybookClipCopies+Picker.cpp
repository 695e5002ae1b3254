/*
 * Offers the clips of other playlists for copying and turns a user's pick into a call to
 * landCopies, which does the copying. The picker path lists playlists, reads one's clips from its
 * manifest on disk and adds the picked ones to the selected playlist. The row path goes from
 * copyRow through clipInfos to copyClips, and reports success through a callback.
 */
#include "engines/playbook/PlaybookClipCopies.h"

#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"

namespace vantorel {

std::vector<PlaybookManager::SourcePlaylist> PlaybookClipCopies::copySourcePlaylists() const {
    std::vector<SourcePlaylist> list;
    for (const auto& entry : playbook_.playlists.get())
        if (entry.id != playbook_.selectedPlaylistId_) list.push_back({entry.id, entry.name, entry.clipCount});
    return list;
}

std::vector<PlaybookPickerClip> PlaybookClipCopies::pickerClips(const std::string& playlistId) const {
    const auto* entry = playbook_.entryWithId(playlistId);
    const auto folder = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    if (!folder) return {};
    const auto manifest = PlaylistFileManifest::read(*folder / PlaylistFileManifest::kManifestName);
    if (!manifest) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "copy from playlist: source manifest unreadable");
        return {};
    }
    std::vector<PlaybookPickerClip> clips;
    // A clip without an id is named by its place in display order, as in "position-2" for the
    // third. Such a name holds for this reading of the manifest only.
    const auto sorted = PlaybookItems::sortedByDisplayOrder(manifest->clips);
    for (size_t n = 0; n < sorted.size(); ++n)
        clips.push_back({sorted[n].id.value_or("position-" + std::to_string(n)), sorted[n]});
    return clips;
}

std::vector<PlaybookManager::ClipInfo> PlaybookClipCopies::clipInfos(const std::vector<int64_t>& rows) const {
    std::vector<ClipInfo> clips;
    const auto& current = playbook_.currentClips.get();
    // The set sorts the rows and drops repeats, and rows outside the list are skipped: with five
    // clips, {4, 1, 4, -1} gives the clips of rows 1 and 4.
    for (const auto row : std::set<int64_t>(rows.begin(), rows.end()))
        if (row >= 0 && row < static_cast<int64_t>(current.size())) clips.push_back(current[static_cast<size_t>(row)]);
    return clips;
}

// Ignores a pick from the selected playlist itself. Passing no place to landCopies puts the clips
// at the end.
void PlaybookClipCopies::addPickedClips(const std::vector<PlaybookPickerClip>& picked, const std::string& fromPlaylistId) {
    if (!playbook_.selectedPlaylistId_ || *playbook_.selectedPlaylistId_ == fromPlaylistId || picked.empty()) return;
    std::vector<ClipInfo> clips;
    for (const auto& each : picked) clips.push_back(each.clip);
    const auto* source = playbook_.entryWithId(fromPlaylistId);
    const auto folder = source ? playbook_.playlistFolderURL(*source) : std::nullopt;
    if (!folder) return;
    landCopies(clips, CopySource{*folder, &playbook_, fromPlaylistId}, *playbook_.selectedPlaylistId_, std::nullopt,
               AppLanguage::string(clips.size() == 1 ? "Add Clip" : "Add Clips"));
}

void PlaybookClipCopies::copyClips(const std::vector<ClipInfo>& clips, const std::string& fromPlaylistId,
                                   const std::string& toPlaylistId, std::function<void(bool)> done) {
    const auto* source = playbook_.entryWithId(fromPlaylistId);
    const auto folder = source ? playbook_.playlistFolderURL(*source) : std::nullopt;
    if (fromPlaylistId == toPlaylistId || clips.empty() || !folder) {
        // A refusal calls `done` before this method returns, so the caller must be ready for that.
        if (done) done(false);
        return;
    }
    landCopies(clips, CopySource{*folder, &playbook_, fromPlaylistId}, toPlaylistId, std::nullopt,
               AppLanguage::string(clips.size() == 1 ? "Copy Clip" : "Copy Clips"),
               [done = std::move(done)](std::optional<std::vector<std::string>> ids) {
                   // True means the clips are in the target playlist; a clip whose media could not
                   // be copied still counts as landed.
                   if (done) done(ids.has_value());
               });
}

void PlaybookClipCopies::copyRow(int64_t row, const std::string& toPlaylistId, std::function<void(bool)> done) {
    if (!playbook_.selectedPlaylistId_) {
        if (done) done(false);
        return;
    }
    // A row outside the list gives no clips, which copyClips answers with false.
    copyClips(clipInfos({row}), *playbook_.selectedPlaylistId_, toPlaylistId, std::move(done));
}

} // namespace vantorel
