#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assistant/VelAIClient.h"
#include "assistant/VelAIConversation.h"
#include "assistant/VelAIProblem.h"
#include "assistant/VelAIThreads.h"
#include "support/Date.h"

namespace vantorel {

class DatabaseManager;

// The assistant's written report on a selection of a project's games: shows the one stored for
// the selection, has the service write a new one from the selection's facts and stores it, and
// reports a problem with the text. Lives on the main thread like VelAIConversation, publishes
// through its observers and never throws.
class VelAIReport {
public:
    enum class Published { markdown, generatedAt, isWriting, problem, remainingCredit };
    using Observer = std::function<void(Published)>;

    struct Source {
        std::string conversationId;
        std::string messageId;
    };

    VelAIReport(std::string projectId, std::string projectName, DatabaseManager& database, VelAIClient client,
                VelAIConversation::AccessToken accessToken, VelAIConversation::PlayerNames playerNames,
                VelAIThreads threads);
    VelAIReport(const VelAIReport&) = delete;
    VelAIReport& operator=(const VelAIReport&) = delete;

    void observe(Observer observer);

    // Shows the stored report of the selection (any order of the same ids finds it).
    void load(const std::vector<std::string>& gameIds);
    // Writes a new report; ignored while one is being written. `done` runs when it has ended.
    void write(const std::vector<std::string>& gameIds, std::function<void()> done = {});
    // Reports a problem with the shown report; false without one or when it did not reach the service.
    void report(const std::string& reason, std::function<void(bool)> done = {});

    const std::optional<std::string>& markdown() const { return markdown_; }
    const std::optional<Date>& generatedAt() const { return generatedAt_; }
    bool isWriting() const { return isWriting_; }
    const std::optional<VelAIProblem>& problem() const { return problem_; }
    const std::optional<Decimal>& remainingCredit() const { return remainingCredit_; }
    const std::optional<Source>& source() const { return source_; }
    const std::string& projectId() const { return projectId_; }

private:
    void changed(Published what);
    void finishWriting(std::optional<VelAIProblem> problem);

    std::string projectId_;
    std::string projectName_;
    DatabaseManager& database_;
    VelAIConversation::AccessToken accessToken_;
    VelAIConversation::PlayerNames playerNames_;
    VelAIThreads threads_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    VelAIClient client_;
    std::vector<Observer> observers_;

    std::optional<std::string> markdown_;
    std::optional<Date> generatedAt_;
    bool isWriting_ = false;
    std::optional<VelAIProblem> problem_;
    std::optional<Decimal> remainingCredit_;
    std::optional<Source> source_;
    std::vector<std::string> shownGameIds_;
};

} // namespace vantorel
