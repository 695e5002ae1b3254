/*
 * Creates, renames, duplicates and reorders the playlists of the open playbook. Each edit works on
 * a copy of the playbook manifest, which replaces the one in memory only after it has been
 * written. A new or duplicated playlist gets its folder on disk first and its entry second, so
 * that the playbook doesn't name a folder that couldn't be made. Renaming, duplicating and
 * reordering share storeEntryChange, which reports a failed write.
 */
#include "engines/playbook/PlaybookManager.h"
#include "engines/playbook/PlaybookRecordKeeping.h"
#include "services/MainThread.h"

#include <cassert>
#include <cmath>

#include "log/DiagnosticLog.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "services/AppLanguage.h"
#include "support/FolderCopy.h"
#include "ui/GlobalToast.h"
#include "support/Uuid.h"
#include "support/TextDecoding.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Part of the new id keeps copies of one playlist apart: if the folder form of the name is "Red
// Zone" and the id starts with 1a2b3c4d, the result is "Red_Zone_copy_1a2b3c4d".
std::string duplicateFolderName(const std::string& name, const std::string& id) {
    auto base = safeFolderName(name);
    std::replace(base.begin(), base.end(), ' ', '_');
    return base + "_copy_" + id.substr(0, 8);
}

} // namespace

// Needs an open playbook, as the URL is used unchecked. The manifest keeps its entries in the
// sequence given, while the list for display is a sorted copy, taken before the manifest is moved
// away.
std::error_code PlaybookManager::storeManifest(PlaybookManifest manifest) {
    manifest.modifiedAt = wholeSecondNow();
    if (const auto failure = manifest.write(*currentPlaybookURL.get())) return failure; // what is on disk stays shown
    auto sorted = manifest.playlists;
    sortEntries(sorted);
    currentPlaybook = std::move(manifest);
    playlists = std::move(sorted);
    return {};
}

// The log text is a prefix that names the edit and is followed by the failure. False means that
// both file and memory are unchanged by this edit, or at least that memory is, so callers must
// undo whatever they did on disk beforehand.
bool PlaybookManager::storeEntryChange(PlaybookManifest manifest, const char* log) {
    const auto failure = storeManifest(std::move(manifest));
    if (!failure) return true;
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                       log + logSafeDescription(failure), kWriteHint);
    postGlobalToast(ToastText::key("Couldn't save the change — %@", {AppLanguage::message(std::system_error(failure))}),
                    DiagnosticSeverity::error);
    return false;
}

// Draws a new id along with each new name, so nameOf has to build the name from the id; otherwise
// a taken name would come back each time. The entry needs an id before the call, and callers may
// use its id and folder name only afterwards, as both can change.
void PlaybookManager::drawFreeFolderName(PlaybookPlaylistEntry& entry,
                                         const std::function<std::string(const PlaybookPlaylistEntry&)>& nameOf) const {
    // A taken name would put this playlist's manifest over another playlist's.
    std::error_code ignored;
    for (entry.bundleDirectoryName = nameOf(entry);
         fs::exists(*currentPlaybookURL.get() / entry.bundleDirectoryName, ignored) || ignored;
         entry.bundleDirectoryName = nameOf(entry)) {
        ignored.clear();
        entry.id = newUuidString();
    }
}

void PlaybookManager::createEmptyPlaylist(const std::string& name, const std::string& purpose) {
    assert(onMainThread());
    if (!currentPlaybook.get() || !currentPlaybookURL.get()) return;
    PlaybookPlaylistEntry entry;
    entry.id = newUuidString();
    entry.name = withoutControlCharacters(name);
    entry.purpose = purpose;
    drawFreeFolderName(entry, [](const PlaybookPlaylistEntry& e) {
        // A name of which nothing is left as a folder name falls back to "Playlist", so the folder
        // name doesn't start with the underscore.
        const auto safe = safeFolderName(e.name);
        return (safe.empty() ? std::string("Playlist") : safe) + "_" + e.id.substr(0, 8);
    });
    entry.importedAt = wholeSecondNow();
    const auto folder = *currentPlaybookURL.get() / entry.bundleDirectoryName;

    PlaylistFileManifest manifest;
    manifest.type = PlaylistFileManifest::kStandalone;
    manifest.playlist = {name, purpose, std::nullopt};
    try {
        // Also creates the playlist folder itself, which must exist before the manifest can be
        // written into it.
        fs::create_directories(folder / PlaylistFileManifest::kClipsFolder);
        manifest.write(folder / PlaylistFileManifest::kManifestName);
    } catch (const std::exception& failure) {
        logPlaybookError("createEmptyPlaylist: " + logSafeDescription(failure));
        return;
    }
    playlistImport().ensureDrawingsFile(folder);
    auto playbook = *currentPlaybook.get();
    // The count before the entry is added puts it last: with orders 0 to 2 it gets 3.
    entry.displayOrder = static_cast<int64_t>(playbook.playlists.size());
    playbook.playlists.push_back(entry);
    playbook.modifiedAt = wholeSecondNow();
    if (const auto failure = playbook.write(*currentPlaybookURL.get())) {
        logPlaybookError("createEmptyPlaylist: " + logSafeDescription(failure));
        return;
    }
    auto sorted = playbook.playlists;
    sortEntries(sorted);
    currentPlaybook = std::move(playbook);
    playlists = std::move(sorted);
    // The database gets the entry only once the playbook file names it.
    if (database_) database_->insertPlaylist(entry);
    // Selects the new playlist and then empties the shown items, since it has none yet.
    setSelectedPlaylistId(entry.id);
    clearCurrentItems();
    hasUnsavedChanges = true;
}

// Changes only the entry's name. The folder keeps the name it was created with, so no files move
// and paths into it stay valid.
void PlaybookManager::renamePlaylistEntry(const std::string& id, const std::string& name) {
    assert(onMainThread());
    if (!currentPlaybook.get() || !currentPlaybookURL.get()) return;
    auto playbook = *currentPlaybook.get();
    const auto entry = std::find_if(playbook.playlists.begin(), playbook.playlists.end(),
                                    [&](const auto& e) { return e.id == id; });
    if (entry == playbook.playlists.end()) return;
    entry->name = withoutControlCharacters(name);
    if (storeEntryChange(std::move(playbook), "playbook playlist rename not written: ")) hasUnsavedChanges = true;
}

void PlaybookManager::duplicatePlaylistEntry(const std::string& id) {
    assert(onMainThread());
    if (!currentPlaybook.get() || !currentPlaybookURL.get()) return;
    auto playbook = *currentPlaybook.get();
    const auto source = std::find_if(playbook.playlists.begin(), playbook.playlists.end(),
                                     [&](const auto& e) { return e.id == id; });
    if (source == playbook.playlists.end()) return;
    const auto sourceFolder = playlistFolderURL(*source);
    if (!sourceFolder) {
        logPlaybookError("Failed to duplicate playlist bundle: unsafe folder name");
        return;
    }
    auto copy = *source;
    copy.id = newUuidString();
    copy.name = source->name + " Copy";
    // Builds on the source's name, so " Copy" doesn't appear in the folder name as well. The
    // iterator is used only up to this point, because the push_back below can invalidate it.
    drawFreeFolderName(copy, [&](const PlaybookPlaylistEntry& e) { return duplicateFolderName(source->name, e.id); });
    copy.displayOrder = static_cast<int64_t>(playbook.playlists.size());
    copy.importedAt = wholeSecondNow();
    annotationManager_->flushPendingSaves(); // the copy holds the current drawings
    // Runs after the name is settled and before the entry is stored, so a failed copy adds no
    // entry.
    const auto failure = copyRegularTree(*sourceFolder, *currentPlaybookURL.get() / copy.bundleDirectoryName).error;
    if (failure) {
        logPlaybookError("Failed to duplicate playlist bundle: " + logSafeDescription(failure));
        return;
    }
    playbook.playlists.push_back(copy);
    if (!storeEntryChange(std::move(playbook), "playbook playlist duplicate not written: ")) {
        std::error_code ignored;
        fs::remove_all(*currentPlaybookURL.get() / copy.bundleDirectoryName, ignored); // no entry names it
        return;
    }
    hasUnsavedChanges = true;
}

// The entries replace the whole list, so the caller has to pass every playlist; one left out would
// lose its entry. Orders come from the places in the argument, the third entry getting 2, whatever
// they held before.
void PlaybookManager::applyPlaylistOrder(std::vector<PlaybookPlaylistEntry> entries) {
    assert(onMainThread());
    if (!currentPlaybook.get() || !currentPlaybookURL.get()) return;
    for (size_t i = 0; i < entries.size(); ++i) entries[i].displayOrder = static_cast<int64_t>(i);
    auto playbook = *currentPlaybook.get();
    playbook.playlists = std::move(entries);
    (void)storeEntryChange(std::move(playbook), "playbook playlist order not written: ");
}

} // namespace vantorel
