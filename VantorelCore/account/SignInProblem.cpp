#include "account/SignInProblem.h"

#include <string_view>
#include <utility>

#include "records/Localized.h"
#include "support/ServiceAPIError.h"

namespace vantorel {

namespace {

constexpr long kSignInTooManyAttemptsStatus = 429;

struct SignInTitle {
    std::string_view title;
    SignInProblem::Kind kind;
};

// The service's codes that name a problem of their own; "unauthorized" is handled apart, since
// it carries the caller's flag.
constexpr SignInTitle kSignInTitles[] = {
    {"email_not_verified", SignInProblem::Kind::emailNotVerified},
    {"account_not_found", SignInProblem::Kind::accountNotFound},
    {"apple_email_required", SignInProblem::Kind::appleEmailRequired},
    {"apple_email_unverified", SignInProblem::Kind::appleEmailUnverified},
    {"apple_unavailable", SignInProblem::Kind::unreachable},
};

SignInProblem signInProblemOfServiceError(const ServiceAPIError& error, bool usedApple) {
    if (error.kind() == ServiceAPIError::Kind::badResponse) return SignInProblem::of(SignInProblem::Kind::unreachable);
    // A signed-out session reads as the code "unauthorized", so it takes the caller's flag below.
    if (error.kind() == ServiceAPIError::Kind::http && error.status() == kSignInTooManyAttemptsStatus)
        return SignInProblem::of(SignInProblem::Kind::tooManyAttempts);
    const auto code = error.code();
    if (!code) return SignInProblem::server(error.detail());
    if (*code == "unauthorized") return SignInProblem::unauthorized(usedApple);
    for (const auto& entry : kSignInTitles)
        if (*code == entry.title) return SignInProblem::of(entry.kind);
    return SignInProblem::server(error.detail());
}

} // namespace

SignInProblem SignInProblem::unauthorized(bool usedApple) { return SignInProblem(Kind::unauthorized, usedApple, {}); }

SignInProblem SignInProblem::server(std::optional<std::string> detail) {
    return SignInProblem(Kind::server, false, std::move(detail));
}

SignInProblem SignInProblem::of(Kind kind) {
    if (kind == Kind::unauthorized) return unauthorized(false);
    return SignInProblem(kind, false, {});
}

SignInProblem SignInProblem::fromFailure(const std::exception_ptr& failure, bool usedApple) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        return signInProblemOfServiceError(error, usedApple);
    } catch (...) {
    }
    return of(Kind::unreachable);
}

std::string SignInProblem::message(std::string_view locale) const {
    const auto text = [locale](std::string_view key) { return Localized::string(key, locale); };
    switch (kind_) {
    case Kind::unauthorized: return text(usedApple_ ? "logon.unauthorized.apple" : "logon.unauthorized.password");
    case Kind::server: return detail_ ? *detail_ : text("logon.serverRefused");
    case Kind::unreachable: return text("logon.unreachable");
    case Kind::unknownDevice: return text("logon.unknownDevice");
    case Kind::handoffSpent: return text("logon.handoffSpent");
    case Kind::emailNotVerified: return text("logon.emailNotVerified");
    case Kind::accountNotFound: return text("logon.accountNotFound");
    case Kind::appleEmailRequired: return text("logon.appleEmailRequired");
    case Kind::appleEmailUnverified: return text("logon.appleEmailUnverified");
    case Kind::tooManyAttempts: return text("logon.tooManyAttempts");
    }
    return text("logon.serverRefused");
}

std::string SignInProblem::message() const { return message(Localized::currentLocale()); }

} // namespace vantorel
