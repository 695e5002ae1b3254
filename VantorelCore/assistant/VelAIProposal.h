#pragma once

#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "assistant/VelAIFilters.h"

namespace vantorel {

// An action the assistant proposes and the user confirms. A type this version does not carry
// out, or a known type whose arguments do not read, is `Unsupported` with its type text, so that
// one odd proposal never costs the whole message.
struct VelAIProposal {
    static constexpr const char* kCreatePlaylistType = "create_playlist";
    static constexpr const char* kJumpToTimeType = "jump_to_time";

    struct CreatePlaylist {
        std::string name;
        VelAIFilters filters;
        bool operator==(const CreatePlaylist&) const = default;
    };
    struct JumpToTime {
        std::string game; // the game's label as the assistant wrote it
        double videoTimeSeconds = 0;
        bool operator==(const JumpToTime&) const = default;
    };
    struct Unsupported {
        std::string type;
        bool operator==(const Unsupported&) const = default;
    };

    std::variant<CreatePlaylist, JumpToTime, Unsupported> kind;

    // Throws VelAIDecodingError only when "type" is missing or not text.
    static VelAIProposal decode(const nlohmann::json& json, const std::string& path = "");

    bool operator==(const VelAIProposal&) const = default;
};

} // namespace vantorel
