/*
 * Keeps one full row order while only some of its rows are visible. Extending appends visible ids
 * the stored order lacks, and merging then rewrites just the slots held by visible ids, so hidden
 * rows stay where they are. A move edits the visible list and goes through the merge, whereas an
 * insert works directly on the extended order.
 */
#include "records/TimelineRowOrder.h"

#include <algorithm>

namespace vantorel {

TimelineRowOrder::Order TimelineRowOrder::extend(const Order& stored, const Order& visible) {
    Order full = stored;
    std::unordered_set<std::string> present(stored.begin(), stored.end());
    for (const auto& id : visible) {
        // The set also takes in each appended id, so a repeated visible id is added once.
        if (present.insert(id).second) full.push_back(id);
    }
    return full;
}

TimelineRowOrder::Order TimelineRowOrder::merge(const Order& visible, const Order& stored) {
    Order full = extend(stored, visible);
    const std::unordered_set<std::string> visibleIds(visible.begin(), visible.end());
    size_t cursor = 0;
    for (auto& slot : full) {
        // With stored a, b, c, d and visible d, b, the slots of b and d are refilled in turn,
        // giving a, d, c, b.
        if (!visibleIds.contains(slot)) continue;
        if (cursor < visible.size()) slot = visible[cursor];
        ++cursor;
    }
    return full;
}

TimelineRowOrder::Order TimelineRowOrder::move(const std::string& id, long long index, const Order& visible,
                                               const Order& stored) {
    if (std::find(visible.begin(), visible.end(), id) == visible.end()) return stored;
    Order rows = visible;
    std::erase(rows, id);
    // The index counts positions after the id is taken out: moving a to 2 in a, b, c gives b, c,
    // a.
    const auto clampedIndex = std::clamp<long long>(index, 0, static_cast<long long>(rows.size()));
    rows.insert(rows.begin() + clampedIndex, id);
    return merge(rows, stored);
}

TimelineRowOrder::Order TimelineRowOrder::insert(const std::string& id, const std::unordered_set<std::string>& group,
                                                 const Order& visible, const Order& stored) {
    Order full = extend(stored, visible);
    if (std::find(visible.begin(), visible.end(), id) != visible.end()) return full;
    const auto inGroup = [&](const std::string& row) { return group.contains(row); };
    if (std::none_of(full.begin(), full.end(), inGroup)) return full;
    std::erase(full, id);
    if (const auto first = std::find_if(full.begin(), full.end(), inGroup); first != full.end()) full.insert(first, id);
    return full;
}

} // namespace vantorel
