/*
 * Runs a project's assistant chat by splitting each operation between the main thread, which owns
 * the state, and a background task, which makes the blocking requests. An operation checks its
 * preconditions and copies what it needs into a Context, then the task fetches the token, calls
 * the service and hands results back through `later`, or waits for a main-thread step through
 * `onMain`. Starting and sending need an idle `phase_` and return it to idle on success and on
 * failure. A send also needs the conversation id that an earlier start set, and first renews the
 * service's facts if the games' fingerprint has changed.
 */
#include "assistant/VelAIConversation.h"

#include <algorithm>
#include <cctype>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "assistant/AIToolRunner.h"
#include "assistant/VelAIGameLabels.h"
#include "database/DatabaseManager.h"
#include "support/ServiceAPIError.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// The cast to unsigned char is needed because std::toupper is undefined for the negative values
// that bytes above 0x7F have where char is signed.
std::string upperCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// White space and line breaks of any script trimmed from both ends.
std::string trimmedMessage(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // A negative `c` marks ill-formed UTF-8. Trimming stops there, so such bytes stay in the
        // message.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    // Text of white space alone has already moved `begin` to `length`, so this loop is skipped and
    // the result is empty, which send refuses. For " hi\n", `begin` is 1 and `end` becomes 3,
    // leaving "hi".
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// Whether `failure` is an E that `test` accepts.
template <typename E, typename Test>
bool failureIs(const std::exception_ptr& failure, Test test) {
    // An exception_ptr can't be inspected directly, so it is rethrown to let the catch clauses
    // pick out the type. `failure` must not be null; the callers here pass
    // std::current_exception() from inside a handler.
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return test(error);
    } catch (...) {
        return false;
    }
}

// Only a 404 counts as gone. Any other failure, such as a 500 or a lost connection, must not cause
// the stored conversation to be replaced.
bool isGoneHistory(const std::exception_ptr& failure) {
    return failureIs<ServiceAPIError>(failure, [](const ServiceAPIError& error) {
        return error.kind() == ServiceAPIError::Kind::http && error.status() == 404;
    });
}

bool isAfterLookup(const std::exception_ptr& failure) {
    return failureIs<VelAIClient::Failure>(failure, [](const VelAIClient::Failure& error) {
        return error.kind() == VelAIClient::Failure::Kind::afterLookup;
    });
}

// The facts' refusal is published as such; every other failure is classified.
VelAIProblem problemOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const VelAIProjectFacts::Failure& refusal) {
        return VelAIProblem::nothingToSend(refusal);
    } catch (...) {
        return VelAIProblem::from(std::current_exception());
    }
}

} // namespace

void VelAIConversation::Context::later(std::function<void()> task) const { threads.postWhileAlive(life, std::move(task)); }

// Because this waits for the task, callers may let it capture their local variables by reference;
// a task given to `later` must own its data instead.
void VelAIConversation::Context::onMain(const std::function<void()>& task) const {
    threads.runOnMainWhileAlive(life, task);
}

// `client_` is built from `threads_` and `life_`, so both must stay declared before it in the
// class: members are initialised in declaration order, not in the order of this list.
VelAIConversation::VelAIConversation(std::string projectId, std::string projectName, DatabaseManager& database,
                                     VelAIClient client, AccessToken accessToken, PlayerNames playerNames,
                                     VelAIThreads threads)
    : projectId_(std::move(projectId)), projectName_(std::move(projectName)), database_(database),
      accessToken_(std::move(accessToken)), playerNames_(std::move(playerNames)), threads_(std::move(threads)),
      client_(client.withMainHop(threads_.mainHop(life_))) {}

VelAIConversation::Context VelAIConversation::context() { return {this, life_, client_, accessToken_, threads_, projectId_}; }

void VelAIConversation::observe(Observer observer) { observers_.push_back(std::move(observer)); }

// Observers run synchronously in the order they registered, so a property must hold its new value
// before this is called.
void VelAIConversation::changed(Published what) {
    for (const auto& observer : observers_) observer(what);
}

// Observers are told even when the phase stays the same, as when a second tool round sets
// lookingUp again.
void VelAIConversation::setPhase(Phase phase) {
    phase_ = phase;
    changed(Published::phase);
}

void VelAIConversation::setProblem(std::optional<VelAIProblem> problem) {
    problem_ = std::move(problem);
    changed(Published::problem);
}

void VelAIConversation::clearProblem() { setProblem(std::nullopt); }

// Upper-casing lets ids that differ only in case share one entry: message "3f2a" with action 1
// gives "3F2A#1".
std::string VelAIConversation::outcomeKey(const std::string& messageId, int actionIndex) {
    return upperCased(messageId) + "#" + std::to_string(actionIndex);
}

void VelAIConversation::setOutcome(VelAIActionOutcome outcome, const std::string& messageId, int actionIndex) {
    outcomes_[outcomeKey(messageId, actionIndex)] = outcome;
    changed(Published::outcomes);
}

// Uses the same set of game ids as buildFacts, so the result can be compared with the fingerprint
// stored for the facts last sent.
std::string VelAIConversation::currentFingerprint() {
    return VelAIProjectFacts::fingerprint(VelAIGameLabels(projectId_, database_).allGameIds(), database_);
}

// The facts and their fingerprint come from one call and travel as a pair, so the fingerprint
// saved later describes what was sent even if the games change during the request.
VelAIConversation::FactsToSend VelAIConversation::buildFacts() {
    const auto gameIds = VelAIGameLabels(projectId_, database_).allGameIds();
    auto [facts, fingerprint] = VelAIProjectFacts::encoded(projectId_, projectName_, gameIds, database_,
                                                           playerNames_ ? playerNames_() : VelAIGameFacts::PlayerNames{});
    return {std::move(facts), std::move(fingerprint)};
}

void VelAIConversation::start(std::function<void()> done) {
    // When a conversation is already open or an operation is running, nothing changes and `done`
    // runs at once, before start returns.
    if (conversationId_ || phase_ != Phase::idle) {
        if (done) done();
        return;
    }
    // Leaving idle before the background task begins makes a second start or send in the meantime
    // turn back at its phase check.
    setPhase(Phase::starting);
    setProblem(std::nullopt);
    threads_.runInBackground([context = context(), done = std::move(done)] {
        try {
            openOrResume(context, context.accessToken());
        } catch (...) {
            // The problem is set before the phase, so an observer that hears of idle can already
            // read why the start failed. VelAIThreads::Gone also ends up here, but then the queued
            // task does not run because the object no longer lives.
            context.later([self = context.self, failure = std::current_exception()] {
                self->setProblem(problemOf(failure));
                self->setPhase(Phase::idle);
            });
        }
        if (done) context.later(done);
    });
}

void VelAIConversation::openOrResume(const Context& context, const std::string& token) {
    std::optional<DatabaseManager::StoredConversation> stored;
    context.onMain([&] { stored = context.self->database_.getChatConversation(context.self->projectId_); });
    // A stored id that is not a UUID is never sent to the service; control falls through to
    // opening a new conversation.
    if (stored && isUuidString(stored->conversationId)) {
        std::optional<VelAIClient::History> history;
        try {
            history = context.client.history(stored->conversationId, token);
        } catch (...) {
            // The service has forgotten it: a new conversation replaces the stored one.
            if (!isGoneHistory(std::current_exception())) throw;
        }
        // `history` is empty here only after a 404, since other failures were rethrown above.
        if (history) {
            context.later([self = context.self, id = upperCased(stored->conversationId), history = std::move(*history)] {
                self->conversationId_ = id;
                self->messages_ = history.messages;
                self->changed(Published::messages);
                self->remainingCredit_ = history.remainingCredit;
                self->changed(Published::remainingCredit);
                self->setPhase(Phase::idle);
            });
            return;
        }
    }

    FactsToSend facts;
    context.onMain([&] { facts = context.self->buildFacts(); });
    auto opened = context.client.open(context.projectId, facts.facts, VelAIClient::Kind::chat, token);
    // A reply that comes with the opening is not part of the chat.
    context.later([self = context.self, opened = std::move(opened), fingerprint = facts.fingerprint] {
        // The id is in place before the phase returns to idle, because send refuses without it.
        // The saved fingerprint is the one refreshFactsIfStale compares with on the next send.
        self->conversationId_ = opened.conversationId;
        self->remainingCredit_ = opened.remainingCredit;
        self->changed(Published::remainingCredit);
        // Unstored, the conversation still serves this object; the next one opens anew.
        (void)self->database_.saveChatConversation(self->projectId_, opened.conversationId, fingerprint);
        self->setPhase(Phase::idle);
    });
}

void VelAIConversation::refreshFactsIfStale(const Context& context, const std::string& conversationId,
                                             const std::string& token) {
    // Any failure leaves the service answering on the facts it already holds.
    try {
        std::optional<FactsToSend> facts;
        // The comparison and the rebuild share one main-thread step, so no other main-thread work
        // can change the games between them. The early return leaves only the lambda, with `facts`
        // empty to say that nothing needs sending; a project with no stored row gets its facts
        // rebuilt.
        context.onMain([&] {
            auto* self = context.self;
            const std::string fingerprint = self->currentFingerprint();
            const auto stored = self->database_.getChatConversation(self->projectId_);
            if (stored && stored->factsFingerprint == fingerprint) return;
            facts = self->buildFacts();
        });
        if (!facts) return;
        const auto credit = context.client.updateFacts(conversationId, facts->facts, token);
        // Without a credit the answer is not trusted to have taken the facts: they go again next time.
        if (!credit) return;
        // The fingerprint is stored only after the service has answered with a credit. Storing it
        // earlier would make a failed update look current, and the facts would not be sent again.
        context.onMain([&] {
            auto* self = context.self;
            self->remainingCredit_ = credit;
            self->changed(Published::remainingCredit);
            (void)self->database_.updateChatFactsFingerprint(self->projectId_, facts->fingerprint);
        });
    } catch (const VelAIThreads::Gone&) {
        // Passed on so that send stops here instead of posting a message for an object that is
        // gone.
        throw;
    } catch (...) {
    }
}

void VelAIConversation::send(const std::string& text, std::function<void(Sent)> done) {
    const std::string trimmed = trimmedMessage(text);
    // Refusal comes before any state changes, so the phase, problem and messages stay as they
    // were.
    if (trimmed.empty() || phase_ != Phase::idle || !conversationId_) {
        if (done) done(Sent::refused);
        return;
    }
    setPhase(Phase::sending);
    setProblem(std::nullopt);
    const VelAIMessage mine = VelAIMessage::fromUser(trimmed);
    // The message is shown before the answer arrives; its id goes with the task so that a failure
    // can take this very message out again.
    messages_.push_back(mine);
    changed(Published::messages);

    threads_.runInBackground([context = context(), conversationId = *conversationId_, trimmed, mineId = mine.id,
                              done = std::move(done)] {
        try {
            // Fetched inside the try, so a missing token becomes a problem and the phase still
            // returns to idle.
            const std::string token = context.accessToken();
            refreshFactsIfStale(context, conversationId, token);
            std::optional<AIToolRunner> tools;
            // The runner is put together on the main thread because it reads the object's members
            // and calls `playerNames_`. The optional only delays its construction until this step.
            context.onMain([&] {
                auto* self = context.self;
                tools.emplace(AIToolRunner{self->projectId_, self->database_,
                                           self->playerNames_ ? std::optional(self->playerNames_()) : std::nullopt});
            });
            // Using `self` directly is allowed because the client runs this callback through its
            // main hop, which is tied to `life_`.
            const auto onLookup = [self = context.self] { self->setPhase(Phase::lookingUp); };
            auto replied = context.client.sendMessage(conversationId, trimmed, token, &*tools, onLookup);
            context.later([self = context.self, replied = std::move(replied), done] {
                const bool proposes = replied.reply.actions && !replied.reply.actions->empty();
                // An answer without actions clears the id, so an older proposal stops being
                // confirmable once a newer answer is in.
                self->confirmableMessageId_ = proposes ? std::optional(replied.reply.id) : std::nullopt;
                self->messages_.push_back(replied.reply);
                self->changed(Published::messages);
                self->changed(Published::confirmableMessageId);
                self->remainingCredit_ = replied.remainingCredit;
                self->changed(Published::remainingCredit);
                // Idle is set before `done` runs, so the callback can send the next message
                // straight away.
                self->setPhase(Phase::idle);
                if (done) done(Sent::answered);
            });
        } catch (...) {
            context.later([self = context.self, failure = std::current_exception(), mineId, done] {
                self->setProblem(VelAIProblem::from(failure));
                // A failed tool round arrives as afterLookup, so the message stays and the result
                // is failedAfterKeeping. If the first post gets no connection, the message is
                // removed and the result is refused.
                const bool keep = isAfterLookup(failure);
                if (!keep) {
                    std::erase_if(self->messages_, [&](const VelAIMessage& m) { return m.id == mineId; });
                    self->changed(Published::messages);
                }
                self->setPhase(Phase::idle);
                if (done) done(keep ? Sent::failedAfterKeeping : Sent::refused);
            });
        }
    });
}

// Neither reads nor changes `phase_`, so an answer can be rated while a message is being sent.
void VelAIConversation::rate(bool up, const std::string& messageId, std::function<void(bool)> done) {
    if (!conversationId_) {
        if (done) done(false);
        return;
    }
    threads_.runInBackground([context = context(), conversationId = *conversationId_, up, messageId,
                              done = std::move(done)] {
        bool rated = false;
        try {
            context.client.rate(up, conversationId, messageId, context.accessToken());
            rated = true;
        } catch (...) {
        }
        context.later([self = context.self, rated, up, messageId, done] {
            if (rated) {
                // Recorded only once the service has accepted the rating; a later one for the same
                // message replaces it.
                self->ratings_[messageId] = up;
                self->changed(Published::ratings);
            }
            if (done) done(rated);
        });
    });
}

// Works like rate but keeps no state: a failure, including a missing token, reaches the caller
// only as false and leaves `problem_` untouched.
void VelAIConversation::report(const std::string& messageId, const std::string& reason,
                               std::function<void(bool)> done) {
    if (!conversationId_) {
        if (done) done(false);
        return;
    }
    threads_.runInBackground([context = context(), conversationId = *conversationId_, messageId, reason,
                              done = std::move(done)] {
        bool reported = false;
        try {
            context.client.report(VelAIClient::StoredAnswer{conversationId, messageId}, reason, context.accessToken());
            reported = true;
        } catch (...) {
        }
        context.later([reported, done] {
            if (done) done(reported);
        });
    });
}

} // namespace vantorel
