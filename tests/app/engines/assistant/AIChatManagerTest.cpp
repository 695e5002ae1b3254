/*
 * Drives AIChatManager against a scripted service and a project database with one tagged game,
 * then checks the requests sent, the stored conversation and the state shown. The work is
 * asynchronous: a test scripts the answers, calls start or send, and waits for the phase to return
 * to idle before it reads results. A start has to settle before a send, because a message needs a
 * conversation. Managers share the conversation row in the database, which is how a later one
 * resumes an earlier chat. The last two tests switch or leave the analysis while an answer is
 * still out, to show that late answers change nothing.
 */
#include <QCoreApplication>
#include <QSettings>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AccountSession.h"
#include "engines/assistant/AIChatManager.h"
#include "engines/assistant/ProjectFactsBuilder.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "services/AppLanguage.h"
#include "AssistantFactsFixture.h"
#include "ScriptedAssistantService.h"

using namespace vantorel;
using nlohmann::json;

namespace {

// Ids are compared with decoded ones, which come out in upper case, so the letters here are upper
// case too. The ids made only of digits read the same either way.
constexpr const char* kStored = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
constexpr const char* kCreated = "11111111-2222-4333-8444-555555555555";
constexpr const char* kOtherCreated = "22222222-2222-4333-8444-555555555555";
constexpr const char* kChatToken = "token-123";

json message(const std::string& id, const std::string& role, const std::string& text, json actions = nullptr) {
    json m = {{"id", id}, {"role", role}, {"content", text}, {"created_at", "2026-03-01T10:00:00Z"}};
    // A null argument leaves the key out altogether, which gives a reply without proposals.
    if (!actions.is_null()) m["actions"] = std::move(actions);
    return m;
}

// A successful creation with its opening reply. The credit can be varied so that a test can tell
// which creation was applied.
json conversationCreated(const char* id, const char* credit = "5.00") {
    return {{"conversation_id", id}, {"remaining_credit_usd", credit},
            {"reply", message("33333333-2222-4333-8444-555555555555", "assistant", "Hello")}};
}

// An answer that asks for tool results instead of replying. The manager has to run the calls and
// post their output before the turn can end.
json pending(json calls, int round) {
    return {{"pending",
             {{"calls", std::move(calls)}, {"assistant_blocks", json::array()}, {"user_text", "q"}, {"round_number", round}}},
            {"remaining_credit_usd", "4.00"}};
}

// Begins with a signed-in account, one tagged game and a service that accepts a creation, so a
// test scripts only what differs from a plain first start.
struct AIChatManagerTest : test::AssistantFactsFixture {
    test::ScriptedAssistantService service;
    AccountSession account;
    std::string gameId;

    void SetUp() override {
        test::AssistantFactsFixture::SetUp();
        account.signIn(kChatToken);
        gameId = game("Opener");
        // The tagged moment lets start go ahead; with no tags it stops with kGameNotTagged. Its
        // category, Offense, is also what the list_values lookup is expected to find.
        moment(gameId, "M1", "Offense", 1000, 9000);
        service.on("POST /v1/ai/conversations", {{200, conversationCreated(kCreated)}});
    }
    void TearDown() override {
        // QSettings outlives a single test, so a language chosen in one would otherwise carry over
        // into the next.
        QSettings().remove(AppLanguage::kSettingKey);
        test::AssistantFactsFixture::TearDown();
    }

    OpenedProject project() const { return {bundle.projectId, "Season", "Basketball", std::nullopt, {}}; }
    // Each new manager stands for another window: it begins with nothing in memory and learns of
    // earlier chats through the database and the service.
    std::unique_ptr<AIChatManager> manager() { return std::make_unique<AIChatManager>(service.base(), account); }

    // Works only because start leaves idle before it returns whenever there is something to wait
    // for. A failed ASSERT returns from this helper alone, so the calling test carries on after a
    // timeout.
    void startAndSettle(AIChatManager& chat) {
        chat.start(project(), *database);
        ASSERT_TRUE(test::waitForAssistant([&] { return chat.phase() == AIChatManager::Phase::idle; }));
    }
    void sendAndSettle(AIChatManager& chat, const std::string& text) {
        chat.send(text);
        ASSERT_TRUE(test::waitForAssistant([&] { return chat.phase() == AIChatManager::Phase::idle; }));
    }
    std::optional<DatabaseManager::StoredConversation> stored() { return database->getChatConversation(bundle.projectId); }
    // Computed from the database as it is now, so it equals the stored value only while the facts
    // behind it are unchanged.
    std::string fingerprint() { return ProjectFactsBuilder::fingerprint({gameId}, *database); }
};

} // namespace

TEST_F(AIChatManagerTest, AFirstStartOpensAConversationAndStoresItAndLaterStartsReuseIt) {
    auto chat = manager();
    startAndSettle(*chat);
    ASSERT_EQ(chat->conversationId(), kCreated);
    EXPECT_EQ(chat->loadedProjectId(), bundle.projectId);
    // Amounts compare by value: the service sent 5.00 and this expects 5.
    EXPECT_EQ(chat->remainingCreditUsd(), Decimal::fromLeadingNumber("5"));
    EXPECT_TRUE(chat->messages().empty()) << "the opening reply stays out of the transcript";
    EXPECT_FALSE(chat->errorMessage());

    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].authorization, "Bearer token-123");
    const json& body = seen[0].body;
    // Pins the body to exactly three keys, so an extra field sent by mistake fails here.
    EXPECT_EQ(body.size(), 3u);
    EXPECT_EQ(body["project_id"], bundle.projectId);
    EXPECT_EQ(body["kind"], "chat");
    EXPECT_EQ(body["context_facts"]["analysis"]["name"], "Season");
    // The fingerprint is stored beside the id because later starts compare it to decide whether
    // the facts must be sent again.
    EXPECT_EQ(stored(), (DatabaseManager::StoredConversation{kCreated, fingerprint()}));

    // The same window again: nothing leaves the machine, but the tool runner is rebuilt.
    service.forget();
    // The request log was cleared just before this call, so a request made here would show up in
    // the routes checked further down.
    chat->start(project(), *database);
    EXPECT_TRUE(chat->toolRunner().has_value());
    EXPECT_EQ(chat->phase(), AIChatManager::Phase::idle);

    // Another window resumes the stored conversation; its facts are current, so none are sent.
    service.on("GET /v1/ai/conversations/<ID>",
               {{200, {{"messages", {message(kOtherCreated, "user", "Earlier question")}}, {"remaining_credit_usd", "3.5"}}}});
    auto other = manager();
    startAndSettle(*other);
    EXPECT_EQ(service.routes(), std::vector<std::string>{"GET /v1/ai/conversations/<ID>"});
    EXPECT_EQ(other->conversationId(), kCreated);
    ASSERT_EQ(other->messages().size(), 1u);
    EXPECT_EQ(other->messages()[0].content, "Earlier question");
    EXPECT_EQ(other->remainingCreditUsd(), Decimal::fromLeadingNumber("3.5"));
}

TEST_F(AIChatManagerTest, AResumedConversationGetsFreshFactsOnlyWhenItsFingerprintChanged) {
    struct Case {
        std::optional<std::string> storedFingerprint; // none: the current one
        int factsStatus;
        bool factsSent;
        bool fingerprintUpdated;
    };
    // Current facts are not sent. Changed facts are sent, and the new fingerprint is saved only if
    // the service accepts them; after the 500 the old one stays, so a later start sees the
    // difference again.
    const Case cases[] = {
        {std::nullopt, 200, false, false},
        {"0123456789abcdef0123456789abcdef", 200, true, true},
        {"0123456789abcdef0123456789abcdef", 500, true, false},
    };
    service.on("GET /v1/ai/conversations/<ID>", {{200, {{"messages", json::array()}, {"remaining_credit_usd", "3"}}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedFingerprint.value_or("current"));
        // Clears the log of requests but keeps the scripted answers: the GET scripted before the
        // loop still answers in each case.
        service.forget();
        service.on("PATCH /v1/ai/conversations/<ID>/facts", {{c.factsStatus, {{"remaining_credit_usd", "2.75"}}}});
        const std::string before = c.storedFingerprint.value_or(fingerprint());
        ASSERT_TRUE(database->saveChatConversation(bundle.projectId, kStored, before).has_value());

        // A fresh manager is needed, since one that already has this project loaded would not
        // resume it from the database.
        auto chat = manager();
        startAndSettle(*chat);
        EXPECT_EQ(chat->conversationId(), kStored);
        const auto routes = service.routes();
        // One request reads the history, and a second follows only when the facts are stale.
        EXPECT_EQ(routes.size(), c.factsSent ? 2u : 1u);
        if (c.factsSent) {
            EXPECT_EQ(routes.back(), "PATCH /v1/ai/conversations/<ID>/facts");
            EXPECT_EQ(service.seen().back().body["context_facts"]["analysis"]["name"], "Season");
        }
        EXPECT_EQ(stored()->factsFingerprint, c.fingerprintUpdated ? fingerprint() : before);
        // The 500 answer carries 2.75 as well, yet the credit stays at the 3 from the history, so
        // a failed refresh does not touch the allowance.
        EXPECT_EQ(chat->remainingCreditUsd(), Decimal::fromLeadingNumber(c.fingerprintUpdated ? "2.75" : "3"));
        EXPECT_FALSE(chat->errorMessage()) << "a failed refresh is only logged";
    }
}

TEST_F(AIChatManagerTest, AStoredConversationTheServiceForgotIsReplacedByANewOne) {
    // Written with plain SQL to get a row that has an id but a NULL fingerprint.
    execute("INSERT INTO project_chat_conversations (project_id, conversation_id, facts_fingerprint, created_at) "
            "VALUES ('" + bundle.projectId + "', '" + kStored + "', NULL, 0)");
    service.on("GET /v1/ai/conversations/<ID>", {{404, {{"title", "Not Found"}}}});
    auto chat = manager();
    startAndSettle(*chat);
    // The order matters: the stored id is tried first, and only the 404 leads to a new
    // conversation, which then replaces the stored row.
    EXPECT_EQ(service.routes(),
              (std::vector<std::string>{"GET /v1/ai/conversations/<ID>", "POST /v1/ai/conversations"}));
    EXPECT_EQ(chat->conversationId(), kCreated);
    EXPECT_EQ(stored(), (DatabaseManager::StoredConversation{kCreated, fingerprint()}));

    // A stored id that is no UUID is never sent anywhere.
    service.forget();
    ASSERT_TRUE(database->saveChatConversation(bundle.projectId, "../../glossary", "x").has_value());
    auto again = manager();
    startAndSettle(*again);
    // The unusable row is no error for the user either: start goes straight on to create a
    // conversation.
    EXPECT_EQ(service.routes(), std::vector<std::string>{"POST /v1/ai/conversations"});
}

TEST_F(AIChatManagerTest, AMessageWithTwoLookupRoundsIsAnsweredFromTheAnalysis) {
    auto chat = manager();
    startAndSettle(*chat);
    const json action = {{"type", "jump_to_time"}, {"args", {{"game", "Opener"}, {"video_time_s", 12}}}};
    service.on("POST /v1/ai/conversations/<ID>/messages",
               {{200, pending({{{"id", "c1"}, {"name", "list_values"}, {"input", {{"column", "@category"}}}}}, 1)}});
    // Answers to a route are used in order. The first tool result meets another request for tools,
    // and the second meets the final reply.
    service.on("POST /v1/ai/conversations/<ID>/tool-results",
               {{200, pending({{{"id", "c2"}, {"name", "no_such_tool"}, {"input", json::object()}}}, 2)},
                {200, {{"reply", message(kOtherCreated, "assistant", "One offense.", {action})},
                       {"remaining_credit_usd", "3.25"}}}});
    std::vector<AIChatManager::Phase> phases;
    // Records the phase at every change, because lookingUp is already over when sendAndSettle
    // returns and could not be seen afterwards.
    QObject::connect(chat.get(), &AIChatManager::changed, [&] { phases.push_back(chat->phase()); });

    sendAndSettle(*chat, "  How many?\n");
    // Only the question and the final reply enter the transcript; the two lookup rounds add
    // nothing. The question is kept, and sent, without its surrounding white space.
    ASSERT_EQ(chat->messages().size(), 2u);
    EXPECT_TRUE(chat->messages()[0].isFromUser());
    EXPECT_EQ(chat->messages()[0].content, "How many?");
    EXPECT_EQ(chat->messages()[1].content, "One offense.");
    // The latest reply that carries proposals is the one the user can confirm.
    EXPECT_EQ(chat->confirmableMessageId(), kOtherCreated);
    EXPECT_EQ(chat->remainingCreditUsd(), Decimal::fromLeadingNumber("3.25"));
    EXPECT_NE(std::ranges::find(phases, AIChatManager::Phase::lookingUp), phases.end());

    const auto seen = service.seen();
    // The creation, the message and two rounds of tool results make four requests, so seen[2] and
    // seen[3] are the two rounds.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].body, json({{"text", "How many?"}}));
    const json first = seen[2].body["tool_results"][0];
    EXPECT_FALSE(first["is_error"].get<bool>());
    EXPECT_NE(first["content"].get<std::string>().find("Offense"), std::string::npos) << first.dump();
    // An unknown tool is reported back as an error result and the turn goes on to its reply; it
    // does not fail the message.
    EXPECT_TRUE(seen[3].body["tool_results"][0]["is_error"].get<bool>());

    // A reply without actions clears the confirmable reply.
    service.on("POST /v1/ai/conversations/<ID>/messages",
               {{200, {{"reply", message(kStored, "assistant", "Done.")}, {"remaining_credit_usd", "3"}}}});
    sendAndSettle(*chat, "Thanks");
    EXPECT_EQ(chat->messages().size(), 4u);
    EXPECT_FALSE(chat->confirmableMessageId());

    // Outcomes are keyed by the upper-case message id, a # and the action's index, so ...55a with
    // index 0 becomes ...55A#0. The second call has the same key and replaces the first outcome.
    chat->setOutcome(AIChatManager::ActionOutcome::executed("Jumped"), 0, "33333333-2222-4333-8444-55555555555a");
    chat->setOutcome(AIChatManager::ActionOutcome::dismissed(), 0, "33333333-2222-4333-8444-55555555555a");
    EXPECT_EQ(chat->actionOutcomes(), (std::map<std::string, AIChatManager::ActionOutcome>{
                                          {"33333333-2222-4333-8444-55555555555A#0",
                                           AIChatManager::ActionOutcome::dismissed()}}));
}

TEST_F(AIChatManagerTest, SendIgnoresBlankTextAndSendsNothingWithoutAConversation) {
    auto chat = manager();
    // No start has run yet, so there is no conversation to send to and the text does not enter the
    // transcript.
    chat->send("hello");
    EXPECT_TRUE(chat->messages().empty());
    startAndSettle(*chat);
    // Drops the creation request from the log, so the empty log checked below speaks for the blank
    // message alone.
    service.forget();
    chat->send(" \n\t ");
    EXPECT_TRUE(chat->messages().empty());
    EXPECT_EQ(chat->phase(), AIChatManager::Phase::idle);
    EXPECT_TRUE(service.seen().empty());
}

TEST_F(AIChatManagerTest, AFailedSendWithdrawsTheMessageUnlessALookupRoundFailed) {
    auto chat = manager();
    startAndSettle(*chat);
    service.on("POST /v1/ai/conversations/<ID>/messages", {{503, {{"detail", "Down for maintenance"}}}});
    sendAndSettle(*chat, "First");
    // The question is shown while it is being sent and taken out again when the service refuses
    // it.
    EXPECT_TRUE(chat->messages().empty());
    EXPECT_EQ(chat->errorMessage(), "Down for maintenance");
    EXPECT_FALSE(chat->isOutOfCredit());

    service.on("POST /v1/ai/conversations/<ID>/messages",
               {{200, pending({{{"id", "c1"}, {"name", "list_values"}, {"input", {{"column", "@category"}}}}}, 1)}});
    // The message itself was accepted this time, and it is the round after it that gets the 402.
    service.on("POST /v1/ai/conversations/<ID>/tool-results", {{402, nullptr}});
    sendAndSettle(*chat, "Second");
    // The question stays, because the service had already taken it before the lookup failed.
    ASSERT_EQ(chat->messages().size(), 1u);
    EXPECT_EQ(chat->messages()[0].content, "Second");
    EXPECT_FALSE(chat->isOutOfCredit()) << "a refusal inside the lookups is an ordinary error";
    EXPECT_TRUE(chat->errorMessage());
}

TEST_F(AIChatManagerTest, AnExhaustedAllowanceShowsTheServicesTextOrOurOwnInTheChosenLanguage) {
    struct Case {
        json problem;
        const char* language;
        const char* shown;
    };
    // A detail from the service is shown word for word. Without one the app's own text is used in
    // the chosen language; a title alone, as in the last row, does not count as a detail.
    const Case cases[] = {
        {{{"detail", "Your plan allows $5 a month."}}, "english", "Your plan allows $5 a month."},
        {nullptr, "english", "This account has used its Vel AI usage for this month."},
        {nullptr, "french", "Ce compte a épuisé son utilisation de Vel AI pour ce mois-ci."},
        {{{"title", "Payment Required"}}, "spanish", "Esta cuenta ya ha agotado su uso de Vel AI de este mes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QSettings().setValue(AppLanguage::kSettingKey, c.language);
        // Replaces the successful creation scripted in SetUp, so this start meets the refusal.
        service.on("POST /v1/ai/conversations", {{402, c.problem}});
        auto chat = manager();
        startAndSettle(*chat);
        EXPECT_TRUE(chat->isOutOfCredit());
        EXPECT_EQ(chat->errorMessage(), c.shown);
        EXPECT_FALSE(chat->conversationId());
        // It also keeps the cases apart: with no stored row, the next manager has to try a
        // creation again.
        EXPECT_FALSE(stored()) << "a refused creation stores nothing";
    }
}

TEST_F(AIChatManagerTest, SignedOutOrUntaggedAnalysesSendNothingAndSayWhy) {
    // Signing out before start means there is no token to send, so start ends with an error and no
    // request.
    account.signOut();
    auto chat = manager();
    startAndSettle(*chat);
    EXPECT_EQ(chat->errorMessage(), "You're signed out. Sign in and try again.");
    EXPECT_FALSE(chat->conversationId());

    account.signIn(kChatToken);
    // Signed in again, so the missing tags are the only reason left for the second refusal.
    execute("DELETE FROM tags");
    auto untagged = manager();
    startAndSettle(*untagged);
    EXPECT_EQ(untagged->errorMessage(), std::string(ProjectFactsBuilder::kGameNotTagged));
    // Covers both halves of the test, as the log was never cleared in between.
    EXPECT_TRUE(service.seen().empty());
}

TEST_F(AIChatManagerTest, AnAnswerThatArrivesAfterARestartIsDropped) {
    const auto otherProject = projects.createProject("Other", "Basketball", std::nullopt);
    ASSERT_TRUE(otherProject.has_value());
    // Declared before the manager, so it is destroyed after it and stays open for as long as the
    // manager may read from it.
    DatabaseManager otherDatabase(otherProject->databasePath.string());
    const auto otherGame = otherDatabase.createGame(otherProject->projectId, "Away", 0, Date(), GameVideoMode::angles);
    // The second analysis needs a tag as well, or its start would be refused before any request.
    ASSERT_TRUE(otherDatabase.createTag("O1", *otherGame, "Offense", 0, 1000, std::nullopt, std::nullopt).has_value());

    auto chat = manager();
    startAndSettle(*chat);
    // Both the text and the 0.01 credit are values that must not turn up in the chat opened
    // afterwards.
    service.on("POST /v1/ai/conversations/<ID>/messages",
               {{200, {{"reply", message(kStored, "assistant", "Too late")}, {"remaining_credit_usd", "0.01"}}, 400}});
    // Plain send and not sendAndSettle, since the test has to act while the answer is still out.
    chat->send("Slow question");
    ASSERT_EQ(chat->phase(), AIChatManager::Phase::sending);

    // The view gives up on the answer and the window opens another analysis's chat.
    service.on("POST /v1/ai/conversations", {{200, conversationCreated(kOtherCreated, "9")}});
    chat->setPhase(AIChatManager::Phase::idle);
    chat->start({otherProject->projectId, "Other", "Basketball", std::nullopt, {}}, otherDatabase);
    // Counts the first creation, the slow message and the second creation. The phase alone is not
    // enough, because the new chat can be idle while the old answer is still on its way.
    ASSERT_TRUE(test::waitForAssistant([&] { return service.answered() == 3; }));
    ASSERT_TRUE(test::waitForAssistant([&] { return chat->phase() == AIChatManager::Phase::idle; }));
    // Every transfer has handed its answer over; deliver what is queued.
    QThreadPool::globalInstance()->waitForDone();
    // Without this the late answer could still sit in the event queue, and the checks below would
    // pass without having met it.
    QCoreApplication::processEvents();

    EXPECT_EQ(chat->conversationId(), kOtherCreated);
    EXPECT_EQ(chat->loadedProjectId(), otherProject->projectId);
    EXPECT_TRUE(chat->messages().empty());
    // 9 comes from the second creation; 0.01 here would mean the late answer had been applied.
    EXPECT_EQ(chat->remainingCreditUsd(), Decimal::fromLeadingNumber("9"));
    EXPECT_EQ(chat->phase(), AIChatManager::Phase::idle);
}

TEST_F(AIChatManagerTest, ALookupThatArrivesAfterTheAnalysisWasLeftNeverReadsItsDatabase) {
    auto chat = manager();
    startAndSettle(*chat);
    service.on("POST /v1/ai/conversations/<ID>/messages",
               {{200, pending({{{"id", "c1"}, {"name", "list_values"}, {"input", {{"column", "@category"}}}}}, 1), 400}});
    service.on("POST /v1/ai/conversations/<ID>/tool-results",
               {{200, {{"reply", message(kStored, "assistant", "Too late")}, {"remaining_credit_usd", "1"}}}});
    chat->send("Which categories?");
    ASSERT_EQ(chat->phase(), AIChatManager::Phase::sending);

    // The window opens another analysis: its database closes while the question is out.
    chat->leaveAnalysis();
    database.reset();
    EXPECT_FALSE(chat->toolRunner());
    EXPECT_FALSE(chat->conversationId());
    // Counts the creation, the message and the tool results. The last is still posted after
    // leaving, so the turn on the service gets an answer to its call.
    ASSERT_TRUE(test::waitForAssistant([&] { return service.answered() == 3; }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    const auto seen = service.seen();
    ASSERT_EQ(seen.back().route, "POST /v1/ai/conversations/<ID>/tool-results");
    const json result = seen.back().body["tool_results"][0];
    // The lookup is answered with a fixed error text in place of data, which shows that the closed
    // database was not consulted.
    EXPECT_TRUE(result["is_error"].get<bool>());
    EXPECT_EQ(result["content"].get<std::string>(), AIChatManager::kLeftAnalysisToolOutput);
    // Neither the question nor the late reply remains, since leaving empties the transcript and
    // the reply is dropped.
    EXPECT_TRUE(chat->messages().empty());
    EXPECT_EQ(chat->phase(), AIChatManager::Phase::idle);
}
