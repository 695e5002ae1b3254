#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// Clips copied into a playlist with their own files and drawings: the off-thread file copies, and the clips picked from another playlist.
// Its state is the manager's; main thread only.
class PlaybookClipCopies : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Copying files and clips ----
    // Copies off the main thread as file work of the playlist (and of the source playlist, read);
    // `done` gets the targets that arrived, or none when cancelled or the open playbook changed, in
    // which case what was copied is gone again.
    void copyFiles(std::vector<FileCopy> items, std::optional<std::filesystem::path> folder,
                   const std::string& playlistId, const std::optional<CopySource>& source,
                   const std::filesystem::path& playbookFolder, bool showingProgress,
                   std::function<void(std::optional<std::set<std::filesystem::path>>)> done);
    // The copying loop: each item through a ".partial" beside its target; a taken target fails.
    static CopiedItems copyItems(const std::vector<FileCopy>& items, const std::optional<std::filesystem::path>& folder,
                                 const std::function<void(size_t handled)>& progress,
                                 const TaskCancellation* cancellation = nullptr);
    static void removeFiles(const std::set<std::filesystem::path>& files);
    // "clip_<UUID>" with the old name's extension, "mov" without one.
    static std::string freshClipFileName(const std::string& oldName);
    // The clips as new clips of the playlist, after `placed` or at the end, with their own files and
    // drawings and one undo step; `done` gets the new ids, or none when nothing landed.
    void landCopies(const std::vector<ClipInfo>& clips, const std::optional<CopySource>& source,
                    const std::string& playlistId, const std::optional<ClipRow>& placed, const QString& actionName,
                    std::function<void(std::optional<std::vector<std::string>>)> done = {});
    void registerAddedClipsUndo(const std::vector<ClipInfo>& clips, int64_t start, const std::string& playlistId,
                                const QString& actionName);
    bool insertClips(const std::vector<ClipInfo>& clips, int64_t at, const std::string& playlistId);
    bool removeClips(const std::vector<std::string>& ids, const std::string& playlistId);

    // ---- Copying clips from another playlist ----
    // Every playlist but the selected one.
    std::vector<SourcePlaylist> copySourcePlaylists() const;
    // The playlist's clips by display order, a clip without id keyed "position-<n>".
    std::vector<PlaybookPickerClip> pickerClips(const std::string& playlistId) const;
    // The selected playlist's clips at the rows, each once, in row order.
    std::vector<ClipInfo> clipInfos(const std::vector<int64_t>& rows) const;
    // Appended to the selected playlist as "Add Clip(s)".
    void addPickedClips(const std::vector<PlaybookPickerClip>& picked, const std::string& fromPlaylistId);
    void copyClips(const std::vector<ClipInfo>& clips, const std::string& fromPlaylistId,
                   const std::string& toPlaylistId, std::function<void(bool landed)> done = {});
    void copyRow(int64_t row, const std::string& toPlaylistId, std::function<void(bool landed)> done = {});

private:
    std::optional<std::vector<std::string>> landCopied(std::vector<std::pair<ClipInfo, std::optional<std::string>>> copies,
                                                       bool copiesFiles, const std::set<std::filesystem::path>& copied,
                                                       const std::optional<CopySource>& source,
                                                       const std::string& playlistId,
                                                       const std::optional<ClipRow>& placed, const QString& actionName,
                                                       const std::filesystem::path& target);
};

} // namespace vantorel
