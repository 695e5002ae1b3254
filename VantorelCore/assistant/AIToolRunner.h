#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assistant/MomentQueryService.h"

namespace vantorel {

class DatabaseManager;

// Answers the assistant service's tool calls on this machine, over one analysis. Never fails:
// every problem comes back as a small JSON error object that the model can read and react to.
// Holds no state; each call reads the analysis afresh.
struct AIToolRunner {
    enum class Name { queryMoments, listValues };
    static constexpr std::array<Name, 2> kAllNames = {Name::queryMoments, Name::listValues};
    static std::string_view toString(Name name);
    static std::optional<Name> nameFromString(std::string_view raw); // exact, case-sensitive

    // The tool result: `json` is its content and `isError` its error flag.
    struct Output {
        std::string json;
        bool isError = false;
        bool operator==(const Output&) const = default;
    };

    std::string projectId;
    std::reference_wrapper<DatabaseManager> database;
    std::optional<MomentQueryService::PlayerNames> playerNames; // none: the analysis's own roster

    // `input` is the JSON object of the call's arguments.
    Output run(std::string_view name, std::span<const uint8_t> input) const;
    Output run(std::string_view name, std::string_view input) const;
};

} // namespace vantorel
