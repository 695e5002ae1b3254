/*
 * Signs the user in through the browser: it starts a hand-off with the service, returns the
 * address to open and polls until the service approves or refuses. pendingHandoff_ names the
 * attempt that still counts, and an answer for another attempt is dropped. The timer loop and the
 * browser's callback share pollHandoffOnce, which lets one request out at a time. A HandoffTask
 * carries the outcome to those waiting for it. The address helpers check the page to open and read
 * the callback's query.
 */
#include "account/AccountSession.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include <openssl/rand.h>

#include "account/Base64URL.h"
#include "support/ServiceAPIError.h"
#include "support/Sha256.h"

namespace vantorel {

// One browser attempt, held by handoffTask_ and by its poll loop. It keeps its own copy of the
// hand-off so the loop can tell when pendingHandoff_ has moved on. delivered means something only
// once finished is true.
struct AccountSession::HandoffTask {
    PendingHandoff handoff;
    bool cancelled = false;
    bool finished = false;
    bool delivered = false;
    std::vector<std::function<void(bool)>> waiters;
};

namespace {

std::string lowered(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The host of an absolute address, without user, port or brackets; empty when there is none.
std::string hostOf(const std::string& url, size_t afterScheme) {
    // With no delimiter found, npos minus afterScheme is still longer than what remains, so substr
    // takes the rest of the address.
    std::string authority = url.substr(afterScheme, url.find_first_of("/?#", afterScheme) - afterScheme);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    // Handled before the port is cut, because an IPv6 address contains colons itself: "[::1]:8080"
    // gives "::1". An unclosed bracket gives an empty host, which isOpenableAuthorizeUrl refuses.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    return lowered(authority.substr(0, authority.find(':')));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%2F" becomes 2 * 16 + 15 = 47, a slash. An incomplete or non-hex escape such as "%2" or "%zz"
// is kept as written, and a plus sign is not turned into a space.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A missing value and an empty one differ: "x" has none, "x=" has an empty string.
// handleSignInCallback compares only a value that is present.
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
};

// The query items of an address; nothing when it has no query.
std::optional<std::vector<QueryItem>> queryItems(const std::string& url) {
    const auto question = url.find('?');
    if (question == std::string::npos) return std::nullopt;
    const std::string_view query = std::string_view(url).substr(question + 1, url.find('#', question) - question - 1);
    std::vector<QueryItem> items;
    size_t start = 0;
    // The bound includes the end so that an empty last item counts: "a=1&" has size 4, start
    // becomes 4 after the first item, yields an empty name, then 5 ends the loop.
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string_view item = query.substr(start, end - start);
        // Splitting comes before decoding, so an escaped "&" or "=" stays part of its name or
        // value. Only the first "=" separates them.
        if (const auto equals = item.find('='); equals == std::string_view::npos)
            items.push_back({percentDecoded(item), std::nullopt});
        else
            items.push_back({percentDecoded(item.substr(0, equals)), percentDecoded(item.substr(equals + 1))});
        start = end + 1;
    }
    return items;
}

} // namespace

std::string AccountSession::makeCodeVerifier() {
    std::array<uint8_t, 32> bytes{};
    // RAND_bytes returns 1 on success; on any other result the buffer must not be used, so this
    // throws and startBrowserSignIn gives up.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) throw std::runtime_error("no secure random bytes");
    return Base64URL::encode(bytes);
}

// Hashes the encoded verifier text, not the random bytes behind it. The challenge goes out with
// the start request and the verifier only with the polls, which lets the service match the two.
std::string AccountSession::codeChallenge(const std::string& verifier) {
    const Sha256Digest digest = sha256(verifier);
    return Base64URL::encode(digest);
}

bool AccountSession::isOpenableAuthorizeUrl(const std::string& url) {
    const std::string scheme = lowered(url.substr(0, url.find("://")));
    if (url.find("://") == std::string::npos) return false;
    // Lowering keeps the length, so the scheme's size plus the three characters of "://" is where
    // the authority begins.
    const std::string host = hostOf(url, scheme.size() + 3);
    if (host.empty()) return false;
    if (scheme == "https") return true;
    return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1");
}

// Calls done with the address to open, or with nothing when random bytes, the device, the request
// or the address check fails. An earlier attempt is cancelled first, so its waiters are answered
// before the new one begins.
void AccountSession::startBrowserSignIn(const std::string& intent,
                                        std::function<void(std::optional<std::string>)> done) {
    lastProblem_.reset();
    lastErrorCode_.reset();
    cancelHandoff();
    publish();
    std::string verifier;
    try {
        verifier = makeCodeVerifier();
    } catch (const std::exception&) {
        return done(std::nullopt);
    }
    const std::string challenge = codeChallenge(verifier);
    withDevice([this, intent, verifier, challenge, done = std::move(done)](std::optional<DeviceDescriptor> device) mutable {
        if (!device) {
            lastProblem_ = SignInProblem::of(SignInProblem::Kind::unknownDevice);
            publish();
            return done(std::nullopt);
        }
        offMain<HandoffStart>(
            [device = *device, challenge, intent](Core& core) { return core.client.startHandoff(device, challenge, intent); },
            [this, verifier, done = std::move(done)](std::expected<HandoffStart, std::exception_ptr> start) mutable {
                if (!start) {
                    recordProblem(start.error(), false);
                    return done(std::nullopt);
                }
                // Any other scheme (a file, our own links) is not a page to send the browser to.
                if (!isOpenableAuthorizeUrl(start->authorizeUrl)) return done(std::nullopt);
                cancelHandoff(); // a second start while this one was out
                pendingHandoff_ = PendingHandoff{start->handoffId, verifier};
                state_ = State::signingIn;
                publish();
                auto task = std::make_shared<HandoffTask>();
                task->handoff = *pendingHandoff_;
                handoffTask_ = task;
                // Polling is set up before done runs, so a caller may call waitForBrowserSignIn
                // from inside done and find this task.
                pollHandoffUntilDone(task);
                done(start->authorizeUrl);
            });
    });
}

// Schedules a single poll and calls itself again only when that poll is done, so the interval runs
// from the end of one poll to the start of the next.
void AccountSession::pollHandoffUntilDone(std::shared_ptr<HandoffTask> task) {
    if (!hops_.afterOnMain) return; // no clock to poll by: only the browser's return completes it
    // The timer can fire after the session is gone, so the tick checks a weak pointer before
    // touching any member.
    auto tick = [this, task, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock() || task->finished) return;
        // No deadline of our own: the service refuses a hand-off that has run out, which ends it.
        if (task->cancelled || pendingHandoff_ != task->handoff) return finishHandoffTask(task);
        pollHandoffOnce(task->handoff, [this, task] { pollHandoffUntilDone(task); });
    };
    hops_.afterOnMain(handoffPollInterval_, std::move(tick));
}

void AccountSession::pollHandoffOnce(const PendingHandoff& handoff, std::function<void()> done) {
    auto finish = [done = std::move(done)] {
        if (done) done();
    };
    // The skipped call still runs done; otherwise the timer loop would stop for good whenever the
    // browser's return had a poll out.
    if (isPollingHandoff_ || pendingHandoff_ != handoff) return finish();
    isPollingHandoff_ = true;
    offMain<HandoffPoll>(
        [handoff](Core& core) { return core.client.pollHandoff(handoff.id, handoff.verifier); },
        [this, handoff, finish = std::move(finish)](std::expected<HandoffPoll, std::exception_ptr> poll) mutable {
            isPollingHandoff_ = false;
            if (poll && poll->approved) {
                if (pendingHandoff_ != handoff) return finish(); // cancelled or replaced meanwhile
                pendingHandoff_.reset();
                // Recorded before the tokens are stored, because finishHandoffTask compares this
                // id to decide whether the attempt was delivered.
                completedHandoffId_ = handoff.id;
                return storeTokens(*poll->approved, core_->generation.load(), [this, handoff, finish](bool) mutable {
                    refreshSignedInState([this, handoff, finish] {
                        // A newer attempt may have replaced handoffTask_ while the tokens were
                        // stored, and its waiters must not be answered by this one.
                        if (handoffTask_ && handoffTask_->handoff == handoff) finishHandoffTask(handoffTask_);
                        finish();
                    });
                });
            }
            if (!poll) {
                try {
                    if (poll.error()) std::rethrow_exception(poll.error());
                } catch (const ServiceAPIError& error) {
                    const auto status = error.kind() == ServiceAPIError::Kind::http ? error.status() : std::nullopt;
                    // A refusal such as 410 ends the attempt. 429, 503 and failures without an
                    // http status leave pendingHandoff_ in place, so the next tick tries again.
                    if (status && *status < 500 && *status != 429 && pendingHandoff_ == handoff) {
                        pendingHandoff_.reset();
                        lastProblem_ = SignInProblem::of(SignInProblem::Kind::handoffSpent);
                        state_ = State::signedOut;
                        publish();
                    }
                } catch (...) {
                }
            }
            finish();
        });
}

void AccountSession::finishHandoffTask(const std::shared_ptr<HandoffTask>& task) {
    if (task->finished) return;
    // Set before the waiters run, so the task is settled once and a waiter that calls
    // waitForBrowserSignIn again is answered at once.
    task->finished = true;
    task->delivered = completedHandoffId_ == task->handoff.id;
    auto waiters = std::move(task->waiters);
    for (auto& waiter : waiters) waiter(task->delivered);
}

// The address carries no result that is used; it only triggers a poll ahead of the timer. An
// address naming another hand-off is ignored, while one without a "handoff" value still polls.
void AccountSession::handleSignInCallback(const std::string& url) {
    if (!pendingHandoff_) return;
    if (const auto items = queryItems(url)) {
        const auto named = std::find_if(items->begin(), items->end(), [](const QueryItem& item) { return item.name == "handoff"; });
        if (named != items->end() && named->value && *named->value != pendingHandoff_->id) return;
    }
    pollHandoffOnce(*pendingHandoff_, {});
}

void AccountSession::cancelHandoff() {
    // Cleared first, so a poll already out finds that its hand-off no longer matches and drops
    // even an approval.
    pendingHandoff_.reset();
    if (handoffTask_) {
        handoffTask_->cancelled = true;
        finishHandoffTask(handoffTask_);
    }
    // Only an attempt in progress falls back to signedOut; a session that is already signed in
    // keeps its state.
    if (state_ == State::signingIn) {
        state_ = State::signedOut;
        publish();
    }
}

void AccountSession::waitForBrowserSignIn(std::function<void(bool)> done) {
    if (!handoffTask_) return done(false);
    if (handoffTask_->finished) return done(handoffTask_->delivered);
    handoffTask_->waiters.push_back(std::move(done));
}

} // namespace vantorel
