/*
 * Keeps a selection of playlist rows as keys and turns them back into row numbers against the
 * manager's selected playlist and row identities. The PlaybookItemKeys helpers translate in both
 * directions, and the selection's queries skip a key that no longer resolves. Clicks arrive as
 * merged positions, which allKeys maps to keys in the same order.
 */
#include "screens/playbook/PlaybookMultiSelection.h"

#include <algorithm>

namespace vantorel {

namespace PlaybookItemKeys {

std::optional<PlaybookItemKey> forRow(std::optional<int64_t> sourceIndex, PlaybookItemID::Kind kind,
                                      const PlaybookManager& manager) {
    if (!sourceIndex) return std::nullopt;
    return PlaybookItemKey::forRow(manager.selectedPlaylistId(), manager.rowIdentities(), kind, *sourceIndex);
}

std::optional<int64_t> rowIndex(const PlaybookItemKey& key, const PlaybookManager& manager) {
    if (!manager.selectedPlaylistId()) return std::nullopt;
    return key.rowIndex(manager.selectedPlaylistId(), manager.rowIdentities());
}

bool resolves(const PlaybookItemKey& key, const PlaybookManager& manager) {
    return rowIndex(key, manager).has_value();
}

std::optional<PlaybookItemKind> mergedItem(const PlaybookItemKey& key, const PlaybookManager& manager) {
    const auto row = rowIndex(key, manager);
    // A negative row would wrap to a huge size_t in the cast below, so it counts as unresolved.
    if (!row || *row < 0) return std::nullopt;
    const bool clip = key.kind == PlaybookItemID::Kind::clip;
    auto merged = manager.mergedItems();
    const auto index = static_cast<size_t>(*row);
    // The index goes into the slot of the key's own kind and the other stays empty, because a row
    // number means nothing without its kind: clip 2 and custom item 2 are different rows.
    const auto at = PlaybookItemKind::index(merged, clip ? std::optional(index) : std::nullopt,
                                            clip ? std::nullopt : std::optional(index));
    if (!at) return std::nullopt;
    return std::move(merged[*at]);
}

std::optional<PlaybookItemKey> remapped(const PlaybookItemKey& key, const std::vector<PlaybookItemID>& order,
                                        const PlaybookManager& manager) {
    return key.remapped(order, manager.selectedPlaylistId(), manager.rowIdentities());
}

} // namespace PlaybookItemKeys

std::vector<int64_t> PlaybookMultiSelection::rowIndices(const PlaybookManager& manager) const {
    std::vector<int64_t> rows;
    for (const auto& key : keys)
        if (key.kind == PlaybookItemID::Kind::clip)
            if (const auto row = PlaybookItemKeys::rowIndex(key, manager)) rows.push_back(*row);
    // The set iterates in key order, which need not be row order.
    std::ranges::sort(rows);
    return rows;
}

std::set<PlaybookItemID> PlaybookMultiSelection::itemIDs(const PlaybookManager& manager) const {
    std::set<PlaybookItemID> ids;
    for (const auto& key : keys)
        if (const auto row = PlaybookItemKeys::rowIndex(key, manager)) ids.insert({key.kind, *row});
    return ids;
}

std::optional<std::vector<PlaybookItemKey>> PlaybookMultiSelection::allKeys(const PlaybookManager& manager) {
    const auto arrangement = manager.items().currentItemArrangement();
    std::vector<PlaybookItemKey> all;
    for (const auto& row : PlaybookItems::itemOrderRows(arrangement.clipOrders, arrangement.customOrders)) {
        auto key = PlaybookItemKeys::forRow(row.sourceIndex, row.kind, manager);
        // One row without a key voids the whole list, since leaving it out would shift every later
        // position.
        if (!key) return std::nullopt;
        all.push_back(std::move(*key));
    }
    return all;
}

bool PlaybookMultiSelection::click(int64_t position, Click modifiers, std::optional<int64_t> openPosition,
                                   const PlaybookManager& manager) {
    const auto all = allKeys(manager);
    const auto count = all ? static_cast<int64_t>(all->size()) : 0;
    // A click that cannot be placed resets keys and anchor together. In an empty list count is 0,
    // so any position ends here.
    if (!all || position < 0 || position >= count) {
        *this = {};
        return modifiers == Click::plain;
    }
    switch (modifiers) {
    case Click::plain:
        keys.clear();
        anchor = position;
        return true;
    case Click::command: {
        // The first Ctrl-click also takes in the open row: with row 2 open, a click on row 5
        // selects both. A click on row 2 itself inserts it here and erases it again below, leaving
        // nothing selected.
        if (keys.empty() && openPosition && *openPosition >= 0 && *openPosition < count)
            keys.insert((*all)[static_cast<size_t>(*openPosition)]);
        const auto& key = (*all)[static_cast<size_t>(position)];
        if (!keys.erase(key)) keys.insert(key);
        anchor = position;
        return false;
    }
    case Click::shift: {
        // With the anchor at 6, a Shift-click on 3 adds rows 3 to 6 to what is already picked. The
        // anchor is left alone, so the next Shift-click ranges from 6 again.
        const int64_t start = anchor ? *anchor : openPosition ? *openPosition : position;
        // The anchor is a bare position and can outlive its row, so both ends are clamped: an
        // anchor of 9 in a list of 5 becomes 4.
        const int64_t from = std::clamp(std::min(start, position), int64_t{0}, count - 1);
        const int64_t to = std::clamp(std::max(start, position), int64_t{0}, count - 1);
        for (int64_t at = from; at <= to; ++at) keys.insert((*all)[static_cast<size_t>(at)]);
        return false;
    }
    }
    return false;
}

void PlaybookMultiSelection::dropUnresolved(const PlaybookManager& manager) {
    std::erase_if(keys, [&](const PlaybookItemKey& key) { return !PlaybookItemKeys::resolves(key, manager); });
}

} // namespace vantorel
