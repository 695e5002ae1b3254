/*
 * Turns a tool request and a project id into a moment query result or listing, or into a sentence
 * saying why there is none. Both entry points take the same path: read the project's games, narrow
 * the request's game references to ids, read the moments, build the name lookups, and hand it all
 * to MomentQuery. A failure to settle the games ends the call before moments or players are read.
 * The moments and lookups cover the whole project; the chosen ids travel separately, as part of
 * what MomentQuery is asked.
 */
#include "assistant/MomentQueryService.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "assistant/QueryText.h"
#include "database/DatabaseManager.h"

namespace vantorel {

namespace {

using querytext::lowerCased;

constexpr const char* kNoGames = "This analysis has no games yet.";

// What every call reads before it answers: the games and the scope the request names.
struct Scope {
    std::vector<Game> games;
    std::optional<std::vector<std::string>> gameIds; // none: every game
};

// Lists every game's display name after the failed references, so the reader of the error can pick
// one that resolves.
std::string noGameMatched(const std::vector<std::string>& references, const std::vector<Game>& games) {
    std::vector<std::string> names;
    for (const auto& game : games) names.push_back(game.displayName());
    return "No game matched " + querytext::joined(references, ", ") + ". This analysis has: " +
           querytext::joined(names, ", ") + ".";
}

std::expected<Scope, MomentQueryService::Failure> readScope(const std::optional<std::vector<std::string>>& references,
                                                            const std::string& projectId, DatabaseManager& database) {
    auto games = database.getGames(projectId);
    // A failed read and a project with no games give the same answer; past this line the list has
    // at least one game.
    if (!games || games->empty()) return std::unexpected(MomentQueryService::Failure{kNoGames});
    Scope scope{std::move(*games), std::nullopt};
    // An absent list and an empty one both leave gameIds unset, which means every game.
    if (references && !references->empty()) {
        auto ids = MomentQueryService::resolveGameIds(*references, scope.games);
        // Fails only when no reference resolves. With one good and one unknown reference the query
        // goes on over the good one, and the unknown one is not reported.
        if (ids.empty()) return std::unexpected(MomentQueryService::Failure{noGameMatched(*references, scope.games)});
        scope.gameIds = std::move(ids);
    }
    return scope;
}

MomentQueryService::PlayerNames rosterNames(const std::string& projectId, DatabaseManager& database) {
    MomentQueryService::PlayerNames names;
    for (const auto& player : database.getActivePlayers(projectId)) {
        // Keys are lower-cased because makeContext looks ids up that way. If two ids differ only
        // in case, the first player read keeps the entry.
        names.try_emplace(lowerCased(player.id), player.displayName());
    }
    return names;
}

} // namespace

std::vector<std::string> MomentQueryService::resolveGameIds(const std::vector<std::string>& references,
                                                            const std::vector<Game>& games) {
    std::unordered_map<std::string, std::string> idsByName;
    std::unordered_set<std::string> ids;
    for (const auto& game : games) {
        ids.insert(game.id);
        // When two games share a display name, the first in the list owns it; the other can still
        // be reached by its id.
        idsByName.try_emplace(lowerCased(game.displayName()), game.id);
    }
    std::vector<std::string> resolved;
    for (const auto& reference : references) {
        std::optional<std::string> id;
        // The id is tried first and case-sensitively, so a reference that is one game's id and
        // another's name picks the id.
        if (ids.contains(reference)) id = reference;
        else if (const auto byName = idsByName.find(lowerCased(reference)); byName != idsByName.end()) id = byName->second;
        // An id and a name for the same game count once: for a game with id "g1" named "Final",
        // the references "final", "g1" give just "g1".
        if (id && std::find(resolved.begin(), resolved.end(), *id) == resolved.end()) resolved.push_back(*id);
    }
    return resolved;
}

MomentQuery::Context MomentQueryService::makeContext(const std::string& projectId, DatabaseManager& database,
                                                     const std::vector<Game>& games,
                                                     const std::optional<PlayerNames>& playerNames) {
    // The lookups below capture these maps by shared pointer, so the maps outlive this function
    // for as long as a lookup does.
    auto gameNames = std::make_shared<std::unordered_map<std::string, std::string>>();
    for (const auto& game : games) gameNames->try_emplace(game.id, game.displayName());

    // Given names replace the roster rather than add to it: an empty map names nobody. Their keys
    // must already be lower-cased, or the find below misses them.
    const PlayerNames names = playerNames ? *playerNames : rosterNames(projectId, database);
    auto playersByMoment = std::make_shared<std::unordered_map<std::string, std::vector<std::string>>>();
    for (const auto& game : games) {
        for (const auto& [momentId, playerIds] : database.getMomentPlayers(game.id)) {
            auto& list = (*playersByMoment)[momentId];
            for (const auto& playerId : playerIds) {
                // A player id without a known name is dropped, so a moment's list can be shorter
                // than its attached players, or empty.
                if (const auto name = names.find(lowerCased(playerId)); name != names.end()) list.push_back(name->second);
            }
        }
    }

    MomentQuery::Context context;
    context.gameName = [gameNames](const std::string& gameId) -> std::optional<std::string> {
        const auto found = gameNames->find(gameId);
        return found == gameNames->end() ? std::nullopt : std::optional(found->second);
    };
    context.players = [playersByMoment](const std::string& momentId) {
        const auto found = playersByMoment->find(momentId);
        return found == playersByMoment->end() ? std::vector<std::string>{} : found->second;
    };
    return context;
}

std::expected<MomentQuery::Result, MomentQueryService::Failure>
MomentQueryService::query(const MomentQuery::ToolRequest& request, const std::string& projectId,
                          DatabaseManager& database, const std::optional<PlayerNames>& playerNames) {
    auto scope = readScope(request.games, projectId, database);
    if (!scope) return std::unexpected(scope.error());
    const auto moments = database.getMomentsForProject(projectId);
    const auto context = makeContext(projectId, database, scope->games, playerNames);
    return MomentQuery::run(request.request(scope->gameIds), moments, context);
}

std::expected<MomentQuery::Listing, MomentQueryService::Failure>
MomentQueryService::list(const MomentQuery::ListRequest& request, const std::string& projectId,
                         DatabaseManager& database, const std::optional<PlayerNames>& playerNames) {
    auto scope = readScope(request.games, projectId, database);
    if (!scope) return std::unexpected(scope.error());
    const auto moments = database.getMomentsForProject(projectId);
    const auto context = makeContext(projectId, database, scope->games, playerNames);
    return MomentQuery::list(request.column, scope->gameIds, request.limit, moments, context);
}

} // namespace vantorel
