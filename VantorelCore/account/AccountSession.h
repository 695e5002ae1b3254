#pragma once

#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace vantorel {

// The signed-in account as the web-service clients see it: the access token that every request
// carries. Signing in and refreshing belong to the account screens, which store the token here;
// until one is stored the session is signed out. Main thread only.
class AccountSession {
public:
    using TokenResult = std::expected<std::string, std::exception_ptr>;

    // The application's one session.
    static AccountSession& shared();

    // Hands `done` a token usable now, or ServiceAPIError::signedOut when no one is signed in.
    // `done` may run before this returns or later on the main thread; callers allow for both.
    void currentAccessToken(std::function<void(TokenResult)> done) const;

    void signIn(std::string accessToken);
    void signOut();
    bool isSignedIn() const { return accessToken_.has_value(); }

private:
    std::optional<std::string> accessToken_;
};

} // namespace vantorel
