#include "account/AccountTokens.h"

#include "account/AccountJson.h"

namespace vantorel {

using accountjson::readOptional;
using accountjson::readRequired;

void from_json(const nlohmann::json& j, TokenPair& pair) {
    readRequired(j, "access_token", pair.accessToken);
    readRequired(j, "expires_in", pair.expiresIn);
    readRequired(j, "refresh_token", pair.refreshToken);
}

void from_json(const nlohmann::json& j, HandoffStart& start) {
    readRequired(j, "handoff_id", start.handoffId);
    readRequired(j, "authorize_url", start.authorizeUrl);
    readRequired(j, "expires_in_seconds", start.expiresInSeconds);
}

void from_json(const nlohmann::json& j, HandoffPoll& poll) {
    std::optional<std::string> access, refresh;
    std::optional<int64_t> expires;
    readOptional(j, "access_token", access);
    readOptional(j, "expires_in", expires);
    readOptional(j, "refresh_token", refresh);
    poll.approved.reset();
    if (access && expires && refresh) poll.approved = TokenPair{*access, *expires, *refresh};
}

} // namespace vantorel
