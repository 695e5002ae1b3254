#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "project/ProjectBundle.h"
#include "records/VoiceNote.h"

namespace vantorel {

class DatabaseManager;

// The files of voice notes recorded over playlist entries. A note's file lives in the bundle's
// media folder under "media/<clip id>-voice-<UUID>.m4a"; only stored paths under "media/" without
// ".." are ever created, copied to or deleted.
struct VoiceNoteFiles {
    // Whether a stored path may be touched: under "media/" and free of "..".
    static bool isConfined(const std::string& storedPath);
    // The stored form of a note path (read absolute from the database).
    static std::string storedForm(const std::string& path, const ProjectBundle& bundle);
    // A new file to record a take into, in "<folder>/.incoming" so that keeping it is a rename on
    // one volume; old abandoned takes there are swept first. The reason when a folder cannot be made.
    static std::expected<std::filesystem::path, std::string> stagingURL(const std::filesystem::path& folder);
    // Deletes the folder's ".m4a" takes older than a day, and the folder once it is empty.
    static void sweepIncoming(const std::filesystem::path& incoming, std::filesystem::file_time_type now);
    // A new file for another entry; its stored path, or none (logged) when the source is not a
    // confined media file or the copy fails.
    static std::optional<std::string> copy(const VoiceNote& note, const std::string& forClip,
                                           const ProjectBundle& bundle);
    // Puts a staged take at the stored path, making folders; the reason when it cannot.
    static std::expected<void, std::string> move(const std::filesystem::path& staged, const std::string& storedPath,
                                                 const ProjectBundle& bundle);
    // Deletes a staged take, and its staging folder when that is left empty (".incoming" is left
    // for the sweep).
    static void discardStaged(const std::filesystem::path& staged);
    // The note's file when it is there: an absolute path as the database reader resolves it, or a
    // stored path under "media/" inside `bundleFolder`; a stored path that climbs out, or one
    // without a bundle to resolve it in, is none.
    static std::optional<std::filesystem::path> existingURL(const VoiceNote& note,
                                                            const std::optional<std::filesystem::path>& bundleFolder);
    // The recording's length in seconds; none when the file holds no readable sound.
    static std::optional<double> length(const std::filesystem::path& file);
    // Deletes the confined files among the paths that no row of the project still names.
    static void remove(const std::vector<std::string>& storedPaths, DatabaseManager& database,
                       const ProjectBundle& bundle);
    // Deletes the playlist row; with a project id and a bundle, also the voice-note files of the
    // project's entries that no remaining row names.
    static std::expected<void, DatabaseError> deletePlaylist(const std::string& playlistId,
                                                             const std::optional<std::string>& projectId,
                                                             const std::optional<ProjectBundle>& bundle,
                                                             DatabaseManager& database);
    // Deletes the clips (and their playlist entries); with a project id and a bundle, then the
    // voice-note files of the project's entries that no remaining row names. The ids that could
    // not be deleted, in the order given.
    static std::vector<std::string> deleteClip(const std::vector<std::string>& clipIds,
                                               const std::optional<std::string>& projectId,
                                               const std::optional<ProjectBundle>& bundle, DatabaseManager& database);
    // Deletes the game with everything of it in one transaction; with a bundle, then the voice-note
    // files of the project's entries that no remaining row names. Nothing is removed on failure.
    static std::expected<void, DatabaseError> deleteGame(const std::string& gameId, const std::string& projectId,
                                                         const std::optional<ProjectBundle>& bundle,
                                                         DatabaseManager& database);
};

} // namespace vantorel
