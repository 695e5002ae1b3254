#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantorel {

// Stacks the overlapping moments of one timeline row into as few lanes as possible.
struct MomentLanes {
    struct Entry {
        std::string id;
        int64_t startMs = 0;
        std::optional<int64_t> endMs; // absent while running
    };

    struct Assignment {
        std::unordered_map<std::string, int> lanes; // lane index of each id, 0 first
        int laneCount = 0;
        static Assignment empty() { return {}; }
        bool operator==(const Assignment&) const = default;
    };

    // In start order (ties by input order), each entry takes the first lane free at its start; a
    // running, empty or inverted moment occupies 1 ms.
    static Assignment assign(const std::vector<Entry>& entries);
};

// Running numbers within a group (normally the category), counted in time order.
struct MomentNumbering {
    struct Entry {
        std::string id;
        std::string group;
        int64_t startMs = 0;
    };

    static std::unordered_map<std::string, int> numbers(const std::vector<Entry>& entries);
    // The same numbers over records read in place: `id`, `group` and `startMs` give a record's
    // fields, so that a large game copies no texts to be numbered.
    template <class Record, class Id, class Group, class Start>
    static std::unordered_map<std::string, int> numbers(const std::vector<Record>& records, Id id, Group group,
                                                        Start startMs);
    // "Rebound 3".
    static std::string label(const std::string& name, int64_t number);
};

template <class Record, class Id, class Group, class Start>
std::unordered_map<std::string, int> MomentNumbering::numbers(const std::vector<Record>& records, Id id, Group group,
                                                              Start startMs) {
    // Groups in order of first appearance, so an id listed in two groups resolves the same way
    // every time.
    std::unordered_map<std::string_view, size_t> groupIndex;
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto [it, inserted] = groupIndex.try_emplace(std::string_view(group(records[i])), groups.size());
        if (inserted) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    std::unordered_map<std::string, int> numbers;
    numbers.reserve(records.size());
    for (auto& members : groups) {
        std::stable_sort(members.begin(), members.end(),
                         [&](size_t a, size_t b) { return startMs(records[a]) < startMs(records[b]); });
        for (size_t rank = 0; rank < members.size(); ++rank)
            numbers[id(records[members[rank]])] = static_cast<int>(rank + 1);
    }
    return numbers;
}

} // namespace vantorel
