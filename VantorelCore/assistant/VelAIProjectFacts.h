#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "assistant/VelAIGameFacts.h"

namespace vantorel {

// The facts document of a project's chosen games that the assistant service receives as the
// context of a conversation or a report ("analysis", "games" by label, "totals"), and the
// fingerprint of everything it depends on, by which a stored conversation knows its facts are
// stale without building them.
struct VelAIProjectFacts {
    // The document refuses to build.
    class Failure : public std::runtime_error {
    public:
        enum class Kind { nothingTagged, noGamesSelected };
        static Failure nothingTagged(bool single);
        static Failure noGamesSelected();
        Kind kind() const { return kind_; }
        bool single() const { return single_; } // exactly one game was chosen; nothingTagged only
        bool operator==(const Failure& other) const { return kind_ == other.kind_ && single_ == other.single_; }

    private:
        Failure(Kind kind, bool single);
        Kind kind_;
        bool single_;
    };

    static constexpr size_t kPerGameListLimit = 25;
    static constexpr size_t kFingerprintBytes = 16;

    using PlayerNames = VelAIGameFacts::PlayerNames;
    using PlayersByMoment = VelAIGameFacts::PlayersByMoment;

    // Throws Failure.
    static nlohmann::json facts(const std::string& projectId, const std::string& projectName,
                                const std::vector<std::string>& gameIds, DatabaseManager& database,
                                const PlayerNames& playerNames);
    // (compact JSON of the document, fingerprint); throws Failure.
    static std::pair<std::string, std::string> encoded(const std::string& projectId, const std::string& projectName,
                                                       const std::vector<std::string>& gameIds,
                                                       DatabaseManager& database, const PlayerNames& playerNames);
    // 32 lower-case hexadecimal digits; independent of the order of the ids.
    static std::string fingerprint(std::vector<std::string> gameIds, DatabaseManager& database);
    static std::string gameLine(const std::string& gameId, const std::vector<Moment>& moments, int64_t gameModifiedMs,
                                const PlayersByMoment& playersByMoment);
    static std::string momentLine(const Moment& moment, const PlayersByMoment& playersByMoment);
    // Cuts an array of objects under `key` to `limit` and records "<key>_truncated".
    static void truncate(const std::string& key, nlohmann::json& object, size_t limit);
    static std::optional<nlohmann::json> pooledPossessions(const std::map<std::string, VelAIGameFacts::CategoryTable>& perGame,
                                                           const VelAIGameFacts::CategoryTable& pooled);
};

} // namespace vantorel
