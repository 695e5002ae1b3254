#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vantorel {

// A manual order of rows kept apart from the rows themselves: rows added later still find a
// place, and rows that vanished leave no hole. Ids need equality (and hashing for apply).
struct ListReorder {
    // The order after dropping `dragged` onto `target`'s place: dragged down it lands after the
    // target, dragged up before it. The order is returned unchanged when either id is unknown.
    template <typename Id>
    static std::vector<Id> move(const Id& dragged, const Id& target, const std::vector<Id>& order,
                                const std::vector<Id>& all) {
        if (dragged == target) return order;
        std::vector<Id> working = order.empty() ? all : order;
        for (const auto& id : all) {
            if (std::find(working.begin(), working.end(), id) == working.end()) working.push_back(id);
        }
        const auto from = std::find(working.begin(), working.end(), dragged);
        const auto to = std::find(working.begin(), working.end(), target);
        if (from == working.end() || to == working.end()) return order;
        const auto targetIndex = static_cast<size_t>(to - working.begin());
        working.erase(from);
        working.insert(working.begin() + static_cast<std::ptrdiff_t>(std::min(targetIndex, working.size())), dragged);
        return working;
    }

    // The items laid out in the stored order; items the order does not know follow, in input
    // order or sorted by `thenBy` (a strict "comes before").
    template <typename Item, typename Id, typename IdOf>
    static std::vector<Item> apply(const std::vector<Item>& items, const std::vector<Id>& order, IdOf idOf,
                                   std::function<bool(const Item&, const Item&)> thenBy = {}) {
        if (order.empty()) return items;
        std::unordered_map<Id, size_t> position;
        for (size_t i = 0; i < order.size(); ++i) position.try_emplace(order[i], i);
        std::vector<std::pair<size_t, const Item*>> known;
        std::vector<Item> unknown;
        for (const auto& item : items) {
            if (const auto it = position.find(idOf(item)); it != position.end())
                known.emplace_back(it->second, &item);
            else
                unknown.push_back(item);
        }
        std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (thenBy) std::stable_sort(unknown.begin(), unknown.end(), thenBy);
        std::vector<Item> laidOut;
        laidOut.reserve(items.size());
        for (const auto& entry : known) laidOut.push_back(*entry.second);
        for (auto& item : unknown) laidOut.push_back(std::move(item));
        return laidOut;
    }
};

} // namespace vantorel
