/*
 * Names a playlist row so that it can be found again after the lists change. forRow makes a key
 * from a row, rowIndex turns the key back into a row, and remapped carries a key over a
 * renumbering. The identities are passed in on each call, so the answer is only as current as they
 * are.
 */
#include "playbook/PlaybookItemKey.h"

#include <algorithm>

namespace vantorel {

namespace {

const std::vector<std::optional<std::string>>& idsOf(const PlaybookRowIdentities& rows, PlaybookItemID::Kind kind) {
    return kind == PlaybookItemID::Kind::clip ? rows.clipIds : rows.customIds;
}

} // namespace

std::optional<PlaybookItemKey> PlaybookItemKey::forRow(const std::optional<std::string>& selectedPlaylistId,
                                                       const PlaybookRowIdentities& rows, PlaybookItemID::Kind kind,
                                                       int64_t row) {
    const auto& ids = idsOf(rows, kind);
    if (!selectedPlaylistId || row < 0 || row >= static_cast<int64_t>(ids.size())) return std::nullopt;
    // The key starts out as a position and becomes an id key below if the row has an id.
    PlaybookItemKey key{*selectedPlaylistId, kind, row};
    if (const auto& id = ids[static_cast<size_t>(row)]) {
        const auto same = rows.rows(*id, kind);
        const auto at = std::find(same.begin(), same.end(), row);
        // With clip ids a, b, a, row 2 is found second in the rows {0, 2} and becomes occurrence 1
        // of a. rowIndex later reads entry 1 of that list.
        key.target = ById{*id, at == same.end() ? 0 : static_cast<int64_t>(at - same.begin())};
    }
    return key;
}

std::optional<int64_t> PlaybookItemKey::rowIndex(const std::optional<std::string>& selectedPlaylistId,
                                                 const PlaybookRowIdentities& rows) const {
    if (selectedPlaylistId != playlistId) return std::nullopt;
    if (const auto* named = std::get_if<ById>(&target)) {
        const auto same = rows.rows(named->id, kind);
        // When copies of an id were removed, the higher occurrences no longer resolve.
        if (named->occurrence < 0 || named->occurrence >= static_cast<int64_t>(same.size())) return std::nullopt;
        return same[static_cast<size_t>(named->occurrence)];
    }
    const int64_t position = std::get<int64_t>(target);
    const auto& ids = idsOf(rows, kind);
    // A position is only checked against the list's length, so after a reorder it must first go
    // through remapped.
    if (position < 0 || position >= static_cast<int64_t>(ids.size())) return std::nullopt;
    return position;
}

std::optional<PlaybookItemKey> PlaybookItemKey::remapped(const std::vector<PlaybookItemID>& order,
                                                         const std::optional<std::string>& selectedPlaylistId,
                                                         const PlaybookRowIdentities& rows) const {
    if (std::holds_alternative<ById>(target)) return *this;
    const int64_t position = std::get<int64_t>(target);
    // Counts the rows of this kind passed so far, which is the item's new index. For position 2
    // and the order clip 2, custom 0, clip 0, the result is row 0.
    int64_t ordinal = 0;
    for (const auto& row : order) {
        if (row.kind != kind) continue;
        if (row.sourceIndex == position) return forRow(selectedPlaylistId, rows, kind, ordinal);
        ++ordinal;
    }
    return std::nullopt;
}

} // namespace vantorel
