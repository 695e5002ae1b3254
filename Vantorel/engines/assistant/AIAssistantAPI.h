#pragma once

#include <chrono>
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assistant/AIToolRunner.h"
#include "engines/assistant/ChatMessage.h"
#include "support/Decimal.h"
#include "support/HttpClient.h"

class QObject;

namespace vantorel {

// Runs one tool call by its name with its arguments as JSON text; never fails. The application
// passes toolsOf(the analysis's AIToolRunner).
using AssistantToolRunner = std::function<AIToolRunner::Output(const std::string& name, const std::string& input)>;

template <typename T>
using AIAssistantResult = std::expected<T, std::exception_ptr>;

struct AssistantReply {
    ChatMessage reply;
    Decimal remainingCredit;
};

struct AssistantConversation {
    std::vector<ChatMessage> messages;
    Decimal remainingCredit;
};

// The client of the maker's assistant web service. Stateless: each operation sends its request
// off the calling thread, then checks and decodes the answer and calls `done` on `context`'s
// thread (the main thread for every caller); nothing is delivered once `context` is gone. The
// caller passes the account's access token; the client never keeps it.
//
// Failures arrive as the error of the result: HttpTransportError without an answer,
// ServiceAPIError for a refused request, AIAssistantDecodingError for an unreadable answer, and
// AIAssistantError where sendMessage gives up for reasons of its own.
//
// What the service offers under its base address, each answered with a JSON object or refused
// with a status outside 2xx and an optional problem body ("title", "detail"; 402: the month's
// allowance is used up):
//   POST  v1/ai/conversations              "project_id", "context_facts", "kind" → ConversationCreated
//   GET   v1/ai/conversations/<ID>                                             → ConversationHistory (404: gone)
//   PATCH v1/ai/conversations/<ID>/facts   "context_facts"                     → FactsReplaced
//   POST  v1/ai/conversations/<ID>/messages "text"                             → MessageSent
//   POST  v1/ai/conversations/<ID>/tool-results  the pending turn and results  → MessageSent
//   GET / PUT v1/ai/glossary               "text"                              → GlossaryPayload
class AIAssistantAPI {
public:
    static constexpr std::chrono::seconds kRequestTimeout{60};
    static constexpr int kMaxToolRounds = 12;
    // The arguments a tool gets when a call's input is no JSON document.
    static constexpr const char* kUnwritableToolInput = "{}";

    // `apiBase` is the service's base address; the application passes WebEndpoints::apiBase().
    explicit AIAssistantAPI(std::string apiBase);

    // Sends the message, answers the assistant's lookups with `tools` round after round (at most
    // kMaxToolRounds) and delivers its reply. `onLookup`, when given, runs before every round.
    void sendMessage(const std::string& conversationId, const std::string& text, const std::string& accessToken,
                     AssistantToolRunner tools, std::function<void()> onLookup, QObject* context,
                     std::function<void(AIAssistantResult<AssistantReply>)> done) const;

    // Replaces the conversation's context facts (a JSON object); delivers the remaining allowance.
    void replaceFacts(const std::string& conversationId, const nlohmann::json& facts, const std::string& accessToken,
                      QObject* context, std::function<void(AIAssistantResult<Decimal>)> done) const;

    void fetchConversation(const std::string& conversationId, const std::string& accessToken, QObject* context,
                           std::function<void(AIAssistantResult<AssistantConversation>)> done) const;

    void fetchGlossary(const std::string& accessToken, QObject* context,
                       std::function<void(AIAssistantResult<std::string>)> done) const;
    void saveGlossary(const std::string& text, const std::string& accessToken, QObject* context,
                      std::function<void(AIAssistantResult<void>)> done) const;

    // The tool runner of one analysis as the lookups' answerer.
    static AssistantToolRunner toolsOf(AIToolRunner runner);

    // A request of the service's conventions: `path` under the base, the bearer token, the time
    // limit, and a compact JSON body with its content type when there is one.
    static HttpRequest makeRequest(const std::string& apiBase, const std::string& method, const std::string& path,
                                   const std::string& accessToken, const std::optional<nlohmann::json>& body);
    // "v1/ai/conversations/<ID>" with the id upper-cased; throws std::invalid_argument for
    // anything but a UUID, so that no text can reshape the path.
    static std::string conversationPath(const std::string& conversationId);

    // Sends `request` off the calling thread and hands the checked answer body, or the failure,
    // to `done` on `context`'s thread.
    static void transfer(HttpRequest request, QObject* context,
                         std::function<void(AIAssistantResult<std::string>)> done);

private:
    std::string apiBase_;
};

} // namespace vantorel
