/*
 * Selects a project's moments by a set of filters, gathers the player data behind those filters,
 * and adds chosen moments to a playlist. momentsMatching reads the project once and hands each
 * moment to momentMatches, which rejects at the first failing test. The other readers turn stored
 * player ids and roster entries into plain lists. addMomentsToPlaylist passes its work to
 * addMoment and boils the per-moment results down to one total and a list of repeats.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "engines/tagging/MomentStore.h"
#include "engines/videoimport/GameStore.h"
#include "playlist/PlaylistEntryIdentity.h"

namespace vantorel {

namespace {

// An absent list and an empty one both mean "no filter", so clearing the last choice in a filter
// lets moments through again.
bool filterListIsSet(const auto& list) { return list && !list->empty(); }

bool someLayerTypeListed(const Moment& moment, const std::vector<std::string>& listed) {
    return std::ranges::any_of(moment.layers, [&](const Layer& layer) {
        return std::ranges::find(listed, layer.layerType) != listed.end();
    });
}

} // namespace

std::vector<Moment> PlaylistManager::momentsMatching(const PlaylistFilters& filters, const std::string& projectId) {
    const auto moments = database_->getMomentsForProject(projectId);
    std::vector<std::string> categories;
    categories.reserve(moments.size());
    for (const auto& m : moments) categories.push_back(m.momentCategory);
    // The sides come from the categories of the whole project, before filtering, so how a category
    // matches doesn't depend on which moments the other filters leave.
    const auto exactSides = exactPossessionSides(categories);
    std::vector<Moment> out;
    for (const auto& m : moments)
        if (momentMatches(m, filters, exactSides)) out.push_back(m);
    return out;
}

// Filters combine with AND, while the values within one list combine with OR. With quarters {1, 2}
// and one player set, a moment in quarter 2 without that player fails.
bool PlaylistManager::momentMatches(const Moment& moment, const PlaylistFilters& filters,
                                    const std::set<PossessionSide>& exactSides) {
    if (filterListIsSet(filters.playerIds) && !database_->countMomentPlayers(moment.id, *filters.playerIds)) return false;
    if (filterListIsSet(filters.momentCategories) &&
        !possessionSideMatches(moment.momentCategory, *filters.momentCategories, exactSides))
        return false;
    if (filterListIsSet(filters.quarters) &&
        std::ranges::find(*filters.quarters, DatabaseManager::quarter(moment.startTimestampMs)) == filters.quarters->end())
        return false;
    if (filterListIsSet(filters.layerTypes) && !someLayerTypeListed(moment, *filters.layerTypes)) return false;
    // Outcomes are looked up among the same layer types as the filter above, but as a separate
    // test: with both lists set, a moment needs a hit in each, from one layer or from two.
    if (filterListIsSet(filters.outcomes) && !someLayerTypeListed(moment, *filters.outcomes)) return false;
    // A moment without an end is left out even when no duration bound is set.
    if (!moment.endTimestampMs) return false;
    // Dividing as a double keeps fractions, and both bounds are inclusive: 7500 ms is 7.5 s, which
    // passes a minimum of 7.5 and fails a maximum of 7.
    const double seconds = static_cast<double>(*moment.endTimestampMs - moment.startTimestampMs) / 1000.0;
    if (filters.minDuration && *filters.minDuration > seconds) return false;
    return !filters.maxDuration || seconds <= *filters.maxDuration;
}

// Returns the ids as they are stored, not as they were asked for; the canonical form serves only
// for the comparison. Without a player filter it returns before calling source, which saves that
// read.
std::vector<std::string> PlaylistManager::storedPlayerIds(const std::function<std::vector<std::string>()>& source,
                                                          const std::optional<std::vector<std::string>>& playerIds) {
    if (!playerIds || playerIds->empty()) return {};
    std::set<std::string> wanted;
    for (const auto& id : *playerIds)
        if (!id.empty()) wanted.insert(canonicalPlayerId(id));
    std::vector<std::string> out;
    for (const auto& stored : source())
        if (!stored.empty() && wanted.contains(canonicalPlayerId(stored))) out.push_back(stored);
    return out;
}

std::vector<std::string> PlaylistManager::momentPlayerIds(const Moment& moment) {
    const auto players = database_->getMomentPlayers(moment.gameId);
    const auto it = players.find(moment.id);
    return it != players.end() ? it->second : std::vector<std::string>{};
}

std::vector<std::vector<std::string>> PlaylistManager::taggedPlayers(const std::string& projectId,
                                                                     const GameStore& games,
                                                                     const MomentStore& moments) {
    std::vector<std::vector<std::string>> out;
    // A failed read of the games gives an empty list, the same as a project without games.
    const auto stored = games.getGames(projectId);
    if (!stored) return out;
    for (const auto& game : *stored)
        for (auto& [momentId, ids] : moments.getMomentPlayers(game.id)) out.push_back(std::move(ids));
    return out;
}

std::vector<PlaylistFilterPlayer::RosterName> PlaylistManager::rosterPlayers() {
    std::vector<PlaylistFilterPlayer::RosterName> out;
    // teamPlayers is a replaceable hook and may be unset; the roster is then empty.
    if (!DatabaseManager::teamPlayers) return out;
    for (const auto& player : DatabaseManager::teamPlayers()) out.push_back({player.id, player.name, player.jerseyNumber});
    return out;
}

std::pair<int64_t, std::vector<Moment>> PlaylistManager::addMomentsToPlaylist(const std::vector<Moment>& moments,
                                                                              const Playlist& playlist,
                                                                              const std::string& projectId,
                                                                              bool allowDuplicate) {
    int64_t added = 0;
    std::vector<Moment> alreadyThere;
    for (const auto& [moment, counts] : addMoment(moments, playlist.id, projectId, allowDuplicate, false)) {
        // No counts means the moment got no clip, so it is neither added nor a repeat.
        if (!counts) continue;
        added += counts->added;
        // A moment is listed once however many of its entries were already there, and may also
        // have raised the added total.
        if (counts->alreadyThere > 0) alreadyThere.push_back(moment);
    }
    return {added, std::move(alreadyThere)};
}

} // namespace vantorel
