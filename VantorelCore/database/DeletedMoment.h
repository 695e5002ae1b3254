#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/Moment.h"

namespace vantorel {

// Everything deleting a moment takes with it, as stored, so that an undo puts back exactly what
// was there: the moment with its layers, its player links (ids as stored, whatever their form),
// its notes and its cell text colours.
struct DeletedMoment {
    struct NoteRow {
        std::string id;
        std::string gameId;
        std::string content;
        std::string attachedTo; // the stored attachment text, untouched
        std::optional<std::string> playerId;
        int64_t createdAtMs = 0;
        std::optional<int64_t> modifiedAtMs;
        bool operator==(const NoteRow&) const = default;
    };
    struct CellColor {
        std::string id;
        std::string columnKey;
        std::string colorHex;
        bool operator==(const CellColor&) const = default;
    };

    Moment moment;
    std::vector<std::string> playerIds;
    std::vector<NoteRow> notes;
    std::vector<CellColor> cellColors;
};

} // namespace vantorel
