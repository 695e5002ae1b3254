#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

// Which entries of a playlist can come back from their override rows: rows whose clip still exists
// and that are not in the list, in the rows' display order, each once.
struct PlaylistLostEntries {
    struct Row {
        std::string clipId;
        int64_t displayOrder = 0;
        bool operator==(const Row&) const = default;
    };
    struct Repaired {
        std::vector<std::string> clipIds;
        int64_t dropped = 0;
        int64_t restored = 0;
        bool operator==(const Repaired&) const = default;
    };

    // The ids to append to `after`.
    static std::vector<std::string> restorable(const std::vector<std::string>& after, const std::set<std::string>& valid,
                                               const std::vector<Row>& rows);
    // None when no id of the list is both unknown and without a row; else the list without those
    // ids followed by the restorable ones.
    static std::optional<Repaired> repair(const std::vector<std::string>& clipIds, const std::set<std::string>& valid,
                                          const std::vector<Row>& rows);
};

} // namespace vantorel
