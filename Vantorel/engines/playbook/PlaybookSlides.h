#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// Slides, photos and the other custom items of a playlist.
// Its state is the manager's; main thread only.
class PlaybookSlides : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Slides and photos ----
    std::optional<std::pair<std::filesystem::path, PlaylistFileManifest>> loadManifest(const std::string& playlistId) const;
    // Last in the playlist; an empty title reads "Comment".
    void addSlide(const std::string& title, const std::string& notes, const std::string& playlistId);
    // The picture panel, then `addPhotoSlide`; `done` gets the new slide's custom index.
    void importPhotoSlide(const std::string& playlistId, std::function<void(std::optional<int64_t>)> done = {});
    std::optional<int64_t> addPhotoSlide(const std::filesystem::path& picture, const std::string& playlistId);
    // The item at a custom index (by display order) takes the edit; a new media file drops the trims.
    void updateCustomItem(int64_t at, const std::string& playlistId, const CustomItemEdit& edit);
    bool setCustomItemTrim(const std::string& id, const std::string& playlistId, std::optional<int64_t> trimStartMs,
                           std::optional<int64_t> trimEndMs);
    // With the undo step "Delete Slide"; the media file stays for the undo.
    void deleteSlide(int64_t at, const std::string& playlistId);
    bool reinsertCustomItem(const CustomItemInfo& item, int64_t at, const std::string& playlistId);
    bool removeCustomItem(const std::string& id, const std::string& playlistId);

    // ---- Playlist items ----
    static std::vector<std::pair<size_t, CustomItemInfo>> sortedCustomItems(const std::vector<CustomItemInfo>& items);
};

} // namespace vantorel
