#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engines/assistant/ProposedAction.h"
#include "support/Date.h"

namespace vantorel {

// One message of an assistant conversation, identified by `id`.
struct ChatMessage {
    static constexpr const char* kUserRole = "user";

    std::string id; // upper-case UUID text
    std::string role; // "user" for the analyst's messages, anything else is the assistant's
    std::string content;
    std::optional<std::vector<ProposedAction>> actions;
    Date createdAt;

    // A message the analyst typed: a new id, no actions, now.
    static ChatMessage fromUser(std::string text);
    bool isFromUser() const { return role == kUserRole; }

    bool operator==(const ChatMessage&) const = default;
};
void from_json(const nlohmann::json& j, ChatMessage& message);

} // namespace vantorel
