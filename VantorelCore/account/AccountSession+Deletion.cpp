/*
 * Changes the marketing choice, fetches the deletion preview and deletes the account. Each
 * operation first gets a valid access token, makes its service call through offMain and turns the
 * answer or the exception into the caller's result. Deletion failures pass through one helper that
 * also ends the local session when the failure means signed out, and a successful deletion is
 * reported only after the stored session has been forgotten.
 */
#include "account/AccountSession.h"

namespace vantorel {

void AccountSession::setMarketingEmails(bool marketingEmails, std::function<void(bool)> done) {
    // Taken before the token is fetched, so a sign-out at any point up to the answer gives false
    // and keeps the old account's profile from being stored.
    const int64_t generation = core_->generation.load();
    validAccessToken([this, marketingEmails, generation, done = std::move(done)](TokenResult token) mutable {
        if (!token) return done(false);
        std::optional<std::string> source;
        if (platformName_ == "ipad") source = "ipad_settings";
        offMain<AccountResponse>(
            [access = *token, marketingEmails, source](Core& core) {
                return core.client.updateMarketingEmails(access, marketingEmails, source);
            },
            [this, generation, done = std::move(done)](std::expected<AccountResponse, std::exception_ptr> account) {
                if (!account || core_->generation.load() != generation) return done(false);
                storeProfile(AccountProfile::fromResponse(*account), generation);
                done(true);
            });
    });
}

// Has a side effect: a signedOut failure starts forgetSession, and state_ changes only when that
// finishes, so the caller can receive the problem while state_ still holds its old value.
AccountDeletionProblem AccountSession::deletionProblem(const std::exception_ptr& failure) {
    auto problem = AccountDeletionProblem::fromFailure(failure);
    if (problem.kind() == AccountDeletionProblem::Kind::signedOut) {
        forgetSession([this] {
            state_ = State::signedOut;
            publish();
        });
    }
    return problem;
}

void AccountSession::deletionPreview(std::function<void(PreviewResult)> done) {
    validAccessToken([this, done = std::move(done)](TokenResult token) mutable {
        if (!token) return done(deletionProblem(token.error()));
        offMain<AccountDeletionResponse>(
            [access = *token](Core& core) { return core.client.fetchDeletionPreview(access); },
            [this, done = std::move(done)](std::expected<AccountDeletionResponse, std::exception_ptr> answer) {
                if (!answer) return done(deletionProblem(answer.error()));
                done(AccountDeletionPreview::fromResponse(*answer));
            });
    });
}

void AccountSession::deleteAccount(const AccountDeletionConfirmation& confirmation,
                                   std::function<void(DeletionResult)> done) {
    isWorking_ = true;
    publish();
    // isWorking_ is already set before the token is fetched, so a failed token and a failed
    // request both have to come through here to clear it.
    auto fail = [this](const std::exception_ptr& failure) {
        auto problem = deletionProblem(failure);
        isWorking_ = false;
        publish();
        return problem;
    };
    validAccessToken([this, confirmation, fail, done = std::move(done)](TokenResult token) mutable {
        if (!token) return done(fail(token.error()));
        offMain<int64_t>(
            [access = *token, confirmation](Core& core) { return core.client.deleteAccount(access, confirmation); },
            [this, fail, done = std::move(done)](std::expected<int64_t, std::exception_ptr> subscriptions) mutable {
                if (!subscriptions) return done(fail(subscriptions.error()));
                // The local session is dropped first and done runs last, when state_ is already
                // signedOut and isWorking_ is false.
                forgetSession([this, count = *subscriptions, done = std::move(done)] {
                    state_ = State::signedOut;
                    isWorking_ = false;
                    publish();
                    done(AccountDeleted{count});
                });
            });
    });
}

} // namespace vantorel
