/*
 * Makes assistant messages from two sources. Text typed by the user gets a new id, the user role
 * and the current time, while a decoded message takes its id, role and time from the JSON.
 */
#include "assistant/VelAIMessage.h"

#include "assistant/VelAIDecodingError.h"
#include "support/Uuid.h"

namespace vantorel {

VelAIMessage VelAIMessage::fromUser(std::string text) {
    return {newUuidString(), kUserRole, std::move(text), std::nullopt, Date::now()};
}

VelAIMessage VelAIMessage::decode(const nlohmann::json& j, const std::string& path) {
    using velaiwire::keyPath;
    VelAIMessage m;
    m.id = velaiwire::uuid(velaiwire::required(j, path, "id"), keyPath(path, "id"));
    m.role = velaiwire::string(velaiwire::required(j, path, "role"), keyPath(path, "role"));
    m.content = velaiwire::string(velaiwire::required(j, path, "content"), keyPath(path, "content"));
    // Without this key actions stays nullopt. When present, its elements are decoded as proposals,
    // with their path passed along.
    if (const auto* actions = velaiwire::optional(j, path, "actions"))
        m.actions = velaiwire::array(*actions, keyPath(path, "actions"),
                                     [](const nlohmann::json& v, const std::string& p) { return VelAIProposal::decode(v, p); });
    m.createdAt = velaiwire::date(velaiwire::required(j, path, "created_at"), keyPath(path, "created_at"));
    return m;
}

} // namespace vantorel
