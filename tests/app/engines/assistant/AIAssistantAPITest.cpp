/*
 * Drives the assistant's HTTP client against a scripted server on this machine and checks both
 * ends: what the client hands to its callback, and the requests the server recorded. A test
 * scripts the answers first, starts an operation through await or send, which turn the event loop
 * until the callback has run, and then reads seen(). One message can take several requests,
 * because lookups the service asks for are run by the tool runner and posted back until a reply, a
 * failure or the limit on rounds. The script and the record are shared with the server's threads
 * and guarded by one mutex. Failures arrive as exception pointers, which the helpers rethrow to
 * examine.
 */
#include <deque>
#include <mutex>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ServiceAPIError.h"
#include "engines/assistant/AIAssistantAPI.h"
#include "engines/assistant/AIAssistantError.h"
#include "engines/assistant/WireReading.h"
#include "support/ServiceResponse.h"
#include "core/assistant/AssistantAnalysis.h"
#include "services/AppLanguage.h"
#include "testing/LocalHttpServer.h"

using namespace vantorel;
using nlohmann::json;

namespace {

// Passed in lower case, while the paths below expect it in upper case: the client rewrites the id
// before it goes into a path.
constexpr const char* kConversation = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
constexpr const char* kPath = "/v1/ai/conversations/0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
constexpr const char* kToken = "token-123";

struct Seen {
    std::string method;
    std::string path;
    std::string authorization;
    // Empty when the request had no such header, which is how the tests tell a plain GET from a
    // request with a body.
    std::string contentType;
    std::string body;
};

struct Answer {
    int status;
    // A null body sends the status alone, with no content at all.
    json body;
};

// A message as the service writes it. Only the text varies; a test that needs another role or id
// overwrites those fields.
json reply(const std::string& text) {
    return {{"id", "11111111-2222-4333-8444-555555555555"}, {"role", "assistant"}, {"content", text},
            {"created_at", "2026-03-01T10:00:00.125Z"}};
}

// An answer that asks for lookups. The blocks, the user's text and the round number are there to
// be sent back with the results, so the blocks hold a nested fraction that would show a change on
// the way.
json pendingCalls(json calls, int round) {
    return {{"calls", std::move(calls)},
            {"assistant_blocks", {{{"type", "tool_use"}, {"id", "b1"}, {"input", {{"x", 1.5}}}}}},
            {"user_text", "How many threes?"},
            {"round_number", round}};
}

// The service on 127.0.0.1: every request is recorded and answered from a script, in order;
// past the script's end, the last answer repeats.
class AssistantService {
public:
    AssistantService() {
        const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads while the test's thread may be setting the
            // script or reading the record.
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.path, req.get_header_value("Authorization"),
                             req.get_header_value("Content-Type"), req.body});
            // Takes the next answer but leaves the last one in place. The script must hold at
            // least one answer before a request arrives, since front() on an empty deque is
            // undefined.
            const Answer answer = script_.size() > 1 ? pop() : script_.front();
            res.status = answer.status;
            if (!answer.body.is_null()) res.set_content(answer.body.dump(), "application/json");
        };
        // Matches each path under the prefix, so a request to a wrong path is still recorded and
        // shows up in the path check rather than as a 404.
        const char* pattern = R"(/v1/ai/.*)";
        http_.server().Get(pattern, handle);
        http_.server().Post(pattern, handle);
        http_.server().Put(pattern, handle);
        http_.server().Patch(pattern, handle);
    }

    // Replaces what is left of the script but keeps the record, so after a second script seen()
    // still includes the earlier requests.
    void answer(std::vector<Answer> script) {
        std::lock_guard lock(mutex_);
        script_.assign(script.begin(), script.end());
    }
    // Returns a copy, which the caller can read without the lock while requests go on.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // The returned object is usually a temporary that is gone before the answer arrives, so an
    // operation must not depend on it living that long.
    AIAssistantAPI api() const { return AIAssistantAPI(http_.url("/")); }

private:
    // Called with mutex_ already held. Locking here again would be an error, as std::mutex is not
    // recursive.
    Answer pop() {
        Answer a = script_.front();
        script_.pop_front();
        return a;
    }

    test::LocalHttpServer http_;
    std::mutex mutex_;
    std::deque<Answer> script_;
    std::vector<Seen> seen_;
};

// Runs the event loop until an operation delivers its result.
template <typename T, typename Start>
AIAssistantResult<T> await(Start start) {
    QObject context;
    QEventLoop loop;
    // Empty until the callback has run. A failure is a result as well, so the timeout below
    // concerns only a callback that never comes.
    std::optional<AIAssistantResult<T>> result;
    start(&context, [&](AIAssistantResult<T> r) {
        result = std::move(r);
        loop.quit();
    });
    // Bounds the wait. With the loop as its receiver, the timer does nothing once the loop has
    // gone.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    // The callback may already have run inside start, and a quit() before exec() has no effect, so
    // entering the loop then would wait out the full 30 seconds.
    if (!result) loop.exec();
    if (!result) throw std::runtime_error("no result within 30 s");
    return std::move(*result);
}

struct ToolLog {
    std::vector<std::pair<std::string, std::string>> calls;
    // Counts notices of a lookup round, not single calls: a round of two calls adds one, and so
    // does a round with none.
    int lookups = 0;
};

AIAssistantResult<AssistantReply> send(AssistantService& service, ToolLog* log, bool withTools = true) {
    // Left empty when withTools is false, which is how the client is told that it cannot answer
    // lookups.
    AssistantToolRunner tools;
    if (withTools) {
        tools = [log](const std::string& name, const std::string& input) {
            log->calls.emplace_back(name, input);
            // The count is the number of calls so far, so each result shows its place in the
            // order. The tool named "bad" reports its output as an error.
            return AIToolRunner::Output{R"({"count":)" + std::to_string(log->calls.size()) + "}", name == "bad"};
        };
    }
    return await<AssistantReply>([&](QObject* context, auto done) {
        service.api().sendMessage(kConversation, "How many threes?", kToken, tools, [log] { ++log->lookups; },
                                  context, done);
    });
}

// An exception pointer can be examined only by rethrowing it. Other types give null, so a test can
// assert on the result before reading from it.
const ServiceAPIError* serviceError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        return &error;
    } catch (...) {
        return nullptr;
    }
}

// An exception of another type is not caught here: it leaves the function and fails the test.
AIAssistantError::Kind assistantErrorKind(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AIAssistantError& error) {
        return error.kind();
    }
}

} // namespace

TEST(AIAssistantAPI, AMessageAnsweredDirectlyReturnsTheReplyWithoutLookups) {
    AssistantService service;
    service.answer({{200, {{"reply", reply("Twelve.")}, {"remaining_credit_usd", "4.20"}}}});
    ToolLog log;
    const auto result = send(service, &log);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->reply.content, "Twelve.");
    // The credit travels as text and is compared as a number, so "4.20" equals 4.2.
    EXPECT_EQ(result->remainingCredit, Decimal::fromLeadingNumber("4.2"));
    EXPECT_EQ(log.lookups, 0);
    EXPECT_TRUE(log.calls.empty());

    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, std::string(kPath) + "/messages");
    EXPECT_EQ(seen[0].authorization, "Bearer token-123");
    EXPECT_EQ(seen[0].contentType, "application/json");
    // Compared as raw text, so an added field would fail the test too.
    EXPECT_EQ(seen[0].body, R"({"text":"How many threes?"})");
}

TEST(AIAssistantAPI, LookupsAreAnsweredRoundAfterRoundUntilTheReply) {
    AssistantService service;
    // The second call's input is a bare string instead of an object. The tool is still run and is
    // given "{}".
    const json firstCalls = {{{"id", "c1"}, {"name", "query_moments"}, {"input", {{"category", "3PT"}}}},
                             {{"id", "c2"}, {"name", "bad"}, {"input", "bare text"}}};
    // The message gets two calls, the first round gets a request with no calls, and the second
    // round gets the reply: three requests in all.
    service.answer({{200, {{"pending", pendingCalls(firstCalls, 1)}, {"remaining_credit_usd", "5"}}},
                    {200, {{"pending", pendingCalls(json::array(), 2)}, {"remaining_credit_usd", "5"}}},
                    {200, {{"reply", reply("Seven.")}, {"remaining_credit_usd", "4.95"}}}});
    ToolLog log;
    const auto result = send(service, &log);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->reply.content, "Seven.");
    EXPECT_EQ(result->remainingCredit.toString(), "4.95");
    EXPECT_EQ(log.lookups, 2);
    const std::vector<std::pair<std::string, std::string>> expectedCalls = {
        {"query_moments", R"({"category":"3PT"})"}, {"bad", "{}"}};
    EXPECT_EQ(log.calls, expectedCalls);

    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].path, std::string(kPath) + "/tool-results");
    EXPECT_EQ(seen[1].authorization, "Bearer token-123");
    // The results must name the calls they answer, in order, next to the blocks, text and round
    // number taken from the service's answer. Each content is a string that itself holds JSON,
    // hence the escaped quotes.
    const json round = json::parse(seen[1].body);
    EXPECT_EQ(round["user_text"], "How many threes?");
    EXPECT_EQ(round["round_number"], 1);
    EXPECT_EQ(round["assistant_blocks"], pendingCalls(json::array(), 1)["assistant_blocks"]);
    EXPECT_EQ(round["tool_results"],
              json::parse(R"([{"tool_use_id":"c1","content":"{\"count\":1}","is_error":false},
                              {"tool_use_id":"c2","content":"{\"count\":2}","is_error":true}])"));
    // A round without calls is still answered, with an empty list, or the exchange would stop
    // before the reply.
    const json second = json::parse(seen[2].body);
    EXPECT_EQ(second["tool_results"], json::array());
    EXPECT_EQ(second["round_number"], 2);
}

TEST(AIAssistantAPI, TwelveRoundsAreTheMostAMessageSpends) {
    AssistantService service;
    // The outermost braces make a list of one call; the pair inside them makes the call an object.
    const json call = {{{"id", "c"}, {"name", "list_values"}, {"input", json::object()}}};
    // A single answer repeats without end, so only the client's own limit can stop the exchange.
    service.answer({{200, {{"pending", pendingCalls(call, 1)}, {"remaining_credit_usd", "5"}}}});
    ToolLog log;
    const auto result = send(service, &log);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(assistantErrorKind(result.error()), AIAssistantError::Kind::noAnswer);
    EXPECT_EQ(service.seen().size(), 13u); // the message and twelve rounds, never a thirteenth
    EXPECT_EQ(log.lookups, 12);

    // A twelfth answer that carries a reply beside more calls returns the reply.
    AssistantService lastReplies;
    // The first of the twelve answers the message itself and the other eleven answer rounds 1 to
    // 11. The entry pushed after them therefore meets the twelfth round, the last one allowed.
    std::vector<Answer> script(12, {200, {{"pending", pendingCalls(call, 1)}, {"remaining_credit_usd", "5"}}});
    script.push_back({200, {{"pending", pendingCalls(call, 13)}, {"reply", reply("Done.")}, {"remaining_credit_usd", "1"}}});
    lastReplies.answer(script);
    ToolLog again;
    const auto last = send(lastReplies, &again);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->reply.content, "Done.");
}

TEST(AIAssistantAPI, WithoutAToolRunnerPendingCallsGoUnanswered) {
    AssistantService service;
    const json call = {{{"id", "c"}, {"name", "query_moments"}, {"input", json::object()}}};
    service.answer({{200, {{"pending", pendingCalls(call, 1)}, {"remaining_credit_usd", "5"}}}});
    ToolLog log;
    // With calls pending and nothing to run them, the failure names the missing runner rather than
    // a missing answer, and no lookup is announced.
    auto result = send(service, &log, /*withTools=*/false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(assistantErrorKind(result.error()), AIAssistantError::Kind::noToolRunner);
    EXPECT_EQ(log.lookups, 0);

    // A reply beside the calls is enough: it is returned although the calls cannot be answered.
    service.answer({{200, {{"pending", pendingCalls(call, 1)}, {"reply", reply("Partly.")}, {"remaining_credit_usd", "5"}}}});
    result = send(service, &log, false);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->reply.content, "Partly.");
    // Both sends together made two requests, one message each, so no tool results were posted for
    // either.
    EXPECT_EQ(service.seen().size(), 2u);

    // Neither a reply nor pending calls: readable, but there is nothing to return or to continue
    // with, even with a tool runner.
    service.answer({{200, {{"remaining_credit_usd", "5"}}}});
    result = send(service, &log);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(assistantErrorKind(result.error()), AIAssistantError::Kind::noAnswer);
}

TEST(AIAssistantAPI, RefusalsCarryTheProblemAndARoundsFailureIsWrapped) {
    // The detail is what the user is shown. Where it is missing, a general sentence takes its
    // place, even when there is a title, as in the 500 case; a refusal without a body leaves title
    // and detail unset.
    struct Case {
        Answer answer;
        std::optional<std::string> title;
        std::optional<std::string> detail;
        std::string shown; // the English user-facing text of the failure
    } cases[] = {
        {{402, {{"title", "Payment Required"}, {"detail", "Your Vel AI allowance is spent."}}},
         "Payment Required", "Your Vel AI allowance is spent.", "Your Vel AI allowance is spent."},
        {{402, nullptr}, std::nullopt, std::nullopt, "The web service refused the request."},
        {{500, {{"title", "Server error"}, {"type", "about:blank"}}}, "Server error", std::nullopt,
         "The web service refused the request."},
    };
    for (const auto& c : cases) {
        // On the message request: the refusal itself.
        AssistantService service;
        service.answer({c.answer});
        ToolLog log;
        auto result = send(service, &log);
        ASSERT_FALSE(result.has_value());
        const auto* error = serviceError(result.error());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->status(), c.answer.status);
        EXPECT_EQ(error->title(), c.title);
        EXPECT_EQ(error->detail(), c.detail);

        // On a tool round: inside afterLookup, whose text is the refusal's.
        const json call = {{{"id", "c"}, {"name", "query_moments"}, {"input", json::object()}}};
        // The message succeeds and asks for a lookup, so the refusal meets the tool round that
        // follows.
        service.answer({{200, {{"pending", pendingCalls(call, 1)}, {"remaining_credit_usd", "5"}}}, c.answer});
        result = send(service, &log);
        ASSERT_FALSE(result.has_value());
        try {
            // The wrapper keeps the refusal as its underlying failure, so the status stays
            // readable. Another exception type would escape this handler and fail the test.
            std::rethrow_exception(result.error());
        } catch (const AIAssistantError& failure) {
            EXPECT_EQ(failure.kind(), AIAssistantError::Kind::afterLookup);
            ASSERT_NE(serviceError(failure.underlying()), nullptr);
            EXPECT_EQ(serviceError(failure.underlying())->status(), c.answer.status);
            EXPECT_EQ(failure.message("en"), c.shown);
        }
    }
}

TEST(AIAssistantAPI, AnUnreadableAnswerOrNoServiceFailsTheRequest) {
    AssistantService service;
    service.answer({{200, {{"reply", reply("x")}}}}); // no allowance
    ToolLog log;
    auto result = send(service, &log);
    ASSERT_FALSE(result.has_value());
    // The reply's text is readable here, yet an answer without the remaining credit is rejected as
    // a whole.
    EXPECT_THROW(std::rethrow_exception(result.error()), AIAssistantDecodingError);

    // Nothing is expected to listen on port 1, so the connection itself fails. That is reported as
    // a transport failure, distinct from an unreadable answer.
    const AIAssistantAPI nobody("http://127.0.0.1:1/");
    const auto fetched = await<std::string>(
        [&](QObject* context, auto done) { nobody.fetchGlossary(kToken, context, done); });
    ASSERT_FALSE(fetched.has_value());
    EXPECT_THROW(std::rethrow_exception(fetched.error()), HttpTransportError);
}

TEST(AIAssistantAPI, FactsArePatchedIntoTheConversation) {
    AssistantService service;
    service.answer({{200, {{"remaining_credit_usd", "9.99"}}}});
    // Nested objects, a number and a null, all of which must arrive unchanged; the null must not
    // be dropped.
    const json facts = {{"analysis", {{"name", "Season"}}}, {"games", {{"G1", {{"moments", 12}}}}}, {"totals", nullptr}};
    const auto credit = await<Decimal>(
        [&](QObject* context, auto done) { service.api().replaceFacts(kConversation, facts, kToken, context, done); });
    ASSERT_TRUE(credit.has_value());
    EXPECT_EQ(credit->toString(), "9.99");
    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PATCH");
    EXPECT_EQ(seen[0].path, std::string(kPath) + "/facts");
    EXPECT_EQ(seen[0].contentType, "application/json");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(json::parse(seen[0].body), (json{{"context_facts", facts}}));
}

TEST(AIAssistantAPI, AConversationIsFetchedWithAPlainGet) {
    AssistantService service;
    // Made from a reply by changing role and id, so the two messages differ in sender and identity
    // but share a time.
    json user = reply("How many?");
    user["role"] = "user";
    user["id"] = "99999999-2222-4333-8444-555555555555";
    service.answer({{200, {{"messages", {user, reply("Twelve.")}}, {"remaining_credit_usd", "0.5"}}}});
    const auto conversation = await<AssistantConversation>(
        [&](QObject* context, auto done) { service.api().fetchConversation(kConversation, kToken, context, done); });
    ASSERT_TRUE(conversation.has_value());
    ASSERT_EQ(conversation->messages.size(), 2u);
    EXPECT_TRUE(conversation->messages[0].isFromUser());
    EXPECT_EQ(conversation->messages[1].content, "Twelve.");
    EXPECT_EQ(conversation->remainingCredit.toString(), "0.5");
    const auto seen = service.seen();
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, kPath);
    EXPECT_EQ(seen[0].contentType, "");
    EXPECT_EQ(seen[0].body, "");

    // A conversation that the service does not have comes back as the service's refusal with its
    // status, not as an empty conversation.
    service.answer({{404, {{"title", "Not Found"}}}});
    const auto gone = await<AssistantConversation>(
        [&](QObject* context, auto done) { service.api().fetchConversation(kConversation, kToken, context, done); });
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(serviceError(gone.error())->status(), 404);
}

TEST(AIAssistantAPI, TheGlossaryIsReadAndSaved) {
    AssistantService service;
    service.answer({{200, {{"text", "PnR = pick and roll"}}}});
    const auto text = await<std::string>(
        [&](QObject* context, auto done) { service.api().fetchGlossary(kToken, context, done); });
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "PnR = pick and roll");

    // Empty text is a valid glossary: it is sent as "" and its echo counts as success.
    service.answer({{200, {{"text", ""}}}});
    const auto saved = await<void>(
        [&](QObject* context, auto done) { service.api().saveGlossary("", kToken, context, done); });
    EXPECT_TRUE(saved.has_value());

    // Status 200 is not enough for a save. The answer must carry the text, and one without it
    // fails as unreadable.
    service.answer({{200, {{"stored", true}}}});
    const auto unreadable = await<void>(
        [&](QObject* context, auto done) { service.api().saveGlossary("x", kToken, context, done); });
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_THROW(std::rethrow_exception(unreadable.error()), AIAssistantDecodingError);

    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/v1/ai/glossary");
    EXPECT_EQ(seen[0].contentType, "");
    EXPECT_EQ(seen[1].method, "PUT");
    EXPECT_EQ(seen[1].body, R"({"text":""})");
    EXPECT_EQ(seen[1].authorization, "Bearer token-123");
}

TEST(AIAssistantAPI, AnAnswerForAContextThatHasGoneIsDropped) {
    AssistantService service;
    service.answer({{200, {{"text", "PnR"}}}});
    bool delivered = false;
    // Held by pointer so that it can be destroyed while the request is still under way.
    auto context = std::make_unique<QObject>();
    service.api().fetchGlossary(kToken, context.get(), [&](AIAssistantResult<std::string>) { delivered = true; });
    context.reset(); // the window closed while its request ran
    QElapsedTimer waited;
    waited.start();
    while (service.seen().empty() && waited.elapsed() < 10'000) QTest::qWait(10);
    // The request's thread has queued its answer, and the queue has been handled.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
    // Without this, a delivery still waiting in the queue would leave the flag false, and the test
    // would pass without having shown anything.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

TEST(AIAssistantAPI, AConversationIdThatIsNoUuidNeverReachesAPath) {
    // No answer is scripted, because no request may arrive.
    AssistantService service;
    const auto result = await<Decimal>([&](QObject* context, auto done) {
        // Put into a path as it stands, this would climb out of the conversations and name the
        // glossary. The refusal comes through the callback like other failures; it is not thrown
        // from the call.
        service.api().replaceFacts("../glossary", json::object(), kToken, context, done);
    });
    ASSERT_FALSE(result.has_value());
    EXPECT_THROW(std::rethrow_exception(result.error()), std::invalid_argument);
    EXPECT_TRUE(service.seen().empty());
}

TEST(AIAssistantError, SaysWhyInTheChosenLanguage) {
    EXPECT_EQ(AppLanguage::message(AIAssistantError::noAnswer(), "fr"),
              "Il a fallu plus de recherches qu'un seul tour n'en permet — essayez de poser la question en plusieurs "
              "parties.");
    EXPECT_EQ(AIAssistantError::noToolRunner().message("es"),
              "El asistente no pudo acceder a los datos de este análisis. Vuelve a abrir el chat e inténtalo de nuevo.");
    // A failure after a lookup speaks for its cause: the user reads the translated text for a lost
    // connection, not one about lookups.
    const auto offline = AIAssistantError::afterLookup(
        std::make_exception_ptr(HttpTransportError(HttpFailure{HttpFailure::Kind::connection, "refused"})));
    EXPECT_EQ(offline.message("es"), "No se pudo contactar con el servicio web. Comprueba la conexión e inténtalo de nuevo.");
    EXPECT_EQ(std::string(offline.what()), "refused"); // the log gets the English cause
}

// The analysis's own tool runner answers the lookups from its database.
class AIAssistantAPIOverAnAnalysis : public test::AssistantAnalysisTest {};

TEST_F(AIAssistantAPIOverAnAnalysis, LookupsAreAnsweredFromTheAnalysisDatabase) {
    AssistantService service;
    // "any_of" is a bare string rather than a list and still works as a filter, matching two of
    // the four moments in scope. The second call names a tool that the runner does not have.
    const json calls = {
        {{"id", "q"}, {"name", "query_moments"}, {"input", {{"where", {{{"column", "Result"}, {"any_of", "made"}}}}}}},
        {{"id", "u"}, {"name", "shot_chart"}, {"input", json::object()}}};
    service.answer({{200, {{"pending", pendingCalls(calls, 1)}, {"remaining_credit_usd", "5"}}},
                    {200, {{"reply", reply("Two were made.")}, {"remaining_credit_usd", "4.9"}}}});
    const auto result = await<AssistantReply>([&](QObject* context, auto done) {
        // The lookup callback is left empty here, so the client has to run a round without one.
        service.api().sendMessage(kConversation, "How many were made?", kToken,
                                  AIAssistantAPI::toolsOf(AIToolRunner{"PA", db(), std::nullopt}), {}, context, done);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->reply.content, "Two were made.");
    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 2u);
    const json results = json::parse(seen[1].body)["tool_results"];
    // Compared as text, so the order of the keys counts too.
    EXPECT_EQ(results[0]["content"], R"({"matched_moments":2,"scope":{"games":["Final","Opener"],"moments_in_scope":4}})");
    EXPECT_EQ(results[0]["is_error"], false);
    // An unknown tool does not end the exchange. The error goes back as that call's content,
    // marked as an error and listing the tools there are, and the reply still follows.
    EXPECT_EQ(json::parse(results[1]["content"].get<std::string>())["error"],
              R"(Unknown tool "shot_chart". This app supports: query_moments, list_values.)");
    EXPECT_EQ(results[1]["is_error"], true);
}
