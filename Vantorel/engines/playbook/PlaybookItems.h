#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// The selected playlist's items as stored: loading and writing the lists, stars, finding clips again, and their order.
// Its state is the manager's; main thread only.
class PlaybookItems : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Playlist items ----
    // Nothing, unlogged, when the playlist or its manifest cannot be read.
    std::optional<LoadedPlaylist> loadItems(const std::string& playlistId) const;
    // A new clip list; each custom item stays after the clip it followed.
    bool saveClips(std::vector<ClipInfo> clips, const PlaylistFileManifest& manifest,
                   const std::filesystem::path& to, const std::string& playlistId);
    // Both lists renumbered by a merged order whose indices refer to them; items get ids.
    bool saveItems(std::vector<ClipInfo> clips, std::vector<CustomItemInfo> customItems,
                   const std::vector<PlaybookItemID>& merged, PlaylistFileManifest manifest,
                   const std::filesystem::path& to, const std::string& playlistId);
    bool saveCustomItems(std::vector<CustomItemInfo> customItems, PlaylistFileManifest manifest,
                         const std::filesystem::path& to, const std::string& playlistId);
    bool commitAppendedClips(const PlaylistFileManifest& manifest, const std::filesystem::path& to,
                             const std::string& playlistId);
    // Rewrites the entry's clip count in "playbook.json" and the index.
    void syncClipCount(int64_t count, const std::string& playlistId);
    // Deletes a clip row with an undo step "Delete Clip"; its media and drawings stay on disk.
    void removeClip(int64_t index, const std::string& playlistId);
    bool reinsertClip(const ClipInfo& clip, int64_t index, const std::string& playlistId);
    void removeClipWithoutUndo(int64_t index, const std::string& playlistId); // for tests
    // The clip's file in the selected playlist's "clips" folder; none without a plain name or selection.
    std::optional<std::filesystem::path> clipMediaURL(const ClipInfo& clip) const;
    static std::vector<ClipInfo> sortedByDisplayOrder(std::vector<ClipInfo> clips);
    static std::vector<CustomItemInfo> sortedCustomItemsByDisplayOrder(std::vector<CustomItemInfo> items);
    static int64_t nextDisplayOrder(const std::vector<ClipInfo>& clips, const std::vector<CustomItemInfo>& customItems);

    // ---- Finding clips again and stars ----
    // The hint when its clip has the id, else the first clip with it; excluded indices never match.
    static std::optional<size_t> clipIndex(const std::string& id, std::optional<int64_t> hint,
                                           const std::set<size_t>& excluding, const std::vector<ClipInfo>& clips);
    // By index, rows without one last, the given order kept among equals.
    static std::vector<ClipRow> sortClipRows(std::vector<ClipRow> rows);
    // Flips the star of a row of the selected playlist, with an undo step.
    void toggleStar(int64_t row);
    void setStarred(bool starred, const std::vector<ClipRow>& rows, const std::string& playlistId);

    // ---- Reordering items ----
    ItemArrangement currentItemArrangement() const;
    static std::vector<PlaybookItemID> itemOrderRows(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom);
    // Shows the order in memory only.
    void applyItemOrderLocally(const std::vector<PlaybookItemID>& order);
    // Puts the orders back in memory when they fit the shown lists.
    void applyArrangement(const ItemArrangement& arrangement);
    // Writes the order with an undo step "Reorder Items"; false when nothing was written.
    bool commitReorder(const std::vector<PlaybookItemID>& order, const std::vector<PlaybookItemID>& returningTo,
                       const std::string& playlistId);
    // The keys of `returningTo` after the write; none when nothing was written.
    std::optional<std::vector<std::string>> reorderItems(const std::vector<PlaybookItemID>& order,
                                                         const std::vector<PlaybookItemID>& returningTo,
                                                         const std::string& playlistId);
    std::optional<ItemOrderSnapshot> itemOrderSnapshot(const std::string& playlistId) const;
    // Writes the order the keys describe (items added since go last); none when nothing changed.
    std::optional<std::vector<std::string>> applyItemKeys(const std::vector<std::string>& keys,
                                                          const std::string& playlistId);
    static std::vector<std::string> itemKeys(const std::vector<PlaybookItemID>& order, const std::vector<ClipInfo>& clips,
                                             const std::vector<CustomItemInfo>& custom);

private:
    // Sets each row's star; the states the clips had, or none when a clip is gone or the write failed.
    std::optional<std::vector<bool>> writeStars(const std::vector<bool>& states, const std::vector<ClipRow>& rows,
                                                const std::string& playlistId);
    bool writePlaylistManifest(const PlaylistFileManifest& manifest, const std::filesystem::path& to,
                               const char* log, bool logsError, const char* toast);
};

} // namespace vantorel
