/*
 * Supplies stored moments to the general momentNumbers by passing it a function that fetches one
 * game's moments, either straight from the database or through the caller's cache.
 */
#include "database/StoredMomentNumbers.h"

#include "database/DatabaseManager.h"

namespace vantorel {

std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds, DatabaseManager& database) {
    return momentNumbers(gameIds, [&](const std::string& gameId) { return database.getMoments(gameId); });
}

std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds, DatabaseManager& database,
                                             std::map<std::string, std::vector<Moment>>& cache) {
    return momentNumbers(gameIds, [&](const std::string& gameId) {
        auto it = cache.find(gameId);
        // A game without moments is cached as an empty list, so it is not read again either.
        if (it == cache.end()) it = cache.emplace(gameId, database.getMoments(gameId)).first;
        return it->second;
    });
}

} // namespace vantorel
