#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engines/assistant/GameFactsBuilder.h"
#include "ui/GlobalToast.h"

namespace vantorel {

// The context facts of an analysis over chosen games ("analysis", "games" keyed by label,
// "totals"), and the fingerprint of everything they depend on, with which a stored
// conversation's facts are known to be stale without building them.
struct ProjectFactsBuilder {
    struct Failure {
        ToastText message; // a key without arguments
    };

    // The roster name map of one request, read at most once and only when needed.
    class RosterNamesOnce {
    public:
        explicit RosterNamesOnce(GameFactsBuilder::RosterReader source = GameFactsBuilder::teamRosterNames)
            : source_(std::move(source)) {}
        const GameFactsBuilder::RosterNames& operator()();
        GameFactsBuilder::RosterReader reader() {
            return [this] { return (*this)(); };
        }

    private:
        GameFactsBuilder::RosterReader source_;
        std::optional<GameFactsBuilder::RosterNames> read_;
    };

    static constexpr size_t kListCap = 25;
    static constexpr int64_t kLayerNoteLimit = 25;

    static constexpr const char* kNoGamesSelected = "No games selected";
    static constexpr const char* kGameNotTagged =
        "No completed moments tagged for this game yet \u2014 tag the game first";
    static constexpr const char* kNoGameTagged = "None of the selected games are tagged yet \u2014 tag a game first";

    // `gameIds` in any order, repeats allowed; ids of no game of the project are ignored.
    static std::expected<nlohmann::json, Failure> facts(const std::string& projectId, const std::string& analysisName,
                                                        const std::vector<std::string>& gameIds,
                                                        DatabaseManager& database);
    // 32 lower-case hexadecimal digits; never fails.
    static std::string fingerprint(std::vector<std::string> gameIds, DatabaseManager& database);

    static std::string momentLine(const Moment& moment, const GameFactsBuilder::MomentPlayers& momentPlayers);
    // Cuts the array under `key` to its first `limit` items and records "<key>_truncated".
    static void truncate(const std::string& key, nlohmann::json& gameFacts, size_t limit = kListCap);
    static std::optional<nlohmann::json> layerNoteTotals(const std::vector<nlohmann::json>& perGameFacts);
    struct TaggedGame {
        std::string label;
        GameFactsBuilder::CategoryTable stats;
    };
    static std::optional<nlohmann::json> possessions(const std::vector<TaggedGame>& perGame,
                                                     const GameFactsBuilder::CategoryTable& merged);
};

} // namespace vantorel
