#pragma once

#include <string>
#include <variant>
#include <vector>

#include "support/DiagnosticEvent.h"
#include "playlist/PlaylistAddCounts.h"

namespace vantorel {

// The one toast and log line that sum up a batch of adds to a playlist.
struct PlaylistAddSummary {
    struct Message {
        using Argument = std::variant<long long, double, std::string>;
        std::string key; // a localisation key
        std::vector<Argument> arguments;
        DiagnosticSeverity severity = DiagnosticSeverity::success;
        std::string log; // English

        bool operator==(const Message&) const = default;
    };

    static Message message(const PlaylistAddCounts& counts, const std::string& playlistName);
};

} // namespace vantorel
