/*
 * Runs a chat conversation and a written report against a scripted HTTP service and the fixture's
 * database, then checks the requests sent, the rows stored and the state a caller can read. The
 * fixture scripts the answers that opening needs, and its helpers turn the asynchronous calls into
 * blocking ones by running main_ until the callback has fired. A test replaces a route's answers
 * with service_.on, empties the request log with service_.forget, and compares the log with what
 * should have gone out. The report tests inherit the same setup, because a report opens on the
 * same route with another kind.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AssistantAnalysis.h"
#include "VelAITestSupport.h"
#include "assistant/VelAIConversation.h"
#include "assistant/VelAIProjectFacts.h"
#include "assistant/VelAIReport.h"
#include "support/ServiceAPIError.h"
#include "testing/ScriptedAssistantService.h"

namespace vantorel::test {
namespace {

using nlohmann::json;
using Answer = ScriptedAssistantService::Answer;
using Sent = VelAIConversation::Sent;

// This id is put in the database and the next one comes from the service, so a test can tell a
// resumed conversation from a new one. Both are lower case, while conversationId() is expected in
// upper case.
constexpr const char* kStoredId = "a1b2c3d4-0000-4000-8000-00000000000a";
constexpr const char* kOpenedId = "b1b2c3d4-0000-4000-8000-00000000000b";
constexpr const char* kOpenRoute = "POST /v1/ai/conversations";
// The request log shows the same placeholder instead of the id, so comparing routes does not tell
// which conversation was addressed.
constexpr const char* kHistoryRoute = "GET /v1/ai/conversations/<ID>";
constexpr const char* kFactsRoute = "PATCH /v1/ai/conversations/<ID>/facts";
constexpr const char* kMessagesRoute = "POST /v1/ai/conversations/<ID>/messages";
constexpr const char* kRoundsRoute = "POST /v1/ai/conversations/<ID>/tool-results";
constexpr const char* kFeedbackRoute = "POST /v1/ai/feedback";

json reply(const std::string& id, const std::string& content, json actions = nullptr) {
    json m = {{"id", id}, {"role", "assistant"}, {"content", content}, {"created_at", "2026-03-01T10:00:00Z"}};
    // Without actions the key is left out altogether instead of being sent as null.
    if (!actions.is_null()) m["actions"] = std::move(actions);
    return m;
}

// Without an argument the body has no reply: a chat opens normally on it, but a report ends with
// noAnswer. The credit is a string here and a number in the history test; both forms have to be
// read.
json opened(json replyToo = nullptr) {
    json body = {{"conversation_id", kOpenedId}, {"remaining_credit_usd", "9.5"}};
    if (!replyToo.is_null()) body["reply"] = std::move(replyToo);
    return body;
}

class VelAIConversationTest : public AssistantAnalysisTest {
protected:
    void SetUp() override {
        AssistantAnalysisTest::SetUp();
        // These are defaults. A later call of on for the same route replaces them, which is how
        // tests script their own opening.
        service_.on(kOpenRoute, {{200, opened()}});
        // The credit matters: the facts' fingerprint is stored only after an answer that carries
        // one.
        service_.on(kFactsRoute, {{200, {{"remaining_credit_usd", "8"}}}});
    }

    // Returns a conversation that has not been started, so a test can also check what is refused
    // before start. The callbacks capture the fixture, so the conversation must not outlive it.
    std::unique_ptr<VelAIConversation> conversation() {
        auto made = std::make_unique<VelAIConversation>(
            "PA", "Season", db(), VelAIClient(service_.base()), [this] { return token(); },
            [] { return VelAIGameFacts::PlayerNames{}; }, main_.threads());
        made->observe([this](VelAIConversation::Published what) { published_.push_back(what); });
        return made;
    }
    // Blocks until start reports back, whether it succeeded or not; callers check problem() and
    // conversationId() themselves.
    std::unique_ptr<VelAIConversation> started() {
        auto chat = conversation();
        bool done = false;
        chat->start([&] { done = true; });
        EXPECT_TRUE(main_.runUntil([&] { return done; }));
        return chat;
    }
    // Works for a refusal as well as for a full round trip, since it only waits for the callback.
    // It cannot be used to leave a message under way.
    Sent send(VelAIConversation& chat, const std::string& text) {
        std::optional<Sent> sent;
        chat.send(text, [&](Sent s) { sent = s; });
        EXPECT_TRUE(main_.runUntil([&] { return sent.has_value(); }));
        // If the wait fails there is no value to read, so the helper falls back to refused instead
        // of reading an empty optional.
        return sent.value_or(Sent::refused);
    }
    // Asked through the callback when a token is needed, so setting signedOut_ after the start
    // still affects the next send.
    std::string token() {
        if (signedOut_) throw ServiceAPIError::signedOut();
        return "tok";
    }
    std::optional<DatabaseManager::StoredConversation> stored() { return db().getChatConversation("PA"); }

    VelAIMainQueue main_; // first made, last gone: it joins the background work
    ScriptedAssistantService service_;
    // Keeps the observer's notices in order of arrival; a test clears it to look at a single step.
    std::vector<VelAIConversation::Published> published_;
    bool signedOut_ = false;
};

TEST_F(VelAIConversationTest, StartOpensAConversationWithTheFactsAndStoresIt) {
    service_.on(kOpenRoute, {{200, opened(reply("0f0f0f0f-1111-4222-8333-444455556666", "Hello"))}});
    auto chat = started();
    EXPECT_EQ(chat->conversationId(), "B1B2C3D4-0000-4000-8000-00000000000B");
    EXPECT_EQ(chat->remainingCredit()->toString(), "9.5");
    EXPECT_TRUE(chat->messages().empty()); // the opening's reply is not part of the chat
    EXPECT_EQ(chat->phase(), VelAIConversation::Phase::idle);
    const auto seen = service_.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body["kind"], "chat");
    // The facts travel with the opening request, so no separate facts request is needed, and the
    // log holds just one entry.
    EXPECT_EQ(seen[0].body["context_facts"]["analysis"]["n_games"], 2);
    const auto row = stored();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->conversationId, "B1B2C3D4-0000-4000-8000-00000000000B");
    // The fingerprint is stored with the id so that a later send can tell whether the facts have
    // changed since.
    EXPECT_EQ(row->factsFingerprint, VelAIProjectFacts::fingerprint({"G1", "G2"}, db()));

    service_.forget();
    chat->start();
    // No callback was passed to the second start, so there is nothing to wait for except the queue
    // and background work coming to rest.
    EXPECT_TRUE(main_.settle());
    EXPECT_TRUE(service_.seen().empty()); // a second start does nothing
}

// Two causes lead to the same result: the service no longer knows the first id, and the second is
// not an id at all. Neither is shown to the user as a problem.
TEST_F(VelAIConversationTest, AForgottenOrUnreadableStoredConversationOpensAnew) {
    for (const char* storedId : {kStoredId, "not-a-uuid"}) {
        // Overwrites the row that the previous round's start has stored, so both rounds begin with
        // an old conversation.
        ASSERT_TRUE(db().saveChatConversation("PA", storedId, "old"));
        service_.forget();
        service_.on(kHistoryRoute, {{404, {{"title", "Gone"}}}});
        auto chat = started();
        EXPECT_EQ(chat->conversationId(), "B1B2C3D4-0000-4000-8000-00000000000B") << storedId;
        EXPECT_FALSE(chat->problem());
        EXPECT_EQ(stored()->conversationId, "B1B2C3D4-0000-4000-8000-00000000000B");
        EXPECT_NE(stored()->factsFingerprint, "old");
    }
}

// A server error, unlike a 404, does not say that the conversation is gone. Opening a new one
// would lose the old chat, so the stored id has to survive for a later attempt.
TEST_F(VelAIConversationTest, AFailedHistoryOpensNothing) {
    ASSERT_TRUE(db().saveChatConversation("PA", kStoredId, "old"));
    service_.on(kHistoryRoute, {{500, {{"title", "Server"}, {"detail", "Try later"}}}});
    auto chat = started();
    EXPECT_EQ(chat->problem(), VelAIProblem::failed("Try later"));
    EXPECT_FALSE(chat->conversationId());
    // The log holds the history request alone, which shows that no opening followed the failure.
    EXPECT_EQ(service_.routes(), std::vector<std::string>{kHistoryRoute});
    EXPECT_EQ(stored()->conversationId, kStoredId);
}

TEST_F(VelAIConversationTest, ResumingLoadsTheHistoryAndSendsFactsOnlyWhenStale) {
    // Storing the current fingerprint makes the facts count as already sent, so the first message
    // below must go without them.
    ASSERT_TRUE(db().saveChatConversation("PA", kStoredId, VelAIProjectFacts::fingerprint({"G1", "G2"}, db())));
    const json actions = json::parse(R"([{"type":"jump_to_time","args":{"game":"Final","video_time_s":3}}])");
    service_.on(kHistoryRoute, {{200, {{"messages", json::array({reply(kOpenedId, "Earlier", actions)})},
                                       {"remaining_credit_usd", 4}}}});
    auto chat = started();
    EXPECT_EQ(chat->conversationId(), "A1B2C3D4-0000-4000-8000-00000000000A");
    ASSERT_EQ(chat->messages().size(), 1u);
    EXPECT_EQ(chat->remainingCredit()->toString(), "4");
    // The loaded message carries an action but is not offered for confirmation. The same action in
    // a fresh reply below is.
    EXPECT_FALSE(chat->confirmableMessageId());

    // The two answers are used in order, one for each send below.
    service_.on(kMessagesRoute, {{200, {{"reply", reply("0f0f0f0f-1111-4222-8333-444455556666", "Yes", actions)},
                                        {"remaining_credit_usd", "3"}}},
                                 {200, {{"reply", reply("1f0f0f0f-1111-4222-8333-444455556666", "No")},
                                        {"remaining_credit_usd", nullptr}}}});
    service_.forget();
    EXPECT_EQ(send(*chat, "  Unchanged?\n"), Sent::answered);
    EXPECT_EQ(service_.routes(), std::vector<std::string>{kMessagesRoute});
    // The whole body is compared: the text is trimmed at both ends and nothing else goes with it.
    EXPECT_EQ(service_.seen()[0].body, json({{"text", "Unchanged?"}}));
    EXPECT_EQ(chat->confirmableMessageId(), "0F0F0F0F-1111-4222-8333-444455556666");
    // One message from the history, the question and its reply make three.
    EXPECT_EQ(chat->messages().size(), 3u);
    EXPECT_EQ(chat->messages()[1].role, "user");

    // Notes are part of the facts, so this change makes the stored fingerprint stale.
    run("UPDATE tags SET notes = 'New' WHERE tag_id = 'M2'");
    service_.forget();
    EXPECT_EQ(send(*chat, "Changed?"), Sent::answered);
    // The facts go first, so that the message is answered with the new ones in place.
    EXPECT_EQ(service_.routes(), (std::vector<std::string>{kFactsRoute, kMessagesRoute}));
    EXPECT_EQ(stored()->factsFingerprint, VelAIProjectFacts::fingerprint({"G1", "G2"}, db()));
    EXPECT_FALSE(chat->confirmableMessageId()); // the last reply proposes nothing
    // A null credit clears the earlier value of 3 instead of leaving it on show.
    EXPECT_FALSE(chat->remainingCredit());
}

// An answer to the facts without a credit does not count as taken. The stored fingerprint stays as
// it was, so the facts still look stale and go again.
TEST_F(VelAIConversationTest, FactsTakenWithoutACreditGoAgainWithTheNextMessage) {
    auto chat = started();
    const auto sentPrint = stored()->factsFingerprint;
    service_.on(kFactsRoute, {{200, {{"remaining_credit_usd", nullptr}}}});
    service_.on(kMessagesRoute, {{200, {{"reply", reply("0f0f0f0f-1111-4222-8333-444455556666", "Ok")},
                                        {"remaining_credit_usd", nullptr}}}});
    run("UPDATE tags SET notes = 'New' WHERE tag_id = 'M2'");
    // The first round shows that the fingerprint is not stored, the second that the facts are
    // therefore sent again.
    for (int i = 0; i < 2; ++i) {
        service_.forget();
        EXPECT_EQ(send(*chat, "Again"), Sent::answered);
        EXPECT_EQ(service_.routes(), (std::vector<std::string>{kFactsRoute, kMessagesRoute}));
        EXPECT_EQ(stored()->factsFingerprint, sentPrint);
    }
    // While a message is on its way, another is refused.
    service_.on(kMessagesRoute, {{200, {{"reply", reply("1f0f0f0f-1111-4222-8333-444455556666", "Late")},
                                        {"remaining_credit_usd", nullptr}}, 300}});
    std::optional<Sent> first;
    // Called directly because the helper would wait for the answer, and the second message has to
    // come while this one is still open.
    chat->send("First", [&](Sent s) { first = s; });
    // The phase changes before send returns, so the next call is already refused.
    EXPECT_EQ(chat->phase(), VelAIConversation::Phase::sending);
    EXPECT_EQ(send(*chat, "Second"), Sent::refused);
    ASSERT_TRUE(main_.runUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, Sent::answered);
}

// A refused message must not stay in the transcript, because the user would take it for sent. The
// other case, a message kept although its answer failed, is tested further down.
TEST_F(VelAIConversationTest, RefusedMessagesLeaveTheTranscript) {
    auto chat = conversation();
    EXPECT_EQ(send(*chat, "Before start"), Sent::refused);
    // From here on the chat is a started one; the unstarted conversation is destroyed by the
    // assignment.
    chat = started();
    service_.forget();
    // Trimming leaves nothing of this text, so it is refused without any request.
    EXPECT_EQ(send(*chat, " \n\t "), Sent::refused);
    EXPECT_TRUE(service_.seen().empty());

    struct Case {
        Answer answer;
        VelAIProblem problem;
    };
    // Each answer has its own problem: 402 passes on the service's detail, 401 means signed out,
    // and a 200 with neither a reply nor a pending lookup is no answer.
    const Case cases[] = {
        {{402, {{"title", "Payment"}, {"detail", "Used up"}}}, VelAIProblem::allowanceUsed("Used up")},
        {{401, json::object()}, VelAIProblem::signedOut()},
        {{200, {{"remaining_credit_usd", nullptr}}}, VelAIProblem::noAnswer()},
    };
    // All cases use the same chat, so each send also has to replace the problem of the one before
    // and leave the chat ready for another.
    for (const auto& c : cases) {
        service_.on(kMessagesRoute, {c.answer});
        EXPECT_EQ(send(*chat, "Hello"), Sent::refused) << c.answer.status;
        EXPECT_EQ(chat->problem(), c.problem) << c.answer.status;
        EXPECT_TRUE(chat->messages().empty());
        EXPECT_EQ(chat->phase(), VelAIConversation::Phase::idle);
    }
    // Now the token callback throws, and the result must be the same problem as for a 401 from the
    // service.
    signedOut_ = true;
    EXPECT_EQ(send(*chat, "Hello"), Sent::refused);
    EXPECT_EQ(chat->problem(), VelAIProblem::signedOut());
    chat->clearProblem();
    EXPECT_FALSE(chat->problem());
}

TEST_F(VelAIConversationTest, NoAnswerAtAllIsOffline) {
    std::string closed;
    {
        // The server stops at the end of this block, but its address stays in closed. A connection
        // to it then gets no HTTP status at all, which is reported as offline and not as failed.
        LocalHttpServer gone; // a port that was just free and is closed again
        closed = gone.url("/");
    }
    VelAIConversation chat("PA", "Season", db(), VelAIClient(closed), [] { return std::string("tok"); }, {},
                           main_.threads());
    bool done = false;
    chat.start([&] { done = true; });
    ASSERT_TRUE(main_.runUntil([&] { return done; }));
    EXPECT_EQ(chat.problem(), VelAIProblem::offline());
    EXPECT_FALSE(chat.conversationId());
}

// An answer with pending instead of a reply makes the conversation post a lookup round. When that
// round fails, the message has already been accepted, so it stays in the transcript and the result
// is failedAfterKeeping, not refused.
TEST_F(VelAIConversationTest, AFailedLookupKeepsTheMessage) {
    auto chat = started();
    const json pending = {{"calls", json::array()}, {"assistant_blocks", json::array()}, {"user_text", "Q"},
                          {"round_number", 1}};
    service_.on(kMessagesRoute, {{200, {{"pending", pending}, {"remaining_credit_usd", nullptr}}}});
    service_.on(kRoundsRoute, {{500, {{"detail", "boom"}}}});
    // Drops the notices from the start, so the phase notice found below must come from this send.
    published_.clear();
    EXPECT_EQ(send(*chat, "Look it up"), Sent::failedAfterKeeping);
    // The expected problem carries no detail, although the answer has one.
    EXPECT_EQ(chat->problem(), VelAIProblem::failed());
    ASSERT_EQ(chat->messages().size(), 1u);
    EXPECT_EQ(chat->messages()[0].content, "Look it up");
    EXPECT_NE(std::find(published_.begin(), published_.end(), VelAIConversation::Published::phase), published_.end());
}

TEST_F(VelAIConversationTest, RatingsAndOutcomes) {
    auto idle = conversation();
    std::optional<bool> rated;
    idle->rate(true, kOpenedId, [&](bool ok) { rated = ok; });
    // Checked without running the queue: before the start, a rating is turned down within the call
    // itself.
    EXPECT_EQ(rated, false);
    EXPECT_TRUE(service_.seen().empty());

    auto chat = started();
    service_.on(kFeedbackRoute, {{204, nullptr}});
    for (bool up : {true, false}) {
        // Without the reset the value of the earlier call would end the wait at once.
        rated.reset();
        chat->rate(up, kOpenedId, [&](bool ok) { rated = ok; });
        ASSERT_TRUE(main_.runUntil([&] { return rated.has_value(); }));
        EXPECT_TRUE(*rated);
    }
    // The later rating replaces the earlier one, and it is found under the id as the caller wrote
    // it.
    EXPECT_EQ(chat->ratings().at(kOpenedId), false);

    chat->setOutcome(VelAIActionOutcome::done, kOpenedId, 0);
    chat->setOutcome(VelAIActionOutcome::dismissed, kOpenedId, 1);
    // Outcomes are kept by message id in upper case plus the position of the action, so two
    // actions of one message do not overwrite each other.
    EXPECT_EQ(chat->outcomes().at("B1B2C3D4-0000-4000-8000-00000000000B#0"), VelAIActionOutcome::done);
    EXPECT_EQ(chat->outcomes().at("B1B2C3D4-0000-4000-8000-00000000000B#1"), VelAIActionOutcome::dismissed);
}

// The chat is destroyed while its opening is still under way. The late answer must neither reach
// the callback nor touch the destroyed object.
TEST_F(VelAIConversationTest, AGoneConversationHearsNothingMore) {
    service_.on(kOpenRoute, {{200, opened(), 300}});
    // Declared outside the block so that it would still be there if the callback did run.
    bool done = false;
    {
        auto chat = conversation();
        chat->start([&] { done = true; });
    }
    EXPECT_TRUE(main_.settle());
    EXPECT_FALSE(done);
}

// Inheriting the fixture shares its setup and helpers; googletest does not run the parent's tests
// again. The token is fixed here, so signedOut_ has no effect on reports.
class VelAIReportTest : public VelAIConversationTest {
protected:
    std::unique_ptr<VelAIReport> report() {
        return std::make_unique<VelAIReport>("PA", "Season", db(), VelAIClient(service_.base()),
                                             [] { return std::string("tok"); },
                                             [] { return VelAIGameFacts::PlayerNames{}; }, main_.threads());
    }
    // Waits for the end of the write, so the test of overlapping writes calls write directly
    // instead.
    void write(VelAIReport& report, std::vector<std::string> ids) {
        bool done = false;
        report.write(ids, [&] { done = true; });
        EXPECT_TRUE(main_.runUntil([&] { return done; }));
    }
};

TEST_F(VelAIReportTest, ShowsTheStoredReportOfTheSelectionInAnyOrder) {
    auto shown = report();
    shown->load({"G1"});
    EXPECT_FALSE(shown->markdown());
    EXPECT_FALSE(shown->generatedAt());
    ASSERT_TRUE(db().saveAnalysisReport("PA", {"G2", "G1"}, "# Both"));
    const auto storedMs = db().getAnalysisReport("PA", {"G1", "G2"})->generatedAtMs;
    // Saved as G2, G1 and loaded as G1, G2, G1: neither order nor repeats may lead to a different
    // report.
    shown->load({"G1", "G2", "G1"});
    EXPECT_EQ(shown->markdown(), "# Both");
    EXPECT_DOUBLE_EQ(shown->generatedAt()->unixSeconds(), static_cast<double>(storedMs) / 1000.0);
}

TEST_F(VelAIReportTest, AWriteForGamesNoLongerShownIsStoredButNotShown) {
    ASSERT_TRUE(db().saveAnalysisReport("PA", {"G2"}, "# Final"));
    service_.on(kOpenRoute, {{200, opened(reply("0f0f0f0f-1111-4222-8333-444455556666", "# Opener")), 300}});
    auto shown = report();
    bool done = false;
    shown->write({"G1"}, [&] { done = true; });
    EXPECT_TRUE(shown->isWriting());
    shown->write({"G2"}); // ignored while writing
    // Changes the selection while the report for G1 is still being written. When that one arrives
    // it is stored under G1, but must not replace the text shown for G2.
    shown->load({"G2"});
    ASSERT_TRUE(main_.runUntil([&] { return done; }));
    EXPECT_FALSE(shown->isWriting());
    EXPECT_EQ(shown->markdown(), "# Final");
    EXPECT_EQ(db().getAnalysisReport("PA", {"G1"})->markdown, "# Opener");
    // The credit is taken over even though the new text is not shown.
    EXPECT_EQ(shown->remainingCredit()->toString(), "9.5");
    // A single request shows that the second write was dropped, not queued.
    EXPECT_EQ(service_.seen().size(), 1u);
    EXPECT_EQ(service_.seen()[0].body["kind"], "report");
}

TEST_F(VelAIReportTest, WritesShowsAndReportsTheReply) {
    service_.on(kOpenRoute, {{200, opened(reply("0f0f0f0f-1111-4222-8333-444455556666", "# Opener"))}});
    service_.on(kFeedbackRoute, {{204, nullptr}});
    auto shown = report();
    std::optional<bool> reported;
    shown->report("wrong", [&](bool ok) { reported = ok; });
    // With no report at hand the answer is false, given before the call returns.
    EXPECT_EQ(reported, false);

    write(*shown, {"G1"});
    EXPECT_EQ(shown->markdown(), "# Opener");
    EXPECT_TRUE(shown->generatedAt());
    ASSERT_TRUE(shown->source());
    reported.reset();
    shown->report("wrong", [&](bool ok) { reported = ok; });
    ASSERT_TRUE(main_.runUntil([&] { return reported.has_value(); }));
    EXPECT_TRUE(*reported);
    EXPECT_EQ(service_.seen().back().body["message_id"], "0F0F0F0F-1111-4222-8333-444455556666");

    // Loading replaces the fresh reply with the stored text, and the complaint then has to carry
    // that text as an excerpt.
    shown->load({"G1"});
    reported.reset();
    shown->report("still wrong", [&](bool ok) { reported = ok; });
    ASSERT_TRUE(main_.runUntil([&] { return reported.has_value(); }));
    EXPECT_EQ(service_.seen().back().body["content_excerpt"], "# Opener");
}

TEST_F(VelAIReportTest, ProblemsEndTheWrite) {
    auto shown = report();
    // GB alone counts as no selection, so the write ends before anything is sent.
    write(*shown, {"GB"});
    EXPECT_EQ(shown->problem(), VelAIProblem::nothingToSend(VelAIProjectFacts::Failure::noGamesSelected()));
    EXPECT_TRUE(service_.seen().empty());

    // The opening succeeds but brings no text. That is a problem for a report, yet its credit is
    // still used.
    service_.on(kOpenRoute, {{200, opened()}});
    write(*shown, {"G1"});
    EXPECT_EQ(shown->problem(), VelAIProblem::noAnswer());
    EXPECT_EQ(shown->remainingCredit()->toString(), "9.5");
    EXPECT_FALSE(shown->isWriting());

    service_.on(kOpenRoute, {{402, {{"detail", "Used up"}}}});
    write(*shown, {"G1"});
    EXPECT_EQ(shown->problem(), VelAIProblem::allowanceUsed("Used up"));
    // Loading a selection clears the problem left by the last write.
    shown->load({"G1"});
    EXPECT_FALSE(shown->problem());
}

} // namespace
} // namespace vantorel::test
