/*
 * Combines the facts of several games into one JSON object with an analysis header, facts per game
 * and totals, and computes a fingerprint of the underlying data. Games are labeled and filtered
 * first, those without completed moments are set aside, and one loop then gathers the per-game
 * results from which the totals are merged. The fingerprint takes its own path: it reads the
 * database again and hashes one text line per game.
 */
#include "engines/assistant/ProjectFactsBuilder.h"

#include <algorithm>
#include <set>

#include "assistant/QueryText.h"
#include "engines/assistant/GameLabelIndex.h"
#include "engines/assistant/PossessionSide.h"
#include "support/Sha256.h"

namespace vantorel {

using nlohmann::json;

namespace {

constexpr size_t kFingerprintBytes = 16;

using querytext::joined;

// Whole milliseconds since 1970. Stored times are whole milliseconds already; rounding gives them
// back exactly where cutting the double could lose one.
int64_t unixMilliseconds(const Date& date) { return date.unixMilliseconds(); }

// Wording that goes into the coverage note of possessions().
const char* coverageName(PossessionSource source) {
    switch (source) {
    case PossessionSource::coachNamed: return "Offense/Defense";
    case PossessionSource::coachButtons: return "offensive and defensive possessions";
    case PossessionSource::aiDraft: return "AI Offense/AI Defense";
    }
    return "";
}

// Merges per-game statistics by category; a category's first entry is taken as it stands.
GameFactsBuilder::CategoryTable merged(const std::vector<ProjectFactsBuilder::TaggedGame>& games) {
    GameFactsBuilder::CategoryTable table;
    for (const auto& game : games)
        for (const auto& [category, stats] : game.stats) {
            if (auto found = table.find(category); found != table.end())
                found->second.merge(stats);
            else
                table.emplace(category, stats);
        }
    return table;
}

// One game's share of the fingerprint: a head such as "g1:3:1700:1500|" (id, moment count, latest
// moment change, game change), then the moment lines, and layer notes and player names where there
// are some.
std::string gameLine(const std::string& gameId, DatabaseManager& database,
                     ProjectFactsBuilder::RosterNamesOnce& roster) {
    const auto momentPlayers = database.getMomentPlayers(gameId);
    const auto moments = GameFactsBuilder::completedMoments(gameId, database);
    const auto game = database.getGame(gameId);
    const auto notes = database.getAllNotes(gameId);

    // Stays 0 when no moment carries a modification time.
    int64_t latestMomentChange = 0;
    for (const auto& moment : moments)
        if (moment.modifiedAt) latestMomentChange = std::max(latestMomentChange, unixMilliseconds(*moment.modifiedAt));
    std::string line = gameId + ":" + std::to_string(moments.size()) + ":" + std::to_string(latestMomentChange) +
                       ":" + std::to_string(game ? unixMilliseconds(game->modifiedAt) : 0) + "|";

    std::vector<std::string> momentLines;
    for (const auto& moment : moments) momentLines.push_back(ProjectFactsBuilder::momentLine(moment, momentPlayers));
    // Sorted so that the order in which moments were read cannot change the fingerprint.
    std::sort(momentLines.begin(), momentLines.end());
    line += joined(momentLines, ";");

    if (const auto noteLines = GameFactsBuilder::layerNoteLines(moments, notes); !noteLines.empty())
        line += "#layer_notes:" + joined(noteLines, ";");

    // Without linked players the roster is not needed, so it is not read. With them, the resolved
    // names join the text, and renaming a linked player changes the fingerprint although the ids
    // stay the same.
    if (!momentPlayers.empty()) {
        const auto& names = roster();
        std::set<std::string> resolved;
        for (const auto& moment : moments) {
            const auto linked = momentPlayers.find(moment.id);
            if (linked == momentPlayers.end()) continue;
            for (const auto& playerId : linked->second) {
                if (auto name = names.find(querytext::lowerCased(playerId)); name != names.end())
                    resolved.insert(name->second);
            }
        }
        if (!resolved.empty()) line += "#player_names:" + joined({resolved.begin(), resolved.end()}, ";");
    }
    return line;
}

} // namespace

const GameFactsBuilder::RosterNames& ProjectFactsBuilder::RosterNamesOnce::operator()() {
    // The result is kept even when it is empty, so the source runs at most once; with no source
    // the names are simply empty.
    if (!read_) read_ = source_ ? source_() : GameFactsBuilder::RosterNames{};
    return *read_;
}

// Text form of one moment for the fingerprint, for example
// "m1:1000:5000:Offense:1:red::Shot=@-1:p1". A missing time is written as -1 and a missing text as
// nothing; layers and players are sorted so that their stored order does not matter.
std::string ProjectFactsBuilder::momentLine(const Moment& moment, const GameFactsBuilder::MomentPlayers& momentPlayers) {
    std::vector<std::string> layers;
    for (const auto& layer : moment.layers)
        layers.push_back(layer.layerType + "=" + layer.value.value_or("") + "@" +
                         std::to_string(layer.timestampMs.value_or(-1)));
    std::sort(layers.begin(), layers.end());
    std::vector<std::string> players;
    if (auto linked = momentPlayers.find(moment.id); linked != momentPlayers.end()) players = linked->second;
    std::sort(players.begin(), players.end());
    return joined({moment.id, std::to_string(moment.startTimestampMs), std::to_string(moment.endTimestampMs.value_or(-1)),
                   moment.momentCategory, moment.isStarred ? "1" : "0", moment.starColor.value_or(""),
                   moment.notes.value_or(""), joined(layers, ","), joined(players, ",")},
                  ":");
}

std::string ProjectFactsBuilder::fingerprint(std::vector<std::string> gameIds, DatabaseManager& database) {
    // The same selection gives the same fingerprint in whatever order the ids arrive.
    std::sort(gameIds.begin(), gameIds.end());
    RosterNamesOnce roster;
    std::vector<std::string> lines;
    for (const auto& gameId : gameIds) lines.push_back(gameLine(gameId, database, roster));
    return sha256Hex(joined(lines, "|"), kFingerprintBytes);
}

// Cuts an array to its first entries and records the cut beside it: 25 entries with a limit of 20
// leave 20 and add {"shown": 20, "total": 25} under the key plus "_truncated". A missing key, a
// value that is not an array or one within the limit is left untouched.
void ProjectFactsBuilder::truncate(const std::string& key, json& gameFacts, size_t limit) {
    auto found = gameFacts.find(key);
    if (found == gameFacts.end() || !found->is_array() || found->size() <= limit) return;
    // Taken before the erase, which would otherwise make the total equal to the limit.
    const auto total = static_cast<int64_t>(found->size());
    found->erase(found->begin() + static_cast<std::ptrdiff_t>(limit), found->end());
    gameFacts[key + "_truncated"] = {{"shown", static_cast<int64_t>(limit)}, {"total", total}};
}

// Adds up the "count" of each layer note group across games, so 3 in one game and 2 in another
// give 5. A group without a count adds 0 but still appears.
std::optional<json> ProjectFactsBuilder::layerNoteTotals(const std::vector<json>& perGameFacts) {
    std::map<std::string, int64_t> totals;
    for (const auto& facts : perGameFacts) {
        const auto notes = facts.find("layer_notes");
        if (notes == facts.end() || !notes->is_object()) continue;
        for (const auto& [key, group] : notes->items()) totals[key] += group.value("count", int64_t{0});
    }
    if (totals.empty()) return std::nullopt;
    return json(totals);
}

std::optional<json> ProjectFactsBuilder::possessions(const std::vector<TaggedGame>& perGame,
                                                     const GameFactsBuilder::CategoryTable& mergedStats) {
    auto object = GameFactsBuilder::possessions(mergedStats);
    const auto totals = possessionTotals(mergedStats);
    if (!object || !totals) return std::nullopt;
    std::vector<std::string> fromGames;
    for (const auto& game : perGame) {
        const auto own = possessionTotals(game.stats);
        // A game counts as covered only if its own statistics give a pair from the same source as
        // the merged ones. With exact names in two of three games and AI drafts alone in the
        // third, the note says "counts only the 2 of 3 selected games with Offense/Defense
        // tagged".
        if (own && own->source == totals->source) fromGames.push_back(game.label);
    }
    std::sort(fromGames.begin(), fromGames.end());
    if (fromGames.size() < perGame.size())
        (*object)["coverage_note"] = "counts only the " + std::to_string(fromGames.size()) + " of " +
                                     std::to_string(perGame.size()) + " selected games with " +
                                     coverageName(totals->source) + " tagged";
    (*object)["from_games"] = fromGames;
    return object;
}

std::expected<json, ProjectFactsBuilder::Failure> ProjectFactsBuilder::facts(const std::string& projectId,
                                                                             const std::string& analysisName,
                                                                             const std::vector<std::string>& gameIds,
                                                                             DatabaseManager& database) {
    // Built from the project's games before the selection is applied, so a label's suffix does not
    // depend on which games were chosen. If no games come back, the index is empty and the call
    // ends in the failure below.
    const GameLabelIndex index(database.getGames(projectId).value_or(std::vector<Game>{}));
    // Acts as a filter only: output follows the index order, and ids that are not in the index are
    // dropped.
    const std::set<std::string> wanted(gameIds.begin(), gameIds.end());
    std::vector<const GameLabelIndex::Entry*> chosen;
    for (const auto& entry : index.entries())
        if (wanted.contains(entry.game.id)) chosen.push_back(&entry);
    if (chosen.empty()) return std::unexpected(Failure{ToastText::key(kNoGamesSelected)});

    struct Tagged {
        // Points into the index, which therefore has to outlive this list.
        const GameLabelIndex::Entry* entry;
        std::vector<Moment> moments;
    };
    std::vector<Tagged> tagged;
    std::vector<std::string> untagged;
    for (const auto* entry : chosen) {
        auto moments = GameFactsBuilder::completedMoments(entry->game.id, database);
        if (moments.empty())
            untagged.push_back(entry->label);
        else
            tagged.push_back({entry, std::move(moments)});
    }
    if (tagged.empty())
        return std::unexpected(Failure{ToastText::key(chosen.size() == 1 ? kGameNotTagged : kNoGameTagged)});

    // Goes by tagged games, not chosen ones: three chosen games with one tagged count as a single
    // game, whose moment lists are not truncated.
    const bool singleGame = tagged.size() < 2;
    RosterNamesOnce roster;
    json games = json::object();
    json headers = json::array();
    std::vector<json> perGameFacts;
    std::vector<TaggedGame> perGameStats;
    std::vector<Moment> allMoments;
    GameFactsBuilder::MomentPlayers allPlayers;
    std::vector<std::vector<GameFactsBuilder::AIEvent>> aiEvents;
    double spanMinutes = 0;
    for (const auto& [entry, moments] : tagged) {
        const auto& game = entry->game;
        auto gameFacts = GameFactsBuilder::facts(game.id, game, moments, database, kLayerNoteLimit, singleGame,
                                                 roster.reader());
        if (!singleGame) {
            truncate("starred_moments", gameFacts);
            truncate("noted_moments", gameFacts);
        }
        // Copied here because the next line moves the same object into the list that
        // layerNoteTotals() reads later.
        games[entry->label] = gameFacts;
        perGameFacts.push_back(std::move(gameFacts));

        auto header = GameFactsBuilder::gameSummary(game, database);
        header["label"] = entry->label;
        header["game_id"] = game.id;
        // The first ten characters of an ISO 8601 time are the date, YYYY-MM-DD.
        header["date"] = game.gameDate.iso8601().substr(0, 10);
        header["tagged_moments"] = static_cast<int64_t>(moments.size());
        headers.push_back(std::move(header));

        perGameStats.push_back({entry->label, GameFactsBuilder::categoryStats(moments)});
        // Links from all tagged games go into one map by moment id, to match the combined moment
        // list used for the player totals.
        for (auto& [momentId, players] : database.getMomentPlayers(game.id)) allPlayers[momentId] = players;
        // Added even when empty, which keeps one list per tagged game in game order.
        aiEvents.push_back(GameFactsBuilder::aiEvents(moments));
        // Measured per game and then added up; a span over the combined moments would mix the
        // times of different games.
        spanMinutes += GameFactsBuilder::taggedSpanMinutes(moments);
        allMoments.insert(allMoments.end(), moments.begin(), moments.end());
    }

    // The game count covers tagged games, while the fingerprint covers the ids as passed in, so
    // tagging a game that had no completed moments changes it too.
    json analysis = {
        {"name", analysisName},
        {"n_games", static_cast<int64_t>(tagged.size())},
        {"games", std::move(headers)},
        {"facts_generated_at", Date::now().iso8601()},
        {"facts_fingerprint", fingerprint(gameIds, database)},
    };
    if (!untagged.empty()) analysis["games_not_tagged_yet"] = untagged;

    // Statistics are merged before they are turned into JSON, so the category figures come from
    // the combined data and not from finished per-game output.
    const auto mergedStats = merged(perGameStats);
    json categories = json::object();
    for (const auto& [category, stats] : mergedStats) categories[category] = GameFactsBuilder::categoryJSON(stats);
    json totals = {
        {"categories", std::move(categories)},
        {"labels", json(GameFactsBuilder::labelCounts(allMoments))},
        {"tagged_span_min", GameFactsBuilder::roundedToTenth(spanMinutes)},
    };
    // The optional totals from here on are left out when there is nothing to report, so a reader
    // has to expect missing keys.
    if (!allPlayers.empty()) totals["players"] = GameFactsBuilder::players(allMoments, allPlayers, roster());
    if (auto pair = possessions(perGameStats, mergedStats)) totals["possessions"] = std::move(*pair);
    if (auto notes = layerNoteTotals(perGameFacts)) totals["layer_notes"] = std::move(*notes);
    if (auto analytics = GameFactsBuilder::possessionAnalytics(aiEvents))
        totals["ai_possession_analytics"] = std::move(*analytics);

    return json{{"analysis", std::move(analysis)}, {"games", std::move(games)}, {"totals", std::move(totals)}};
}

} // namespace vantorel
