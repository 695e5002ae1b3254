#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QObject>

#include "assistant/AIToolRunner.h"
#include "engines/assistant/AIAssistantAPI.h"
#include "engines/assistant/ChatMessage.h"
#include "support/Decimal.h"

namespace vantorel {

class AccountSession;
class DatabaseManager;
struct OpenedProject;

// The assistant conversation of one project window: finds the conversation the service keeps for
// the open analysis or opens one grounded in its facts, sends the analyst's messages (the
// service's lookups are answered here by the tool runner) and holds what the chat views show.
//
// Every answer is checked against the generation counter `epoch` that each restart raises, so an
// answer that belongs to an abandoned conversation changes nothing. Main thread only.
class AIChatManager : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, starting, sending, lookingUp };

    struct ActionOutcome {
        enum class Kind { executed, failed, dismissed };
        Kind kind = Kind::dismissed;
        std::string text; // what was done, or why it failed; empty when dismissed
        static ActionOutcome executed(std::string text) { return {Kind::executed, std::move(text)}; }
        static ActionOutcome failed(std::string text) { return {Kind::failed, std::move(text)}; }
        static ActionOutcome dismissed() { return {}; }
        bool operator==(const ActionOutcome&) const = default;
    };

    static constexpr const char* kOutOfCreditText = "This account has used its Vel AI usage for this month.";
    static constexpr const char* kFactsRefreshFailedLog =
        "AI chat: couldn't refresh grounding facts \u2014 answering on the stored snapshot";
    static constexpr const char* kConversationsPath = "v1/ai/conversations";
    static constexpr const char* kChatKind = "chat";
    static constexpr const char* kLeftAnalysisToolOutput = R"({"error":"The analysis is no longer open"})";

    // The application's service address and account session.
    explicit AIChatManager(QObject* parent = nullptr);
    AIChatManager(std::string apiBase, AccountSession& account, QObject* parent = nullptr);

    // Makes sure the conversation of `project` is loaded; costs nothing for the one already loaded.
    // `database` must outlive the manager's use of it (the window's own).
    void start(const OpenedProject& project, DatabaseManager& database);
    // The analysis's database is closing: its conversation is dropped, and nothing under way for
    // it touches that database again.
    void leaveAnalysis();
    // Sends `text` as the next message, once a conversation is loaded and nothing else runs.
    void send(const std::string& text);
    void setOutcome(ActionOutcome outcome, int actionIndex, const std::string& messageId);

    // "<message id upper-case>#<index>".
    static std::string outcomeKey(const std::string& messageId, int actionIndex);

    // What the chat views show; they may change it too.
    const std::vector<ChatMessage>& messages() const { return messages_; }
    const std::optional<Decimal>& remainingCreditUsd() const { return remainingCreditUsd_; }
    Phase phase() const { return phase_; }
    bool isOutOfCredit() const { return isOutOfCredit_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const std::optional<std::string>& confirmableMessageId() const { return confirmableMessageId_; }
    const std::map<std::string, ActionOutcome>& actionOutcomes() const { return actionOutcomes_; }

    // For tests, apart from setPhase: the state a conversation would reach.
    void setMessages(std::vector<ChatMessage> messages);
    void setPhase(Phase phase);
    void setOutOfCredit(bool outOfCredit);
    void setErrorMessage(std::optional<std::string> message);
    void setConfirmableMessageId(std::optional<std::string> messageId);

    const std::optional<std::string>& conversationId() const { return conversationId_; }
    const std::optional<std::string>& loadedProjectId() const { return loadedProjectId_; } // for tests
    int64_t epoch() const { return epoch_; }
    const std::optional<AIToolRunner>& toolRunner() const { return toolRunner_; } // for tests

signals:
    // Any of the shown fields changed.
    void changed();

private:
    struct StartContext;

    void reset();
    void resume(std::shared_ptr<StartContext> start, std::string conversationId,
                std::optional<std::string> storedFingerprint);
    void refreshFactsIfStale(std::shared_ptr<StartContext> start, std::optional<std::string> storedFingerprint);
    void createConversation(std::shared_ptr<StartContext> start);
    void showError(const std::exception_ptr& failure);
    bool isCurrent(int64_t epoch) const { return epoch == epoch_; }

    std::string apiBase_;
    AccountSession& account_;
    AIAssistantAPI api_;

    std::vector<ChatMessage> messages_;
    std::optional<Decimal> remainingCreditUsd_;
    Phase phase_ = Phase::idle;
    bool isOutOfCredit_ = false;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> confirmableMessageId_;
    std::map<std::string, ActionOutcome> actionOutcomes_;

    std::optional<std::string> conversationId_;
    std::optional<std::string> loadedProjectId_;
    int64_t epoch_ = 0;
    std::optional<AIToolRunner> toolRunner_;
};

} // namespace vantorel
