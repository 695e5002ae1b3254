#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assistant/VelAIActionOutcome.h"
#include "assistant/VelAIClient.h"
#include "assistant/VelAIGameFacts.h"
#include "assistant/VelAIMessage.h"
#include "assistant/VelAIProblem.h"
#include "assistant/VelAIThreads.h"

namespace vantorel {

class DatabaseManager;

// One chat between the user and the assistant service about one project: opens it with the
// project's facts or resumes the one stored for the project, sends the user's messages (the
// service's lookups answered by the project's tool runner) and holds what a chat shows.
//
// Lives on the main thread. Requests run in the background and every change of state happens on
// the main thread, after which the registered observers hear which property changed. Nothing
// throws: a failure ends in `problem()` or in a false or `refused` result. An operation still
// running when the object goes away delivers nothing.
class VelAIConversation {
public:
    enum class Phase { idle, starting, sending, lookingUp };
    enum class Sent { answered, refused, failedAfterKeeping };
    enum class Published { messages, remainingCredit, phase, problem, confirmableMessageId, outcomes, ratings };

    using Observer = std::function<void(Published)>;
    // The bearer token; called off the main thread once per operation that reaches the service,
    // and throws (ServiceAPIError::signedOut, say) when there is none.
    using AccessToken = std::function<std::string()>;
    // Player display names by lower-cased id; called on the main thread whenever facts are built
    // and once per sent message.
    using PlayerNames = std::function<VelAIGameFacts::PlayerNames()>;

    VelAIConversation(std::string projectId, std::string projectName, DatabaseManager& database, VelAIClient client,
                      AccessToken accessToken, PlayerNames playerNames, VelAIThreads threads);
    VelAIConversation(const VelAIConversation&) = delete;
    VelAIConversation& operator=(const VelAIConversation&) = delete;

    void observe(Observer observer);

    // Opens or resumes the conversation; `done` runs when it has, or has failed.
    void start(std::function<void()> done = {});
    void send(const std::string& text, std::function<void(Sent)> done = {});
    void rate(bool up, const std::string& messageId, std::function<void(bool)> done = {});
    void report(const std::string& messageId, const std::string& reason, std::function<void(bool)> done = {});
    void setOutcome(VelAIActionOutcome outcome, const std::string& messageId, int actionIndex);
    void clearProblem();

    // "<upper-case message id>#<index>".
    static std::string outcomeKey(const std::string& messageId, int actionIndex);

    const std::vector<VelAIMessage>& messages() const { return messages_; }
    const std::optional<Decimal>& remainingCredit() const { return remainingCredit_; }
    Phase phase() const { return phase_; }
    const std::optional<VelAIProblem>& problem() const { return problem_; }
    const std::optional<std::string>& confirmableMessageId() const { return confirmableMessageId_; }
    const std::map<std::string, VelAIActionOutcome>& outcomes() const { return outcomes_; }
    const std::map<std::string, bool>& ratings() const { return ratings_; }
    const std::optional<std::string>& conversationId() const { return conversationId_; }
    const std::string& projectId() const { return projectId_; }

private:
    struct FactsToSend {
        std::string facts;
        std::string fingerprint;
    };
    // What background work holds: copies, and the object itself only inside main-thread hops,
    // which run while it lives.
    struct Context {
        VelAIConversation* self;
        std::weak_ptr<const void> life;
        VelAIClient client;
        AccessToken accessToken;
        VelAIThreads threads;
        std::string projectId;
        // Queues `task` on the main thread, where it runs while the object lives.
        void later(std::function<void()> task) const;
        // Runs `task` on the main thread and waits; throws VelAIThreads::Gone once the object is gone.
        void onMain(const std::function<void()>& task) const;
    };

    Context context();
    void changed(Published what);
    void setPhase(Phase phase);
    void setProblem(std::optional<VelAIProblem> problem);
    // Main thread. Throws VelAIProjectFacts::Failure.
    FactsToSend buildFacts();
    // Main thread: the fingerprint of all the project's games now.
    std::string currentFingerprint();

    static void openOrResume(const Context& context, const std::string& token);
    static void refreshFactsIfStale(const Context& context, const std::string& conversationId, const std::string& token);

    std::string projectId_;
    std::string projectName_;
    DatabaseManager& database_;
    AccessToken accessToken_;
    PlayerNames playerNames_;
    VelAIThreads threads_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    VelAIClient client_; // its main hop ends with this object
    std::vector<Observer> observers_;

    std::vector<VelAIMessage> messages_;
    std::optional<Decimal> remainingCredit_;
    Phase phase_ = Phase::idle;
    std::optional<VelAIProblem> problem_;
    std::optional<std::string> confirmableMessageId_;
    std::map<std::string, VelAIActionOutcome> outcomes_;
    std::map<std::string, bool> ratings_;
    std::optional<std::string> conversationId_;
};

} // namespace vantorel
