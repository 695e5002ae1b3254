#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// Which moments a proposed action works on; an absent field sets no condition.
struct ProposedActionFilters {
    std::optional<std::vector<std::string>> games; // by game label
    std::optional<std::vector<std::string>> momentCategories;
    std::optional<std::vector<std::string>> layerValues;
    std::optional<std::vector<int64_t>> quarters;
    std::optional<std::vector<std::string>> playerNames;
    std::optional<double> minDurationSeconds;
    std::optional<double> maxDurationSeconds;
    std::optional<std::string> sortBy;
    std::optional<bool> descending;
    std::optional<int64_t> limit;
    bool operator==(const ProposedActionFilters&) const = default;
};
void from_json(const nlohmann::json& j, ProposedActionFilters& filters);

// An action that an assistant reply proposes and the analyst confirms. A kind or arguments this
// version cannot read become `Unsupported`, keeping the type text, so that one odd proposal never
// costs the whole reply.
struct ProposedAction {
    struct BlueprintMomentButton {
        std::string name;
        std::optional<std::string> color;
        std::optional<std::string> hotkey;
        std::optional<double> autoDurationSeconds;
        bool operator==(const BlueprintMomentButton&) const = default;
    };
    struct BlueprintLayerButton {
        std::string layerType;
        std::string forMoment; // the name of a proposed moment button
        bool operator==(const BlueprintLayerButton&) const = default;
    };

    struct CreatePlaylist {
        std::string name;
        ProposedActionFilters filters;
        bool operator==(const CreatePlaylist&) const = default;
    };
    struct PlayMoments {
        ProposedActionFilters filters;
        bool operator==(const PlayMoments&) const = default;
    };
    struct JumpToTime {
        std::string game; // by game label
        double videoTimeSeconds = 0;
        bool operator==(const JumpToTime&) const = default;
    };
    struct DraftBlueprint {
        std::string name;
        std::vector<BlueprintMomentButton> momentButtons;
        std::vector<BlueprintLayerButton> layerButtons;
        bool operator==(const DraftBlueprint&) const = default;
    };
    struct AddGameNote {
        std::string game; // by game label
        std::string text;
        bool operator==(const AddGameNote&) const = default;
    };
    struct Unsupported {
        std::string type; // as received
        bool operator==(const Unsupported&) const = default;
    };

    using Kind = std::variant<CreatePlaylist, PlayMoments, JumpToTime, DraftBlueprint, AddGameNote, Unsupported>;
    Kind kind;

    bool operator==(const ProposedAction&) const = default;
};

// Throws AIAssistantDecodingError only when "type" is missing or not a string.
void from_json(const nlohmann::json& j, ProposedAction& action);

} // namespace vantorel
