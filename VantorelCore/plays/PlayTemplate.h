#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plays/PlayDocument.h"
#include "plays/PlayFormations.h"
#include "support/Date.h"

namespace vantorel {

// A saved starting drawing for new plays; built-in ones carry their key.
struct PlayTemplate {
    std::string id;
    std::string name;
    std::optional<std::string> builtinKey;
    PlayDocument document;
    int64_t sortOrder = 0;
    Date createdAt;
    Date updatedAt;

    bool operator==(const PlayTemplate&) const = default;
};

namespace PlayTemplates {

inline constexpr std::string_view emptyCourtKey = "emptyCourt";

// "Empty Court" then one template per formation, sort orders 0 to 15.
std::vector<PlayTemplate> builtIns(CourtRules rules);
// The five offense players on the formation's spots, player 1 with the ball.
PlayDocument document(OffenseFormation formation, CourtRules rules);
// One frame where frame `index` ends, tokens renumbered by slot and unlinked from the roster.
PlayDocument document(int64_t fromEndOf, const PlayDocument& source);

} // namespace PlayTemplates
} // namespace vantorel
