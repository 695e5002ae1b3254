#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

// Clip entries and custom items as one sequence of rows. A clip is keyed by its override's display
// order, else its index among the clips; a custom item by its display order. Lower key first; on a
// tie clips before custom items, then each in its own list's order.
std::vector<PlaylistItemKind> orderedPlaylistItems(const std::vector<PlaylistClipWithMetadata>& clips,
                                                   const std::vector<PlaylistCustomItem>& customItems,
                                                   bool includeCustomItems);

// Each row's index in the whole list, split by kind (ids without their "clip-"/"custom-" prefix).
struct PlaylistItemOrders {
    std::vector<std::pair<std::string, int64_t>> clips;
    std::vector<std::pair<std::string, int64_t>> custom;
    bool operator==(const PlaylistItemOrders&) const = default;
};
PlaylistItemOrders splitPlaylistItemOrders(const std::vector<PlaylistItemKind>& rows);

// Whether two rows of a playlist share an order key: clips by their override's display order, else
// their position in `clipIds` (its length when missing), then the custom items' display orders.
bool hasAmbiguousDisplayOrders(const std::vector<PlaylistClipWithMetadata>& clips,
                               const std::vector<PlaylistCustomItem>& customItems,
                               const std::vector<std::string>& clipIds);

// The row index of the selection: the selected custom item's row when one is selected (none when it
// is no longer among the rows), else the selected clip row.
std::optional<int64_t> selectedRowIndex(const std::vector<PlaylistItemKind>& rows,
                                        const std::optional<PlaylistCustomItem>& selectedCustomItem,
                                        std::optional<int64_t> selectedClipIndex);

} // namespace vantorel
