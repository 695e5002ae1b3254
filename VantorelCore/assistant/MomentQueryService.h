#pragma once

#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assistant/MomentQuery.h"
#include "records/Game.h"

namespace vantorel {

class DatabaseManager;

// Answers the assistant's tool requests over an analysis as it is stored right now: reads its
// games, resolves the request's game references, reads every moment with its layers and the
// players attached to them, and runs the moment query. Holds no state between calls.
struct MomentQueryService {
    // A sentence for the assistant's model, sent back as the tool's error answer.
    struct Failure {
        std::string message;
        bool operator==(const Failure&) const = default;
    };

    // Player names by lower-cased player id.
    using PlayerNames = std::unordered_map<std::string, std::string>;

    static std::expected<MomentQuery::Result, Failure> query(const MomentQuery::ToolRequest& request,
                                                             const std::string& projectId, DatabaseManager& database,
                                                             const std::optional<PlayerNames>& playerNames);
    static std::expected<MomentQuery::Listing, Failure> list(const MomentQuery::ListRequest& request,
                                                             const std::string& projectId, DatabaseManager& database,
                                                             const std::optional<PlayerNames>& playerNames);

    // Game ids, in order of first mention, of the references that name a game by its exact id or
    // by its display name in any letter case; references that name nothing are left out.
    static std::vector<std::string> resolveGameIds(const std::vector<std::string>& references,
                                                   const std::vector<Game>& games);

    // The lookups over every game of the analysis; without `playerNames` the analysis's own
    // active players are named "#<number> <name>".
    static MomentQuery::Context makeContext(const std::string& projectId, DatabaseManager& database,
                                            const std::vector<Game>& games,
                                            const std::optional<PlayerNames>& playerNames);
};

} // namespace vantorel
