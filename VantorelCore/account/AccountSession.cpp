/*
 * Keeps one account session: it signs in by password, Apple or a ready access token, restores a
 * stored session, saves tokens and profile, and signs out. Work that may block goes through
 * offMain with the shared Core, and a second callback takes the result or exception, changes the
 * session's fields and calls publish(). After a sign-in the token pair goes through storeTokens,
 * then refreshSignedInState sets the state and fetches the profile. forgetSession raises
 * core_->generation, and work that captured the older number discards its result.
 */
#include "account/AccountSession.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/JsonReading.h"
#include "support/ServiceAPIError.h"

namespace vantorel {

namespace {

// Result type for offMain work that runs only for its effect.
struct Done {};

// Text that is missing or does not decode gives no profile instead of an error, so restore can go
// on and let the fetched account fill it in.
std::optional<AccountProfile> decodedProfile(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto profile = decodeJson<AccountProfile>(*text);
    if (!profile) return std::nullopt;
    return std::move(*profile);
}

} // namespace

AccountSession::AccountSession() : AccountSession(Configuration{}) {}

// core.seen mirrors what the store is known to hold, which spares repeated writes of the same
// value. After a failed write the content is unknown, so the entry is dropped and the next write
// goes through. The callers hold tokenWrites, which guards seen.
void AccountSession::writeUnlessHeld(Core& core, const std::string& value, const std::string& key) {
    const auto held = core.seen.find(key);
    if (held != core.seen.end() && held->second == value) return;
    if (core.secrets->write(value, key)) core.seen[key] = value;
    else core.seen.erase(key);
}

std::optional<std::string> AccountSession::readAndRemember(Core& core, const std::string& key) {
    auto value = core.secrets->read(key);
    remember(core, key, value);
    return value;
}

// An absent value removes the entry, so a later writeUnlessHeld for that key does reach the store.
void AccountSession::remember(Core& core, const std::string& key, const std::optional<std::string>& value) {
    if (value) core.seen[key] = *value;
    else core.seen.erase(key);
}

AccountSession::AccountSession(Configuration configuration) : core_(std::make_shared<Core>()) {
    configure(std::move(configuration));
}

AccountSession::~AccountSession() {
    *alive_ = false;
}

AccountSession& AccountSession::shared() {
    static AccountSession session;
    return session;
}

void AccountSession::configure(Configuration configuration) {
    core_ = std::make_shared<Core>();
    core_->client = std::move(configuration.client);
    // The fallback means core.secrets can be used without a null check when no store is
    // configured.
    core_->secrets = configuration.secrets ? std::move(configuration.secrets) : std::make_shared<EphemeralSecretStore>();
    platformName_ = std::move(configuration.platformName);
    handoffPollInterval_ = configuration.handoffPollInterval;
    device_ = std::move(configuration.device);
    hops_ = std::move(configuration.hops);
}

// Tokens come from a counter that only rises, so a token that was stopped does not come to name a
// later observer.
int AccountSession::observe(std::function<void()> observer) {
    const int token = nextObserver_++;
    observers_[token] = std::move(observer);
    return token;
}

void AccountSession::stopObserving(int token) {
    observers_.erase(token);
}

void AccountSession::publish() const {
    // Copied: an observer may stop observing while it is called.
    const auto observers = observers_;
    for (const auto& [token, observer] : observers) observer();
}

// The weak pointer stops locking once alive_ goes with the session, so work still queued then is
// dropped. Without an onMain hop the work runs at once on the calling thread.
void AccountSession::onMain(std::function<void()> work) const {
    auto guarded = [alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (alive.lock()) work();
    };
    if (hops_.onMain) hops_.onMain(std::move(guarded));
    else guarded();
}

// done receives false only when the session was forgotten since generation was taken. Sequence
// numbers follow the order in which pairs arrive here, and they settle both which pair stays in
// memory and which refresh token stays in the store.
void AccountSession::storeTokens(const TokenPair& pair, int64_t generation, std::function<void(bool)> done) {
    if (core_->generation.load() != generation) return done(false);
    // The refresh token is in the store before the session counts as signed in, so quitting right
    // after sign-in keeps the sign-in. The write checks the generation under the lock forgetting
    // deletes under, so it never outlives a sign-out.
    const int64_t sequence = ++tokensReceived_;
    auto apply = [this, pair, generation, sequence, done = std::move(done)](auto) {
        if (core_->generation.load() != generation) return done(false);
        // Writes may finish out of order: if pair 5 was applied first, pair 4 leaves the fields
        // alone but still reports true, since the session has a newer token.
        if (sequence > tokensApplied_) {
            tokensApplied_ = sequence;
            accessToken_ = pair.accessToken;
            expiry_ = Clock::now() + tokenLifetime(pair.expiresIn);
        }
        done(true);
    };
    // A refresh that hands back the token the store holds has nothing to write: no trip off the
    // main thread for it.
    if (knownHeld(*core_, generation, pair.refreshToken, SecretKey::refreshToken,
                  [&core = *core_, sequence] { core.lastTokenWrite = sequence; }))
        return apply(Done{});
    offMain<Done>(
        [refresh = pair.refreshToken, generation, sequence](Core& core) {
            std::lock_guard guard(core.tokenWrites);
            // The sequence check keeps an older pair from overwriting a newer refresh token,
            // whichever job gets the lock first.
            if (core.generation.load() == generation && sequence > core.lastTokenWrite) {
                writeUnlessHeld(core, refresh, SecretKey::refreshToken);
                core.lastTokenWrite = sequence;
            }
            return Done{};
        },
        std::move(apply));
}

// True only when the store is known to hold this value already. A busy lock, a changed generation
// or an unknown key all give false, which merely sends the caller down the ordinary write path.
bool AccountSession::knownHeld(Core& core, int64_t generation, const std::string& value, const std::string& key,
                               const std::function<void()>& underLock) {
    // Only tried: the main thread never waits for a keyring call under way.
    std::unique_lock guard(core.tokenWrites, std::try_to_lock);
    if (!guard.owns_lock() || core.generation.load() != generation) return false;
    const auto held = core.seen.find(key);
    if (held == core.seen.end() || held->second != value) return false;
    // Runs while the lock is held. storeTokens uses it to raise lastTokenWrite, so an older write
    // still queued is skipped: with write 3 waiting and pair 4 already held, 3 no longer exceeds
    // 4.
    if (underLock) underLock();
    return true;
}

// Ends the token a minute early so it does not run out on its way to the service, with a floor of
// 30 seconds. 3600 gives 3540; 40 gives -20 and so 30; a negative value is clamped to 0 and also
// gives 30. The upper bound keeps a huge value from overflowing the expiry time.
std::chrono::seconds AccountSession::tokenLifetime(int64_t expiresIn) {
    const int64_t bounded = std::clamp<int64_t>(expiresIn, 0, kLongestTokenLifetimeSeconds);
    return std::chrono::seconds(std::max<int64_t>(bounded - 60, 30));
}

void AccountSession::recordProblem(const std::exception_ptr& failure, bool usedApple) {
    lastProblem_ = SignInProblem::fromFailure(failure, usedApple);
    // Cleared first, because only a ServiceAPIError supplies a code; after any other failure the
    // previous one must not linger.
    lastErrorCode_.reset();
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        lastErrorCode_ = error.code();
    } catch (...) {
    }
    publish();
}

// Shows the profile at once and saves it afterwards. The generation guards only the saved copy, so
// callers check it themselves before calling.
void AccountSession::storeProfile(const AccountProfile& profile, int64_t generation) {
    profile_ = profile;
    publish();
    std::string text;
    // dump() throws on strings that are not valid UTF-8, among other things.
    try {
        text = nlohmann::json(profile).dump();
    } catch (const std::exception&) {
        return; // an unencodable profile leaves the stored copy as it was
    }
    if (knownHeld(*core_, generation, text, SecretKey::accountProfile)) return;
    offMain<Done>(
        [text = std::move(text), generation](Core& core) {
            std::lock_guard guard(core.tokenWrites);
            if (core.generation.load() == generation) writeUnlessHeld(core, text, SecretKey::accountProfile);
            return Done{};
        },
        [](auto) {});
}

// Clears the stored and remembered session but leaves state_ to the caller, which sets it in done.
void AccountSession::forgetSession(std::function<void()> done) {
    // Raised before the deletion is queued. A write that already holds the lock finishes and is
    // then deleted; one that gets the lock later sees the new number and writes nothing.
    ++core_->generation;
    offMain<Done>(
        [](Core& core) {
            std::lock_guard guard(core.tokenWrites);
            // Must go together with the stored values; a leftover entry would make a later write
            // of the same token look unnecessary.
            core.seen.clear();
            core.secrets->remove(SecretKey::refreshToken);
            core.secrets->remove(SecretKey::accountProfile);
            return Done{};
        },
        [this, done = std::move(done)](auto) {
            profile_.reset();
            accessToken_.reset();
            expiry_ = Clock::time_point::min();
            publish();
            if (done) done();
        });
}

// Brings state_ and the profile in line with the token. done runs on every path and carries no
// result, so callers read the session's state instead.
void AccountSession::refreshSignedInState(std::function<void()> done, std::optional<std::string> stored) {
    const int64_t generation = core_->generation.load();
    validAccessToken([this, generation, done = std::move(done)](TokenResult token) mutable {
        if (!token) {
            bool refused = false;
            try {
                if (token.error()) std::rethrow_exception(token.error());
            } catch (const ServiceAPIError& error) {
                // Only a signedOut error or a 401 counts as a refusal. A network failure or a 503
                // keeps the stored session and the current state, so being offline does not sign
                // the user out.
                refused = error.kind() == ServiceAPIError::Kind::signedOut || error.status() == 401;
            } catch (...) {
            }
            // If the generation has moved, someone else has already forgotten the session, and
            // forgetting again could delete a newer sign-in.
            if (refused && core_->generation.load() == generation) {
                return forgetSession([this, done = std::move(done)] {
                    state_ = State::signedOut;
                    publish();
                    if (done) done();
                });
            }
            if (done) done();
            return;
        }
        // The token alone is enough to count as signed in; a failed account fetch below keeps the
        // profile that was there.
        state_ = State::signedIn;
        publish();
        offMain<AccountResponse>([access = *token](Core& core) { return core.client.fetchAccount(access); },
                                 [this, generation, done = std::move(done)](auto account) {
                                     if (account && core_->generation.load() == generation)
                                         storeProfile(AccountProfile::fromResponse(*account), generation);
                                     if (done) done();
                                 });
    }, std::move(stored));
}

// Signs in from the store before asking the service, so the saved profile shows without waiting
// for the network. No refresh token, or a failed read, ends as signedOut.
void AccountSession::restore(std::function<void()> done) {
    offMain<std::pair<std::optional<std::string>, std::optional<std::string>>>(
        [](Core& core) {
            std::lock_guard guard(core.tokenWrites);
            // Both at once: the profile is wanted whenever a refresh token is there.
            const std::vector<std::string> keys{SecretKey::refreshToken, SecretKey::accountProfile};
            auto read = core.secrets->readSeveral(keys);
            for (size_t i = 0; i < keys.size(); ++i) remember(core, keys[i], read[i]);
            // A profile without a refresh token belongs to no usable session and is not handed on.
            if (!read[0]) read[1].reset();
            return std::pair{std::move(read[0]), std::move(read[1])};
        },
        [this, done = std::move(done)](auto stored) mutable {
            if (!stored || !stored->first) {
                state_ = State::signedOut;
                publish();
                if (done) done();
                return;
            }
            profile_ = decodedProfile(stored->second);
            state_ = State::signedIn;
            publish();
            // Passes on the token just read, so the refresh does not go back to the store for it.
            refreshSignedInState(std::move(done), stored->first);
        });
}

// The provider runs through offMain, and a missing provider, a thrown exception and an empty
// answer all reach the caller as no device.
void AccountSession::withDevice(std::function<void(std::optional<DeviceDescriptor>)> then) {
    if (!device_) return then(std::nullopt);
    offMain<std::optional<DeviceDescriptor>>([provider = device_](Core&) { return provider(); },
                                             [then = std::move(then)](auto device) {
                                                 then(device ? std::move(*device) : std::nullopt);
                                             });
}

void AccountSession::signIn(const std::string& email, const std::string& password, std::function<void(bool)> done) {
    lastProblem_.reset();
    lastErrorCode_.reset();
    isWorking_ = true;
    publish();
    withDevice([this, email, password, done = std::move(done)](std::optional<DeviceDescriptor> device) mutable {
        if (!device) {
            lastProblem_ = SignInProblem::of(SignInProblem::Kind::unknownDevice);
            isWorking_ = false;
            publish();
            return done(false);
        }
        // Taken as the request goes out, so a sign-out before the answer makes storeTokens discard
        // the pair.
        const int64_t generation = core_->generation.load();
        offMain<TokenPair>(
            [email, password, device = *device](Core& core) { return core.client.login(email, password, device); },
            [this, generation, done = std::move(done)](std::expected<TokenPair, std::exception_ptr> pair) mutable {
                if (!pair) {
                    recordProblem(pair.error(), false);
                    isWorking_ = false;
                    publish();
                    return done(false);
                }
                // Stored first, because refreshSignedInState then finds a fresh access token in
                // memory and needs no refresh. isWorking_ stays true until the account fetch has
                // ended too.
                storeTokens(*pair, generation, [this, done = std::move(done)](bool) mutable {
                    refreshSignedInState([this, done = std::move(done)] {
                        isWorking_ = false;
                        publish();
                        done(true);
                    });
                });
            });
    });
}

void AccountSession::authenticateWithApple(const std::string& identityToken,
                                           const std::optional<std::string>& displayName, bool allowSignup,
                                           const std::optional<NewAccountChoices>& choices,
                                           std::function<void(AppleSignInOutcome)> done) {
    lastProblem_.reset();
    lastErrorCode_.reset();
    publish();
    // The copying capture is needed: the parameters are references that may be gone by the time
    // the device arrives.
    withDevice([=, this, done = std::move(done)](std::optional<DeviceDescriptor> device) mutable {
        if (!device) {
            lastProblem_ = SignInProblem::of(SignInProblem::Kind::unknownDevice);
            publish();
            return done(AppleSignInOutcome::failed);
        }
        isWorking_ = true;
        publish();
        const int64_t generation = core_->generation.load();
        offMain<TokenPair>(
            [=, device = *device](Core& core) {
                // Whether choices were made is sent apart from the marketing value, so false there
                // can also mean the user has not been asked yet.
                return core.client.loginWithApple(identityToken, device, displayName, allowSignup, choices.has_value(),
                                                  choices ? choices->marketingEmails : false);
            },
            [this, generation, done = std::move(done)](std::expected<TokenPair, std::exception_ptr> pair) mutable {
                if (pair) {
                    return storeTokens(*pair, generation, [this, done = std::move(done)](bool) mutable {
                        refreshSignedInState([this, done = std::move(done)] {
                            isWorking_ = false;
                            publish();
                            done(AppleSignInOutcome::signedIn);
                        });
                    });
                }
                bool termsRequired = false;
                try {
                    if (pair.error()) std::rethrow_exception(pair.error());
                } catch (const ServiceAPIError& error) {
                    // Not treated as a failure: the service wants the new-account step first, so
                    // no problem is recorded and the caller gets needsNewAccountStep.
                    termsRequired = error.kind() == ServiceAPIError::Kind::http && error.title() == "terms_required";
                } catch (...) {
                }
                if (!termsRequired) recordProblem(pair.error(), true);
                isWorking_ = false;
                publish();
                done(termsRequired ? AppleSignInOutcome::needsNewAccountStep : AppleSignInOutcome::failed);
            });
    });
}

// Does not allow a sign-up, and reports needsNewAccountStep as plain false with lastProblem_ left
// empty.
void AccountSession::signInWithApple(const std::string& identityToken, const std::optional<std::string>& displayName,
                                     std::function<void(bool)> done) {
    authenticateWithApple(identityToken, displayName, false, std::nullopt,
                          [done = std::move(done)](AppleSignInOutcome outcome) { done(outcome == AppleSignInOutcome::signedIn); });
}

// Apple shares the full name only on the first authorisation, so it is saved before the request
// and a later attempt can still send it.
void AccountSession::continueWithApple(const std::string& identityToken, const std::string& appleUser,
                                       const std::optional<std::string>& fullName,
                                       const std::optional<NewAccountChoices>& choices,
                                       std::function<void(AppleSignInOutcome)> done) {
    lastProblem_.reset();
    lastErrorCode_.reset();
    publish();
    offMain<std::optional<std::string>>(
        [appleUser, fullName](Core& core) -> std::optional<std::string> {
            if (fullName) {
                core.secrets->write(SharedAppleName{appleUser, *fullName}.encoded(), SecretKey::appleSharedName);
                return fullName;
            }
            const auto stored = core.secrets->read(SecretKey::appleSharedName);
            const auto shared = stored ? SharedAppleName::decode(*stored) : std::nullopt;
            // The saved name is used only for the Apple user it came with; another user continues
            // without a name.
            if (shared && shared->user == appleUser) return shared->name;
            return std::nullopt;
        },
        [=, this, done = std::move(done)](auto name) mutable {
            authenticateWithApple(identityToken, name ? *name : std::nullopt, true, choices,
                                  [this, appleUser, done = std::move(done)](AppleSignInOutcome outcome) mutable {
                                      // Any other outcome keeps the saved name for the next
                                      // attempt.
                                      if (outcome != AppleSignInOutcome::signedIn) return done(outcome);
                                      offMain<Done>(
                                          [appleUser](Core& core) {
                                              const auto stored = core.secrets->read(SecretKey::appleSharedName);
                                              const auto shared = stored ? SharedAppleName::decode(*stored) : std::nullopt;
                                              // The entry may by now belong to another Apple user,
                                              // so it is read again and removed only on a match.
                                              if (shared && shared->user == appleUser)
                                                  core.secrets->remove(SecretKey::appleSharedName);
                                              return Done{};
                                          },
                                          [done = std::move(done)](auto) { done(AppleSignInOutcome::signedIn); });
                                  });
        });
}

// Creates the account without signing in: no tokens come back, and true means only that the
// request did not fail.
void AccountSession::registerAccount(const std::string& email, const std::string& password,
                                     const std::optional<std::string>& displayName, bool marketingEmails,
                                     std::function<void(bool)> done) {
    lastProblem_.reset();
    lastErrorCode_.reset();
    isWorking_ = true;
    publish();
    const std::string platform = platformName_ == "ipad" ? "ipados" : "web";
    offMain<Done>(
        [=](Core& core) {
            core.client.registerAccount(email, password, displayName, marketingEmails, platform);
            return Done{};
        },
        [this, done = std::move(done)](std::expected<Done, std::exception_ptr> result) {
            if (!result) recordProblem(result.error(), false);
            isWorking_ = false;
            publish();
            done(result.has_value());
        });
}

// The outcome is not reported; a failure is dropped without touching lastProblem_.
void AccountSession::resendVerification(const std::string& email) {
    offMain<Done>(
        [email](Core& core) {
            core.client.resendVerification(email);
            return Done{};
        },
        [](auto) {});
}

// The service is told first, since forgetSession deletes the refresh token that logout needs. Its
// failure is ignored, so signing out also works offline.
void AccountSession::signOut(std::function<void()> done) {
    offMain<Done>(
        [](Core& core) {
            if (const auto refresh = core.secrets->read(SecretKey::refreshToken)) core.client.logout(*refresh);
            return Done{};
        },
        [this, done = std::move(done)](auto) mutable {
            forgetSession([this, done = std::move(done)] {
                state_ = State::signedOut;
                publish();
                if (done) done();
            });
        });
}

// Takes a ready access token without a refresh token and leaves the store alone. An empty string
// signs out in memory only.
void AccountSession::signIn(std::string accessToken) {
    if (accessToken.empty()) {
        accessToken_.reset();
        expiry_ = Clock::time_point::min();
        state_ = State::signedOut;
    } else {
        accessToken_ = std::move(accessToken);
        // There is nothing to refresh this token with, so its expiry is set to never and
        // validAccessToken keeps returning it.
        expiry_ = Clock::time_point::max();
        state_ = State::signedIn;
    }
    publish();
}

} // namespace vantorel
