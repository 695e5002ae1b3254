#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vantorel {

// A reference to one playlist entry of either kind; a clip and a custom item with the same id
// are different references.
struct PlaylistItemRef {
    enum class Kind { clip, custom };
    Kind kind = Kind::clip;
    std::string id;

    static PlaylistItemRef clip(std::string id) { return {Kind::clip, std::move(id)}; }
    static PlaylistItemRef custom(std::string id) { return {Kind::custom, std::move(id)}; }
    bool operator==(const PlaylistItemRef&) const = default;
};

struct PlaylistItemRefHash {
    size_t operator()(const PlaylistItemRef& ref) const {
        return std::hash<std::string>{}(ref.id) * 2 + (ref.kind == PlaylistItemRef::Kind::custom ? 1 : 0);
    }
};

// How clip entries and custom items merge into one order, and back into display orders.
struct PlaylistItemOrder {
    // Clips keyed by their stored order, else the first position of their id in `clipIds`;
    // custom items by their display order. Lower order first; on a tie clips before custom
    // items, then input position.
    static std::vector<PlaylistItemRef> merged(const std::vector<std::string>& clipIds,
                                               const std::unordered_map<std::string, int64_t>& clipOrders,
                                               const std::vector<std::pair<std::string, int64_t>>& customItems);

    struct Positions {
        std::vector<std::pair<std::string, int64_t>> clips;
        std::vector<std::pair<std::string, int64_t>> custom;
    };
    // Each reference's index in the whole list, split by kind, in list order.
    static Positions positions(const std::vector<PlaylistItemRef>& refs);
};

// The small pure operations the playlist screens use when rows are moved or range-selected.
struct PlaylistReorderMath {
    // The stored order, else the first index of the id in `clipIds`, else the list's length.
    static int64_t clipOrder(std::optional<int64_t> stored, const std::string& clipId,
                             const std::vector<std::string>& clipIds);
    static int64_t stepBack(int64_t position, int64_t floor);
    // Moves the selected ids as one block onto the target: after it when dragging down
    // (fromIndex < toIndex), before it otherwise. Unchanged when nothing of the list is selected
    // or the target is itself moving.
    static std::vector<std::string> moveSelection(const std::vector<std::string>& ids,
                                                  const std::unordered_set<std::string>& selected, int64_t fromIndex,
                                                  const std::string& targetId, int64_t toIndex);
    // The last id, unless the list is empty or that id is moving.
    static std::optional<std::string> dropTargetAtEnd(const std::vector<std::string>& ids,
                                                      const std::unordered_set<std::string>& moving);

    // The elements between two indices, both included, either order, clamped into the list.
    template <typename T, typename Hash = std::hash<T>>
    static std::unordered_set<T, Hash> rangeSelection(const std::vector<T>& list, int64_t from, int64_t to) {
        std::unordered_set<T, Hash> out;
        const int64_t n = static_cast<int64_t>(list.size());
        const int64_t lower = std::max<int64_t>(0, std::min(from, to));
        const int64_t upper = std::min<int64_t>(n - 1, std::max(from, to));
        for (int64_t i = lower; i <= upper; ++i) out.insert(list[static_cast<size_t>(i)]);
        return out;
    }
};

} // namespace vantorel
