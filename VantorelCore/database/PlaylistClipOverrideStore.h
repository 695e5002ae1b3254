#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "database/DatabaseError.h"
#include "records/PlaylistClipOverride.h"
#include "records/PlaylistItemOrder.h"
#include "records/VoiceNote.h"

namespace vantorel {

class DatabaseManager;

// One change of one setting of a playlist entry.
struct PlaylistClipOverrideField {
    struct Notes { std::string text; };
    struct Title { std::optional<std::string> text; };      // none clears the title
    struct Trim { int64_t startMs = 0; int64_t endMs = 0; }; // sets both ends
    struct RowColor { std::optional<std::string> hex; };
    struct PlayerId { std::string id; };                     // leaves the roster flag alone
    struct EmbeddedMediaPath { std::string path; };

    std::variant<Notes, Title, Trim, RowColor, PlayerId, EmbeddedMediaPath> change;

    static PlaylistClipOverrideField notes(std::string text) { return {Notes{std::move(text)}}; }
    static PlaylistClipOverrideField title(std::optional<std::string> text) { return {Title{std::move(text)}}; }
    static PlaylistClipOverrideField trim(int64_t startMs, int64_t endMs) { return {Trim{startMs, endMs}}; }
    static PlaylistClipOverrideField rowColor(std::optional<std::string> hex) { return {RowColor{std::move(hex)}}; }
    static PlaylistClipOverrideField playerId(std::string id) { return {PlayerId{std::move(id)}}; }
    static PlaylistClipOverrideField embeddedMediaPath(std::string path) { return {EmbeddedMediaPath{std::move(path)}}; }
};

// Changes the settings of one playlist entry without disturbing the others. Every operation is a
// sequence of separate turns on the database queue; none binds its read to its write.
struct PlaylistClipOverrideStore {
    // The eight settings an entry can carry.
    struct Values {
        std::optional<std::string> notesOverride;
        std::optional<std::string> customTitle;
        std::optional<std::string> embeddedMediaPath;
        std::optional<int64_t> trimStartMs;
        std::optional<int64_t> trimEndMs;
        std::optional<std::string> rowColorHex;
        std::optional<std::string> playerId;
        bool fromRoster = false;

        Values() = default;
        Values(std::optional<std::string> notesOverride, std::optional<std::string> customTitle,
               std::optional<std::string> embeddedMediaPath, std::optional<int64_t> trimStartMs,
               std::optional<int64_t> trimEndMs, std::optional<std::string> rowColorHex,
               std::optional<std::string> playerId, bool fromRoster);
        explicit Values(const PlaylistClipOverride& entry);
        // The entry's settings (all unset without one) with one change applied.
        Values(const std::optional<PlaylistClipOverride>& entry, const PlaylistClipOverrideField& change);

        bool operator==(const Values&) const = default;
    };

    DatabaseManager* database = nullptr;

    // Reads the entry's settings and writes them back with the one change; a new row goes at the
    // clip's place in `clipIds` (the end when it is not there).
    std::expected<std::string, DatabaseError> set(const PlaylistClipOverrideField& change, const std::string& playlistId,
                                                  const std::string& clipId,
                                                  const std::vector<std::string>& clipIds) const;
    // A fresh row for the entry with exactly these values.
    std::expected<std::string, DatabaseError> replace(const std::string& playlistId, const std::string& clipId,
                                                      int64_t displayOrder, const Values& values) const;
    // Stores or clears the entry's voice note, making its row first when needed.
    std::expected<void, DatabaseError> setVoiceNote(const std::optional<VoiceNote>& note, const std::string& playlistId,
                                                    const std::string& clipId,
                                                    const std::vector<std::string>& clipIds) const;
    // Stores the positions of a merged entry list: clips that have a row, and every custom item.
    std::expected<void, DatabaseError> applyItemOrder(const std::string& playlistId,
                                                      const std::vector<PlaylistItemRef>& items) const;

private:
    std::expected<std::string, DatabaseError> write(const std::string& playlistId, const std::string& clipId,
                                                    int64_t displayOrder, const Values& values) const;
};

} // namespace vantorel
