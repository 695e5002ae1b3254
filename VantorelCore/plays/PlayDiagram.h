#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "plays/PlayFolder.h"
#include "support/Date.h"

namespace vantorel {

enum class PlayCategory { offense, defense, blob, slob, press, transition, drill, other };

std::string toString(PlayCategory category);
// Exact case names only ("Offense" names nothing).
std::optional<PlayCategory> playCategoryFromString(std::string_view raw);

namespace PlayCategories {
std::vector<PlayCategory> all();
// In the given locale, or the current one.
std::string title(PlayCategory category, const std::optional<std::string>& locale = std::nullopt);
// The form read aloud.
std::string spokenTitle(PlayCategory category, const std::optional<std::string>& locale = std::nullopt);
} // namespace PlayCategories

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

    // Whether the name, formation or a tag contains the trimmed search text, ignoring case; an
    // empty search matches every play.
    bool matches(std::string_view search) const;
};

void to_json(nlohmann::json& j, const PlayDiagram& play);
void from_json(const nlohmann::json& j, PlayDiagram& play);

struct PlayMomentLink {
    std::string id;
    std::string playId;
    std::string momentId;
    Date createdAt;

    bool operator==(const PlayMomentLink&) const = default;
};

void to_json(nlohmann::json& j, const PlayMomentLink& link);
void from_json(const nlohmann::json& j, PlayMomentLink& link);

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

// Where a play is listed: under its category, or in a folder that still exists.
struct PlayFiling {
    struct Folder {
        std::string id;
        bool operator==(const Folder&) const = default;
    };
    std::variant<PlayCategory, Folder> value;

    bool operator==(const PlayFiling&) const = default;

    static PlayFiling of(const PlayDiagram& play, const std::vector<PlayFolder>& folders);
    static PlayFiling of(PlayCategory kind, const std::optional<std::string>& folderId,
                         const std::vector<PlayFolder>& folders);
    bool isFolder() const { return std::holds_alternative<Folder>(value); }
};

struct PlayFilingHash {
    size_t operator()(const PlayFiling& filing) const;
};

} // namespace vantorel
