/*
 * Merges a playlist's clips and custom items into one row sequence and answers questions about it.
 * orderedPlaylistItems builds the rows, which splitPlaylistItemOrders turns back into positions
 * per kind and selectedRowIndex searches. hasAmbiguousDisplayOrders works on the unmerged lists
 * and tells whether their order keys alone settle the sequence.
 */
#include "playlist/PlaylistRows.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "records/PlaylistItemOrder.h"

namespace vantorel {

std::vector<PlaylistItemKind> orderedPlaylistItems(const std::vector<PlaylistClipWithMetadata>& clips,
                                                   const std::vector<PlaylistCustomItem>& customItems,
                                                   bool includeCustomItems) {
    struct Keyed {
        int64_t order;
        int kind;
        size_t index;
    };
    std::vector<Keyed> keys;
    keys.reserve(clips.size() + (includeCustomItems ? customItems.size() : 0));
    // A clip without an override at index 2 gets key 2 and lands ahead of a custom item with
    // display order 2, as kind 0 sorts before kind 1.
    for (size_t i = 0; i < clips.size(); ++i)
        keys.push_back({clips[i].override ? clips[i].override->displayOrder : static_cast<int64_t>(i), 0, i});
    if (includeCustomItems)
        for (size_t j = 0; j < customItems.size(); ++j) keys.push_back({customItems[j].displayOrder, 1, j});
    // The index as last key makes each triple unique, so the result is fixed although this sort is
    // not stable.
    std::ranges::sort(keys, [](const Keyed& a, const Keyed& b) {
        return std::tie(a.order, a.kind, a.index) < std::tie(b.order, b.kind, b.index);
    });
    std::vector<PlaylistItemKind> rows;
    rows.reserve(keys.size());
    for (const Keyed& k : keys) {
        if (k.kind == 0)
            rows.emplace_back(clips[k.index]);
        else
            rows.emplace_back(customItems[k.index]);
    }
    return rows;
}

PlaylistItemOrders splitPlaylistItemOrders(const std::vector<PlaylistItemKind>& rows) {
    PlaylistItemOrders out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto position = static_cast<int64_t>(i);
        // Positions run across both kinds: rows of clip, custom item, clip give the clips 0 and 2
        // and the custom item 1.
        if (const auto* clip = rows[i].clipRow())
            out.clips.emplace_back(clip->clip.id, position);
        else
            out.custom.emplace_back(rows[i].customItem()->id, position);
    }
    return out;
}

bool hasAmbiguousDisplayOrders(const std::vector<PlaylistClipWithMetadata>& clips,
                               const std::vector<PlaylistCustomItem>& customItems,
                               const std::vector<std::string>& clipIds) {
    std::set<int64_t> seen;
    // As PlaylistReorderMath::clipOrder, with the first places looked up once rather than per row.
    std::unordered_map<std::string_view, int64_t> firstPlace;
    for (const auto& row : clips) {
        int64_t order = 0;
        if (row.override) {
            order = row.override->displayOrder;
        } else {
            // Filled at the first row without an override, so a list of overrides skips the work.
            // The keys are views into clipIds, and try_emplace keeps the first place of a repeated
            // id.
            if (firstPlace.empty())
                for (size_t i = 0; i < clipIds.size(); ++i) firstPlace.try_emplace(clipIds[i], static_cast<int64_t>(i));
            const auto place = firstPlace.find(row.clip.id);
            order = place != firstPlace.end() ? place->second : static_cast<int64_t>(clipIds.size());
        }
        if (!seen.insert(order).second) return true;
    }
    // Custom items go into the same set, so a clash with a clip counts as well as one between two
    // items.
    for (const auto& item : customItems)
        if (!seen.insert(item.displayOrder).second) return true;
    return false;
}

std::optional<int64_t> selectedRowIndex(const std::vector<PlaylistItemKind>& rows,
                                        const std::optional<PlaylistCustomItem>& selectedCustomItem,
                                        std::optional<int64_t> selectedClipIndex) {
    if (!selectedCustomItem) return selectedClipIndex;
    const std::string wanted = "custom-" + selectedCustomItem->id;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id() == wanted) return static_cast<int64_t>(i);
    return std::nullopt;
}

} // namespace vantorel
