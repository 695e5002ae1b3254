/*
 * Copies a playlist from a given playbook into the open one as a playlist of its own, with a new
 * id, folder and clip file names. The first half reads the source manifest, creates the target
 * folder, adds an incoming row and starts the file copy. The second half runs when that copy
 * reports back: it writes the manifest and drawings, and only then adds the entry to the
 * playbook's index. The folder and the incoming row belong to the unfinished copy, so every way
 * out of the second half has to settle both.
 */
#include "engines/playbook/PlaybookPlaylistImport.h"
#include "engines/playbook/PlaybookRecordKeeping.h"

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"
#include "support/TextDecoding.h"

namespace vantorel {

namespace fs = std::filesystem;

void PlaybookPlaylistImport::addPlaylistFromAnotherPlaybook(const std::string& playlistId, PlaybookManager& from) {
    if (!playbook_.currentPlaybookURL.get()) return;
    const auto* sourceEntry = from.entryWithId(playlistId);
    const auto sourceFolder = sourceEntry ? from.playlistFolderURL(*sourceEntry) : std::nullopt;
    if (!sourceFolder) return;
    auto manifest = PlaylistFileManifest::read(*sourceFolder / PlaylistFileManifest::kManifestName);
    if (!manifest) {
        logPlaybookError("addPlaylistFromAnotherPlaybook: Could not read source manifest");
        return;
    }
    const fs::path playbookFolder = *playbook_.currentPlaybookURL.get();
    PlaybookPlaylistEntry entry;
    entry.id = newUuidString();
    entry.name = withoutControlCharacters(sourceEntry->name);
    entry.purpose = sourceEntry->purpose;
    // The folder name joins the cleaned name and the first eight characters of the id, so "Drills"
    // with an id starting 3f2a9c10 becomes "Drills_3f2a9c10". A name with nothing usable left
    // becomes "Playlist_3f2a9c10".
    playbook_.drawFreeFolderName(entry, [](const PlaybookPlaylistEntry& e) {
        const auto safe = safeFolderName(e.name);
        return (safe.empty() ? std::string("Playlist") : safe) + "_" + e.id.substr(0, 8);
    });
    const auto folder = playbookFolder / entry.bundleDirectoryName;
    std::error_code created;
    fs::create_directories(folder / PlaylistFileManifest::kClipsFolder, created);
    if (created) {
        logPlaybookError("addPlaylistFromAnotherPlaybook: Could not create bundle: " + logSafeDescription(created));
        return;
    }
    playbook_.incomingPlaylists.modify([&](auto& list) { list.push_back({entry.id, entry.name}); });
    std::vector<FileCopy> files;
    // Each clip is renamed in the manifest and in the copy list together, so the two must stay in
    // step. A clip whose name is not a plain file name loses the name and stays in the playlist
    // without a movie, which keeps the copy inside the source's clips folder.
    for (auto& clip : manifest->clips) {
        if (clip.mediaFilename && isPlainFileName(*clip.mediaFilename)) {
            const auto fresh = PlaybookClipCopies::freshClipFileName(*clip.mediaFilename);
            files.push_back({*sourceFolder / PlaylistFileManifest::kClipsFolder / *clip.mediaFilename,
                             folder / PlaylistFileManifest::kClipsFolder / fresh});
            clip.mediaFilename = fresh;
        } else {
            clip.mediaFilename.reset();
        }
    }
    // The media folder goes over whole under its old file names, so the custom items in the
    // manifest need no rewriting.
    files.push_back({*sourceFolder / PlaylistFileManifest::kMediaFolder, folder / PlaylistFileManifest::kMediaFolder});
    from.annotationManager().flushPendingSaves(); // the copy holds the current drawings
    // Read as the playbook reads its own drawings (a regular file, no link, of a bounded size),
    // never copied as a file: a link or a giant in the source's folder brings nothing along.
    const fs::path sourceDrawings = *sourceFolder / PlaybookAnnotationStore::kFileName;
    auto drawings = PlaybookAnnotationStore::readAnnotations(sourceDrawings);
    // A source without drawings is normal and logs nothing. symlink_status looks at the link
    // itself, so even a link to a missing file counts as present and is reported.
    std::error_code probed;
    if (!drawings && fs::exists(fs::symlink_status(sourceDrawings, probed)))
        logPlaybookError("addPlaylistFromAnotherPlaybook: the source's drawings file is not a readable file of its own; "
                         "the copy has no drawings");
    QPointer<PlaybookManager> self(&playbook_);
    playbook_.clipCopies().copyFiles(files, std::nullopt, entry.id, CopySource{*sourceFolder, &from, playlistId}, playbookFolder, true,
                                     [self, manifest = *manifest, entry, folder, playbookFolder,
                                      drawings = std::move(drawings)](std::optional<std::set<fs::path>> copied) mutable {
                  if (!self) return;
                  self->playlistImport().landPlaylistCopy(std::move(manifest), entry, folder, playbookFolder, copied,
                                                          drawings);
              });
}

void PlaybookPlaylistImport::landPlaylistCopy(PlaylistFileManifest manifest, PlaybookPlaylistEntry entry, const fs::path& folder,
                                              const fs::path& playbookFolder,
                                              const std::optional<std::set<fs::path>>& copied,
                                              const std::optional<AnnotationStore::Contents>& drawings) {
    // Undoes what the first half left behind: the new folder and the incoming row. The error code
    // keeps remove_all from throwing, so the row goes even when the folder cannot be deleted.
    const auto abandon = [&] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        playbook_.incomingPlaylists.modify([&](auto& list) { std::erase_if(list, [&](const auto& row) { return row.id == entry.id; }); });
    };
    const auto fail = [&](const std::string& log, const std::exception& failure, std::optional<std::string> hint) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint, log + logSafeDescription(failure),
                           std::move(hint));
        postGlobalToast(ToastText::key("Couldn't copy the playlist — %@", {AppLanguage::message(failure)}),
                        DiagnosticSeverity::error);
        abandon();
    };
    if (!copied) return abandon();
    // A clip whose file did not arrive keeps its times and title but loses its file name. The
    // lookup compares whole paths, so this path must be built exactly as the destination was when
    // the copy was queued.
    for (auto& clip : manifest.clips)
        if (clip.mediaFilename && !copied->contains(folder / PlaylistFileManifest::kClipsFolder / *clip.mediaFilename))
            clip.mediaFilename.reset();
    try {
        manifest.write(folder / PlaylistFileManifest::kManifestName);
    } catch (const std::exception& failure) {
        return fail("playbook playlist duplicate manifest write failed: ", failure, std::nullopt);
    }
    if (drawings)
        PlaybookAnnotationStore(folder / PlaybookAnnotationStore::kFileName).write(drawings->rows, drawings->carriedOver);
    if (!playbook_.currentPlaybook.get()) return abandon();
    // Works on a copy of the index and installs it only after the write succeeds, so a failed
    // write leaves the playbook in memory as it was. The new entry goes last: with three playlists
    // present it gets display order 3.
    auto playbook = *playbook_.currentPlaybook.get();
    entry.displayOrder = static_cast<int64_t>(playbook.playlists.size());
    entry.importedAt = wholeSecondNow();
    entry.clipCount = static_cast<int64_t>(manifest.clips.size());
    playbook.playlists.push_back(entry);
    playbook.modifiedAt = entry.importedAt;
    if (const auto failure = playbook.write(playbookFolder))
        return fail("playbook playlist duplicate: index not written — ", std::system_error(failure), kWriteHint);
    auto sorted = playbook.playlists;
    sortEntries(sorted);
    playbook_.currentPlaybook = std::move(playbook);
    playbook_.playlists = std::move(sorted);
    playbook_.hasUnsavedChanges = true;
    // The incoming row goes only once the real entry is in the list, so the playlist does not drop
    // out of both in between.
    playbook_.incomingPlaylists.modify([&](auto& list) { std::erase_if(list, [&](const auto& row) { return row.id == entry.id; }); });
}

} // namespace vantorel
