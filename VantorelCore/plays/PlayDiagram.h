#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Date.h"

namespace vantorel {

enum class PlayCategory { offense, defense, blob, slob, press, transition, drill, other };

std::string toString(PlayCategory category);
std::optional<PlayCategory> playCategoryFromString(std::string_view raw);

// A drawn play's descriptive fields; its drawing is stored and read separately.
struct PlayDiagram {
    std::string id;
    std::string name;
    PlayCategory category = PlayCategory::offense;
    std::optional<std::string> formation;
    std::vector<std::string> tags;
    std::optional<std::string> notes;
    int64_t sortOrder = 0;
    Date createdAt;
    Date updatedAt;
    std::optional<std::string> folderId;

    bool operator==(const PlayDiagram&) const = default;
};

struct PlayMomentLink {
    std::string id;
    std::string playId;
    std::string momentId;
    Date createdAt;
};

// A play's link joined with the moment it shows.
struct PlayFilmLink {
    std::string id;
    std::string playId;
    std::string momentId;
    std::string gameId;
    std::string category; // the moment's category name
    int64_t startMs = 0;
    std::optional<int64_t> endMs;

    bool operator==(const PlayFilmLink&) const = default;
};

} // namespace vantorel
