/*
 * Hands out a valid access token, from memory while it lasts and otherwise through one shared
 * refresh. Callers that arrive during a refresh queue in refreshWaiters_, and finishRefresh gives
 * them all the same token or error. The new pair passes through storeTokens before anyone receives
 * it.
 */
#include "account/AccountSession.h"

#include "support/ServiceAPIError.h"

namespace vantorel {

void AccountSession::currentAccessToken(std::function<void(TokenResult)> done) const {
    validAccessToken(std::move(done));
}

void AccountSession::validAccessToken(std::function<void(TokenResult)> done, std::optional<std::string> stored) const {
    if (accessToken_ && expiry_ > Clock::now()) return done(*accessToken_);
    refreshWaiters_.push_back(std::move(done));
    if (refreshing_) return; // joins the refresh under way
    refreshing_ = true;
    const int64_t generation = core_->generation.load();
    offMain<TokenPair>(
        [stored = std::move(stored)](Core& core) {
            // A token the caller has already read, as restore does, saves a second read of the
            // store.
            auto refresh = stored;
            if (!refresh) {
                std::lock_guard guard(core.tokenWrites);
                refresh = readAndRemember(core, SecretKey::refreshToken);
            }
            if (!refresh) throw ServiceAPIError::signedOut();
            return core.client.refresh(*refresh);
        },
        [this, generation](std::expected<TokenPair, std::exception_ptr> pair) {
            if (!pair) return finishRefresh(std::unexpected(pair.error()));
            // Forgotten while the request was out: the answer must not sign the user back in.
            if (core_->generation.load() != generation)
                return finishRefresh(std::unexpected(std::make_exception_ptr(ServiceAPIError::signedOut())));
            const_cast<AccountSession*>(this)->storeTokens(*pair, generation, [this, token = pair->accessToken](bool stored) {
                if (!stored) return finishRefresh(std::unexpected(std::make_exception_ptr(ServiceAPIError::signedOut())));
                finishRefresh(token);
            });
        });
}

void AccountSession::finishRefresh(const TokenResult& result) const {
    // The flag and the list are reset before the waiters run, so one that asks again starts a new
    // refresh instead of joining a finished one.
    refreshing_ = false;
    auto waiters = std::move(refreshWaiters_);
    refreshWaiters_.clear();
    for (auto& waiter : waiters) waiter(result);
}

} // namespace vantorel
