/*
 * Looks after the audio files behind voice notes, from a staged recording to its place in the
 * project bundle and its removal. A recording gets a staging path, is then moved to its stored
 * path or discarded, and may later be copied for another clip. Deletions gather the project's
 * voice paths first, delete the database rows next, and only then remove the files no longer in
 * use. Stored paths pass the confinement check before they are resolved for copying, moving or
 * removal.
 */
#include "engines/voicenotes/VoiceNoteFiles.h"

#include <chrono>
#include <system_error>

#include "database/BundleMediaPath.h"
#include "database/DatabaseManager.h"
#include "log/DiagnosticLog.h"
#include "movie/MediaProbe.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

std::optional<std::filesystem::path> voiceNoteFileOf(const std::string& storedPath, const ProjectBundle& bundle) {
    if (!VoiceNoteFiles::isConfined(storedPath)) return std::nullopt;
    const auto resolved = BundleMediaPath::resolve(storedPath, bundle.databasePath.string());
    if (!resolved) return std::nullopt;
    return std::filesystem::path(*resolved);
}

} // namespace

std::optional<std::filesystem::path> VoiceNoteFiles::existingURL(const VoiceNote& note,
                                                                 const std::optional<std::filesystem::path>& bundleFolder) {
    if (note.path.empty()) return std::nullopt;
    std::filesystem::path file(note.path);
    // An absolute path is looked up as it stands. A relative one must be confined and needs the
    // bundle folder to start from, so without a folder it gives none.
    if (!file.is_absolute()) {
        if (!isConfined(note.path) || !bundleFolder) return std::nullopt;
        file = *bundleFolder / file;
    }
    std::error_code error;
    // With an error code the test does not throw: a missing file, a folder or an unreadable path
    // all give none.
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file;
}

std::optional<double> VoiceNoteFiles::length(const std::filesystem::path& file) {
    const auto info = probeMedia(file);
    // Written as a negated "greater than" so that a NaN duration is turned down too; a test for
    // "<= 0" would let it through.
    if (!info || !info->hasAudio || !(info->durationSeconds > 0)) return std::nullopt;
    return info->durationSeconds;
}

bool VoiceNoteFiles::isConfined(const std::string& storedPath) {
    // Two dots are refused anywhere in the path, not just as a folder step, so a name such as
    // "take..2.m4a" is not confined either.
    return BundleMediaPath::isBundleRelative(storedPath) && storedPath.find("..") == std::string::npos;
}

std::string VoiceNoteFiles::storedForm(const std::string& path, const ProjectBundle& bundle) {
    return BundleMediaPath::stored(path, bundle.databasePath.string());
}

std::expected<std::filesystem::path, std::string> VoiceNoteFiles::stagingURL(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(ec.message());
    const std::filesystem::path incoming = folder / ".incoming";
    // Sweeping comes before the folder is created because the sweep removes the folder when it
    // ends up empty. The path returned below names a file that does not exist yet.
    sweepIncoming(incoming, std::filesystem::file_time_type::clock::now());
    std::filesystem::create_directories(incoming, ec);
    if (ec) return std::unexpected(ec.message());
    return incoming / (newUuidString() + ".m4a");
}

void VoiceNoteFiles::sweepIncoming(const std::filesystem::path& incoming, std::filesystem::file_time_type now) {
    std::error_code ec;
    // A missing folder sets the error code, which ends the loop before its first pass; so does a
    // failure while stepping on.
    for (std::filesystem::directory_iterator it(incoming, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".m4a") continue;
        std::error_code timeError;
        const auto modified = it->last_write_time(timeError);
        // A file whose age cannot be read is kept, and so is one of 24 hours or less, which may
        // belong to a recording still in progress. One of 25 hours is removed.
        if (timeError || now - modified <= std::chrono::hours(24)) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
    std::error_code listError;
    if (std::filesystem::is_empty(incoming, listError) && !listError) std::filesystem::remove(incoming, listError);
}

std::optional<std::string> VoiceNoteFiles::copy(const VoiceNote& note, const std::string& forClip,
                                                const ProjectBundle& bundle) {
    const std::string source = storedForm(note.path, bundle);
    const auto from = voiceNoteFileOf(source, bundle);
    const std::string target = BundleMediaPath::storedPath(forClip, "voice-" + newUuidString() + ".m4a");
    const auto to = voiceNoteFileOf(target, bundle);
    if (!from || !to) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "voice note copy refused a path outside the media folder");
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(to->parent_path(), ec);
    // An error from creating the folder is overwritten here, but the copy then fails for want of
    // that folder and is reported below. Without an overwrite option, an existing target is an
    // error too.
    std::filesystem::copy_file(*from, *to, std::filesystem::copy_options::none, ec);
    if (ec) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "voice note copy failed: " + ec.message());
        return std::nullopt;
    }
    // The stored form is returned, ready to be kept in a note, not the resolved location on disk.
    return target;
}

std::expected<void, std::string> VoiceNoteFiles::move(const std::filesystem::path& staged,
                                                      const std::string& storedPath, const ProjectBundle& bundle) {
    const auto to = voiceNoteFileOf(storedPath, bundle);
    if (!to) return std::unexpected("the path lies outside the media folder");
    std::error_code ec;
    std::filesystem::create_directories(to->parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
    std::filesystem::rename(staged, *to, ec);
    if (ec) {
        // Another volume: copy, then drop the staged file.
        std::error_code copyError;
        // Tried after any failed rename, whatever its cause; if the copy fails as well, its error
        // is the one returned.
        std::filesystem::copy_file(staged, *to, std::filesystem::copy_options::overwrite_existing, copyError);
        if (copyError) return std::unexpected(copyError.message());
        // A failed removal does not undo the move: the note is already in place, so success is
        // still returned.
        std::filesystem::remove(staged, copyError);
    }
    return {};
}

void VoiceNoteFiles::discardStaged(const std::filesystem::path& staged) {
    std::error_code ec;
    std::filesystem::remove(staged, ec);
    const auto folder = staged.parent_path();
    // The shared staging folder is left standing here, as other recordings may be using it;
    // stagingURL's sweep clears it when empty. Any other parent folder goes once nothing is left
    // in it.
    if (folder.empty() || folder.filename() == ".incoming") return;
    if (std::filesystem::is_empty(folder, ec) && !ec) std::filesystem::remove(folder, ec);
}

void VoiceNoteFiles::remove(const std::vector<std::string>& storedPaths, DatabaseManager& database,
                            const ProjectBundle& bundle) {
    std::vector<std::string> confined;
    for (const auto& path : storedPaths)
        if (isConfined(path)) confined.push_back(path);
    if (confined.empty()) return;
    // Asked once for all the paths, and only meaningful after the rows are deleted: before that,
    // the entries being deleted could still count as users and their files would be kept.
    const auto inUse = database.mediaPathsInUse(confined);
    for (const auto& path : confined) {
        if (inUse.contains(path)) continue;
        if (const auto file = voiceNoteFileOf(path, bundle)) {
            std::error_code ec;
            std::filesystem::remove(*file, ec);
        }
    }
}

namespace {

// Every voice note the project's playlist entries name, in stored form: the candidates a deletion
// may leave unused.
std::vector<std::string> projectVoicePaths(const std::string& projectId, const ProjectBundle& bundle,
                                           DatabaseManager& database) {
    std::vector<std::string> voicePaths;
    for (const auto& playlist : database.getPlaylists(projectId))
        for (const auto& entry : database.getPlaylistClipOverrides(playlist.id))
            if (entry.voiceNote) voicePaths.push_back(VoiceNoteFiles::storedForm(entry.voiceNote->path, bundle));
    return voicePaths;
}

} // namespace

std::expected<void, DatabaseError> VoiceNoteFiles::deletePlaylist(const std::string& playlistId,
                                                                  const std::optional<std::string>& projectId,
                                                                  const std::optional<ProjectBundle>& bundle,
                                                                  DatabaseManager& database) {
    std::vector<std::string> voicePaths;
    // Gathered before the deletion, since afterwards the playlist's entries can no longer name
    // their files. Without a project or bundle, only the database is changed.
    if (projectId && bundle) voicePaths = projectVoicePaths(*projectId, *bundle, database);
    auto deleted = database.deletePlaylist(playlistId);
    if (!deleted) return deleted;
    if (projectId && bundle) remove(voicePaths, database, *bundle);
    return {};
}

std::vector<std::string> VoiceNoteFiles::deleteClip(const std::vector<std::string>& clipIds,
                                                    const std::optional<std::string>& projectId,
                                                    const std::optional<ProjectBundle>& bundle, DatabaseManager& database) {
    std::vector<std::string> voicePaths;
    if (projectId && bundle) voicePaths = projectVoicePaths(*projectId, *bundle, database);
    std::vector<std::string> failed;
    for (const std::string& id : clipIds)
        if (!database.deleteClip(id)) failed.push_back(id);
    // One deleted clip is enough to run the clean-up: with three ids and one failure, 1 < 3 holds.
    // If all fail, or the list is empty, no files are looked at.
    if (projectId && bundle && failed.size() < clipIds.size()) remove(voicePaths, database, *bundle);
    return failed;
}

std::expected<void, DatabaseError> VoiceNoteFiles::deleteGame(const std::string& gameId, const std::string& projectId,
                                                              const std::optional<ProjectBundle>& bundle,
                                                              DatabaseManager& database) {
    std::vector<std::string> voicePaths;
    // Covers the whole project, not just this game's clips; the in-use check in remove then spares
    // files that remaining entries still name.
    if (bundle) voicePaths = projectVoicePaths(projectId, *bundle, database);
    auto deleted = database.deleteGame(gameId);
    // A failed deletion returns before any file is touched, so the surviving entries keep their
    // audio.
    if (!deleted) return deleted;
    if (bundle) remove(voicePaths, database, *bundle);
    return {};
}

} // namespace vantorel
