/*
 * Sorts an analysis's games, gives each one a distinct label and answers lookups between labels
 * and game ids. The constructor does all the building; the other methods only read the entries and
 * the label map it leaves behind, so entry order is also the order of ids and of matches that
 * ignore case.
 */
#include "engines/assistant/GameLabelIndex.h"

#include <algorithm>
#include <set>

#include "assistant/QueryText.h"

namespace vantorel {

namespace {

// Full Unicode lower case, so labels in any script match regardless of case.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return querytext::lowerCased(a) == querytext::lowerCased(b);
}

} // namespace

GameLabelIndex::GameLabelIndex(std::vector<Game> games) {
    // A stable sort keeps games equal in both order and date as they came in. The order also
    // decides who gets a suffix: three games named "D" become "D", "D (2)" and "D (3)".
    std::stable_sort(games.begin(), games.end(), [](const Game& a, const Game& b) {
        if (a.displayOrder != b.displayOrder) return a.displayOrder < b.displayOrder;
        return a.gameDate < b.gameDate;
    });
    std::set<std::string> taken;
    entries_.reserve(games.size());
    for (auto& game : games) {
        const std::string base = game.displayName();
        std::string label = base;
        // Suffixes always go on the base name, so a clash never yields "D (2) (2)".
        for (int n = 2; taken.contains(label); ++n) label = base + " (" + std::to_string(n) + ")";
        taken.insert(label);
        // Must come before the next line, which moves both the game and the label away.
        idsByLabel_[label] = game.id;
        entries_.push_back({std::move(game), std::move(label)});
    }
}

std::vector<std::string> GameLabelIndex::gameIds() const {
    std::vector<std::string> ids;
    ids.reserve(entries_.size());
    for (const auto& entry : entries_) ids.push_back(entry.game.id);
    return ids;
}

std::optional<std::string> GameLabelIndex::label(const std::string& gameId) const {
    for (const auto& entry : entries_)
        if (entry.game.id == gameId) return entry.label;
    return std::nullopt;
}

std::optional<std::string> GameLabelIndex::gameId(const std::string& label) const {
    // Labels may differ by case alone, so the exact match has to win before the looser scan.
    if (auto exact = idsByLabel_.find(label); exact != idsByLabel_.end()) return exact->second;
    for (const auto& entry : entries_)
        if (equalIgnoringCase(entry.label, label)) return entry.game.id;
    return std::nullopt;
}

GameLabelIndex::Resolution GameLabelIndex::resolve(const std::vector<std::string>& labels) const {
    Resolution result;
    for (const auto& label : labels) {
        if (auto id = gameId(label)) {
            // Two spellings of one label can lead to the same id; the scan drops the repeat and
            // keeps first-mention order.
            if (std::find(result.gameIds.begin(), result.gameIds.end(), *id) == result.gameIds.end())
                result.gameIds.push_back(*id);
        } else {
            result.unmatched.push_back(label);
        }
    }
    return result;
}

} // namespace vantorel
