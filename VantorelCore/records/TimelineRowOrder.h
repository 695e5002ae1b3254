#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace vantorel {

// The order of the timeline's rows (one per category) kept across filtering: the user sees and
// drags only the visible rows, and hidden rows keep their slots in the stored order.
struct TimelineRowOrder {
    using Order = std::vector<std::string>;

    // The stored order followed by each visible id it lacks.
    static Order extend(const Order& stored, const Order& visible);
    // The visible rows, in their new order, poured into the visible slots of the full order.
    static Order merge(const Order& visible, const Order& stored);
    // `id` moved to `index` among the visible rows (clamped into range).
    static Order move(const std::string& id, long long index, const Order& visible, const Order& stored);
    // A row that is not visible yet placed just before the first row of `group`.
    static Order insert(const std::string& id, const std::unordered_set<std::string>& group, const Order& visible,
                        const Order& stored);
};

} // namespace vantorel
