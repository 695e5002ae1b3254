/*
 * Builds the JSON document about a project's chosen games and a hash that changes with the data
 * behind it. facts() picks the games that have completed moments, describes each one under its
 * label and pools their moments, players and statistics into the totals in the same pass.
 * fingerprint() takes the same completed moments but writes them as sorted text lines, moment by
 * moment and game by game, and hashes the result, so it costs no statistics. encoded() pairs the
 * two for callers that store the document with its hash.
 */
#include "assistant/VelAIProjectFacts.h"

#include <algorithm>
#include <set>

#include "assistant/QueryText.h"
#include "assistant/VelAIGameLabels.h"
#include "support/Sha256.h"

namespace vantorel {

using nlohmann::json;

namespace {

using querytext::joined;

// Whole milliseconds since 1970. Stored times are whole milliseconds already; rounding gives them
// back exactly where cutting the double could lose one.
int64_t wholeUnixMs(const Date& date) { return date.unixMilliseconds(); }

// Code-point order: UTF-8 bytes compared unsigned sort the same way.
void sortByCodePoints(std::vector<std::string>& texts) {
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        // Where plain char is signed, comparing without the casts would put every non-ASCII letter
        // before "A".
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
}

// Words for the coverage note of pooledPossessions(): they name the kind of tagging the pooled
// count rests on.
const char* coveragePhrase(VelAIGameFacts::PossessionSource source) {
    switch (source) {
    case VelAIGameFacts::PossessionSource::coachNamed: return "Offense/Defense";
    case VelAIGameFacts::PossessionSource::coachButtons: return "offensive and defensive possessions";
    case VelAIGameFacts::PossessionSource::aiDraft: return "AI Offense/AI Defense";
    }
    return "";
}

// `entry` points into the VelAIGameLabels object of facts(), which must outlive it. `moments` is
// not empty, since games without completed moments go to the untagged list.
struct TaggedGame {
    const VelAIGameLabels::Entry* entry;
    std::vector<Moment> moments;
};

} // namespace

VelAIProjectFacts::Failure::Failure(Kind kind, bool single)
    : std::runtime_error(kind == Kind::noGamesSelected ? "no games selected" : "nothing tagged in the chosen games"),
      kind_(kind), single_(single) {}

VelAIProjectFacts::Failure VelAIProjectFacts::Failure::nothingTagged(bool single) {
    return Failure(Kind::nothingTagged, single);
}

VelAIProjectFacts::Failure VelAIProjectFacts::Failure::noGamesSelected() { return Failure(Kind::noGamesSelected, false); }

// One moment as text, such as "m1:1000:9000:Offense:1:red:fast break:Result=2@1500:p1". A missing
// end or layer time is written as -1 and missing text as nothing. Layers and players are sorted,
// so the order in which the database returns them does not matter. A change to this format changes
// the fingerprints, and stored conversations would then look stale.
std::string VelAIProjectFacts::momentLine(const Moment& moment, const PlayersByMoment& playersByMoment) {
    std::vector<std::string> layers;
    for (const auto& layer : moment.layers)
        layers.push_back(layer.layerType + "=" + layer.value.value_or("") + "@" +
                         std::to_string(layer.timestampMs.value_or(-1)));
    sortByCodePoints(layers);
    std::vector<std::string> players;
    if (const auto linked = playersByMoment.find(moment.id); linked != playersByMoment.end()) players = linked->second;
    sortByCodePoints(players);
    return joined({moment.id, std::to_string(moment.startTimestampMs), std::to_string(moment.endTimestampMs.value_or(-1)),
                   moment.momentCategory, moment.isStarred ? "1" : "0", moment.starColor.value_or(""),
                   moment.notes.value_or(""), joined(layers, ","), joined(players, ",")},
                  ":");
}

// Puts a summary before the moment lines: id, number of moments, latest moment change and the
// game's own change, as in "g1:2:1700:1500|first;second". The latest change stays 0 when no moment
// carries a modification time.
std::string VelAIProjectFacts::gameLine(const std::string& gameId, const std::vector<Moment>& moments,
                                        int64_t gameModifiedMs, const PlayersByMoment& playersByMoment) {
    int64_t latestChange = 0;
    for (const auto& moment : moments)
        if (moment.modifiedAt) latestChange = std::max(latestChange, wholeUnixMs(*moment.modifiedAt));
    std::vector<std::string> lines;
    for (const auto& moment : moments) lines.push_back(momentLine(moment, playersByMoment));
    sortByCodePoints(lines);
    return gameId + ":" + std::to_string(moments.size()) + ":" + std::to_string(latestChange) + ":" +
           std::to_string(gameModifiedMs) + "|" + joined(lines, ";");
}

// A chosen game without completed moments still adds a line with a count of 0, so tagging its
// first moment changes the hash. A game the database does not find gets 0 as its change time. A
// repeated id adds its line again, unlike in facts(), where repeats collapse.
std::string VelAIProjectFacts::fingerprint(std::vector<std::string> gameIds, DatabaseManager& database) {
    sortByCodePoints(gameIds);
    std::vector<std::string> lines;
    for (const auto& gameId : gameIds) {
        const auto game = database.getGame(gameId);
        lines.push_back(gameLine(gameId, VelAIGameFacts::completedMoments(gameId, database),
                                 game ? wholeUnixMs(game->modifiedAt) : 0, database.getMomentPlayers(gameId)));
    }
    return sha256Hex(joined(lines, "|"), kFingerprintBytes);
}

void VelAIProjectFacts::truncate(const std::string& key, json& object, size_t limit) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array() || found->size() <= limit) return;
    // An array holding anything but objects is left whole, without a truncation record.
    if (!std::all_of(found->begin(), found->end(), [](const json& element) { return element.is_object(); })) return;
    // The total has to be read before the erase. With 40 entries and a limit of 25, the first 25
    // stay and the record says shown 25, total 40.
    const auto total = static_cast<int64_t>(found->size());
    found->erase(found->begin() + static_cast<std::ptrdiff_t>(limit), found->end());
    object[key + "_truncated"] = {{"shown", static_cast<int64_t>(limit)}, {"total", total}};
}

// Gives nothing when the pooled statistics hold no possessions. Otherwise the pooled table decides
// the source, and a game is listed in "from_games" if it has possessions from that same source;
// one tagged in another way does not count. With two such games out of three, the note says "2 of
// 3".
std::optional<json> VelAIProjectFacts::pooledPossessions(
    const std::map<std::string, VelAIGameFacts::CategoryTable>& perGame, const VelAIGameFacts::CategoryTable& pooled) {
    auto object = VelAIGameFacts::possessionsJSON(pooled);
    const auto summary = VelAIGameFacts::possessions(pooled);
    if (!object || !summary) return std::nullopt;
    std::vector<std::string> fromGames;
    for (const auto& [label, stats] : perGame)
        if (VelAIGameFacts::hasPossessions(stats, summary->source)) fromGames.push_back(label);
    sortByCodePoints(fromGames);
    if (fromGames.size() < perGame.size())
        (*object)["coverage_note"] = "counts only the " + std::to_string(fromGames.size()) + " of " +
                                     std::to_string(perGame.size()) + " selected games with " +
                                     coveragePhrase(summary->source) + " tagged";
    (*object)["from_games"] = fromGames;
    return object;
}

// The games come out in the order of the project's labels, not of `gameIds`; repeated ids
// collapse, and ids that are not in the project are passed over. It refuses when no game is left,
// or when none of those left has a completed moment.
json VelAIProjectFacts::facts(const std::string& projectId, const std::string& projectName,
                              const std::vector<std::string>& gameIds, DatabaseManager& database,
                              const PlayerNames& playerNames) {
    const VelAIGameLabels labels(projectId, database);
    const std::set<std::string> wanted(gameIds.begin(), gameIds.end());
    std::vector<const VelAIGameLabels::Entry*> chosen;
    for (const auto& entry : labels.entries())
        if (wanted.contains(entry.game.id)) chosen.push_back(&entry);
    if (chosen.empty()) throw Failure::noGamesSelected();

    std::vector<TaggedGame> tagged;
    std::vector<std::string> untagged;
    for (const auto* entry : chosen) {
        auto moments = VelAIGameFacts::completedMoments(entry->game.id, database);
        if (moments.empty())
            untagged.push_back(entry->label);
        else
            tagged.push_back({entry, std::move(moments)});
    }
    if (tagged.empty()) throw Failure::nothingTagged(chosen.size() == 1);

    // A single game keeps its full lists; from two on, each game's starred and noted moments are
    // capped to hold the document's size down.
    const bool severalGames = tagged.size() >= 2;
    json games = json::object();
    json headers = json::array();
    std::map<std::string, VelAIGameFacts::CategoryTable> perGameStats;
    VelAIGameFacts::CategoryTable pooledStats;
    std::vector<Moment> pooledMoments;
    PlayersByMoment pooledPlayers;
    std::vector<std::vector<VelAIGameFacts::AIEvent>> eventsByGame;
    double spanMinutes = 0;
    for (const auto& [entry, moments] : tagged) {
        const Game& game = entry->game;
        auto gameFacts = VelAIGameFacts::facts(game.id, game, moments, database, playerNames);
        if (severalGames) {
            truncate("starred_moments", gameFacts, kPerGameListLimit);
            truncate("noted_moments", gameFacts, kPerGameListLimit);
        }
        // The label is the key here, in the header and in the per-game statistics, so a reader can
        // match the three by it.
        games[entry->label] = std::move(gameFacts);

        auto header = VelAIGameFacts::gameInfo(game, database);
        header["label"] = entry->label;
        header["game_id"] = game.id;
        // The first ten characters of the ISO 8601 text are the calendar date without the time.
        header["date"] = game.gameDate.iso8601().substr(0, 10);
        header["tagged_moments"] = static_cast<int64_t>(moments.size());
        headers.push_back(std::move(header));

        auto stats = VelAIGameFacts::categoryStats(moments);
        for (const auto& [category, entryStats] : stats) {
            // The first game with a category copies its statistics in; later games merge into that
            // copy.
            if (auto [found, isNew] = pooledStats.try_emplace(category, entryStats); !isNew) found->second.merge(entryStats);
        }
        // Moves `stats` away, so the pooling above has to come first.
        perGameStats.emplace(entry->label, std::move(stats));
        for (auto& [momentId, players] : database.getMomentPlayers(game.id)) pooledPlayers.try_emplace(momentId, players);
        eventsByGame.push_back(VelAIGameFacts::aiEvents(moments));
        spanMinutes += VelAIGameFacts::taggedSpanMinutes(moments);
        pooledMoments.insert(pooledMoments.end(), moments.begin(), moments.end());
    }

    // "n_games" counts tagged games, while the fingerprint covers all the ids passed in, untagged
    // ones included.
    json analysis = {
        {"name", projectName},
        {"n_games", static_cast<int64_t>(tagged.size())},
        {"games", std::move(headers)},
        {"facts_generated_at", Date::now().iso8601()},
        {"facts_fingerprint", fingerprint(gameIds, database)},
    };
    if (!untagged.empty()) analysis["games_not_tagged_yet"] = untagged;

    json categories = json::object();
    for (const auto& [category, stats] : pooledStats) categories[category] = VelAIGameFacts::categoryJSON(stats);
    // The span is summed first and rounded once: two games of 10.04 minutes give 20.1, where
    // rounding each would give 20.0.
    json totals = {
        {"categories", std::move(categories)},
        {"labels", json(VelAIGameFacts::labelCounts(pooledMoments))},
        {"tagged_span_min", VelAIGameFacts::roundedToTenth(spanMinutes)},
    };
    // Players, possessions and analytics are left out when there is nothing to report, so a reader
    // must expect these keys to be absent.
    if (!pooledPlayers.empty())
        totals["players"] = json(VelAIGameFacts::playerCounts(pooledMoments, pooledPlayers, playerNames));
    if (auto possessions = pooledPossessions(perGameStats, pooledStats)) totals["possessions"] = std::move(*possessions);
    if (auto analytics = VelAIGameFacts::aiAnalytics(eventsByGame)) totals["ai_possession_analytics"] = std::move(*analytics);
    return json{{"analysis", std::move(analysis)}, {"games", std::move(games)}, {"totals", std::move(totals)}};
}

std::pair<std::string, std::string> VelAIProjectFacts::encoded(const std::string& projectId,
                                                               const std::string& projectName,
                                                               const std::vector<std::string>& gameIds,
                                                               DatabaseManager& database,
                                                               const PlayerNames& playerNames) {
    // Taken before the document is built: if the data changes in between, the stored hash is the
    // older one and the document looks stale rather than wrongly current.
    std::string print = fingerprint(gameIds, database);
    return {facts(projectId, projectName, gameIds, database, playerNames).dump(), std::move(print)};
}

} // namespace vantorel
