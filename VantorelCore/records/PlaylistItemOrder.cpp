/*
 * Merges clips and custom items into one playlist order, splits such an order back into per-kind
 * positions, and does the list arithmetic for moving rows. The functions keep no state and return
 * new values, so storing a result is up to the caller. What positions() yields can go back into
 * merged() as orders, which rebuilds the same sequence as long as clip ids are unique.
 */
#include "records/PlaylistItemOrder.h"

#include <tuple>

namespace vantorel {

std::vector<PlaylistItemRef> PlaylistItemOrder::merged(const std::vector<std::string>& clipIds,
                                                       const std::unordered_map<std::string, int64_t>& clipOrders,
                                                       const std::vector<std::pair<std::string, int64_t>>& customItems) {
    struct Entry {
        // Order, then kind (0 clip, 1 custom), then input index. The index makes keys unique
        // within a kind, so the result is fixed although std::sort is not stable. With clip a and
        // custom item x both at order 1, a comes first.
        std::tuple<int64_t, int, int64_t> key;
        PlaylistItemRef ref;
    };
    std::vector<Entry> entries;
    entries.reserve(clipIds.size() + customItems.size());

    // First positions in one pass, so a long list stays linear.
    std::unordered_map<std::string, int64_t> firstPosition;
    firstPosition.reserve(clipIds.size());
    // try_emplace keeps the first index it sees: for a, b, a the id a stays at 0.
    for (size_t i = 0; i < clipIds.size(); ++i) firstPosition.try_emplace(clipIds[i], static_cast<int64_t>(i));

    for (size_t i = 0; i < clipIds.size(); ++i) {
        const auto stored = clipOrders.find(clipIds[i]);
        // A repeated id without a stored order shares its first position, so a, b, a sorts as a,
        // a, b.
        const int64_t order = stored != clipOrders.end() ? stored->second : firstPosition.at(clipIds[i]);
        entries.push_back({{order, 0, static_cast<int64_t>(i)}, PlaylistItemRef::clip(clipIds[i])});
    }
    for (size_t j = 0; j < customItems.size(); ++j) {
        entries.push_back(
            {{customItems[j].second, 1, static_cast<int64_t>(j)}, PlaylistItemRef::custom(customItems[j].first)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    std::vector<PlaylistItemRef> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(std::move(e.ref));
    return out;
}

PlaylistItemOrder::Positions PlaylistItemOrder::positions(const std::vector<PlaylistItemRef>& refs) {
    Positions out;
    for (size_t i = 0; i < refs.size(); ++i) {
        // The index counts across both kinds: clip a, custom x, clip b gives clips a=0 and b=2,
        // and custom x=1.
        auto& list = refs[i].kind == PlaylistItemRef::Kind::clip ? out.clips : out.custom;
        list.emplace_back(refs[i].id, static_cast<int64_t>(i));
    }
    return out;
}

int64_t PlaylistReorderMath::clipOrder(std::optional<int64_t> stored, const std::string& clipId,
                                       const std::vector<std::string>& clipIds) {
    if (stored) return *stored;
    const auto it = std::find(clipIds.begin(), clipIds.end(), clipId);
    return static_cast<int64_t>(it - clipIds.begin());
}

int64_t PlaylistReorderMath::stepBack(int64_t position, int64_t floor) {
    // position - 1 cannot go below floor when position is at or below it, so no overflow.
    return position > floor ? position - 1 : floor;
}

std::vector<std::string> PlaylistReorderMath::moveSelection(const std::vector<std::string>& ids,
                                                            const std::unordered_set<std::string>& selected,
                                                            int64_t fromIndex, const std::string& targetId,
                                                            int64_t toIndex) {
    std::vector<std::string> block, rest;
    // Both halves keep the list's order, so the block lands in that order however the set
    // iterates.
    for (const auto& id : ids) (selected.contains(id) ? block : rest).push_back(id);
    if (block.empty()) return ids;
    const auto target = std::find(rest.begin(), rest.end(), targetId);
    // A selected target sits in block, so it is not found here, just like an id that is not in the
    // list.
    if (target == rest.end()) return ids;
    // In a, b, c, d, dragging b onto d (1 to 3) leaves a, c, d and inserts after d: a, c, d, b.
    // Dragging d onto a (3 to 0) inserts before a: d, a, b, c. Equal indices also insert before.
    const auto insertAt = fromIndex < toIndex ? target + 1 : target;
    rest.insert(insertAt, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    return rest;
}

std::optional<std::string> PlaylistReorderMath::dropTargetAtEnd(const std::vector<std::string>& ids,
                                                                const std::unordered_set<std::string>& moving) {
    // The empty test must come first, since back() on an empty vector is undefined.
    if (ids.empty() || moving.contains(ids.back())) return std::nullopt;
    return ids.back();
}

} // namespace vantorel
