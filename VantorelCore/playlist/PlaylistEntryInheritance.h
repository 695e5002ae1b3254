#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "records/PlaylistClipOverride.h"
#include "records/VoiceNote.h"

namespace vantorel {

// What a new playlist entry takes from an existing entry of the same clip.
struct PlaylistEntryInheritance {
    // A given row colour (none clears), or the source entry's.
    struct RowColorPolicy {
        bool inherit = true;
        std::optional<std::string> replacement;
        static RowColorPolicy replace(std::optional<std::string> hex) { return {false, std::move(hex)}; }
        bool operator==(const RowColorPolicy&) const = default;
    };
    // How an entry copied from a source entry changes its notes and roster flag on the way.
    struct CopyRoute {
        std::optional<std::string> notes;
        bool fromRoster = false;
        bool operator==(const CopyRoute&) const = default;
    };
    // The values of a new entry without a source entry.
    struct Given {
        std::optional<std::string> initialNotes;
        std::optional<std::string> playerId;
        bool fromRoster = false;
        RowColorPolicy rowColor;
        std::optional<CopyRoute> copyRoute;
    };
    // What the new entry will store.
    struct Draft {
        std::optional<std::string> notesOverride;
        std::optional<std::string> customTitle;
        std::optional<int64_t> trimStartMs;
        std::optional<int64_t> trimEndMs;
        std::optional<std::string> rowColorHex;
        std::optional<std::string> playerId;
        bool fromRoster = false;
        std::optional<std::string> inheritedMediaPath;
        std::optional<VoiceNote> inheritedVoiceNote;
        bool operator==(const Draft&) const = default;
    };

    // `effectiveNotes`: the entry's notes read without an override of its own (clip, then moment).
    static Draft draft(const Given& given, const std::optional<PlaylistClipOverride>& source,
                       const std::string& effectiveNotes);
};

} // namespace vantorel
