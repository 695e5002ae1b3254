/*
 * Turns a game's moments into the JSON facts the assistant gets. One category table feeds both the
 * category entries and the possession summary, while highlights, label and player counts and the
 * time span come straight from the moments. Drafted moments take a second path, first reduced to
 * events and then to analytics, which can also cover several games at once. Nothing is kept
 * between calls, but the order of the moments matters for the span and for ties between equally
 * long ones.
 */
#include "assistant/VelAIGameFacts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "assistant/QueryText.h"
#include "assistant/VelAIPossessionSide.h"
#include "records/TimeFormat.h"

namespace vantorel {

using nlohmann::json;

namespace {

using Ending = VelAIPossessionLayers::Ending;

// A moment without a duration counts as 0 seconds but still adds to the counts, so it lowers
// averages: 10 s, 20 s and none give 30 / 3 = 10 s.
double momentSeconds(const Moment& moment) {
    return moment.durationMs ? static_cast<double>(*moment.durationMs) / 1000.0 : 0.0;
}

json orNull(const std::optional<int64_t>& value) { return value ? json(*value) : json(nullptr); }
json orNull(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

// Unknown endings stay out of the rate. With 10 events, 4 scored and 3 ended without a score,
// end_unknown is 3 and the rate is 4 / 7, given as 57. The rate and the average length are null
// when their divisor would be zero.
json analyticsSide(const std::vector<const VelAIGameFacts::AIEvent*>& events) {
    int64_t scored = 0, noScore = 0, oreb = 0;
    double scoredSeconds = 0;
    for (const auto* event : events) {
        if (event->scored()) {
            ++scored;
            scoredSeconds += event->durationS;
        } else if (event->ending.kind == Ending::Kind::noScore) {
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
         known ? json(VelAIGameFacts::rounded(double(scored) / double(known) * 100.0)) : json(nullptr)},
        {"avg_len_scored_s",
         scored ? json(VelAIGameFacts::roundedToTenth(scoredSeconds / double(scored))) : json(nullptr)},
        {"offensive_rebounds", oreb},
    };
}

// The best scoring run and worst drought of one game's offense; an unknown ending breaks neither.
std::pair<int64_t, int64_t> streaks(std::vector<const VelAIGameFacts::AIEvent*> offense) {
    // Streaks need time order; the vector is passed by value, so sorting it leaves other copies
    // alone. For score, unknown, score, no score the run goes 1, 1, 2, 0 and the result is (2, 1).
    std::stable_sort(offense.begin(), offense.end(), [](auto* a, auto* b) { return a->startMs < b->startMs; });
    int64_t run = 0, drought = 0, bestRun = 0, worstDrought = 0;
    for (const auto* event : offense) {
        if (event->scored()) {
            ++run;
            drought = 0;
        } else if (event->ending.kind == Ending::Kind::noScore) {
            ++drought;
            run = 0;
        }
        bestRun = std::max(bestRun, run);
        worstDrought = std::max(worstDrought, drought);
    }
    return {bestRun, worstDrought};
}

} // namespace

void VelAIGameFacts::CategoryStats::merge(const CategoryStats& other) {
    count += other.count;
    totalS += other.totalS;
    if (other.longestS > longestS) {
        longestS = other.longestS;
        longestAt = other.longestAt;
    }
}

std::string VelAIGameFacts::label(PossessionSource source) {
    return source == PossessionSource::aiDraft ? "AI draft" : "coach";
}

std::string VelAIGameFacts::clock(int64_t ms) { return VideoTimecode::formatMinutesSeconds(ms); }

int64_t VelAIGameFacts::rounded(double value) { return static_cast<int64_t>(std::round(value)); }

double VelAIGameFacts::roundedToTenth(double value) { return std::round(value * 10.0) / 10.0; }

// Counts ICU character breaks instead of bytes, so a letter with a combining accent is not split.
// Text with fewer characters comes back whole, as it does when the break iterator cannot be
// created.
std::string VelAIGameFacts::firstCharacters(const std::string& text, size_t characters) {
    const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) return text;
    breaks->setText(whole);
    int32_t end = breaks->first();
    for (size_t i = 0; i < characters; ++i) {
        const int32_t next = breaks->next();
        if (next == icu::BreakIterator::DONE) return text;
        end = next;
    }
    std::string cut;
    // Break positions are UTF-16 offsets into `whole`, not byte offsets into `text`, so the cut is
    // taken here and converted back.
    whole.tempSubString(0, end).toUTF8String(cut);
    return cut;
}

std::vector<Moment> VelAIGameFacts::completedMoments(const std::string& gameId, DatabaseManager& database) {
    std::vector<Moment> completed;
    for (auto& moment : database.getMoments(gameId))
        if (moment.endTimestampMs) completed.push_back(std::move(moment));
    std::stable_sort(completed.begin(), completed.end(),
                     [](const Moment& a, const Moment& b) { return a.startTimestampMs < b.startTimestampMs; });
    return completed;
}

VelAIGameFacts::CategoryTable VelAIGameFacts::categoryStats(const std::vector<Moment>& moments) {
    const VelAIPossessionLayers::DraftNames drafts;
    CategoryTable table;
    for (const auto& moment : moments) {
        const double seconds = momentSeconds(moment);
        auto [entry, isNew] = table.try_emplace(drafts.canonical(moment.momentCategory));
        auto& stats = entry->second;
        stats.count += 1;
        stats.totalS += seconds;
        // isNew lets the first moment set the clock even at 0 seconds, where the comparison alone
        // would leave it empty. A tie keeps the one met first: of 12, 20 and 20 seconds, the
        // second is reported.
        if (isNew || seconds > stats.longestS) {
            stats.longestAt = clock(moment.startTimestampMs);
            stats.longestS = seconds;
        }
    }
    return table;
}

// The average uses the unrounded total: three moments of 10.5 s give total_s 32 and avg_s 10.5.
// The lower bound of 1 avoids dividing by zero for empty stats.
json VelAIGameFacts::categoryJSON(const CategoryStats& stats) {
    return {
        {"count", stats.count},
        {"total_s", rounded(stats.totalS)},
        {"longest", {{"at", stats.longestAt}, {"duration_s", roundedToTenth(stats.longestS)}}},
        {"avg_s", roundedToTenth(stats.totalS / double(std::max<int64_t>(1, stats.count)))},
    };
}

// A moment that is both starred and noted goes into both arrays. An empty note counts as none.
std::pair<json, json> VelAIGameFacts::highlightedMoments(const std::vector<Moment>& moments) {
    json starred = json::array();
    json noted = json::array();
    for (const auto& moment : moments) {
        if (moment.isStarred)
            starred.push_back({{"at", clock(moment.startTimestampMs)}, {"category", moment.momentCategory}});
        if (moment.notes && !moment.notes->empty())
            noted.push_back({{"at", clock(moment.startTimestampMs)},
                             {"category", moment.momentCategory},
                             {"note", firstCharacters(*moment.notes, kNoteCharacters)}});
    }
    return {std::move(starred), std::move(noted)};
}

// Tries three sources in turn and takes the first that has both sides; one with a single side is
// passed over. A table with Offense, Defense and both draft categories gives coachNamed, and the
// draft figures are left out.
std::optional<VelAIGameFacts::Possessions> VelAIGameFacts::possessions(const CategoryTable& stats) {
    const auto offense = stats.find("Offense");
    const auto defense = stats.find("Defense");
    if (offense != stats.end() && defense != stats.end())
        return Possessions{PossessionSource::coachNamed, offense->second, defense->second};

    std::vector<std::string> categories;
    for (const auto& [category, entry] : stats) categories.push_back(category);
    const auto exact = VelAIPossessionSide::exactSides(categories);
    CategoryStats sides[2];
    bool seen[2] = {false, false};
    for (const auto& [category, entry] : stats) {
        const auto side = VelAIPossessionSide::side(category, exact);
        if (!side) continue;
        const int index = *side == PossessionSide::offense ? 0 : 1;
        // Several categories can fall on the same side, so their stats are added up: two offense
        // categories with 4 and 6 moments make 10 possessions.
        sides[index].merge(entry);
        seen[index] = true;
    }
    if (seen[0] && seen[1]) return Possessions{PossessionSource::coachButtons, sides[0], sides[1]};

    const auto aiOffense = stats.find(VelAIPossessionLayers::kOffense);
    const auto aiDefense = stats.find(VelAIPossessionLayers::kDefense);
    if (aiOffense != stats.end() && aiDefense != stats.end())
        return Possessions{PossessionSource::aiDraft, aiOffense->second, aiDefense->second};
    return std::nullopt;
}

// The share is offense time over the time of both sides: 300 s against 200 s gives 60. The lower
// bounds of 1 keep the divisions defined when no time or count is recorded.
std::optional<json> VelAIGameFacts::possessionsJSON(const CategoryTable& stats) {
    const auto summary = possessions(stats);
    if (!summary) return std::nullopt;
    const auto& o = summary->offense;
    const auto& d = summary->defense;
    return json{
        {"source", label(summary->source)},
        {"offensive_time_share_pct", rounded(o.totalS / std::max(1.0, o.totalS + d.totalS) * 100.0)},
        {"avg_offensive_possession_s", roundedToTenth(o.totalS / double(std::max<int64_t>(1, o.count)))},
        {"avg_defensive_possession_s", roundedToTenth(d.totalS / double(std::max<int64_t>(1, d.count)))},
        {"n_offensive", o.count},
        {"n_defensive", d.count},
    };
}

// True only for the source that possessions picks, not for any that is present: with both coach
// categories in the table, asking for aiDraft gives false even if drafts exist.
bool VelAIGameFacts::hasPossessions(const CategoryTable& stats, PossessionSource source) {
    const auto summary = possessions(stats);
    return summary && summary->source == source;
}

// Counts layers, not moments, so a moment carrying the same label twice adds 2.
std::map<std::string, int64_t> VelAIGameFacts::labelCounts(const std::vector<Moment>& moments) {
    std::map<std::string, int64_t> counts;
    for (const auto& moment : moments)
        for (const auto& layer : moment.layers)
            counts[layer.value ? layer.layerType + " = " + *layer.value : layer.layerType] += 1;
    return counts;
}

// The result maps name to category to count. Linked players without a known name are left out, and
// two ids sharing a name add up in one entry.
std::map<std::string, std::map<std::string, int64_t>>
VelAIGameFacts::playerCounts(const std::vector<Moment>& moments, const PlayersByMoment& playersByMoment,
                             const PlayerNames& playerNames) {
    std::map<std::string, std::map<std::string, int64_t>> counts;
    for (const auto& moment : moments) {
        const auto linked = playersByMoment.find(moment.id);
        if (linked == playersByMoment.end()) continue;
        for (const auto& playerId : linked->second) {
            const auto name = playerNames.find(querytext::lowerCased(playerId));
            if (name != playerNames.end()) counts[name->second][moment.momentCategory] += 1;
        }
    }
    return counts;
}

// Runs from the first moment's start to the last one's end, or to its start if it has no end:
// 60000 ms to 1860000 ms gives 30.0. Moments out of start order could make the span negative.
double VelAIGameFacts::taggedSpanMinutes(const std::vector<Moment>& moments) {
    if (moments.empty()) return 0;
    // The last in the given order, not the one that ends last.
    const auto& last = moments.back();
    const int64_t spanMs = last.endTimestampMs.value_or(last.startTimestampMs) - moments.front().startTimestampMs;
    return roundedToTenth(static_cast<double>(spanMs) / 60000.0);
}

std::vector<VelAIGameFacts::AIEvent> VelAIGameFacts::aiEvents(const std::vector<Moment>& moments) {
    const VelAIPossessionLayers::DraftNames drafts;
    std::vector<AIEvent> events;
    for (const auto& moment : moments) {
        if (!drafts.isDraft(moment.momentCategory)) continue;
        // The values must follow the field order of AIEvent. Storing the canonical name lets
        // aiAnalytics compare it directly with the draft categories.
        events.push_back({moment.startTimestampMs, drafts.canonical(moment.momentCategory),
                          VelAIPossessionLayers::ending(moment.layers),
                          VelAIPossessionLayers::offensiveRebounds(moment.layers), momentSeconds(moment)});
    }
    return events;
}

std::optional<json> VelAIGameFacts::aiAnalytics(const std::vector<std::vector<AIEvent>>& eventsByGame) {
    std::vector<const AIEvent*> pool;
    int64_t gamesWithEvents = 0;
    for (const auto& game : eventsByGame) {
        if (!game.empty()) ++gamesWithEvents;
        // The pool holds pointers into eventsByGame, so they are valid only while the caller's
        // lists are. It mixes the games, which suits totals but not streaks.
        for (const auto& event : game) pool.push_back(&event);
    }
    if (pool.empty()) return std::nullopt;

    json result = json::object();
    for (const char* side : VelAIPossessionLayers::kDraftCategories) {
        std::vector<const AIEvent*> events;
        for (const auto* event : pool)
            if (event->category == side) events.push_back(event);
        if (!events.empty()) result[side] = analyticsSide(events);
    }
    int64_t bestRun = 0, worstDrought = 0;
    // Streaks are found game by game and only the highest values kept. Best runs of 3 and 4 in two
    // games give 4, not 7.
    for (const auto& game : eventsByGame) {
        std::vector<const AIEvent*> offense;
        for (const auto& event : game)
            if (event.category == VelAIPossessionLayers::kOffense) offense.push_back(&event);
        const auto [run, drought] = streaks(std::move(offense));
        bestRun = std::max(bestRun, run);
        worstDrought = std::max(worstDrought, drought);
    }
    // Only games with events count, so two lists of which one is empty still use the single-game
    // keys. Code reading this JSON has to expect either pair of names.
    const bool several = gamesWithEvents >= 2;
    result[several ? "best_scoring_run_possessions_in_a_game" : "best_scoring_run_possessions"] = bestRun;
    result[several ? "worst_drought_possessions_in_a_game" : "worst_drought_possessions"] = worstDrought;
    result["note"] = several ? std::string(kAnalyticsNote) + kSeveralGamesNote : std::string(kAnalyticsNote);
    return result;
}

std::optional<json> VelAIGameFacts::aiAnalytics(const std::vector<Moment>& moments) {
    return aiAnalytics(std::vector<std::vector<AIEvent>>{aiEvents(moments)});
}

json VelAIGameFacts::gameInfo(const Game& game, DatabaseManager& database) {
    std::optional<std::string> opponent;
    if (game.opponentTeamId) opponent = database.getTeamName(*game.opponentTeamId);
    return {
        {"opponent", orNull(opponent)},
        {"home_game", game.isHomeGame},
        {"final_score_us", orNull(game.finalScoreUs)},
        {"final_score_opponent", orNull(game.finalScoreOpponent)},
        {"game_type", orNull(game.gameType)},
    };
}

json VelAIGameFacts::facts(const std::string& gameId, const std::optional<Game>& game,
                           const std::vector<Moment>& moments, DatabaseManager& database,
                           const PlayerNames& playerNames) {
    // These keys exist from the start, so a missing game or an empty list still leaves an object
    // or array to read. ai_possession_analytics is added only when there are drafted moments.
    json result = {{"game", json::object()},          {"categories", json::object()},
                   {"starred_moments", json::array()}, {"noted_moments", json::array()},
                   {"labels", json::object()},         {"players", json::object()},
                   {"possessions", json::object()}};
    if (game) result["game"] = gameInfo(*game, database);
    const auto stats = categoryStats(moments);
    for (const auto& [category, entry] : stats) result["categories"][category] = categoryJSON(entry);
    auto [starred, noted] = highlightedMoments(moments);
    result["starred_moments"] = std::move(starred);
    result["noted_moments"] = std::move(noted);
    if (auto summary = possessionsJSON(stats)) result["possessions"] = std::move(*summary);
    result["labels"] = json(labelCounts(moments));
    if (const auto links = database.getMomentPlayers(gameId); !links.empty())
        result["players"] = json(playerCounts(moments, links, playerNames));
    // Must come after gameInfo's result is stored, because that assignment replaces the whole
    // object and would drop this key.
    result["game"]["tagged_span_min"] = taggedSpanMinutes(moments);
    if (auto analytics = aiAnalytics(moments)) result["ai_possession_analytics"] = std::move(*analytics);
    return result;
}

} // namespace vantorel
