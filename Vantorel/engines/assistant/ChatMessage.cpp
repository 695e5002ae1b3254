/*
 * Makes a chat message from text the user typed, or from a JSON object with snake-case keys.
 */
#include "engines/assistant/ChatMessage.h"

#include "engines/assistant/WireReading.h"
#include "support/Uuid.h"

namespace vantorel {

ChatMessage ChatMessage::fromUser(std::string text) {
    // Filled by position, so the order must match the struct: id, role, content, actions, creation
    // time.
    return {newUuidString(), kUserRole, std::move(text), std::nullopt, Date::now()};
}

void from_json(const nlohmann::json& j, ChatMessage& message) {
    message.id = wire::uuid(wire::required(j, "id"), "id");
    message.role = wire::string(wire::required(j, "role"), "role");
    message.content = wire::string(wire::required(j, "content"), "content");
    // Unlike the other fields, read through optionalValue; each array element goes through
    // ProposedAction's own JSON reader.
    message.actions = wire::optionalValue(j, "actions", [](const nlohmann::json& value, const char* what) {
        return wire::array<ProposedAction>(value, what, [](const nlohmann::json& element, const char*) {
            return element.get<ProposedAction>();
        });
    });
    message.createdAt = wire::date(wire::required(j, "created_at"), "created_at");
}

} // namespace vantorel
