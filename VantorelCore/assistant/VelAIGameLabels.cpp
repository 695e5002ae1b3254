/*
 * Gives a project's games unique labels and translates between labels and game ids. The
 * constructor does all the naming once, filling an ordered list and an exact-match map; the
 * lookups then only read these. Requests with several labels go through the single lookup, which
 * collects ids and unmatched labels separately.
 */
#include "assistant/VelAIGameLabels.h"

#include <algorithm>
#include <set>

#include "assistant/QueryText.h"
#include "database/DatabaseManager.h"

namespace vantorel {

VelAIGameLabels::VelAIGameLabels(std::vector<Game> games) {
    std::stable_sort(games.begin(), games.end(), [](const Game& a, const Game& b) {
        if (a.displayOrder != b.displayOrder) return a.displayOrder < b.displayOrder;
        return a.gameDate < b.gameDate;
    });
    std::set<std::string> taken;
    entries_.reserve(games.size());
    for (auto& game : games) {
        const std::string base = game.displayName();
        std::string label = base;
        // Counts up until the label is free. Three games named Final become "Final", "Final (2)"
        // and "Final (3)"; if another game already holds "Final (2)", the number moves on.
        for (int n = 2; taken.contains(label); ++n) label = base + " (" + std::to_string(n) + ")";
        taken.insert(label);
        // The id has to be copied before the next line moves the game away.
        idsByLabel_[label] = game.id;
        entries_.push_back({std::move(game), std::move(label)});
    }
}

VelAIGameLabels::VelAIGameLabels(const std::string& projectId, DatabaseManager& database)
    : VelAIGameLabels(database.getGames(projectId).value_or(std::vector<Game>{})) {}

std::vector<std::string> VelAIGameLabels::allGameIds() const {
    std::vector<std::string> ids;
    ids.reserve(entries_.size());
    for (const auto& entry : entries_) ids.push_back(entry.game.id);
    return ids;
}

std::optional<std::string> VelAIGameLabels::label(const std::string& gameId) const {
    for (const auto& entry : entries_)
        if (entry.game.id == gameId) return entry.label;
    return std::nullopt;
}

std::optional<std::string> VelAIGameLabels::gameId(const std::string& label) const {
    if (const auto exact = idsByLabel_.find(label); exact != idsByLabel_.end()) return exact->second;
    const std::string lowered = querytext::lowerCased(label);
    for (const auto& entry : entries_)
        if (querytext::lowerCased(entry.label) == lowered) return entry.game.id;
    return std::nullopt;
}

VelAIGameLabels::Resolution VelAIGameLabels::resolve(const std::vector<std::string>& labels) const {
    Resolution result;
    for (const auto& label : labels) {
        if (auto id = gameId(label)) {
            if (std::find(result.gameIds.begin(), result.gameIds.end(), *id) == result.gameIds.end())
                result.gameIds.push_back(std::move(*id));
        } else {
            result.notFound.push_back(label);
        }
    }
    return result;
}

VelAIGameLabels::Resolution VelAIGameLabels::gameIds(const std::optional<std::vector<std::string>>& labels) const {
    // An empty list means no restriction, but a list whose labels all fail to match gives no ids
    // and fills notFound instead.
    if (!labels || labels->empty()) return {allGameIds(), {}};
    return resolve(*labels);
}

} // namespace vantorel
