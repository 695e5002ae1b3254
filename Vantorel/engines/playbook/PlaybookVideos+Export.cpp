/*
 * Gathers what a video export needs from the open playbook: for each playlist in scope, its name,
 * folder, manifest and decoded drawings. Everything is read from disk, so pending drawings are
 * flushed before any file is opened. One unreadable playlist ends the whole call with an error,
 * and no partial list is returned.
 */
#include "engines/playbook/PlaybookVideos.h"

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"

namespace vantorel {

namespace fs = std::filesystem;

// Only an unreadable playlist has a name to fill into its text; for nothing to export,
// `playlistName` is dropped.
PlaybookManager::VideoExportError::VideoExportError(Kind kind, std::string playlistName)
    : LocalizedFailure(kind == Kind::unreadablePlaylist ? kUnreadable : kNothing,
                       kind == Kind::unreadablePlaylist ? std::vector<std::string>{std::move(playlistName)}
                                                        : std::vector<std::string>{}),
      kind_(kind) {}

std::string PlaybookManager::VideoExportError::message(std::string_view locale) const {
    if (kind_ == Kind::nothingToExport) return kNothing; // shown as it stands
    return LocalizedFailure::message(locale);
}

std::vector<PlaybookExportItems::Section> PlaybookVideos::videoExportSections(VideoExportScope scope) const {
    using Error = VideoExportError;
    if (!playbook_.currentPlaybookURL.get()) throw Error(Error::Kind::nothingToExport);
    playbook_.annotationManager_->flushPendingSaves(); // the files hold what is on screen
    std::vector<PlaybookPlaylistEntry> entries;
    for (const auto& entry : playbook_.playlists.get())
        if (scope == VideoExportScope::wholePlaybook || entry.id == playbook_.selectedPlaylistId_) entries.push_back(entry);
    // Reached when the playbook has no playlists, or when the narrower scope finds no entry with
    // the selected id.
    if (entries.empty()) throw Error(Error::Kind::nothingToExport);
    std::vector<PlaybookExportItems::Section> sections;
    for (const auto& entry : entries) {
        const auto folder = playbook_.playlistFolderURL(entry);
        // An entry without a folder becomes a read failure here, so the one check below covers
        // both cases and `folder` is set for the lines after it.
        const auto manifest = folder ? PlaylistFileManifest::read(*folder / PlaylistFileManifest::kManifestName)
                                     : std::expected<PlaylistFileManifest, JsonReadFailure>(std::unexpected(JsonReadFailure{
                                           JsonReadFailure::Kind::unreadable, "unsafe folder name"}));
        if (!manifest) throw Error(Error::Kind::unreadablePlaylist, entry.name);
        const auto contents = PlaybookAnnotationStore::readAnnotations(*folder / PlaybookAnnotationStore::kFileName);
        auto drawings = contents ? playbook_.annotationManager_->decodeAnnotations(contents->rows) : std::vector<AnnotationPtr>{};
        sections.push_back({entry.name, *folder, *manifest, std::move(drawings)});
    }
    return sections;
}

} // namespace vantorel
