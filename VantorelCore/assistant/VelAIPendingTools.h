#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "assistant/VelAIJSON.h"

namespace vantorel {

// The service's request to have tools run before it replies. It keeps no state between rounds:
// the blocks, the user's text and the round number go back with the results as they came.
struct VelAIPendingTools {
    struct Call {
        std::string id;
        std::string name;
        VelAIJSON input;
    };

    std::vector<Call> calls;
    std::vector<VelAIJSON> assistantBlocks;
    std::string userText;
    int64_t roundNumber = 0;

    // Every key required; throws VelAIDecodingError.
    static VelAIPendingTools decode(const nlohmann::json& json, const std::string& path = "pending");
};

} // namespace vantorel
