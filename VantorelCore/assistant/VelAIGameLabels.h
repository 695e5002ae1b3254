#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Game.h"

namespace vantorel {

class DatabaseManager;

// The labels by which the assistant names a project's games: each game's display name, unique
// within the project. Games are taken by display order, then date; the first game of a name keeps
// it bare and the others get " (2)", " (3)" … after it.
class VelAIGameLabels {
public:
    struct Entry {
        Game game;
        std::string label;
    };
    struct Resolution {
        std::vector<std::string> gameIds; // without repeats, in request order
        std::vector<std::string> notFound;
    };

    explicit VelAIGameLabels(std::vector<Game> games);
    VelAIGameLabels(const std::string& projectId, DatabaseManager& database);

    const std::vector<Entry>& entries() const { return entries_; }
    const std::map<std::string, std::string>& idsByLabel() const { return idsByLabel_; }

    std::vector<std::string> allGameIds() const;
    std::optional<std::string> label(const std::string& gameId) const;
    // The exact label, else the first label equal to it ignoring case.
    std::optional<std::string> gameId(const std::string& label) const;
    Resolution resolve(const std::vector<std::string>& labels) const;
    // Every game when `labels` is absent or empty.
    Resolution gameIds(const std::optional<std::vector<std::string>>& labels) const;

private:
    std::vector<Entry> entries_;
    std::map<std::string, std::string> idsByLabel_;
};

} // namespace vantorel
