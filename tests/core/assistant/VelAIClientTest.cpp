/*
 * Drives the assistant client against a scripted HTTP service and checks both what it sends and
 * how it reads the answers. A test scripts answers for a route, calls the client and then inspects
 * the recorded requests. Sending a message is the longest path: the first answer may ask for
 * tools, which are run on the seeded database and posted back in rounds until a reply arrives or
 * the round limit is reached. Scripts and recorded requests are separate state, as forget() drops
 * the requests while the scripted answers stay in force.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AssistantAnalysis.h"
#include "assistant/AIToolRunner.h"
#include "assistant/VelAIClient.h"
#include "assistant/VelAIDecodingError.h"
#include "support/ServiceAPIError.h"
#include "testing/ScriptedAssistantService.h"

namespace vantorel::test {
namespace {

using nlohmann::json;
using Answer = ScriptedAssistantService::Answer;

// Written in lower case, so the tests can tell that the client sends and returns ids in upper
// case.
constexpr const char* kConversation = "a1b2c3d4-0000-4000-8000-00000000000a";
constexpr const char* kToken = "tok-1";

json reply(const std::string& content = "Answer") {
    return {{"id", "0f0f0f0f-1111-4222-8333-444455556666"},
            {"role", "assistant"},
            {"content", content},
            {"created_at", "2026-03-01T10:00:00.125Z"}};
}

// Builds the part of an answer that asks for tools. The client must hand the blocks, the user text
// and the round number back with the results, so they have recognisable values here.
json pendingWith(json calls) {
    return {{"calls", std::move(calls)},
            {"assistant_blocks", json::array({{{"type", "tool_use"}, {"id", "b1"}}})},
            {"user_text", "How many?"},
            {"round_number", 1}};
}

class VelAIClientTest : public AssistantAnalysisTest {
protected:
    // The service must be declared before the client, which takes its base address on
    // construction.
    ScriptedAssistantService service_;
    VelAIClient client_{service_.base()};
    // Routes are scripted and counted with <ID> in place of the conversation id, while the
    // recorded path keeps the real one.
    std::string messagesRoute_ = "POST /v1/ai/conversations/<ID>/messages";
    std::string roundsRoute_ = "POST /v1/ai/conversations/<ID>/tool-results";

    AIToolRunner tools() { return AIToolRunner{"PA", db(), std::nullopt}; }

    size_t count(const std::string& route) {
        size_t n = 0;
        for (const auto& seen : service_.routes()) n += seen == route;
        return n;
    }
};

TEST_F(VelAIClientTest, ReadsTheCreditFromTextOrNumberAndNothingElse) {
    struct Case {
        json credit;
        std::optional<std::string> expected;
    };
    // Credit is optional information: null, a boolean, an object or text that is not entirely a
    // number reads as no credit, without failing the call. "12.50" comes back as "12.5" because
    // the value is parsed and written again.
    const Case cases[] = {{"12.50", "12.5"}, {3.25, "3.25"}, {nullptr, std::nullopt}, {true, std::nullopt},
                          {json::object(), std::nullopt}, {"12 dollars", std::nullopt}, {"-0.5", "-0.5"}};
    for (const auto& c : cases) {
        service_.on("POST /v1/ai/conversations", {{200, {{"conversation_id", kConversation}, {"remaining_credit_usd", c.credit}}}});
        const auto opened = client_.open("PA", "{}", VelAIClient::Kind::chat, kToken);
        ASSERT_EQ(opened.remainingCredit.has_value(), c.expected.has_value()) << c.credit.dump();
        if (c.expected) EXPECT_EQ(opened.remainingCredit->toString(), *c.expected);
        EXPECT_EQ(opened.conversationId, "A1B2C3D4-0000-4000-8000-00000000000A");
        EXPECT_FALSE(opened.reply);
    }
    // A null credit is accepted, but leaving the key out altogether is a decoding error.
    service_.on("POST /v1/ai/conversations", {{200, {{"conversation_id", kConversation}}}});
    EXPECT_THROW(client_.open("PA", "{}", VelAIClient::Kind::chat, kToken), VelAIDecodingError);
}

TEST_F(VelAIClientTest, SendsOnlyFactsThatAreAnObjectOrAnArray) {
    service_.on("POST /v1/ai/conversations", {{200, {{"conversation_id", kConversation}, {"remaining_credit_usd", nullptr}}}});
    for (const char* facts : {"{}", "[]"}) {
        // Clearing the record in each pass makes the size check below count one request per call.
        service_.forget();
        client_.open("PA", facts, VelAIClient::Kind::report, kToken);
        const auto seen = service_.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].body, json({{"project_id", "PA"}, {"context_facts", json::parse(facts)}, {"kind", "report"}}));
        EXPECT_EQ(seen[0].authorization, "Bearer tok-1");
        EXPECT_EQ(seen[0].contentType, "application/json");
    }
    service_.forget();
    // The first two are valid JSON but neither object nor array, and the third does not parse. All
    // are refused before anything is sent, which the empty record at the end confirms.
    for (const char* facts : {"5", "\"x\"", "not json"}) {
        EXPECT_THROW(client_.open("PA", facts, VelAIClient::Kind::chat, kToken), VelAIDecodingError) << facts;
        EXPECT_THROW(client_.updateFacts(kConversation, facts, kToken), VelAIDecodingError) << facts;
    }
    EXPECT_TRUE(service_.seen().empty());
}

TEST_F(VelAIClientTest, WritesIdsUpperCaseAndSendsNoContentTypeWithoutABody) {
    service_.on("GET /v1/ai/conversations/<ID>",
                {{200, {{"messages", json::array({reply()})}, {"remaining_credit_usd", "4"}}}});
    const auto history = client_.history(kConversation, kToken);
    ASSERT_EQ(history.messages.size(), 1u);
    EXPECT_EQ(history.remainingCredit->toString(), "4");
    service_.on("POST /v1/ai/feedback", {{204, nullptr}});
    client_.rate(false, kConversation, "0f0f0f0f-1111-4222-8333-444455556666", kToken);

    const auto seen = service_.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/v1/ai/conversations/A1B2C3D4-0000-4000-8000-00000000000A");
    // A GET has no body, so the header is absent and recorded as empty text.
    EXPECT_EQ(seen[0].contentType, "");
    EXPECT_EQ(seen[1].body, json({{"kind", "down"},
                                  {"conversation_id", "A1B2C3D4-0000-4000-8000-00000000000A"},
                                  {"message_id", "0F0F0F0F-1111-4222-8333-444455556666"}}));
    // The id becomes part of the path, so text like this has to be refused as an argument instead
    // of leading to another route.
    EXPECT_THROW(client_.history("../glossary", kToken), std::invalid_argument);
}

TEST_F(VelAIClientTest, FeedbackAcceptsAnEmptyOrJsonAnswerOnly) {
    // The answers are used up in order, one per call: an empty 204, a JSON object, then HTML. The
    // last one fails although its status is 200, so a good status alone is not enough.
    service_.on("POST /v1/ai/feedback", {{204, nullptr}, {200, json::object()}, {200, nullptr, 0, "<html>"}});
    EXPECT_NO_THROW(client_.rate(true, kConversation, kConversation, kToken));
    EXPECT_NO_THROW(client_.report(VelAIClient::Excerpt{"text"}, "wrong", kToken));
    EXPECT_THROW(client_.report(VelAIClient::Excerpt{"text"}, "wrong", kToken), VelAIDecodingError);
}

TEST_F(VelAIClientTest, CutsTheReasonAndExcerptByUnicodeScalars) {
    service_.on("POST /v1/ai/feedback", {{204, nullptr}});
    // "é" written as e and a combining accent is two scalars, three bytes.
    std::string reason;
    // This makes 1500 scalars, and the expected 500 pairs are the first 1000. Counting bytes would
    // keep fewer pairs, and counting visible characters would keep all 750.
    for (int i = 0; i < 750; ++i) reason += "e\u0301";
    std::string excerpt(3999, 'x');
    // The excerpt has 4001 scalars and is cut to 4000, which keeps one accented letter whole. A
    // cut at 4000 bytes would split that letter, since it takes two.
    excerpt += "\u00e9\u00e9";
    client_.report(VelAIClient::Excerpt{excerpt}, reason, kToken);
    client_.report(VelAIClient::StoredAnswer{kConversation, kConversation}, "short", kToken);

    const auto seen = service_.seen();
    ASSERT_EQ(seen.size(), 2u);
    std::string expectedReason;
    for (int i = 0; i < 500; ++i) expectedReason += "e\u0301";
    EXPECT_EQ(seen[0].body["reason"], expectedReason);
    EXPECT_EQ(seen[0].body["content_excerpt"], std::string(3999, 'x') + "\u00e9");
    // An excerpt is sent without ids, while a stored answer is named by its two ids and sends no
    // excerpt.
    EXPECT_FALSE(seen[0].body.contains("conversation_id"));
    EXPECT_EQ(seen[1].body, json({{"kind", "report"},
                                  {"reason", "short"},
                                  {"conversation_id", "A1B2C3D4-0000-4000-8000-00000000000A"},
                                  {"message_id", "A1B2C3D4-0000-4000-8000-00000000000A"}}));
}

TEST_F(VelAIClientTest, ARefusalCarriesTheStatusAndTheProblemBody) {
    struct Case {
        Answer answer;
        std::optional<std::string> title;
        std::optional<std::string> detail;
    };
    // Title and detail are optional on their own. The last body is not JSON, and the failure still
    // has to carry the status instead of turning into a decoding error.
    const Case cases[] = {{{404, {{"title", "Gone"}}}, "Gone", std::nullopt},
                          {{402, {{"title", "Payment"}, {"detail", "Allowance used"}}}, "Payment", "Allowance used"},
                          {{500, nullptr, 0, "oops"}, std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        service_.on("GET /v1/ai/conversations/<ID>", {c.answer});
        try {
            client_.history(kConversation, kToken);
            ADD_FAILURE() << "no failure for " << c.answer.status;
        } catch (const ServiceAPIError& error) {
            EXPECT_EQ(error.kind(), ServiceAPIError::Kind::http);
            EXPECT_EQ(error.status(), c.answer.status);
            EXPECT_EQ(error.title(), c.title);
            EXPECT_EQ(error.detail(), c.detail);
        }
    }
    EXPECT_EQ(count("GET /v1/ai/conversations/<ID>"), 3u); // nothing retried
}

TEST_F(VelAIClientTest, AReplyWithoutToolsEndsTheMessage) {
    const auto runner = tools();
    // The first answer holds both a reply and a pending part, and the reply wins. The second has
    // just the pending part, which needs a runner even though its call list is empty. The third
    // has neither.
    service_.on(messagesRoute_, {{200, {{"reply", reply("Both")}, {"pending", pendingWith(json::array())},
                                        {"remaining_credit_usd", "1.5"}}},
                                 {200, {{"pending", pendingWith(json::array())}, {"remaining_credit_usd", nullptr}}},
                                 {200, {{"remaining_credit_usd", nullptr}}}});
    const auto replied = client_.sendMessage(kConversation, "Hi", kToken, nullptr, {});
    EXPECT_EQ(replied.reply.content, "Both");
    EXPECT_EQ(replied.remainingCredit->toString(), "1.5");
    const auto failureOf = [&](const AIToolRunner* tools) {
        try {
            client_.sendMessage(kConversation, "Hi", kToken, tools, {});
        } catch (const VelAIClient::Failure& failure) {
            return failure.kind();
        }
        // Reached when nothing was thrown. Neither check below expects this kind, so a call that
        // succeeds shows up as a mismatch.
        return VelAIClient::Failure::Kind::afterLookup;
    };
    EXPECT_EQ(failureOf(nullptr), VelAIClient::Failure::Kind::noToolRunner);
    EXPECT_EQ(failureOf(&runner), VelAIClient::Failure::Kind::noAnswer);
    EXPECT_EQ(count(roundsRoute_), 0u);
}

TEST_F(VelAIClientTest, RunsAtMostTwelveToolRoundsWithALookupBeforeEach) {
    // One call names a known tool and the other an unknown one, so a round carries a good result
    // beside a failed one.
    const json calls = json::array({{{"id", "c1"}, {"name", "query_moments"}, {"input", json::object()}},
                                    {{"id", "c2"}, {"name", "no_such_tool"}, {"input", nullptr}}});
    const json asking = {{"pending", pendingWith(calls)}, {"remaining_credit_usd", nullptr}};
    service_.on(messagesRoute_, {{200, asking}});
    // A single scripted answer serves repeated requests, so the service goes on asking for tools
    // and the client has to stop by itself.
    service_.on(roundsRoute_, {{200, asking}});
    const auto runner = tools();
    int lookups = 0;
    EXPECT_THROW(client_.sendMessage(kConversation, "Hi", kToken, &runner, [&] { ++lookups; }), VelAIClient::Failure);
    // The callback runs once per round, and after the twelfth round the client gives up with a
    // failure.
    EXPECT_EQ(lookups, 12);
    EXPECT_EQ(count(roundsRoute_), 12u);

    const auto seen = service_.seen();
    const auto& round = seen.back().body;
    EXPECT_EQ(round["user_text"], "How many?");
    // The number is echoed from the pending part: it is still 1 in the twelfth round because the
    // service keeps sending 1.
    EXPECT_EQ(round["round_number"], 1);
    EXPECT_EQ(round["assistant_blocks"], pendingWith(json::array())["assistant_blocks"]);
    ASSERT_EQ(round["tool_results"].size(), 2u);
    EXPECT_EQ(round["tool_results"][0]["tool_use_id"], "c1");
    EXPECT_EQ(round["tool_results"][0]["is_error"], false);
    EXPECT_TRUE(round["tool_results"][0]["content"].is_string());
    // The unknown tool becomes a result marked as an error, so the round is still posted and the
    // message goes on.
    EXPECT_EQ(round["tool_results"][1]["is_error"], true);

    // The twelfth round's reply answers even though it still asks for tools.
    service_.forget();
    // Eleven answers that ask again plus one with a reply make exactly twelve, so the limit must
    // be tested after the reply is read.
    std::vector<Answer> rounds(11, Answer{200, asking});
    rounds.push_back({200, {{"reply", reply("Late")}, {"pending", pendingWith(calls)}, {"remaining_credit_usd", "2"}}});
    service_.on(roundsRoute_, rounds);
    EXPECT_EQ(client_.sendMessage(kConversation, "Hi", kToken, &runner, {}).reply.content, "Late");
}

TEST_F(VelAIClientTest, AFailedRoundFailsAfterTheLookupAndAnEmptyPendingStillPosts) {
    const auto runner = tools();
    // A pending part with no calls is different from no pending part: with a runner at hand it
    // still leads to a round, with an empty result list.
    service_.on(messagesRoute_, {{200, {{"pending", pendingWith(json::array())}, {"remaining_credit_usd", nullptr}}}});
    service_.on(roundsRoute_, {{500, {{"detail", "boom"}}}});
    try {
        client_.sendMessage(kConversation, "Hi", kToken, &runner, {});
        FAIL() << "answered";
    } catch (const VelAIClient::Failure& failure) {
        // Inside sendMessage the refused round is reported as a failure after the lookup, so
        // callers can tell it from a refusal of the message itself.
        EXPECT_EQ(failure.kind(), VelAIClient::Failure::Kind::afterLookup);
    }
    const auto seen = service_.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].body["tool_results"], json::array());

    // On its own a round passes the service's refusal on.
    EXPECT_THROW(client_.runToolRound(kConversation, VelAIPendingTools{}, runner, kToken), ServiceAPIError);
}

TEST_F(VelAIClientTest, ReadsAndSavesTheGlossary) {
    service_.on("GET /v1/ai/glossary", {{200, {{"text", "PnR: pick and roll"}}}});
    // Saving expects the stored text back, so the second answer, an empty object, is a decoding
    // error despite its status.
    service_.on("PUT /v1/ai/glossary", {{200, {{"text", "new"}}}, {200, json::object()}});
    EXPECT_EQ(client_.fetchGlossary(kToken), "PnR: pick and roll");
    EXPECT_NO_THROW(client_.saveGlossary("new", kToken));
    EXPECT_THROW(client_.saveGlossary("new", kToken), VelAIDecodingError);
    // Index 1 is the first save, since the fetch was recorded before it.
    EXPECT_EQ(service_.seen()[1].body, json({{"text", "new"}}));
}

} // namespace
} // namespace vantorel::test
