#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
    // "Rebound 3".
    static std::string label(const std::string& name, int64_t number);
};

} // namespace vantorel
