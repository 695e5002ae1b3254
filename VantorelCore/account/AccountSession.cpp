#include "account/AccountSession.h"

#include "support/ServiceAPIError.h"

namespace vantorel {

AccountSession& AccountSession::shared() {
    static AccountSession session;
    return session;
}

void AccountSession::currentAccessToken(std::function<void(TokenResult)> done) const {
    if (!accessToken_) return done(std::unexpected(std::make_exception_ptr(ServiceAPIError::signedOut())));
    done(*accessToken_);
}

void AccountSession::signIn(std::string accessToken) {
    if (accessToken.empty()) return signOut();
    accessToken_ = std::move(accessToken);
}

void AccountSession::signOut() {
    accessToken_.reset();
}

} // namespace vantorel
