/*
 * Imports playlists from disk into the open playbook, either as a bundle folder with its media or
 * as a single reference file that holds just the manifest. The chosen path is sorted by extension
 * and content, then one of two importers copies it into a new folder. Both give the playlist a new
 * id, make sure a drawings file exists and finish through one shared step that writes the index.
 * That index write comes last among the files, so a playlist is listed only after its folder is in
 * place.
 */
#include "engines/playbook/PlaybookPlaylistImport.h"
#include "engines/playbook/PlaybookRecordKeeping.h"

#include <cmath>

#include <QString>

#include "log/DiagnosticLog.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "engines/playbook/PlaybookFillReport.h"
#include "playbook/PlaybookManifest.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "support/AtomicFile.h"
#include "support/FileExtension.h"
#include "support/FolderCopy.h"
#include "support/JsonReading.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"
#include "support/TextDecoding.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kImportedToast = "Imported %@";
constexpr const char* kUnreadableToast = "Couldn't import %@ — the playlist bundle could not be read";

// The error code overload does not throw: a path that is missing or cannot be examined counts as
// no folder.
bool isFolder(const fs::path& url) {
    std::error_code ignored;
    return fs::is_directory(url, ignored);
}

bool holdsManifest(const fs::path& folder) {
    std::error_code ignored;
    return fs::is_regular_file(folder / PlaylistFileManifest::kManifestName, ignored);
}

// The file has to parse as a manifest and also carry the expected format value, so that other JSON
// is not taken for a playlist.
bool isPlaylistReference(const fs::path& file) {
    const auto manifest = PlaylistFileManifest::read(file);
    return manifest && manifest->format == PlaylistFileManifest::kFormat;
}

// A media name of a bundle's manifest names a file in its own folder: one plain component.
bool isPlainMediaName(const std::optional<std::string>& name) {
    // No name is allowed, since a clip may come without its movie. "clip.mov" passes, while
    // "../clip.mov", ".." and an empty name are refused.
    if (!name) return true;
    // The explicit length of 3 keeps the null character in the search set; without it the view
    // would end after the backslash.
    return !name->empty() && *name != "." && *name != ".." &&
           name->find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

// Drops what a bundle from elsewhere may carry but no playlist of ours writes: clips that end
// where or before they start, and media names that reach outside the bundle. Returns how many.
size_t dropDamagedRows(PlaylistFileManifest& manifest) {
    // The counts before and after give the number dropped: ten clips and two items make 12, and
    // with nine clips left the result is 12 - 9 - 2 = 1. A clip from 5000 to 5000 ms has no length
    // and goes as well.
    const size_t before = manifest.clips.size() + manifest.customItems.size();
    std::erase_if(manifest.clips, [](const PlaylistFileManifest::ClipInfo& clip) {
        return clip.endTimeMs <= clip.startTimeMs || !isPlainMediaName(clip.mediaFilename);
    });
    std::erase_if(manifest.customItems,
                  [](const PlaylistFileManifest::CustomItemInfo& item) { return !isPlainMediaName(item.mediaFilename); });
    return before - manifest.clips.size() - manifest.customItems.size();
}

// The entry of an imported playlist; its place and time are set when it is appended.
PlaybookPlaylistEntry importedEntry(const PlaylistFileManifest& manifest) {
    // The id is always new, so importing the same bundle twice gives two separate playlists. The
    // clip count is taken from the manifest as passed in, so damaged rows have to be dropped
    // before this call.
    PlaybookPlaylistEntry entry;
    entry.id = newUuidString();
    entry.name = withoutControlCharacters(manifest.playlist.name);
    entry.purpose = manifest.playlist.purpose;
    entry.clipCount = static_cast<int64_t>(manifest.clips.size());
    return entry;
}

// The clips of an imported playlist that came without their movie show as unavailable: the user
// is told which, and the log says how to bring their footage.
void reportImportedWithoutFootage(const fs::path& folder, const PlaylistFileManifest& manifest) {
    PlaybookPlaylistFiller::Outcome outcome;
    // Sorts a copy so the caller's manifest keeps its order. The stable sort leaves clips with
    // equal display order as the manifest lists them.
    auto clips = manifest.clips;
    std::ranges::stable_sort(clips, {}, &PlaylistFileManifest::ClipInfo::displayOrder);
    for (const auto& clip : clips) {
        std::error_code ignored;
        // A clip counts as present only if it names a plain file that exists in the clips folder.
        // A reference import creates no such folder, so all its clips are reported.
        const bool here = clip.mediaFilename && isPlainFileName(*clip.mediaFilename) &&
                          fs::is_regular_file(folder / PlaylistFileManifest::kClipsFolder / *clip.mediaFilename, ignored);
        if (!here) outcome.noFootageClipTitles.push_back(clip.title);
    }
    PlaybookFillReport::reportUnplayable(outcome);
}

} // namespace

void PlaybookPlaylistImport::importPlaylistWithPanel() {
    FilePanel panel;
    panel.title = AppLanguage::string("Import Playlist into Playbook");
    panel.message = AppLanguage::string("Select a .vantorel-playlist file");
    panel.nameFilters = {AppLanguage::string("Vantorel Playlist") + QStringLiteral(" (*.vantorel-playlist *.json)")};
    // The panel's answer arrives in a callback, by which time the manager may be gone. Closing the
    // panel without a choice gives no path, and nothing happens.
    QPointer<PlaybookManager> self(&playbook_);
    FilePanels::present(panel, [self](std::optional<fs::path> url) {
        if (self && url) self->playlistImport().importPlaylistAt(*url);
    });
}

// Decides by extension first, then by content. The playlist extension can belong to a bundle
// folder or to a single reference file, so both are tried; a .json file must be a reference, and a
// folder with another extension is accepted if it holds a manifest. Picking
// "Drills.vantorel-playlist/manifest.json" calls this again with the folder.
void PlaybookPlaylistImport::importPlaylistAt(const fs::path& url) {
    // The open panel here cannot pick a bundle folder as one file; its manifest stands for it.
    if (url.filename() == PlaylistFileManifest::kManifestName &&
        lowercasedExtension(url.parent_path()) == std::string(".") + PlaylistFileManifest::kExtension)
        return importPlaylistAt(url.parent_path());
    const auto extension = lowercasedExtension(url);
    if (extension == std::string(".") + PlaylistFileManifest::kExtension) {
        if (holdsManifest(url)) {
            if (importStandalonePlaylist(url)) {
                DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::blueprint,
                                   "standalone playlist imported");
                postGlobalToast(ToastText::key(kImportedToast, {url.stem().string()}), DiagnosticSeverity::success);
            } else {
                logPlaybookError("standalone playlist import failed: bundle unreadable");
                postGlobalToast(ToastText::key(kUnreadableToast, {url.filename().string()}), DiagnosticSeverity::error);
            }
        } else if (!isFolder(url) && isPlaylistReference(url)) {
            importReferenceAsStandalone(url);
        } else if (isFolder(url) && fs::exists(url / PlaylistFileManifest::kManifestName)) {
            importStandalonePlaylist(url);
        } else {
            logPlaybookError(".vantorel-playlist file could not be imported: " + logSafeName(url));
        }
    } else if (extension == ".json") {
        if (isPlaylistReference(url))
            importReferenceAsStandalone(url);
        else
            logPlaybookError("Not a valid Vantorel playlist .json file");
    } else if (isFolder(url)) {
        if (holdsManifest(url))
            importStandalonePlaylist(url);
        else
            logPlaybookError("Selected folder does not contain manifest.json");
    } else {
        logPlaybookError("Unsupported file: " + logSafeName(url) + ". Select a .vantorel-playlist file or .json reference playlist");
    }
}

// Reads and checks the manifest before copying anything, so an unreadable bundle leaves no folder
// behind. The steps then run from files to index to database, each relying on the one before. The
// result is true once the playlist is listed.
bool PlaybookPlaylistImport::importStandalonePlaylist(const fs::path& from) {
    if (!playbook_.currentPlaybook.get() || !playbook_.currentPlaybookURL.get()) {
        logPlaybookError("No Playbook open");
        return false;
    }
    auto manifest = PlaylistFileManifest::read(from / PlaylistFileManifest::kManifestName);
    if (!manifest) {
        logPlaybookError("Invalid standalone playlist " + logSafeName(from));
        return false;
    }
    // Must come before the entry is made, so that its clip count matches the rows that are kept.
    const size_t dropped = dropDamagedRows(*manifest);
    auto entry = importedEntry(*manifest);
    playbook_.drawFreeFolderName(entry, [](const auto& e) { return playlistFolderName(e.name, e.id); });
    const auto folder = *playbook_.currentPlaybookURL.get() / entry.bundleDirectoryName;
    // Regular files only: a link would let a later save inside the bundle write outside it.
    const auto copied = copyRegularTree(from, folder);
    if (copied.error) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to import playlist: " + logSafeDescription(copied.error), kWriteHint);
        return false;
    }
    if (copied.skipped > 0)
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                           "Imported playlist: left behind " + std::to_string(copied.skipped) +
                               " links or special files");
    if (dropped > 0) {
        // The copy's manifest loses them too, so the playlist reads the same from its folder.
        try {
            manifest->write(folder / PlaylistFileManifest::kManifestName);
        } catch (const std::exception& failure) {
            logPlaybookError(std::string("Failed to import playlist: ") + failure.what());
            return false;
        }
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                           "Imported playlist: dropped " + std::to_string(dropped) +
                               " clips or items without length or with media outside the bundle");
    }
    // Runs after the copy, so readable drawings that came with the bundle are kept and an empty
    // file is written only where there are none.
    ensureDrawingsFile(folder);
    if (!appendImportedEntry(entry, "Failed to import playlist: ")) return false;
    // Rows are inserted only after the index lists the playlist, so a failed index write adds none
    // to the database. The clips go in by display order.
    if (playbook_.database_ && playbook_.database_->db()) {
        playbook_.database_->insertPlaylist(entry);
        playbook_.database_->insertClipRows(entry.id, PlaybookItems::sortedByDisplayOrder(manifest->clips));
    }
    reportImportedWithoutFootage(folder, *manifest);
    return true;
}

// Brings in the manifest alone, without media. The decoded form supplies the name, purpose and
// count, while the original bytes are written to the new folder, so fields this code does not
// model are kept.
bool PlaybookPlaylistImport::importReferenceAsStandalone(const fs::path& from) {
    if (!playbook_.currentPlaybook.get() || !playbook_.currentPlaybookURL.get()) {
        logPlaybookError("No Playbook open");
        return false;
    }
    const auto bytes = readFileBytes(from);
    // A file that cannot be read becomes the same kind of failure as one that does not parse, so a
    // single check covers both. Past that check the bytes are known to be there.
    const auto manifest = bytes ? decodeJson<PlaylistFileManifest>(*bytes)
                                : std::expected<PlaylistFileManifest, JsonReadFailure>(std::unexpected(
                                      JsonReadFailure{JsonReadFailure::Kind::unreadable, "unreadable"}));
    if (!manifest) {
        logPlaybookError("Invalid playlist JSON in " + logSafeName(from));
        return false;
    }
    auto entry = importedEntry(*manifest);
    playbook_.drawFreeFolderName(entry, [](const auto& e) { return playlistFolderName(e.name, e.id); });
    const auto folder = *playbook_.currentPlaybookURL.get() / entry.bundleDirectoryName;
    std::error_code failure;
    fs::create_directories(folder, failure);
    // The write is tried only if the folder could be made, so the error logged below is the first
    // one that occurred.
    if (!failure) failure = writeFileReplacing(folder / PlaylistFileManifest::kManifestName, *bytes);
    if (failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to import reference playlist: " + logSafeDescription(failure), kWriteHint);
        return false;
    }
    ensureDrawingsFile(folder);
    if (!appendImportedEntry(entry, "Failed to import reference playlist: ")) return false;
    reportImportedWithoutFootage(folder, *manifest);
    return true;
}

// Both importers end here, and both have checked that a playbook is open, which this relies on
// when it dereferences. The entry is passed by reference because its order and import time are set
// here, and the caller stores the same values in the database afterwards.
bool PlaybookPlaylistImport::appendImportedEntry(PlaybookPlaylistEntry& entry, const char* failureLog) {
    auto manifest = *playbook_.currentPlaybook.get();
    entry.displayOrder = static_cast<int64_t>(manifest.playlists.size());
    // Cuts the time to whole seconds, so 1000.75 becomes 1000, and the playbook's modification
    // time gets the same value.
    entry.importedAt = Date::fromUnixSeconds(std::floor(Date::now().unixSeconds()));
    manifest.playlists.push_back(entry);
    manifest.modifiedAt = entry.importedAt;
    try {
        // Memory is updated only after this write succeeds. If it fails, the copy is discarded and
        // the open playbook stays unchanged.
        playbook_.writeManifest(manifest, *playbook_.currentPlaybookURL.get());
    } catch (const fs::filesystem_error& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           failureLog + logSafeDescription(failure.code()), kWriteHint);
        return false;
    }
    auto sorted = manifest.playlists;
    sortEntries(sorted);
    playbook_.currentPlaybook = std::move(manifest);
    playbook_.playlists = std::move(sorted);
    playbook_.hasUnsavedChanges = true;
    return true;
}

// Leaves a readable drawings file alone, so it can be called on any playlist folder, whether the
// drawings came along or not.
void PlaybookPlaylistImport::ensureDrawingsFile(const fs::path& playlistFolder) {
    const auto file = playlistFolder / PlaybookAnnotationStore::kFileName;
    if (PlaybookAnnotationStore::readAnnotations(file)) return;
    // Marked as carried over, so the search for earlier drawings passes an imported playlist by.
    PlaybookAnnotationStore(file).write({}, true);
}

} // namespace vantorel
