/*
 * Drives report generation from tagged games through a scripted service and back into the model,
 * the database and the toasts. Each test scripts an answer for one route, runs the model until its
 * callback arrives, then compares the report on show, the games it covers and the requests the
 * service saw. The account and database come from the fixture and are shared by the models of a
 * test, which is how a second model can find what the first one stored.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AccountSession.h"
#include "engines/assistant/AnalysisReportModel.h"
#include "AssistantFactsFixture.h"
#include "ScriptedAssistantService.h"

using namespace vantorel;
using nlohmann::json;

namespace {

constexpr const char* kRoute = "POST /v1/ai/conversations";

// No content leaves the reply key out altogether, while an empty string gives a reply with empty
// content. The failure table needs both shapes, since each must end in the same toast.
json reportAnswer(std::optional<std::string> content) {
    json answer = {{"conversation_id", "11111111-2222-4333-8444-555555555555"}, {"remaining_credit_usd", "4.00"}};
    if (content)
        answer["reply"] = {{"id", "33333333-2222-4333-8444-555555555555"}, {"role", "assistant"},
                           {"content", *content}, {"created_at", "2026-03-01T10:00:00.250Z"}};
    return answer;
}

struct AnalysisReportModelTest : test::AssistantFactsFixture {
    test::ScriptedAssistantService service;
    AccountSession account;
    std::string first, second;

    void SetUp() override {
        // The base set-up has to come first: game() and moment() write through the database it
        // opens.
        test::AssistantFactsFixture::SetUp();
        account.signIn("token-9");
        first = game("Opener", 0);
        second = game("Rematch", 1);
        moment(first, "M1", "Offense", 1000, 9000);
        moment(second, "M2", "Defense", 2000, 7000);
    }

    // Runs one generation to its end and gives what it handed back.
    bool generate(AnalysisReportModel& model, std::vector<std::string> ids) {
        // Empty means the callback has not come yet, which a plain bool could not tell from a
        // refusal. The wait uses EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        std::optional<bool> result;
        model.generate(bundle.projectId, "Season", ids, *database, [&](bool taken) { result = taken; });
        EXPECT_TRUE(test::waitForAssistant([&] { return result.has_value(); }));
        EXPECT_EQ(model.phase(), AnalysisReportModel::Phase::idle);
        return result.value_or(false);
    }
};

} // namespace

TEST_F(AnalysisReportModelTest, AReportIsShownStoredAndFoundAgainForTheSameSetInAnyOrder) {
    service.on(kRoute, {{200, reportAnswer("# Report\n- Seven turnovers")}});
    AnalysisReportModel model(service.base(), account);
    test::PostedToasts toasts;

    // The ids go in as second, first, and the covered list must keep that order rather than the
    // order of the games in the analysis.
    EXPECT_TRUE(generate(model, {second, first}));
    EXPECT_EQ(model.report(), "# Report\n- Seven turnovers");
    EXPECT_EQ(model.coveredGameIds(), (std::vector{second, first}));
    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].authorization, "Bearer token-9");
    EXPECT_EQ(seen[0].body.size(), 3u);
    EXPECT_EQ(seen[0].body["kind"], "report");
    EXPECT_EQ(seen[0].body["project_id"], bundle.projectId);
    EXPECT_EQ(seen[0].body["context_facts"]["games"].size(), 2u);
    EXPECT_TRUE(toasts.settled().empty());

    AnalysisReportModel other(service.base(), account);
    // A fresh model asks with the ids the other way round and still finds the report. Its covered
    // list follows this request, not the order used when the report was made.
    other.loadStored(bundle.projectId, {first, second}, *database);
    EXPECT_EQ(other.report(), "# Report\n- Seven turnovers");
    EXPECT_EQ(other.coveredGameIds(), (std::vector{first, second}));

    // One game out of the stored pair is a different set, so nothing matches, and the report
    // loaded just before must be cleared instead of staying on show.
    other.loadStored(bundle.projectId, {first}, *database);
    EXPECT_FALSE(other.report());
    EXPECT_TRUE(other.coveredGameIds().empty());
}

TEST_F(AnalysisReportModelTest, EveryFailureToastsItsReasonAndKeepsTheReportOnShow) {
    struct Case {
        const char* name;
        test::ScriptedAssistantService::Answer answer;
        std::string toast;
    };
    const Case cases[] = {
        {"402 with detail", {402, {{"detail", "Out until June."}}}, "Out until June."},
        {"402 without body", {402, nullptr}, AnalysisReportModel::kOutOfCredit},
        {"server error", {500, {{"title", "Oops"}}}, "The report failed \u2014 "},
        {"no reply", {200, reportAnswer(std::nullopt)}, AnalysisReportModel::kEmpty},
        {"empty reply", {200, reportAnswer("")}, AnalysisReportModel::kEmpty},
        {"unreadable", {200, {{"conversation_id", 7}}}, "The report failed \u2014 "},
    };
    AnalysisReportModel model(service.base(), account);
    service.on(kRoute, {{200, reportAnswer("Kept")}});
    // The kept report covers only the first game while the failing calls ask for both, so a
    // failure that touched either the text or the covered ids would show up.
    ASSERT_TRUE(generate(model, {first}));
    for (const auto& c : cases) {
        service.on(kRoute, {c.answer});
        // Made anew for each case, so the count of one below covers this failure alone.
        test::PostedToasts toasts;
        EXPECT_FALSE(generate(model, {first, second})) << c.name;
        const auto texts = toasts.settled();
        ASSERT_EQ(texts.size(), 1u) << c.name;
        // Only the start is compared, since the server error and the unreadable answer add their
        // own detail after the dash.
        EXPECT_EQ(texts[0].rfind(c.toast, 0), 0u) << c.name << ": " << texts[0];
        EXPECT_EQ(model.report(), "Kept") << c.name;
        EXPECT_EQ(model.coveredGameIds(), std::vector{first}) << c.name;
    }
}

TEST_F(AnalysisReportModelTest, FactsFailuresAndASecondCallSendNothing) {
    AnalysisReportModel model(service.base(), account);
    test::PostedToasts toasts;
    // Both refusals come from the facts: first no ids at all, then a game without a single moment.
    // The toasts must appear in that same order.
    EXPECT_FALSE(generate(model, {}));
    const std::string untagged = game("Scrimmage", 2);
    EXPECT_FALSE(generate(model, {untagged}));
    EXPECT_EQ(toasts.settled(), (std::vector<std::string>{"No games selected",
                                                           "No completed moments tagged for this game yet \u2014 tag "
                                                           "the game first"}));

    account.signOut();
    EXPECT_FALSE(generate(model, {first}));
    // Covers all three refused calls above, as none of them may reach the service.
    EXPECT_TRUE(service.seen().empty());

    // While one runs, another is refused at once and the first still completes.
    account.signIn("token-9");
    service.on(kRoute, {{200, reportAnswer("Done")}});
    std::optional<bool> firstResult, secondResult;
    model.generate(bundle.projectId, "Season", {first}, *database, [&](bool taken) { firstResult = taken; });
    model.generate(bundle.projectId, "Season", {second}, *database, [&](bool taken) { secondResult = taken; });
    // Checked without waiting, so the refusal has to arrive inside the second call itself; the
    // first result needs the wait below.
    EXPECT_EQ(secondResult, false);
    ASSERT_TRUE(test::waitForAssistant([&] { return firstResult.has_value(); }));
    EXPECT_EQ(firstResult, true);
    EXPECT_EQ(service.seen().size(), 1u);
}
