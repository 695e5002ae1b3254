/*
 * Works out what a proposed action would do in a project, without carrying it out. preview()
 * resolves a jump's game label or, for a playlist, has matchingMoments() gather the moments of the
 * named games, test each with passes() and then sort and cut them. Names that match no game or
 * player are returned beside the result instead of failing it. Filters work together: a moment
 * must pass each one that is set, and within a list one match is enough.
 */
#include "assistant/VelAIProposalResolver.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "assistant/QueryText.h"

namespace vantorel {

namespace {

template <typename T>
bool isSet(const std::optional<std::vector<T>>& list) {
    // An empty list counts as no filter, not as one that nothing can pass.
    return list && !list->empty();
}

// Accepts the layer type, its value or both, as in "Result (AI)", "No Score" or "Result (AI) = No
// Score". Letter case and the spaces around "=" must agree.
bool layerMatches(const Layer& layer, const std::string& wanted) {
    if (wanted == layer.layerType) return true;
    return layer.value && (wanted == *layer.value || wanted == layer.layerType + " = " + *layer.value);
}

// Players whose display name holds `wanted` in any letter case.
std::vector<std::string> playersNamed(const std::string& wanted, const VelAIGameFacts::PlayerNames& playerNames) {
    const std::string needle = querytext::lowerCased(wanted);
    std::vector<std::string> ids;
    for (const auto& [id, name] : playerNames)
        if (querytext::lowerCased(name).find(needle) != std::string::npos) ids.push_back(id);
    return ids;
}

} // namespace

bool VelAIProposalResolver::Preview::isExecutable() const {
    if (std::holds_alternative<Jump>(kind)) return true;
    if (const auto* playlist = std::get_if<Playlist>(&kind)) return !playlist->momentIds.empty();
    return false;
}

// Goes by the start's position in the video, in steps of kQuarterMs. A start at exactly kQuarterMs
// is in quarter 2, and everything from 3 * kQuarterMs on is in quarter 4.
int64_t VelAIProposalResolver::quarter(const Moment& moment) {
    const int64_t start = moment.startTimestampMs;
    if (start < kQuarterMs) return 1;
    if (start < 2 * kQuarterMs) return 2;
    if (start < 3 * kQuarterMs) return 3;
    return 4;
}

// A stored duration wins over the times; a moment with neither duration nor end lasts 0.
int64_t VelAIProposalResolver::momentDuration(const Moment& moment) {
    if (moment.durationMs) return *moment.durationMs;
    return moment.endTimestampMs.value_or(moment.startTimestampMs) - moment.startTimestampMs;
}

bool VelAIProposalResolver::passes(const Moment& moment, const VelAIFilters& filters,
                                   const std::vector<std::string>& playerIds,
                                   const std::optional<std::set<std::string>>& wantedPlayerIds, int64_t quarterOfMoment) {
    if (isSet(filters.momentCategories) &&
        std::find(filters.momentCategories->begin(), filters.momentCategories->end(), moment.momentCategory) ==
            filters.momentCategories->end())
        return false;
    if (isSet(filters.layerValues)) {
        const bool any = std::any_of(moment.layers.begin(), moment.layers.end(), [&](const Layer& layer) {
            return std::any_of(filters.layerValues->begin(), filters.layerValues->end(),
                               [&](const std::string& wanted) { return layerMatches(layer, wanted); });
        });
        if (!any) return false;
    }
    if (isSet(filters.quarters) &&
        std::find(filters.quarters->begin(), filters.quarters->end(), quarterOfMoment) == filters.quarters->end())
        return false;
    // No set means no player filter; an empty set means that none of the wanted names was found,
    // and then no moment passes.
    if (wantedPlayerIds &&
        std::none_of(playerIds.begin(), playerIds.end(), [&](const std::string& id) { return wantedPlayerIds->contains(id); }))
        return false;
    // Kept as a fraction, so that 2500 ms is 2.5 s and not 2. Both bounds are inclusive.
    const double seconds = static_cast<double>(momentDuration(moment)) / 1000.0;
    if (filters.minDurationS && seconds < *filters.minDurationS) return false;
    if (filters.maxDurationS && seconds > *filters.maxDurationS) return false;
    return true;
}

std::vector<Moment> VelAIProposalResolver::sortedAndLimited(std::vector<Moment> moments, const VelAIFilters& filters) {
    // Without an explicit direction, durations run longest first and times earliest first. Any
    // other sort key leaves the moments as gathered, and ties keep that order too.
    const bool descending = filters.descending.value_or(filters.sortBy == "duration");
    const auto order = [descending](int64_t a, int64_t b) { return descending ? a > b : a < b; };
    if (filters.sortBy == "duration")
        std::stable_sort(moments.begin(), moments.end(),
                         [&](const Moment& a, const Moment& b) { return order(momentDuration(a), momentDuration(b)); });
    else if (filters.sortBy == "time")
        std::stable_sort(moments.begin(), moments.end(), [&](const Moment& a, const Moment& b) {
            return order(a.startTimestampMs, b.startTimestampMs);
        });
    // A negative limit is ignored; a limit of 0 leaves no moments.
    if (filters.limit && *filters.limit >= 0 && static_cast<uint64_t>(*filters.limit) < moments.size())
        moments.resize(static_cast<size_t>(*filters.limit));
    return moments;
}

VelAIProposalResolver::Matches VelAIProposalResolver::matchingMoments(const VelAIFilters& filters,
                                                                      const VelAIGameLabels& labels,
                                                                      DatabaseManager& database,
                                                                      const VelAIGameFacts::PlayerNames& playerNames) {
    Matches result;
    auto games = labels.gameIds(filters.games);
    result.unknownGames = std::move(games.notFound);
    // With no game to search, the result carries the unknown game names alone; player names are
    // not looked up.
    if (games.gameIds.empty()) return result;

    std::vector<Moment> gathered;
    for (const auto& gameId : games.gameIds) {
        auto moments = database.getMoments(gameId);
        gathered.insert(gathered.end(), std::make_move_iterator(moments.begin()), std::make_move_iterator(moments.end()));
    }

    std::optional<std::set<std::string>> wanted;
    VelAIGameFacts::PlayersByMoment links;
    if (isSet(filters.playerNames)) {
        wanted.emplace();
        for (const auto& name : *filters.playerNames) {
            const auto ids = playersNamed(name, playerNames);
            if (ids.empty())
                result.unknownPlayers.push_back(name);
            else
                wanted->insert(ids.begin(), ids.end());
        }
        // Links are loaded for a player filter alone, since passes() does not look at the player
        // ids without one.
        for (const auto& gameId : games.gameIds)
            for (auto& [momentId, players] : database.getMomentPlayers(gameId)) links.try_emplace(momentId, players);
    }

    std::vector<Moment> kept;
    for (auto& moment : gathered) {
        std::vector<std::string> playerIds;
        if (const auto linked = links.find(moment.id); linked != links.end())
            for (const auto& id : linked->second) playerIds.push_back(querytext::lowerCased(id));
        if (passes(moment, filters, playerIds, wanted, quarter(moment))) kept.push_back(std::move(moment));
    }
    result.moments = sortedAndLimited(std::move(kept), filters);
    return result;
}

VelAIProposalResolver::Preview VelAIProposalResolver::preview(const VelAIProposal& proposal,
                                                              const std::string& projectId, DatabaseManager& database,
                                                              const VelAIGameFacts::PlayerNames& playerNames) {
    const VelAIGameLabels labels(projectId, database);
    if (const auto* jump = std::get_if<VelAIProposal::JumpToTime>(&proposal.kind)) {
        const auto gameId = labels.gameId(jump->game);
        if (!gameId) return {Preview::UnknownGame{jump->game}};
        // NaN needs its own test because it compares false with everything; NaN and -3 both become
        // 0.
        const double seconds = std::isnan(jump->videoTimeSeconds) || jump->videoTimeSeconds < 0 ? 0.0 : jump->videoTimeSeconds;
        return {Preview::Jump{*gameId, labels.label(*gameId).value_or(jump->game), seconds}};
    }
    if (const auto* unsupported = std::get_if<VelAIProposal::Unsupported>(&proposal.kind))
        return {Preview::Unsupported{unsupported->type}};

    // CreatePlaylist is the one alternative left here; a new kind of proposal must be handled
    // above, or std::get throws.
    const auto& playlist = std::get<VelAIProposal::CreatePlaylist>(proposal.kind);
    auto matches = matchingMoments(playlist.filters, labels, database, playerNames);
    std::map<std::string, size_t> gameOrder;
    const auto ids = labels.allGameIds();
    for (size_t i = 0; i < ids.size(); ++i) gameOrder.try_emplace(ids[i], i);
    const auto position = [&](const Moment& m) {
        const auto found = gameOrder.find(m.gameId);
        return found == gameOrder.end() ? size_t{0} : found->second;
    };
    // The filter's own sort has already decided which moments survive the limit; this one sets the
    // playing order, by game and then by start. With "duration" and a limit of 2, the two longest
    // are picked and then put in playing order.
    std::stable_sort(matches.moments.begin(), matches.moments.end(), [&](const Moment& a, const Moment& b) {
        const size_t pa = position(a), pb = position(b);
        return pa != pb ? pa < pb : a.startTimestampMs < b.startTimestampMs;
    });
    Preview::Playlist result{playlist.name, {}, std::move(matches.unknownGames), std::move(matches.unknownPlayers)};
    for (const auto& moment : matches.moments) result.momentIds.push_back(moment.id);
    return {std::move(result)};
}

} // namespace vantorel
