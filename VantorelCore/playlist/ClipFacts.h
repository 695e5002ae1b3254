#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

// What the tagging knew about a playlist entry (its covering moment, that moment's number, the
// quarter, outcome, layers, players and star), carried with the clip wherever it goes without its
// project. Computed when a file is written and never updated afterwards.
struct ClipFacts {
    struct LayerFact {
        std::string column;
        std::string value;
        bool operator==(const LayerFact&) const = default;
    };

    std::optional<std::string> momentCategory;
    std::optional<std::string> momentColorHex;
    std::optional<int64_t> momentNumber;
    std::optional<int64_t> quarter;
    std::optional<std::string> outcome;
    std::optional<std::vector<LayerFact>> layers;
    std::optional<std::vector<std::string>> players;
    std::optional<bool> isStarred;

    bool operator==(const ClipFacts&) const = default;

    // The facts of one entry; `momentNumber` is the caller's number for the entry's moment.
    static ClipFacts of(const PlaylistClipWithMetadata& entry, std::optional<int64_t> momentNumber);
    // Each entry's facts by clip id, its number looked up by the id of its covering moment.
    static std::map<std::string, ClipFacts> byClipId(const std::vector<PlaylistClipWithMetadata>& entries,
                                                     const std::map<std::string, int64_t>& momentNumbers);
};

// Absent members are left out; on reading every key may be missing, a layer fact needs both keys.
void to_json(nlohmann::json& j, const ClipFacts::LayerFact& fact);
void from_json(const nlohmann::json& j, ClipFacts::LayerFact& fact);
void to_json(nlohmann::json& j, const ClipFacts& facts);
void from_json(const nlohmann::json& j, ClipFacts& facts);

} // namespace vantorel
