#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

// One roster player the filter sheet offers, with every stored text of its id met on the project's
// moments.
struct PlaylistFilterPlayer {
    // One player of the rosters.
    struct RosterName {
        std::string id;
        std::string name;
        std::optional<int64_t> number;
    };

    std::string id; // canonical
    std::vector<std::string> storedIds;
    std::string name;
    std::optional<int64_t> number;

    bool operator==(const PlaylistFilterPlayer&) const = default;

    // The tagged ids of roster players, one choice per canonical id: numbered choices first by
    // number, then by name in numeric-aware, case-insensitive order, then by id.
    static std::vector<PlaylistFilterPlayer> merged(const std::vector<std::vector<std::string>>& tagged,
                                                    const std::vector<RosterName>& roster);
    // The stored ids of the selected choices, in list order.
    static std::vector<std::string> choices(const std::set<std::string>& selected,
                                            const std::vector<PlaylistFilterPlayer>& players);
};

} // namespace vantorel
