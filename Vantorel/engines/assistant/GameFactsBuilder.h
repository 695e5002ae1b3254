#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "assistant/MomentQueryService.h"
#include "database/DatabaseManager.h"
#include "engines/assistant/AIPossessionLayers.h"
#include "engines/assistant/CategoryStats.h"
#include "records/Game.h"
#include "records/Moment.h"
#include "records/Note.h"
#include "records/PlayerInfo.h"

namespace vantorel {

// The summary of one game's tagged data that grounds the assistant: category statistics,
// starred and noted moments, layer counts, players, possessions, layer notes and the analytics
// of AI-drafted possessions. Only completed moments (with an end time) ever count.
struct GameFactsBuilder {
    using CategoryStats = vantorel::CategoryStats;
    using CategoryTable = std::map<std::string, CategoryStats>;
    // Player id in lower case → name; the same map the tool runner names players by.
    using RosterNames = MomentQueryService::PlayerNames;
    using RosterReader = std::function<RosterNames()>;
    using MomentPlayers = DatabaseManager::PlayersByMoment;

    // One AI-drafted possession moment.
    struct AIEvent {
        int64_t startMs = 0;
        std::string category; // canonical
        AIPossessionLayers::Ending ending;
        int64_t oreb = 0;
        double durationS = 0;
    };

    // A note written on one layer of a completed moment.
    struct LayerNoteEntry {
        std::string noteId;
        std::string key;
        int64_t startMs = 0;
        std::string category;
        std::string text;
    };

    static constexpr size_t kNoteCharacters = 200;
    static constexpr size_t kLayerNotesPerKey = 10;

    // The game's completed moments with their layers, in start order.
    static std::vector<Moment> completedMoments(const std::string& gameId, DatabaseManager& database);
    // The game facts object. `layerNoteLimit` caps the layer notes shown only when not
    // `singleGame`; without `rosterNames` the roster is read when first needed.
    static nlohmann::json facts(const std::string& gameId, const std::optional<Game>& game,
                                const std::vector<Moment>& moments, DatabaseManager& database, int64_t layerNoteLimit,
                                bool singleGame, const RosterReader& rosterNames = {});

    static nlohmann::json gameSummary(const Game& game, DatabaseManager& database);
    static CategoryTable categoryStats(const std::vector<Moment>& moments);
    static nlohmann::json categoryJSON(const CategoryStats& stats);
    static std::pair<nlohmann::json, nlohmann::json> starredAndNotedMoments(const std::vector<Moment>& moments);
    static std::optional<nlohmann::json> possessions(const CategoryTable& stats);
    static std::map<std::string, int64_t> labelCounts(const std::vector<Moment>& moments);
    static std::vector<LayerNoteEntry> layerNoteEntries(const std::vector<Moment>& moments,
                                                        const std::vector<Note>& notes);
    static std::optional<nlohmann::json> layerNotes(const std::vector<Moment>& moments, const std::vector<Note>& notes,
                                                    int64_t limit, bool singleGame);
    static RosterNames rosterNamesById(const std::vector<PlayerInfo>& roster);
    // Every player of the teams database, as the roster name map.
    static RosterNames teamRosterNames();
    static nlohmann::json players(const std::vector<Moment>& moments, const MomentPlayers& momentPlayers,
                                  const RosterNames& rosterNames);
    static double taggedSpanMinutes(const std::vector<Moment>& moments);
    static std::vector<AIEvent> aiEvents(const std::vector<Moment>& moments);
    // One event list per game, in game order; none when every list is empty.
    static std::optional<nlohmann::json> possessionAnalytics(const std::vector<std::vector<AIEvent>>& perGame);
    static std::vector<std::string> layerNoteLines(const std::vector<Moment>& moments, const std::vector<Note>& notes);

    // "m:ss" of a start time; negative counts as 0.
    static std::string at(int64_t ms);
    // Layer type, then " = " and the value when there is one (an empty one included).
    static std::string labelKey(const Layer& layer);
    // The first `characters` user-perceived characters, no ellipsis.
    static std::string cut(const std::string& text, size_t characters = kNoteCharacters);
    // Halves away from zero.
    static int64_t rounded(double value);
    static double roundedToTenth(double value);
};

} // namespace vantorel
