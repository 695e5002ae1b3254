#pragma once

// The records the assistant service answers with. Keys are matched exactly; keys not listed are
// ignored; a required key missing, null or of another type fails the whole answer with
// AIAssistantDecodingError. Every allowance arrives as text and is held as an exact Decimal.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engines/assistant/AnyJSON.h"
#include "engines/assistant/ChatMessage.h"
#include "support/Decimal.h"

namespace vantorel {

// Tool calls the assistant wants answered before it replies, with the turn's state that goes
// back with the answers unchanged.
struct PendingTools {
    struct Call {
        std::string id;
        std::string name;
        AnyJSON input; // null when the service sent null
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::vector<AnyJSON> assistantBlocks;
    std::string userText;
    int64_t roundNumber = 0;
    bool operator==(const PendingTools&) const = default;
};

// The answer to opening a conversation.
struct ConversationCreated {
    std::string conversationId; // upper-case UUID text
    Decimal remainingCredit;
    std::optional<ChatMessage> reply;
};

// The answer to a message and to every tool round.
struct MessageSent {
    std::optional<ChatMessage> reply;
    std::optional<PendingTools> pending;
    Decimal remainingCredit;
};

struct ConversationHistory {
    std::vector<ChatMessage> messages;
    Decimal remainingCredit;
};

struct FactsReplaced {
    Decimal remainingCredit;
};

struct GlossaryPayload {
    std::string text;
};

void from_json(const nlohmann::json& j, PendingTools& pending);
void from_json(const nlohmann::json& j, ConversationCreated& answer);
void from_json(const nlohmann::json& j, MessageSent& answer);
void from_json(const nlohmann::json& j, ConversationHistory& answer);
void from_json(const nlohmann::json& j, FactsReplaced& answer);
void from_json(const nlohmann::json& j, GlossaryPayload& answer);

// An answer body read as `T`; throws AIAssistantDecodingError for anything else.
template <typename T>
T decodeAssistantAnswer(const std::string& body);

} // namespace vantorel
