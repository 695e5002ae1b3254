#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "assistant/MomentQueryService.h"
#include "assistant/VelAIPossessionLayers.h"
#include "database/DatabaseManager.h"
#include "records/Game.h"
#include "records/Moment.h"

namespace vantorel {

// The facts of one game's tagged moments that the assistant service receives as context:
// category statistics, starred and noted moments, label and player counts, the possession
// summary and the analytics of the engine's drafted possessions. Pure computations apart from
// the reads of a game's moments, its player links and an opponent's name.
struct VelAIGameFacts {
    struct CategoryStats {
        int64_t count = 0;
        double totalS = 0;
        std::string longestAt; // clock of the longest moment's start
        double longestS = 0;
        bool operator==(const CategoryStats&) const = default;
        // Counts and totals added; the longest taken from `other` only when strictly longer.
        void merge(const CategoryStats& other);
    };
    using CategoryTable = std::map<std::string, CategoryStats>;

    struct AIEvent {
        int64_t startMs = 0;
        std::string category; // canonical draft category
        VelAIPossessionLayers::Ending ending;
        int64_t oreb = 0;
        double durationS = 0;
        bool scored() const { return ending.kind == VelAIPossessionLayers::Ending::Kind::score; }
    };

    enum class PossessionSource { coachNamed, coachButtons, aiDraft };
    static std::string label(PossessionSource source);
    struct Possessions {
        PossessionSource source;
        CategoryStats offense;
        CategoryStats defense;
    };

    // Player display name by lower-cased player id.
    using PlayerNames = MomentQueryService::PlayerNames;
    using PlayersByMoment = DatabaseManager::PlayersByMoment;

    static constexpr size_t kNoteCharacters = 200;
    static constexpr const char* kAnalyticsNote =
        "AI-detected, unreviewed; 'unknown' endings mean the scoreboard was unreadable at that moment \u2014 rates "
        "use known endings only. 'ended_without_scoring' covers missed shots, turnovers AND stops "
        "indistinguishably (the engine reads the scoreboard, it cannot see shot attempts) \u2014 never call these "
        "turnovers";
    static constexpr const char* kSeveralGamesNote =
        ". Runs and droughts are the longest within a SINGLE game \u2014 a streak cannot carry across two games' "
        "separate clocks";

    // Whole minutes, ":", two-digit seconds ("123:04"); a negative time is 0:00.
    static std::string clock(int64_t ms);
    // Halves away from zero.
    static int64_t rounded(double value);
    static double roundedToTenth(double value);

    // The game's moments that have an end, by start time (ties keep the database order).
    static std::vector<Moment> completedMoments(const std::string& gameId, DatabaseManager& database);
    static CategoryTable categoryStats(const std::vector<Moment>& moments);
    static nlohmann::json categoryJSON(const CategoryStats& stats);
    // (starred, noted) as arrays of objects.
    static std::pair<nlohmann::json, nlohmann::json> highlightedMoments(const std::vector<Moment>& moments);
    static std::optional<Possessions> possessions(const CategoryTable& stats);
    static std::optional<nlohmann::json> possessionsJSON(const CategoryTable& stats);
    static bool hasPossessions(const CategoryTable& stats, PossessionSource source);
    static std::map<std::string, int64_t> labelCounts(const std::vector<Moment>& moments);
    static std::map<std::string, std::map<std::string, int64_t>> playerCounts(const std::vector<Moment>& moments,
                                                                              const PlayersByMoment& playersByMoment,
                                                                              const PlayerNames& playerNames);
    static double taggedSpanMinutes(const std::vector<Moment>& moments);
    static std::vector<AIEvent> aiEvents(const std::vector<Moment>& moments);
    // One list per game; none when every list is empty.
    static std::optional<nlohmann::json> aiAnalytics(const std::vector<std::vector<AIEvent>>& eventsByGame);
    static std::optional<nlohmann::json> aiAnalytics(const std::vector<Moment>& moments);
    static nlohmann::json gameInfo(const Game& game, DatabaseManager& database);
    // `moments` as completedMoments gives them.
    static nlohmann::json facts(const std::string& gameId, const std::optional<Game>& game,
                                const std::vector<Moment>& moments, DatabaseManager& database,
                                const PlayerNames& playerNames);

    // The first `characters` user-perceived characters of `text`.
    static std::string firstCharacters(const std::string& text, size_t characters);
};

} // namespace vantorel
