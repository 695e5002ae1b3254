#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// Why a sign-in, a registration or a browser sign-in failed, as the account session publishes it
// and the account section shows it.
class SignInProblem {
public:
    enum class Kind {
        unauthorized,         // wrong credentials, or a request made without a usable sign-in
        server,               // a refusal this client does not name; the service's explanation
        unreachable,          // no answer, no HTTP answer, or the identity provider is down
        unknownDevice,        // the session had no description of this computer to send
        handoffSpent,         // the service refused to complete a browser sign-in
        emailNotVerified,
        accountNotFound,
        appleEmailRequired,
        appleEmailUnverified,
        tooManyAttempts,      // status 429
    };

    static SignInProblem unauthorized(bool usedApple);
    static SignInProblem server(std::optional<std::string> detail);
    // A kind without payload; `unauthorized` and `server` take their own makers.
    static SignInProblem of(Kind kind);

    // The problem a failed sign-in request stands for: a ServiceAPIError by its status and code,
    // anything else (no connection, a timeout) as unreachable. `usedApple` tells whether the
    // attempt used an Apple identity.
    static SignInProblem fromFailure(const std::exception_ptr& failure, bool usedApple);

    Kind kind() const { return kind_; }
    bool usedApple() const { return usedApple_; }
    const std::optional<std::string>& detail() const { return detail_; }

    // The text to show in `locale`; a server's explanation as the service wrote it.
    std::string message(std::string_view locale) const;
    std::string message() const;

    bool operator==(const SignInProblem&) const = default;

private:
    SignInProblem(Kind kind, bool usedApple, std::optional<std::string> detail)
        : kind_(kind), usedApple_(usedApple), detail_(std::move(detail)) {}

    Kind kind_;
    bool usedApple_ = false;
    std::optional<std::string> detail_;
};

} // namespace vantorel
