/*
 * Talks to the assistant's web service: builds requests with a bearer token, sends them on a pool
 * thread and brings the checked answer back to the application's thread, where it is decoded and
 * handed to a callback. The simple operations go through exchange, which pairs an answer type with
 * a conversion. Sending a message is a loop instead: sendMessage makes a shared MessageRun, and
 * continueAfter and sendToolRound then call each other, running the requested tools and posting
 * their results, until a reply, a failure or the round limit ends it. The run holds all the loop
 * needs, so the loop does not use the client object again.
 */
#include "engines/assistant/AIAssistantAPI.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrent>

#include "log/DiagnosticLog.h"
#include "engines/assistant/AIAssistantAnswers.h"
#include "engines/assistant/AIAssistantError.h"
#include "support/ServiceResponse.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

using nlohmann::json;

// Ends with a slash because conversationPath appends the id directly; the parts that follow the
// id, such as "/messages", bring their own.
constexpr const char* kConversationsPath = "v1/ai/conversations/";
constexpr const char* kGlossaryPath = "v1/ai/glossary";
constexpr const char* kNoToolRunnerLog = "AI chat has no tool runner — lookups cannot be answered";

// Compact JSON, or nothing when the value holds text that is no valid UTF-8.
std::optional<std::string> compactJson(const json& value) {
    try {
        return value.dump();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// A tool gets a JSON document; a bare string, number or null is none.
std::string toolInput(const AnyJSON& input) {
    // An input of null or 5 reaches the tool as "{}", so a tool can count on an object or an
    // array.
    if (!input.value.is_object() && !input.value.is_array()) return AIAssistantAPI::kUnwritableToolInput;
    // Text that cannot be written as JSON also becomes "{}", so one odd call does not end the
    // whole round.
    return compactJson(json(input)).value_or(AIAssistantAPI::kUnwritableToolInput);
}

// Delivers `failure` on `context`'s thread, as a transfer would.
template <typename T>
void deliverLater(QObject* context, std::function<void(AIAssistantResult<T>)> done, std::exception_ptr failure) {
    // Queued even when the caller is already on the context's thread, so `done` does not run
    // before the operation has returned. Qt drops the call if the context is destroyed first.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), failure] { done(std::unexpected(failure)); }, Qt::QueuedConnection);
}

// The conversation's path, or none after `done` has been handed the failure.
template <typename T>
std::optional<std::string> resolvedPath(const std::string& conversationId, QObject* context,
                                        std::function<void(AIAssistantResult<T>)>& done) {
    try {
        return AIAssistantAPI::conversationPath(conversationId);
    } catch (...) {
        // This moves `done` away, so the caller must return at once when it gets no path. On
        // success `done` is left untouched and can still be moved into the request.
        deliverLater(context, std::move(done), std::current_exception());
        return std::nullopt;
    }
}

// Sends `request` and decodes its answer as `Answer`; `convert` turns that into what the
// operation delivers.
template <typename Answer, typename T, typename Convert>
void exchange(HttpRequest request, QObject* context, std::function<void(AIAssistantResult<T>)> done,
              Convert convert) {
    AIAssistantAPI::transfer(std::move(request), context,
                             [done = std::move(done), convert](AIAssistantResult<std::string> body) {
                                 if (!body) return done(std::unexpected(body.error()));
                                 AIAssistantResult<T> result;
                                 try {
                                     // A default-made result of void already means success, so
                                     // only a throw changes it. The answer is still decoded,
                                     // because a body that cannot be read must fail the operation.
                                     if constexpr (std::is_void_v<T>) {
                                         convert(decodeAssistantAnswer<Answer>(*body));
                                     } else {
                                         result = convert(decodeAssistantAnswer<Answer>(*body));
                                     }
                                 } catch (...) {
                                     result = std::unexpected(std::current_exception());
                                 }
                                 // Called outside the try block, so that an exception from `done`
                                 // itself is not caught above and handed to it a second time as a
                                 // failure.
                                 done(std::move(result));
                             });
}

// One message's exchange with the service: the message, then tool rounds until a reply.
struct MessageRun {
    std::string apiBase;
    std::string path; // the conversation's path
    std::string accessToken;
    // May be empty; continueAfter then ends the run when lookups are asked for.
    AssistantToolRunner tools;
    std::function<void()> onLookup;
    // Becomes null when the caller's object is destroyed, which lets a round stop before it runs
    // tools for nobody.
    QPointer<QObject> context;
    std::function<void(AIAssistantResult<AssistantReply>)> done;
    // Counts tool rounds, not requests: with a limit of 12, one message can lead to 13 requests,
    // the message itself and twelve rounds.
    int roundsLeft = AIAssistantAPI::kMaxToolRounds;
};

// Declared ahead because this function and sendToolRound call each other.
void continueAfter(const std::shared_ptr<MessageRun>& run, MessageSent latest);

// Each result is tied to its call by the call's id. The blocks, the user's text and the round
// number go back as they came, so the client does not count the service's rounds itself.
json toolRoundBody(const MessageRun& run, const PendingTools& pending) {
    auto results = json::array();
    for (const auto& call : pending.calls) {
        // One call at a time, in the service's order: a tool may see what an earlier one did.
        const AIToolRunner::Output output = run.tools(call.name, toolInput(call.input));
        results.push_back({{"tool_use_id", call.id}, {"content", output.json}, {"is_error", output.isError}});
    }
    // Made as an explicit array because a default json value is null; an empty list of blocks thus
    // goes out as [].
    auto blocks = json::array();
    for (const auto& block : pending.assistantBlocks) blocks.push_back(json(block));
    return {{"user_text", pending.userText},
            {"assistant_blocks", std::move(blocks)},
            {"tool_results", std::move(results)},
            {"round_number", pending.roundNumber}};
}

// `pending` belongs to continueAfter's argument and is read only before this returns. The callback
// holds nothing but the shared run, so the reference does not outlive its owner.
void sendToolRound(const std::shared_ptr<MessageRun>& run, const PendingTools& pending) {
    // The callback is optional, and calling an empty std::function would throw. It comes before
    // the round's first tool, so the caller learns of the lookups ahead of the work.
    if (run->onLookup) run->onLookup();
    if (!run->context) return; // the caller went away while the lookups ran
    const json body = toolRoundBody(*run, pending);
    auto request = AIAssistantAPI::makeRequest(run->apiBase, "POST", run->path + "/tool-results", run->accessToken, body);
    AIAssistantAPI::transfer(std::move(request), run->context, [run](AIAssistantResult<std::string> answer) {
        MessageSent latest;
        try {
            // Rethrowing puts a failed transfer on the same path as an unreadable answer, so both
            // are wrapped in one place.
            if (!answer) std::rethrow_exception(answer.error());
            latest = decodeAssistantAnswer<MessageSent>(*answer);
        } catch (...) {
            // The wrapping tells the caller that the message itself was accepted and only a later
            // round failed. AIChatManager::send relies on this to keep the user's message in the
            // chat.
            return run->done(std::unexpected(std::make_exception_ptr(AIAssistantError::afterLookup(std::current_exception()))));
        }
        // Lowered after a round's answer has been decoded. The twelfth answer brings 1 down to 0,
        // and continueAfter then sends no thirteenth round.
        --run->roundsLeft;
        continueAfter(run, std::move(latest));
    });
}

void continueAfter(const std::shared_ptr<MessageRun>& run, MessageSent latest) {
    // Pending calls come before a reply as long as a round can still be sent, so this test must
    // stay ahead of the one for the reply.
    if (latest.pending && run->tools && run->roundsLeft > 0) return sendToolRound(run, *latest.pending);
    // A reply beside pending calls counts only when no further round goes out.
    if (latest.reply) return run->done(AssistantReply{std::move(*latest.reply), latest.remainingCredit});
    // Separates calls that nobody can answer from a run that used up its rounds, because the user
    // is given different advice for each.
    if (latest.pending && !run->tools) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, kNoToolRunnerLog);
        return run->done(std::unexpected(std::make_exception_ptr(AIAssistantError::noToolRunner())));
    }
    // Reached with neither reply nor calls, or when the last allowed round asks for more lookups
    // and brings no reply.
    run->done(std::unexpected(std::make_exception_ptr(AIAssistantError::noAnswer())));
}

} // namespace

AIAssistantAPI::AIAssistantAPI(std::string apiBase) : apiBase_(std::move(apiBase)) {}

AssistantToolRunner AIAssistantAPI::toolsOf(AIToolRunner runner) {
    // The closure owns the runner, and copying the std::function copies the runner with it. The
    // lambda is not mutable, so AIToolRunner::run has to be const.
    return [runner = std::move(runner)](const std::string& name, const std::string& input) {
        return runner.run(name, std::string_view(input));
    };
}

HttpRequest AIAssistantAPI::makeRequest(const std::string& apiBase, const std::string& method, const std::string& path,
                                        const std::string& accessToken, const std::optional<json>& body) {
    HttpRequest request;
    request.method = method;
    request.url = serviceUrl(apiBase, path);
    request.bearerToken = accessToken;
    // Set on each request separately, so a message with three tool rounds makes four requests with
    // a limit of 60 seconds each.
    request.timeout = kRequestTimeout;
    // The content type is added only together with a body; a GET passes std::nullopt and carries
    // neither.
    if (body) {
        if (auto text = compactJson(*body)) {
            request.body = std::move(*text);
            request.headers.emplace_back("Content-Type", "application/json");
        }
    }
    return request;
}

std::string AIAssistantAPI::conversationPath(const std::string& conversationId) {
    if (!isUuidString(conversationId)) throw std::invalid_argument("a conversation id must be a UUID");
    std::string id = conversationId;
    // The cast matters: std::toupper is undefined for negative values, which a plain char can
    // hold.
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return kConversationsPath + id;
}

void AIAssistantAPI::transfer(HttpRequest request, QObject* context,
                              std::function<void(AIAssistantResult<std::string>)> done) {
    // The answer comes back by a queued call on the application and is dropped there when the
    // context has gone meanwhile (a window closed while its request ran); the context lives on the
    // main thread, so that check cannot race its destruction.
    QPointer<QObject> guard(context);
    // The task owns its request and makes its own HttpClient on the pool thread, so it shares no
    // state with the caller.
    QtConcurrent::run([request = std::move(request)] { return HttpClient().send(request); })
        .then(QtFuture::Launch::Sync, [guard, done = std::move(done)](std::expected<HttpResponse, HttpFailure> response) {
            // With Launch::Sync this step usually runs on the pool thread that finished the
            // request. It must therefore not touch the context and only posts the real work to the
            // application's thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done, response = std::move(response)]() mutable {
                    if (!guard) return;
                    // No answer came at all. The exception type lets assistantFailureMessage tell
                    // this apart from a refusal by the service.
                    if (!response)
                        return done(std::unexpected(std::make_exception_ptr(HttpTransportError(response.error()))));
                    try {
                        // A refusal is reported by a throw, which the handler turns into the error
                        // of the result, so `done` has a single way to learn of failures.
                        validateServiceResponse(*response);
                    } catch (...) {
                        return done(std::unexpected(std::current_exception()));
                    }
                    // The body can be moved out because the lambda is mutable and runs once.
                    done(std::move(response->body));
                },
                Qt::QueuedConnection);
        });
}

void AIAssistantAPI::sendMessage(const std::string& conversationId, const std::string& text,
                                 const std::string& accessToken, AssistantToolRunner tools,
                                 std::function<void()> onLookup, QObject* context,
                                 std::function<void(AIAssistantResult<AssistantReply>)> done) const {
    // For an id that is no UUID, `done` is already scheduled with the failure at this point, so
    // nothing may be sent and `done` may not be used again.
    const auto path = resolvedPath(conversationId, context, done);
    if (!path) return;
    // Shared because the callback of each request keeps the run alive while that request is out;
    // the run is freed with the last callback.
    auto run = std::make_shared<MessageRun>();
    run->path = *path;
    run->apiBase = apiBase_;
    // Kept for the later rounds, which all use this same token and do not ask for a new one.
    run->accessToken = accessToken;
    run->tools = std::move(tools);
    run->onLookup = std::move(onLookup);
    run->context = context;
    run->done = std::move(done);
    auto request = makeRequest(apiBase_, "POST", run->path + "/messages", accessToken, json{{"text", text}});
    // The message's own failures reach the caller unchanged; only rounds wrap theirs.
    transfer(std::move(request), context, [run](AIAssistantResult<std::string> answer) {
        MessageSent first;
        try {
            if (!answer) std::rethrow_exception(answer.error());
            first = decodeAssistantAnswer<MessageSent>(*answer);
        } catch (...) {
            return run->done(std::unexpected(std::current_exception()));
        }
        continueAfter(run, std::move(first));
    });
}

void AIAssistantAPI::replaceFacts(const std::string& conversationId, const json& facts,
                                  const std::string& accessToken, QObject* context,
                                  std::function<void(AIAssistantResult<Decimal>)> done) const {
    const auto path = resolvedPath(conversationId, context, done);
    if (!path) return;
    // Moving `done` is allowed here because resolvedPath takes it only when it returns no path.
    exchange<FactsReplaced>(makeRequest(apiBase_, "PATCH", *path + "/facts", accessToken, json{{"context_facts", facts}}),
                            context, std::move(done), [](FactsReplaced answer) { return answer.remainingCredit; });
}

void AIAssistantAPI::fetchConversation(const std::string& conversationId, const std::string& accessToken,
                                       QObject* context,
                                       std::function<void(AIAssistantResult<AssistantConversation>)> done) const {
    const auto path = resolvedPath(conversationId, context, done);
    if (!path) return;
    exchange<ConversationHistory>(makeRequest(apiBase_, "GET", *path, accessToken, std::nullopt), context,
                                  std::move(done), [](ConversationHistory answer) {
                                      return AssistantConversation{std::move(answer.messages), answer.remainingCredit};
                                  });
}

void AIAssistantAPI::fetchGlossary(const std::string& accessToken, QObject* context,
                                   std::function<void(AIAssistantResult<std::string>)> done) const {
    // There is no conversation id to check, so a failure can only come from the transfer or the
    // decoding.
    exchange<GlossaryPayload>(makeRequest(apiBase_, "GET", kGlossaryPath, accessToken, std::nullopt), context,
                              std::move(done), [](GlossaryPayload answer) { return std::move(answer.text); });
}

void AIAssistantAPI::saveGlossary(const std::string& text, const std::string& accessToken, QObject* context,
                                  std::function<void(AIAssistantResult<void>)> done) const {
    // The service answers with the stored text; a 2xx answer without it still fails the save.
    exchange<GlossaryPayload>(makeRequest(apiBase_, "PUT", kGlossaryPath, accessToken, json{{"text", text}}), context,
                              std::move(done), [](GlossaryPayload) {});
}

} // namespace vantorel
