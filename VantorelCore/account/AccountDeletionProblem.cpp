#include "account/AccountDeletionProblem.h"

#include <utility>
#include <vector>

#include "records/Localized.h"
#include "support/ServiceAPIError.h"

namespace vantorel {

namespace {

using DeletionKind = AccountDeletionProblem::Kind;

struct DeletionRefusalCode {
    std::string_view code;
    DeletionKind kind;
};

constexpr DeletionRefusalCode kDeletionRefusalCodes[] = {
    {"wrong_password", DeletionKind::wrongPassword},
    {"apple_id_mismatch", DeletionKind::differentAppleID},
    {"apple_confirmation_expired", DeletionKind::appleConfirmationExpired},
    // An invalid confirmation is asked for again the same way as an expired one.
    {"apple_confirmation_invalid", DeletionKind::appleConfirmationExpired},
    {"apple_confirmation_required", DeletionKind::appleConfirmationRequired},
    {"apple_unavailable", DeletionKind::appleUnreachable},
    {"billing_unavailable", DeletionKind::billingUnreachable},
    {"only_owner_of_team", DeletionKind::onlyOwnerOfTeam},
    {"seats_given_to_others", DeletionKind::seatsGivenToOthers},
    {"admin_account", DeletionKind::adminAccount},
    {"subscription_started", DeletionKind::subscriptionStarted},
    {"account_changed", DeletionKind::accountChanged},
};

bool deletionKindCarriesTeam(DeletionKind kind) {
    return kind == DeletionKind::onlyOwnerOfTeam || kind == DeletionKind::seatsGivenToOthers;
}

std::string_view deletionProblemKey(DeletionKind kind, bool named) {
    switch (kind) {
    case DeletionKind::onlyOwnerOfTeam: return named ? "account.delete.onlyOwnerOfTeam.named" : "account.delete.onlyOwnerOfTeam";
    case DeletionKind::seatsGivenToOthers:
        return named ? "account.delete.seatsGivenToOthers.named" : "account.delete.seatsGivenToOthers";
    case DeletionKind::server: return "logon.serverRefused";
    case DeletionKind::wrongPassword: return "account.delete.wrongPassword";
    case DeletionKind::differentAppleID: return "account.delete.differentAppleID";
    case DeletionKind::appleConfirmationExpired: return "account.delete.appleExpired";
    case DeletionKind::appleConfirmationRequired: return "account.delete.appleRequired";
    case DeletionKind::appleUnreachable: return "account.delete.appleUnreachable";
    case DeletionKind::billingUnreachable: return "account.delete.billingUnreachable";
    case DeletionKind::adminAccount: return "account.delete.adminAccount";
    case DeletionKind::subscriptionStarted: return "account.delete.subscriptionStarted";
    case DeletionKind::accountChanged: return "account.delete.accountChanged";
    case DeletionKind::tooManyAttempts: return "logon.tooManyAttempts";
    case DeletionKind::signedOut: return "logon.signedOut";
    case DeletionKind::unreachable: return "logon.unreachable";
    }
    return "logon.serverRefused";
}

// A server's explanation is shown as the service wrote it: "%@" renders its one argument.
std::string deletionProblemPattern(DeletionKind kind, const std::optional<std::string>& team,
                                   const std::optional<std::string>& detail) {
    if (kind == DeletionKind::server && detail) return "%@";
    return std::string(deletionProblemKey(kind, team.has_value()));
}

std::vector<std::string> deletionProblemArguments(DeletionKind kind, const std::optional<std::string>& team,
                                                  const std::optional<std::string>& detail) {
    if (kind == DeletionKind::server && detail) return {*detail};
    if (deletionKindCarriesTeam(kind) && team) return {*team};
    return {};
}

} // namespace

AccountDeletionProblem::AccountDeletionProblem(Kind kind, std::optional<std::string> team,
                                               std::optional<std::string> detail)
    : LocalizedFailure(deletionProblemPattern(kind, deletionKindCarriesTeam(kind) ? team : std::nullopt,
                                              kind == Kind::server ? detail : std::nullopt),
                       deletionProblemArguments(kind, team, detail)),
      kind_(kind), team_(deletionKindCarriesTeam(kind) ? std::move(team) : std::nullopt),
      detail_(kind == Kind::server ? std::move(detail) : std::nullopt) {}

AccountDeletionProblem AccountDeletionProblem::fromCode(const std::optional<std::string>& code,
                                                        std::optional<std::string> team,
                                                        std::optional<std::string> detail) {
    if (code)
        for (const auto& entry : kDeletionRefusalCodes)
            if (*code == entry.code) return AccountDeletionProblem(entry.kind, std::move(team));
    return AccountDeletionProblem(Kind::server, std::nullopt, std::move(detail));
}

AccountDeletionProblem AccountDeletionProblem::fromFailure(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        switch (error.kind()) {
        case ServiceAPIError::Kind::signedOut: return AccountDeletionProblem(Kind::signedOut);
        case ServiceAPIError::Kind::badResponse: return AccountDeletionProblem(Kind::unreachable);
        case ServiceAPIError::Kind::http:
            if (error.status() == 429) return AccountDeletionProblem(Kind::tooManyAttempts);
            if (error.status() == 401) return AccountDeletionProblem(Kind::signedOut);
            // The title names the refusal; a team never travels with a failed request.
            return fromCode(error.title(), std::nullopt, error.detail());
        }
    } catch (...) {
    }
    return AccountDeletionProblem(Kind::unreachable);
}

std::string AccountDeletionProblem::previewMessage(std::string_view locale) const {
    if (kind_ == Kind::billingUnreachable) return Localized::string("account.preview.billingUnreachable", locale);
    return message(locale);
}

std::string AccountDeletionProblem::previewMessage() const { return previewMessage(Localized::currentLocale()); }

} // namespace vantorel
