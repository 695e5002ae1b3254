/*
 * Condenses a game's tagged moments, notes and player links into one JSON object of figures and
 * short excerpts. completedMoments() supplies the ended moments in start order; facts() passes
 * that list through independent helpers, one for each section, and assembles the results. Two
 * paths read possessions: category totals give time shares and averages, while the AI-drafted
 * moments become events whose endings give rates and streaks. Moments must arrive sorted by start,
 * since the tagged span reads the first and last of the list. Helpers that link data by pointer
 * rely on their source lists staying unchanged during the call.
 */
#include "engines/assistant/GameFactsBuilder.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <unordered_map>

#include <QString>
#include <QTextBoundaryFinder>

#include "assistant/QueryText.h"
#include "assistant/VelAIGameFacts.h"
#include "engines/assistant/PossessionSide.h"

namespace vantorel {

using nlohmann::json;

namespace {

constexpr const char* kAnalyticsNote =
    "AI-detected, unreviewed; 'unknown' endings mean the scoreboard was unreadable at that moment \u2014 rates use "
    "known endings only. 'ended_without_scoring' covers missed shots, turnovers AND stops indistinguishably (the "
    "engine reads the scoreboard, it cannot see shot attempts) \u2014 never call these turnovers";
constexpr const char* kSeveralGamesNote =
    ". Runs and droughts are the longest within a SINGLE game \u2014 a streak cannot carry across two games' "
    "separate clocks";

// A moment without a duration counts as 0 s: it raises counts but not totals.
double seconds(const Moment& moment) {
    return moment.durationMs ? static_cast<double>(*moment.durationMs) / 1000.0 : 0.0;
}

// A missing value is written as null, so its key still appears in the object.
json nullable(const std::optional<int64_t>& value) { return value ? json(*value) : json(nullptr); }
json nullable(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

// The note id breaks ties, so notes at the same time come out in the same order on every run.
bool earlier(const GameFactsBuilder::LayerNoteEntry& a, const GameFactsBuilder::LayerNoteEntry& b) {
    return std::tie(a.startMs, a.noteId) < std::tie(b.startMs, b.noteId);
}

// Rates leave unknown endings out of the divisor. With 10 events, 4 scored, 4 without a score and
// 2 unknown, `known` is 8: the rate is 4 / 8 = 50 and end_unknown is 2. Rate and average scored
// length turn null when there is nothing to divide by.
json sideJSON(const std::vector<const GameFactsBuilder::AIEvent*>& events) {
    using Kind = AIPossessionLayers::Ending::Kind;
    int64_t scored = 0, noScore = 0, oreb = 0;
    double scoredSeconds = 0;
    for (const auto* event : events) {
        if (event->ending.kind == Kind::score) {
            ++scored;
            scoredSeconds += event->durationS;
        } else if (event->ending.kind == Kind::noScore) {
            ++noScore;
        }
        oreb += event->oreb;
    }
    const int64_t known = scored + noScore;
    const auto total = static_cast<int64_t>(events.size());
    return {
        {"possessions", total},
        {"scored", scored},
        {"ended_without_scoring", noScore},
        {"end_unknown", total - known},
        {"score_rate_of_known_pct",
         known ? json(GameFactsBuilder::rounded(double(scored) / double(known) * 100.0)) : json(nullptr)},
        {"avg_len_scored_s", scored ? json(GameFactsBuilder::roundedToTenth(scoredSeconds / double(scored))) : json(nullptr)},
        {"offensive_rebounds", oreb},
    };
}

// Longest scoring run and longest drought over one game's offense events; streaks end with the game.
std::pair<int64_t, int64_t> runAndDrought(std::vector<const GameFactsBuilder::AIEvent*> offense) {
    using Kind = AIPossessionLayers::Ending::Kind;
    // Streaks depend on time order, so the events are sorted here whatever order they came in; the
    // by-value parameter leaves the caller's list alone.
    std::stable_sort(offense.begin(), offense.end(), [](auto* a, auto* b) { return a->startMs < b->startMs; });
    int64_t run = 0, drought = 0, bestRun = 0, worstDrought = 0;
    // An unknown ending neither extends nor breaks a streak: score, unknown, score is a run of 2,
    // and a following no-score resets the run and starts a drought of 1.
    for (const auto* event : offense) {
        if (event->ending.kind == Kind::score) {
            ++run;
            drought = 0;
        } else if (event->ending.kind == Kind::noScore) {
            ++drought;
            run = 0;
        }
        bestRun = std::max(bestRun, run);
        worstDrought = std::max(worstDrought, drought);
    }
    return {bestRun, worstDrought};
}

} // namespace

std::string GameFactsBuilder::at(int64_t ms) { return VelAIGameFacts::clock(ms); }

std::string GameFactsBuilder::labelKey(const Layer& layer) {
    // A layer without a value is keyed by its type alone, apart from the same type with a value.
    return layer.value ? layer.layerType + " = " + *layer.value : layer.layerType;
}

// Counts grapheme clusters, so an accented letter or a joined emoji is one character and is never
// split. Cutting "abcd" to 2 passes two boundaries and keeps "ab"; a text that runs out of
// boundaries first is returned whole.
std::string GameFactsBuilder::cut(const std::string& text, size_t characters) {
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    size_t count = 0;
    qsizetype end = 0;
    while (count < characters) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        end = next;
        ++count;
    }
    return whole.left(end).toStdString();
}

// Halves go away from zero: 2.5 becomes 3.
int64_t GameFactsBuilder::rounded(double value) { return static_cast<int64_t>(std::round(value)); }

// 7.25 is scaled to 72.5, rounded to 73 and returned as 7.3.
double GameFactsBuilder::roundedToTenth(double value) { return std::round(value * 10.0) / 10.0; }

// Drops moments that have no end time. The start order set here is what taggedSpanMinutes() needs;
// the stable sort keeps moments with equal starts as the database gave them.
std::vector<Moment> GameFactsBuilder::completedMoments(const std::string& gameId, DatabaseManager& database) {
    std::vector<Moment> completed;
    for (auto& moment : database.getMoments(gameId))
        if (moment.endTimestampMs) completed.push_back(std::move(moment));
    std::stable_sort(completed.begin(), completed.end(),
                     [](const Moment& a, const Moment& b) { return a.startTimestampMs < b.startTimestampMs; });
    return completed;
}

json GameFactsBuilder::facts(const std::string& gameId, const std::optional<Game>& game,
                             const std::vector<Moment>& moments, DatabaseManager& database, int64_t layerNoteLimit,
                             bool singleGame, const RosterReader& rosterNames) {
    // These sections exist even when empty, while layer_notes and ai_possession_analytics are
    // added further down only if they have content.
    json result = {{"game", json::object()},          {"categories", json::object()},
                   {"starred_moments", json::array()}, {"noted_moments", json::array()},
                   {"labels", json::object()},         {"players", json::object()},
                   {"possessions", json::object()}};
    // Replaces the whole "game" object, so it must come before tagged_span_min is set on it.
    if (game) result["game"] = gameSummary(*game, database);

    // Computed once and used twice, for the category section and for the possession totals.
    const auto stats = categoryStats(moments);
    for (const auto& [category, entry] : stats) result["categories"][category] = categoryJSON(entry);
    auto [starred, noted] = starredAndNotedMoments(moments);
    result["starred_moments"] = std::move(starred);
    result["noted_moments"] = std::move(noted);
    if (auto pair = possessions(stats)) result["possessions"] = std::move(*pair);
    for (const auto& [key, count] : labelCounts(moments)) result["labels"][key] = count;

    if (auto notes = layerNotes(moments, database.getAllNotes(gameId), layerNoteLimit, singleGame))
        result["layer_notes"] = std::move(*notes);

    const auto momentPlayers = database.getMomentPlayers(gameId);
    // The roster is read only once there are player links to name; a reader given by the caller
    // takes the place of the team roster.
    if (!momentPlayers.empty() && game) {
        const auto roster = rosterNames ? rosterNames() : teamRosterNames();
        result["players"] = players(moments, momentPlayers, roster);
    }
    // Written without regard to `game`, so for an unknown game this is the one key in the object.
    result["game"]["tagged_span_min"] = taggedSpanMinutes(moments);

    // A single game goes in as a list of one, which selects the key names without "in_a_game".
    if (auto analytics = possessionAnalytics({aiEvents(moments)}))
        result["ai_possession_analytics"] = std::move(*analytics);
    return result;
}

json GameFactsBuilder::gameSummary(const Game& game, DatabaseManager& database) {
    // Stays empty, and is written as null, when the game names no opponent or the lookup finds no
    // name.
    std::optional<std::string> opponent;
    if (game.opponentTeamId) opponent = database.getTeamName(*game.opponentTeamId);
    return {
        {"opponent", nullable(opponent)},
        {"home_game", game.isHomeGame},
        {"final_score_us", nullable(game.finalScoreUs)},
        {"final_score_opponent", nullable(game.finalScoreOpponent)},
        {"game_type", nullable(game.gameType)},
    };
}

GameFactsBuilder::CategoryTable GameFactsBuilder::categoryStats(const std::vector<Moment>& moments) {
    const auto aiNames = AIPossessionLayers::layerNames();
    CategoryTable table;
    for (const auto& moment : moments) {
        // AI layer names are folded into their canonical category, so variants of one name share
        // an entry; other categories keep their own name.
        const auto canonical = aiNames.find(moment.momentCategory);
        const std::string& key = canonical != aiNames.end() ? canonical->second : moment.momentCategory;
        const double s = seconds(moment);
        // Must be asked before table[key], which creates the entry.
        const bool isNew = !table.contains(key);
        auto& entry = table[key];
        entry.count += 1;
        entry.totalS += s;
        // The first moment is taken even at 0 s, so longestAt is filled for every entry. After
        // that a moment must be strictly longer, so ties keep the earlier one in the list.
        if (isNew || s > entry.longestS) {
            entry.longestAt = at(moment.startTimestampMs);
            entry.longestS = s;
        }
    }
    return table;
}

json GameFactsBuilder::categoryJSON(const CategoryStats& stats) {
    return {
        {"count", stats.count},
        {"total_s", rounded(stats.totalS)},
        {"longest", {{"at", stats.longestAt}, {"duration_s", roundedToTenth(stats.longestS)}}},
        {"avg_s", stats.count ? json(roundedToTenth(stats.totalS / double(stats.count))) : json(nullptr)},
    };
}

std::pair<json, json> GameFactsBuilder::starredAndNotedMoments(const std::vector<Moment>& moments) {
    json starred = json::array();
    json noted = json::array();
    for (const auto& moment : moments) {
        // The category is written as stored, not folded to its canonical name as in
        // categoryStats(). A moment that is starred and has a note goes into both lists.
        if (moment.isStarred) starred.push_back({{"at", at(moment.startTimestampMs)}, {"category", moment.momentCategory}});
        if (moment.notes && !moment.notes->empty())
            noted.push_back({{"at", at(moment.startTimestampMs)},
                             {"category", moment.momentCategory},
                             {"note", cut(*moment.notes)}});
    }
    return {std::move(starred), std::move(noted)};
}

std::optional<json> GameFactsBuilder::possessions(const CategoryTable& stats) {
    // No totals means no section content, and facts() then leaves "possessions" as an empty
    // object.
    const auto totals = possessionTotals(stats);
    if (!totals) return std::nullopt;
    const auto& offense = totals->offense;
    const auto& defense = totals->defense;
    const auto average = [](const CategoryStats& side) {
        return side.count ? json(roundedToTenth(side.totalS / double(side.count))) : json(nullptr);
    };
    // The share compares offense with defense time, not with the game's length: 300 s against 200
    // s gives 300 / 500, or 60. The floor of 1.0 avoids dividing by zero when neither side has any
    // duration, giving 0.
    return json{
        {"source", totals->source == PossessionSource::aiDraft ? "AI draft" : "coach"},
        {"offensive_time_share_pct",
         rounded(offense.totalS / std::max(1.0, offense.totalS + defense.totalS) * 100.0)},
        {"avg_offensive_possession_s", average(offense)},
        {"avg_defensive_possession_s", average(defense)},
        {"n_offensive", offense.count},
        {"n_defensive", defense.count},
    };
}

std::map<std::string, int64_t> GameFactsBuilder::labelCounts(const std::vector<Moment>& moments) {
    std::map<std::string, int64_t> counts;
    for (const auto& moment : moments)
        for (const auto& layer : moment.layers) counts[labelKey(layer)] += 1;
    return counts;
}

std::vector<GameFactsBuilder::LayerNoteEntry> GameFactsBuilder::layerNoteEntries(const std::vector<Moment>& moments,
                                                                                 const std::vector<Note>& notes) {
    // The maps point into `moments` and last for this call; the entries copy what they need. For a
    // repeated id, emplace keeps the first.
    std::unordered_map<std::string, const Moment*> momentsById;
    std::unordered_map<std::string, const Layer*> layersById;
    for (const auto& moment : moments) {
        momentsById.emplace(moment.id, &moment);
        for (const auto& layer : moment.layers) layersById.emplace(layer.id, &layer);
    }
    std::vector<LayerNoteEntry> entries;
    for (const auto& note : notes) {
        // Only the first layer attachment names the layer; later ones are never tried.
        const auto attachment = std::find_if(note.attachedTo.begin(), note.attachedTo.end(),
                                             [](const NoteAttachment& a) { return a.type == NoteAttachmentType::layer; });
        if (attachment == note.attachedTo.end() || note.content.empty()) continue;
        const auto layer = layersById.find(attachment->id);
        // The note belongs to a layer outside the given moments, such as one on a moment that has
        // not ended, and is left out.
        if (layer == layersById.end()) continue;
        const auto moment = momentsById.find(layer->second->momentId);
        if (moment == momentsById.end()) continue;
        entries.push_back({note.id, labelKey(*layer->second), moment->second->startTimestampMs,
                           moment->second->momentCategory, note.content});
    }
    return entries;
}

std::optional<json> GameFactsBuilder::layerNotes(const std::vector<Moment>& moments, const std::vector<Note>& notes,
                                                 int64_t limit, bool singleGame) {
    const auto entries = layerNoteEntries(moments, notes);
    if (entries.empty()) return std::nullopt;

    // Grouped by label, so one heavily noted label cannot crowd out the rest; the map also puts
    // the labels in alphabetical order.
    std::map<std::string, std::vector<LayerNoteEntry>> groups;
    for (const auto& entry : entries) groups[entry.key].push_back(entry);
    std::vector<const LayerNoteEntry*> candidates;
    for (auto& [key, group] : groups) {
        // Sort before taking addresses: the candidates point at positions in the group, and moving
        // elements later would make them point at other notes.
        std::sort(group.begin(), group.end(), earlier);
        for (size_t i = 0; i < std::min(group.size(), kLayerNotesPerKey); ++i) candidates.push_back(&group[i]);
    }
    std::set<const LayerNoteEntry*> shown(candidates.begin(), candidates.end());
    // The overall limit applies only when facts cover several games. If 4 candidates meet a limit
    // of 3, they are ordered by time across all labels and the latest one drops out.
    if (!singleGame && limit < static_cast<int64_t>(candidates.size())) {
        std::sort(candidates.begin(), candidates.end(), [](auto* a, auto* b) { return earlier(*a, *b); });
        // A negative limit is raised to 0, as casting it to size_t would give a huge number.
        candidates.resize(static_cast<size_t>(std::max<int64_t>(0, limit)));
        shown = {candidates.begin(), candidates.end()};
    }

    json result = json::object();
    for (const auto& [key, group] : groups) {
        json listed = json::array();
        for (const auto& entry : group)
            if (shown.contains(&entry))
                listed.push_back({{"at", at(entry.startMs)}, {"category", entry.category}, {"note", cut(entry.text)}});
        // Counts the whole group, so a label with 5 notes and 2 listed reports count 5 with shown
        // 2 of total 5. A label whose notes all dropped out still appears, with an empty list.
        const auto total = static_cast<int64_t>(group.size());
        const auto count = static_cast<int64_t>(listed.size());
        json object = {{"count", total}, {"notes", std::move(listed)}};
        if (count < total) object["notes_truncated"] = {{"shown", count}, {"total", total}};
        result[key] = std::move(object);
    }
    return result;
}

// Ids are lower-cased here and again at lookup in players(), so two spellings of a UUID that
// differ in case still match.
GameFactsBuilder::RosterNames GameFactsBuilder::rosterNamesById(const std::vector<PlayerInfo>& roster) {
    RosterNames names;
    for (const auto& player : roster)
        names.emplace(querytext::lowerCased(player.id), player.name); // first one stays
    return names;
}

GameFactsBuilder::RosterNames GameFactsBuilder::teamRosterNames() {
    // The provider may be unset; an empty roster then resolves no names.
    return rosterNamesById(DatabaseManager::teamPlayers ? DatabaseManager::teamPlayers() : std::vector<PlayerInfo>{});
}

json GameFactsBuilder::players(const std::vector<Moment>& moments, const MomentPlayers& momentPlayers,
                               const RosterNames& rosterNames) {
    // Keyed by name, so two ids that share a name are added together under it.
    std::map<std::string, std::map<std::string, int64_t>> counts;
    for (const auto& moment : moments) {
        const auto linked = momentPlayers.find(moment.id);
        if (linked == momentPlayers.end()) continue;
        for (const auto& playerId : linked->second) {
            // Links to players missing from the roster are skipped and leave no trace in the
            // counts.
            const auto name = rosterNames.find(querytext::lowerCased(playerId));
            if (name != rosterNames.end()) counts[name->second][moment.momentCategory] += 1;
        }
    }
    json result = json::object();
    for (const auto& [name, perCategory] : counts) result[name] = perCategory;
    return result;
}

// Expects start order. A first start at 60000 ms and a last moment ending at 630000 ms give 570000
// ms, or 9.5 minutes; a last moment without an end counts up to its start.
double GameFactsBuilder::taggedSpanMinutes(const std::vector<Moment>& moments) {
    if (moments.empty()) return 0;
    // The last in start order, not the one that ends last.
    const auto& last = moments.back();
    const int64_t spanMs = last.endTimestampMs.value_or(last.startTimestampMs) - moments.front().startTimestampMs;
    return roundedToTenth(static_cast<double>(spanMs) / 60000.0);
}

std::vector<GameFactsBuilder::AIEvent> GameFactsBuilder::aiEvents(const std::vector<Moment>& moments) {
    const auto aiNames = AIPossessionLayers::layerNames();
    std::vector<AIEvent> events;
    for (const auto& moment : moments) {
        // Only moments whose category is a known AI layer name become events; the rest are
        // skipped, so an empty result means no AI draft in this game.
        const auto canonical = aiNames.find(moment.momentCategory);
        if (canonical == aiNames.end()) continue;
        events.push_back({moment.startTimestampMs, canonical->second, AIPossessionLayers::ending(moment.layers),
                          AIPossessionLayers::offensiveReboundCount(moment.layers), seconds(moment)});
    }
    return events;
}

// Adds up each side's figures over all games but looks for streaks game by game. The pointers
// refer into `perGame`, which must stay unchanged until the end of the call.
std::optional<json> GameFactsBuilder::possessionAnalytics(const std::vector<std::vector<AIEvent>>& perGame) {
    std::vector<const AIEvent*> all;
    int64_t contributing = 0;
    for (const auto& game : perGame) {
        // Games without AI events don't count, so two games of which one has events still read as
        // a single game below.
        if (!game.empty()) ++contributing;
        for (const auto& event : game) all.push_back(&event);
    }
    if (all.empty()) return std::nullopt;

    json result = json::object();
    for (const char* side : {AIPossessionLayers::kOffenseCategory, AIPossessionLayers::kDefenseCategory}) {
        std::vector<const AIEvent*> events;
        for (const auto* event : all)
            if (event->category == side) events.push_back(event);
        // A side without events gets no key at all.
        if (!events.empty()) result[side] = sideJSON(events);
    }
    // Takes the best of the games, not their sum: runs of 4 and 3 give 4, since a streak may not
    // join two games.
    int64_t bestRun = 0, worstDrought = 0;
    for (const auto& game : perGame) {
        std::vector<const AIEvent*> offense;
        for (const auto& event : game)
            if (event.category == AIPossessionLayers::kOffenseCategory) offense.push_back(&event);
        const auto [run, drought] = runAndDrought(std::move(offense));
        bestRun = std::max(bestRun, run);
        worstDrought = std::max(worstDrought, drought);
    }
    // The key names tell the reader whether the streaks are per game, and the note gains a
    // matching sentence.
    const bool several = contributing >= 2;
    result[several ? "best_scoring_run_possessions_in_a_game" : "best_scoring_run_possessions"] = bestRun;
    result[several ? "worst_drought_possessions_in_a_game" : "worst_drought_possessions"] = worstDrought;
    result["note"] = several ? std::string(kAnalyticsNote) + kSeveralGamesNote : std::string(kAnalyticsNote);
    return result;
}

// Gives one line per layer note with its id, label and full, uncut text. Sorting makes the result
// independent of the order the notes came in, so equal sets of notes give equal lists.
std::vector<std::string> GameFactsBuilder::layerNoteLines(const std::vector<Moment>& moments,
                                                          const std::vector<Note>& notes) {
    std::vector<std::string> lines;
    for (const auto& entry : layerNoteEntries(moments, notes))
        lines.push_back(entry.noteId + "@" + entry.key + "=" + entry.text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace vantorel
