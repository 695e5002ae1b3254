#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "records/LocalizedFailure.h"

namespace vantorel {

// Why the service would refuse, or did refuse, to delete the account, or why the request failed.
class AccountDeletionProblem : public LocalizedFailure {
public:
    enum class Kind {
        onlyOwnerOfTeam,    // team: the organisation's name when the service gave it
        seatsGivenToOthers, // team, as above
        server,             // detail: the service's own explanation
        wrongPassword,
        differentAppleID,
        appleConfirmationExpired,
        appleConfirmationRequired,
        appleUnreachable,
        billingUnreachable,
        adminAccount,
        subscriptionStarted,
        accountChanged,
        tooManyAttempts,
        signedOut,
        unreachable,
    };

    // A kind without payload; the team and the detail are dropped by the kinds that carry none.
    explicit AccountDeletionProblem(Kind kind, std::optional<std::string> team = std::nullopt,
                                    std::optional<std::string> detail = std::nullopt);

    // The problem of a refusal code; an absent or unknown code is `server` with `detail`.
    static AccountDeletionProblem fromCode(const std::optional<std::string>& code, std::optional<std::string> team,
                                           std::optional<std::string> detail);
    // The problem of a failed preview or deletion request: 429 and 401 decide before the body,
    // another refusal goes by its title, anything that is not a ServiceAPIError is unreachable.
    static AccountDeletionProblem fromFailure(const std::exception_ptr& failure);

    Kind kind() const { return kind_; }
    const std::optional<std::string>& team() const { return team_; }
    const std::optional<std::string>& detail() const { return detail_; }

    // The text of a refused deletion; previewMessage words the same problem seen in the preview,
    // which differs for the billing service only (for the library's clients that show a preview:
    // no screen of the application does).
    using LocalizedFailure::message;
    std::string previewMessage(std::string_view locale) const;
    std::string previewMessage() const;

    bool operator==(const AccountDeletionProblem& other) const {
        return kind_ == other.kind_ && team_ == other.team_ && detail_ == other.detail_;
    }

private:
    Kind kind_;
    std::optional<std::string> team_;
    std::optional<std::string> detail_;
};

} // namespace vantorel
