#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "assistant/VelAIProposal.h"
#include "support/Date.h"

namespace vantorel {

// One message of an assistant conversation, identified by `id`.
struct VelAIMessage {
    static constexpr const char* kAssistantRole = "assistant";
    static constexpr const char* kUserRole = "user";

    std::string id; // upper-case UUID text
    std::string role;
    std::string content;
    std::optional<std::vector<VelAIProposal>> actions; // null and a missing key: none
    Date createdAt;

    // A message the user typed: a fresh id, no actions, now.
    static VelAIMessage fromUser(std::string text);
    // Throws VelAIDecodingError, naming the key path, on the first field that does not read.
    static VelAIMessage decode(const nlohmann::json& json, const std::string& path = "");

    bool isAssistant() const { return role == kAssistantRole; }

    bool operator==(const VelAIMessage&) const = default;
};

} // namespace vantorel
