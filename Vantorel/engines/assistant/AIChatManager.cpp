/*
 * Holds the state of one analysis's assistant chat and moves it through its phases. start gets a
 * token, then resumes the stored conversation or creates a new one, and ends in idle, the only
 * phase in which send accepts text. send shows the user's message at once, leaves the exchange and
 * its lookups to AIAssistantAPI, and adds the reply or shows the failure. Because reset raises
 * epoch_, steps that come back later check the epoch they began with before they change the chat.
 * Listeners learn of new state through the changed signal.
 */
#include "engines/assistant/AIChatManager.h"

#include <cctype>

#include <QPointer>

#include "account/AccountSession.h"
#include "support/ServiceAPIError.h"
#include "database/DatabaseManager.h"
#include "log/DiagnosticLog.h"
#include "diagnostics/WebEndpoints.h"
#include "engines/assistant/AIAssistantAnswers.h"
#include "engines/assistant/AIAssistantError.h"
#include "engines/assistant/GameFactsBuilder.h"
#include "engines/assistant/GameLabelIndex.h"
#include "engines/assistant/ProjectFactsBuilder.h"
#include "records/OpenedProject.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"

namespace vantorel {

using nlohmann::json;

// What one start carries across its waits.
struct AIChatManager::StartContext {
    std::string projectId;
    std::string projectName;
    // Borrowed, not owned. It must stay open while the epoch is current; the delayed steps check
    // the epoch before they use it.
    DatabaseManager* database = nullptr;
    // Empty until the account has delivered it, then used for all requests of this start.
    std::string token;
    int64_t epoch = 0;
};

namespace {

// The analysis's game ids in its own game order.
std::vector<std::string> analysisGameIds(const std::string& projectId, DatabaseManager& database) {
    // A failed read of the games counts as an analysis without games.
    return GameLabelIndex(database.getGames(projectId).value_or(std::vector<Game>{})).gameIds();
}

std::string upperCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

AIChatManager::AIChatManager(QObject* parent)
    : AIChatManager(WebEndpoints::apiBase(), AccountSession::shared(), parent) {}

// api_ is built from the member apiBase_, not from the moved parameter, so apiBase_ must be
// declared before api_ in the class.
AIChatManager::AIChatManager(std::string apiBase, AccountSession& account, QObject* parent)
    : QObject(parent), apiBase_(std::move(apiBase)), account_(account), api_(apiBase_) {}

std::string AIChatManager::outcomeKey(const std::string& messageId, int actionIndex) {
    // Upper-casing makes an id match however its letters arrive: "ab1" with action 2 gives
    // "AB1#2".
    return upperCased(messageId) + "#" + std::to_string(actionIndex);
}

void AIChatManager::setOutcome(ActionOutcome outcome, int actionIndex, const std::string& messageId) {
    actionOutcomes_[outcomeKey(messageId, actionIndex)] = std::move(outcome);
    emit changed();
}

void AIChatManager::reset() {
    // Raising the epoch makes the answers still on their way outdated. The tool runner is left
    // alone on purpose, because start sets it just before it calls this.
    ++epoch_;
    phase_ = Phase::idle;
    conversationId_.reset();
    loadedProjectId_.reset();
    messages_.clear();
    remainingCreditUsd_.reset();
    isOutOfCredit_ = false;
    errorMessage_.reset();
    confirmableMessageId_.reset();
    actionOutcomes_.clear();
    emit changed();
}

void AIChatManager::leaveAnalysis() {
    // Cleared here because reset does not do it.
    toolRunner_.reset();
    reset();
}

void AIChatManager::start(const OpenedProject& project, DatabaseManager& database) {
    // Rebuilt on every call so that the lookups see the roster as it is now.
    toolRunner_ = AIToolRunner{project.id, database, GameFactsBuilder::teamRosterNames()};
    // The chat of this analysis is already loaded, so its messages stay and only the tool runner
    // is new.
    if (conversationId_ && loadedProjectId_ == project.id) return;
    // A start or a message under way is not interrupted; opening another analysis takes effect
    // only after leaveAnalysis or reset has put the phase back to idle.
    if (phase_ != Phase::idle) return;

    reset();
    auto start = std::make_shared<StartContext>();
    start->projectId = project.id;
    start->projectName = project.name;
    start->database = &database;
    // Must be read after reset: if epoch_ was 4, reset makes it 5, and a start that carried 4
    // would be dropped at its first check.
    start->epoch = epoch_;
    setPhase(Phase::starting);

    // The token call takes no context object, so this guard does that work. The calls to api_ pass
    // `this` as context and can capture it directly.
    QPointer<AIChatManager> self(this);
    account_.currentAccessToken([self, start](AccountSession::TokenResult token) {
        if (!self || !self->isCurrent(start->epoch)) return;
        if (!token) {
            self->setPhase(Phase::idle);
            return self->showError(token.error());
        }
        start->token = std::move(*token);
        const auto stored = start->database->getChatConversation(start->projectId);
        // A stored id that is no UUID counts as no conversation, since conversationPath would
        // refuse it anyway.
        if (stored && isUuidString(stored->conversationId))
            return self->resume(start, stored->conversationId, stored->factsFingerprint);
        self->createConversation(start);
    });
}

void AIChatManager::resume(std::shared_ptr<StartContext> start, std::string conversationId,
                           std::optional<std::string> storedFingerprint) {
    api_.fetchConversation(
        conversationId, start->token, this,
        [this, start, conversationId, storedFingerprint](AIAssistantResult<AssistantConversation> fetched) {
            if (!isCurrent(start->epoch)) return;
            if (!fetched) {
                // The service forgot it: open a new one in its place.
                try {
                    std::rethrow_exception(fetched.error());
                } catch (const ServiceAPIError& error) {
                    // Only a 404 leads to a new conversation. Other failures, such as a lost
                    // connection, leave the stored id in place so that a later start can try it
                    // again.
                    if (error.kind() == ServiceAPIError::Kind::http && error.status() == 404)
                        return createConversation(start);
                } catch (...) {
                }
                setPhase(Phase::idle);
                return showError(fetched.error());
            }
            // Set only once the history is here, because start takes this id together with the
            // project id as the sign of a loaded chat.
            conversationId_ = upperCased(conversationId);
            loadedProjectId_ = start->projectId;
            messages_ = std::move(fetched->messages);
            remainingCreditUsd_ = fetched->remainingCredit;
            // The history can be seen from here on, but the phase is still starting, so send
            // refuses text until the facts are settled.
            emit changed();
            refreshFactsIfStale(start, storedFingerprint);
        });
}

void AIChatManager::refreshFactsIfStale(std::shared_ptr<StartContext> start,
                                        std::optional<std::string> storedFingerprint) {
    DatabaseManager& database = *start->database;
    const auto gameIds = analysisGameIds(start->projectId, database);
    const std::string fingerprint = ProjectFactsBuilder::fingerprint(gameIds, database);
    // Equal fingerprints save the request. A missing stored one equals no text, so the facts are
    // then sent.
    if (storedFingerprint == fingerprint) return setPhase(Phase::idle);

    auto facts = ProjectFactsBuilder::facts(start->projectId, start->projectName, gameIds, database);
    // Facts that cannot be built do not spoil a resumed chat; it goes on with those the service
    // already has.
    if (!facts) return setPhase(Phase::idle);

    api_.replaceFacts(*conversationId_, *facts, start->token, this,
                      [this, start, fingerprint](AIAssistantResult<Decimal> replaced) {
                          if (!replaced) {
                              // The service keeps the facts it had; the stale fingerprint makes the
                              // next resume send them again.
                              DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                                 kFactsRefreshFailedLog);
                          } else if (isCurrent(start->epoch)) {
                              remainingCreditUsd_ = *replaced;
                              // Stored only after the service has taken the facts. Stored earlier,
                              // a failed refresh would look up to date at the next resume and not
                              // be repeated.
                              if (auto saved = start->database->updateChatFactsFingerprint(start->projectId, fingerprint);
                                  !saved)
                                  DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                                     "AI chat: couldn't store the facts fingerprint \u2014 " +
                                                         saved.error().message());
                          }
                          // Runs after success and failure alike, since the chat is usable either
                          // way. For an outdated epoch the phase belongs to something newer and
                          // must not be touched.
                          if (isCurrent(start->epoch)) setPhase(Phase::idle);
                      });
}

void AIChatManager::createConversation(std::shared_ptr<StartContext> start) {
    DatabaseManager& database = *start->database;
    const auto gameIds = analysisGameIds(start->projectId, database);
    auto facts = ProjectFactsBuilder::facts(start->projectId, start->projectName, gameIds, database);
    // Unlike a refresh, a new conversation has no older facts to fall back on, so this ends the
    // start with an error.
    if (!facts) {
        if (!isCurrent(start->epoch)) return;
        errorMessage_ = facts.error().message.displayText().toStdString();
        return setPhase(Phase::idle);
    }

    const json body{{"project_id", start->projectId}, {"context_facts", std::move(*facts)}, {"kind", kChatKind}};
    auto request = AIAssistantAPI::makeRequest(apiBase_, "POST", kConversationsPath, start->token, body);
    // Uses transfer directly, so decoding and catching are done here and not by one of the
    // client's operations. The game ids travel along for the fingerprint.
    AIAssistantAPI::transfer(std::move(request), this, [this, start, gameIds](AIAssistantResult<std::string> answer) {
        ConversationCreated created;
        try {
            if (!answer) std::rethrow_exception(answer.error());
            created = decodeAssistantAnswer<ConversationCreated>(*answer);
            // Later requests build their path from this id, so a bad one is refused now and not at
            // the first message.
            if (!isUuidString(created.conversationId)) throw ServiceAPIError::badResponse();
        } catch (...) {
            if (!isCurrent(start->epoch)) return;
            setPhase(Phase::idle);
            return showError(std::current_exception());
        }
        if (!isCurrent(start->epoch)) return;
        conversationId_ = upperCased(created.conversationId);
        loadedProjectId_ = start->projectId;
        remainingCreditUsd_ = created.remainingCredit;
        DatabaseManager& database = *start->database;
        // Taken over the same games the facts were built from; the next resume compares against it
        // to see whether new facts are due.
        const std::string fingerprint = ProjectFactsBuilder::fingerprint(gameIds, database);
        // A failed save is only logged, because the id is also held in memory and the open chat
        // can go on.
        if (auto saved = database.saveChatConversation(start->projectId, *conversationId_, fingerprint); !saved)
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                               "AI chat: couldn't store the conversation \u2014 " + saved.error().message());
        setPhase(Phase::idle);
    });
}

void AIChatManager::send(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    // Blank text, a busy chat and a chat without a conversation are ignored without an error.
    if (first == std::string::npos || phase_ != Phase::idle || !conversationId_) return;
    const auto last = text.find_last_not_of(" \t\n\r\v\f");
    // For "  hi \n" the first index is 2 and the last is 3, so two characters are kept: "hi".
    const std::string trimmed = text.substr(first, last - first + 1);

    const int64_t myEpoch = epoch_;
    // Set directly and not through setPhase, so that the phase and the new message are announced
    // by one signal.
    phase_ = Phase::sending;
    const ChatMessage mine = ChatMessage::fromUser(trimmed);
    messages_.push_back(mine);
    emit changed();

    QPointer<AIChatManager> self(this);
    // A failure that is not the client's own means the message never reached the conversation.
    const auto fail = [self, myEpoch, id = mine.id](const std::exception_ptr& failure) {
        if (!self || !self->isCurrent(myEpoch)) return;
        bool clientOwn = false;
        try {
            std::rethrow_exception(failure);
        } catch (const AIAssistantError&) {
            clientOwn = true;
        } catch (...) {
        }
        // Takes back the message that was shown in advance, found by its id and not by its
        // position. After an AIAssistantError it stays, because the service had already answered
        // it.
        if (!clientOwn) std::erase_if(self->messages_, [&](const ChatMessage& m) { return m.id == id; });
        // No signal here, as showError sends one right after.
        self->phase_ = Phase::idle;
        self->showError(failure);
    };

    account_.currentAccessToken([self, myEpoch, trimmed, fail](AccountSession::TokenResult token) {
        if (!self || !self->isCurrent(myEpoch)) return;
        if (!token) return fail(token.error());
        // Runs before each round, so the phase stays lookingUp until the reply or a failure sets
        // it to idle.
        const auto onLookup = [self, myEpoch] {
            if (self && self->isCurrent(myEpoch)) self->setPhase(Phase::lookingUp);
        };
        AssistantToolRunner tools;
        // Without a runner `tools` stays empty, and a request for lookups ends in the noToolRunner
        // error. With one, the message works on its own copy, so a start that rebuilds toolRunner_
        // does not change lookups under way.
        if (self->toolRunner_)
            // A lookup that comes after the analysis was left must not reach its closed database.
            tools = [self, myEpoch, run = AIAssistantAPI::toolsOf(*self->toolRunner_)](const std::string& name,
                                                                                   const std::string& input) {
                // The refusal is returned as an error output, because an AssistantToolRunner is
                // expected not to throw.
                if (!self || !self->isCurrent(myEpoch)) return AIToolRunner::Output{kLeftAnalysisToolOutput, true};
                return run(name, input);
            };
        // send has checked that there is a conversation, and reset, which clears the id, also
        // raises the epoch tested above, so the id can be read here.
        self->api_.sendMessage(*self->conversationId_, trimmed, *token, std::move(tools), onLookup, self.data(),
                               [self, myEpoch, fail](AIAssistantResult<AssistantReply> answer) {
                                   if (!self || !self->isCurrent(myEpoch)) return;
                                   if (!answer) return fail(answer.error());
                                   ChatMessage& reply = answer->reply;
                                   // Only the newest reply can be confirmed: one with actions
                                   // takes over the mark, and one without actions clears it.
                                   const bool confirmable = reply.actions && !reply.actions->empty();
                                   self->confirmableMessageId_ =
                                       confirmable ? std::optional(reply.id) : std::nullopt;
                                   // The move comes last because the reply's id and actions are
                                   // read just before.
                                   self->messages_.push_back(std::move(reply));
                                   self->remainingCreditUsd_ = answer->remainingCredit;
                                   self->setPhase(Phase::idle);
                               });
    });
}

void AIChatManager::showError(const std::exception_ptr& failure) {
    const std::string locale = AppLanguage::currentLocale();
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        // A used-up allowance gets its own flag beside the text. The service's own detail is
        // preferred, and the built-in text is used when it sent none.
        if (error.kind() == ServiceAPIError::Kind::http && error.status() == 402) {
            isOutOfCredit_ = true;
            errorMessage_ = error.detail() ? *error.detail() : AppLanguage::utf8(kOutOfCreditText, locale);
            emit changed();
            return;
        }
    } catch (...) {
    }
    // Reached by all other failures, including service errors with another status, which leave the
    // handler above without returning. The out-of-credit flag keeps its value.
    errorMessage_ = assistantFailureMessage(failure, locale);
    emit changed();
}

void AIChatManager::setMessages(std::vector<ChatMessage> messages) {
    messages_ = std::move(messages);
    emit changed();
}
// Signals even when the phase stays the same, as in a second lookup round.
void AIChatManager::setPhase(Phase phase) {
    phase_ = phase;
    emit changed();
}
void AIChatManager::setOutOfCredit(bool outOfCredit) {
    isOutOfCredit_ = outOfCredit;
    emit changed();
}
// std::nullopt takes the shown error away.
void AIChatManager::setErrorMessage(std::optional<std::string> message) {
    errorMessage_ = std::move(message);
    emit changed();
}
void AIChatManager::setConfirmableMessageId(std::optional<std::string> messageId) {
    confirmableMessageId_ = std::move(messageId);
    emit changed();
}

} // namespace vantorel
