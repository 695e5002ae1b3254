#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "assistant/VelAIGameFacts.h"
#include "assistant/VelAIGameLabels.h"
#include "assistant/VelAIProposal.h"

namespace vantorel {

// What confirming a proposal would do in the project, worked out against its games and moments
// before anything changes. Reads only; keeps nothing between calls; must not run on the
// database queue.
struct VelAIProposalResolver {
    struct Preview {
        struct Playlist {
            std::string name;
            std::vector<std::string> momentIds; // in play order: game by game, by start
            std::vector<std::string> unknownGames;
            std::vector<std::string> unknownPlayers;
            bool operator==(const Playlist&) const = default;
        };
        struct Jump {
            std::string gameId;
            std::string label;
            double seconds = 0;
            bool operator==(const Jump&) const = default;
        };
        struct UnknownGame {
            std::string label;
            bool operator==(const UnknownGame&) const = default;
        };
        struct Unsupported {
            std::string type;
            bool operator==(const Unsupported&) const = default;
        };

        std::variant<Playlist, Jump, UnknownGame, Unsupported> kind;

        bool isExecutable() const;
        bool operator==(const Preview&) const = default;
    };

    struct Matches {
        std::vector<Moment> moments;
        std::vector<std::string> unknownGames;
        std::vector<std::string> unknownPlayers;
    };

    static constexpr int64_t kQuarterMs = 720'000;

    static Preview preview(const VelAIProposal& proposal, const std::string& projectId, DatabaseManager& database,
                           const VelAIGameFacts::PlayerNames& playerNames);
    static Matches matchingMoments(const VelAIFilters& filters, const VelAIGameLabels& labels,
                                   DatabaseManager& database, const VelAIGameFacts::PlayerNames& playerNames);
    // `wantedPlayerIds` absent: players are not filtered.
    static bool passes(const Moment& moment, const VelAIFilters& filters, const std::vector<std::string>& playerIds,
                       const std::optional<std::set<std::string>>& wantedPlayerIds, int64_t quarter);
    static std::vector<Moment> sortedAndLimited(std::vector<Moment> moments, const VelAIFilters& filters);

    // 12-minute slices of video time, 1 to 4.
    static int64_t quarter(const Moment& moment);
    // The stored duration, else end (or start) minus start, in milliseconds.
    static int64_t momentDuration(const Moment& moment);
};

} // namespace vantorel
