/*
 * Finds clips that have a row but are missing from a playlist's id list, and repairs a list
 * holding ids with neither a valid clip nor a row. repair drops those ids first, then appends what
 * restorable finds.
 */
#include "playlist/PlaylistLostEntries.h"

#include <algorithm>

namespace vantorel {

std::vector<std::string> PlaylistLostEntries::restorable(const std::vector<std::string>& after,
                                                         const std::set<std::string>& valid,
                                                         const std::vector<Row>& rows) {
    std::vector<const Row*> candidates;
    for (const Row& row : rows)
        if (valid.contains(row.clipId)) candidates.push_back(&row);
    std::ranges::stable_sort(candidates, {}, [](const Row* r) { return r->displayOrder; });
    std::set<std::string> seen(after.begin(), after.end());
    std::vector<std::string> out;
    // The insert fails for ids already listed or already taken, so a repeated row counts once, at
    // its lowest display order.
    for (const Row* row : candidates)
        if (seen.insert(row->clipId).second) out.push_back(row->clipId);
    return out;
}

std::optional<PlaylistLostEntries::Repaired> PlaylistLostEntries::repair(const std::vector<std::string>& clipIds,
                                                                         const std::set<std::string>& valid,
                                                                         const std::vector<Row>& rows) {
    std::set<std::string> rowIds;
    for (const Row& row : rows) rowIds.insert(row.clipId);
    std::set<std::string> neverStored;
    for (const auto& id : clipIds)
        if (!valid.contains(id) && !rowIds.contains(id)) neverStored.insert(id);
    // Missing clips alone do not trigger a repair.
    if (neverStored.empty()) return std::nullopt;
    Repaired out;
    for (const auto& id : clipIds)
        if (!neverStored.contains(id)) out.clipIds.push_back(id);
    // Counted before the restored ids are appended. With ids a, x, x, valid clips a and b, and
    // rows for both, dropped is 2, restored is 1 and the list becomes a, b.
    out.dropped = static_cast<int64_t>(clipIds.size() - out.clipIds.size());
    const auto restored = restorable(out.clipIds, valid, rows);
    out.restored = static_cast<int64_t>(restored.size());
    out.clipIds.insert(out.clipIds.end(), restored.begin(), restored.end());
    return out;
}

} // namespace vantorel
