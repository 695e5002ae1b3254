#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Game.h"

namespace vantorel {

// One label per game of an analysis, unique within it, and the analysis's game order (display
// order, then game date). The assistant names games by these labels both ways.
class GameLabelIndex {
public:
    struct Entry {
        Game game;
        std::string label;
    };

    // Games in any order; labels come from the display names in the process's current locale.
    explicit GameLabelIndex(std::vector<Game> games);

    const std::vector<Entry>& entries() const { return entries_; }
    const std::map<std::string, std::string>& idsByLabel() const { return idsByLabel_; } // for tests

    std::vector<std::string> gameIds() const;
    std::optional<std::string> label(const std::string& gameId) const;
    // Exact label first, then the first entry equal ignoring letter case; no trimming.
    std::optional<std::string> gameId(const std::string& label) const;

    struct Resolution {
        std::vector<std::string> gameIds; // distinct, in order of first mention
        std::vector<std::string> unmatched;
    };
    Resolution resolve(const std::vector<std::string>& labels) const;

private:
    std::vector<Entry> entries_;
    std::map<std::string, std::string> idsByLabel_;
};

} // namespace vantorel
