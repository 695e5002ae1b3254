/*
 * Runs the update check against a local HTTP feed and records which prompts come up. The driver
 * fetches the offer, and the checker that owns it either lets the prompt through or holds it until
 * a later activation finds the application undisturbed. The prompt tests run a check, change the
 * guards or the active flag, then read the recorded prompts, the holding flag and the last
 * breadcrumb. Guards, breadcrumbs and the stored launch key are shared by the whole process, so a
 * test has to set or clear what it depends on.
 */
#include <QSettings>

#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticsTestSupport.h"
#include "diagnostics/AppUpdateChecker.h"
#include "log/Breadcrumbs.h"
#include "diagnostics/ShouldDeferAppPrompts.h"
#include "diagnostics/FeedUpdateDriver.h"
#include "testing/LocalHttpServer.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The maker's feed offering build 400 to an application of build 300, with the prompts it shows
// recorded instead of opened.
struct UpdateFixture {
    // Declared first so that it is destroyed last: the server outlives the checker and the driver
    // that fetches from it.
    LocalHttpServer feed;
    std::vector<FeedUpdateDriver::Prompt> shown;
    // Callback of the latest prompt. It is empty until a prompt is shown, and calling it then
    // would throw std::bad_function_call.
    std::function<void()> dismissLast;
    // The driver reads this through a lambda, so a test can change it after construction.
    bool appActive = true;
    // Not owned. It points into the checker, so it is valid just as long as the checker lives.
    FeedUpdateDriver* driver = nullptr;
    std::unique_ptr<AppUpdateChecker> checker;

    explicit UpdateFixture(std::string feedBody = R"({"version":"2.4.0","build":400})") {
        // The body is captured by value because the handler runs after the constructor's parameter
        // is gone.
        feed.server().Get("/v1/downloads/linux/latest", [feedBody](const httplib::Request&, httplib::Response& res) {
            res.set_content(feedBody, "application/json");
        });
        // Build 300 is the running application. The default feed's 400 is newer, while a feed of
        // 300 leaves nothing to offer. The lambdas capture this, so the fixture must stay at one
        // address.
        FeedUpdateDriver::Options options{feed.url("/v1/downloads/linux/latest"), 300, [this] { return appActive; },
                                          [this](FeedUpdateDriver::Prompt prompt, const UpdateOffer&,
                                                 std::function<void()> dismissed) {
                                              shown.push_back(prompt);
                                              dismissLast = std::move(dismissed);
                                          },
                                          false};
        auto owned = std::make_unique<FeedUpdateDriver>(options);
        // Taken before the move, which leaves owned null.
        driver = owned.get();
        checker = std::make_unique<AppUpdateChecker>(std::move(owned));
    }
    // Puts back the two guards that fixture tests replace. Their lambdas may refer to a test's
    // local variables, which must not be read once the test ends.
    ~UpdateFixture() {
        AppPromptGuards::presentationActive = [] { return false; };
        AppPromptGuards::voiceNoteRecording = [] { return false; };
    }
    // Waits for the fetch to end, so callers can look at the outcome straight away.
    void scheduledCheck() {
        driver->runScheduledCheck();
        EXPECT_TRUE(waitUntil([&] { return !driver->checking(); }));
    }
    bool holding() const { return checker->prompts().timing.holding; }
};

// Entries begin with a time, which is why callers compare the end of the text.
std::string lastBreadcrumb() {
    const auto entries = Breadcrumbs::shared().snapshot();
    return entries.empty() ? "" : entries.back();
}

} // namespace

TEST(AppUpdateChecker, BuildValuesReadOnlyPlainSignedIntegers) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {{"317", 317},  {"+5", 5},         {"0123", 123},         {"-3", -3},
                 {"12a", {}},   {"1.0", {}},       {"", {}},              {"+", {}},
                 {"+-5", {}},   {" 5", {}},        {"99999999999999999999", {}},
                 {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN}};
    for (const auto& c : cases) EXPECT_EQ(AppUpdateChecker::parseBuildNumber(c.text), c.value) << c.text;
    EXPECT_EQ(AppUpdateChecker::versionText(std::nullopt, std::nullopt), "0 (build 0)");
    EXPECT_EQ(AppUpdateChecker::versionText("2.3.1", "317"), "2.3.1 (build 317)");
}

TEST(AppUpdateChecker, EveryRunningActivityDefersPrompts) {
    EXPECT_FALSE(shouldDeferAppPrompts());
    // Pointers let the loop replace the real guards. Each is switched on while the others are off,
    // proving that one alone is enough to defer.
    for (auto* guard : {&AppPromptGuards::presentationActive, &AppPromptGuards::clipPlayerFullScreen,
                        &AppPromptGuards::liveRecordingBusy, &AppPromptGuards::voiceNoteRecording}) {
        *guard = [] { return true; };
        EXPECT_TRUE(shouldDeferAppPrompts());
        *guard = [] { return false; };
    }
    EXPECT_FALSE(shouldDeferAppPrompts());
}

TEST(AppUpdateChecker, TheFirstLaunchHadNotRunBeforeAndTheNextOneHad) {
    // The key persists between runs of the test program, so without this the first fixture could
    // count as a later launch.
    QSettings().remove(FeedUpdateDriver::kLaunchedBeforeKey);
    UpdateFixture first;
    EXPECT_FALSE(first.checker->hadRunBefore());
    UpdateFixture second;
    EXPECT_TRUE(second.checker->hadRunBefore());
}

TEST(AppUpdateChecker, AnUpdateFoundDuringAPresentationIsHeldUntilTheCoachComesBack) {
    UpdateFixture f;
    bool presenting = true;
    // Captured by reference, so changing the variable below changes the guard's answer.
    AppPromptGuards::presentationActive = [&] { return presenting; };
    f.scheduledCheck();
    EXPECT_TRUE(f.shown.empty());
    EXPECT_TRUE(f.holding());
    EXPECT_TRUE(lastBreadcrumb().ends_with(
        "update: 2.4.0 held until the coach is back in the app with nothing presented or recording"));

    f.checker->appDidBecomeActive(); // still presenting
    EXPECT_TRUE(f.shown.empty());
    presenting = false; // ending the presentation alone brings nothing up
    EXPECT_TRUE(f.shown.empty());

    // No new check is run: the prompt must come from the session kept while it was held.
    f.checker->appDidBecomeActive();
    EXPECT_FALSE(f.holding());
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0], FeedUpdateDriver::Prompt::updateAvailable);
    EXPECT_TRUE(lastBreadcrumb().ends_with("update: held prompt brought up on the coach's return to the app"));
    f.dismissLast();
    EXPECT_FALSE(f.driver->sessionInProgress());
}

TEST(AppUpdateChecker, AnUpdateFoundInTheBackgroundWaitsForTheNextActivation) {
    UpdateFixture f;
    f.appActive = false;
    f.scheduledCheck();
    EXPECT_TRUE(f.holding());
    bool recordingVoiceNote = true;
    AppPromptGuards::voiceNoteRecording = [&] { return recordingVoiceNote; };
    // The application returns, but a second reason to wait has appeared, so the hold must survive
    // this activation. appActive stays false throughout, so the later release rests on this call
    // and the guards.
    f.checker->appDidBecomeActive();
    EXPECT_TRUE(f.holding());
    EXPECT_TRUE(f.shown.empty());
    recordingVoiceNote = false;
    f.checker->appDidBecomeActive();
    EXPECT_EQ(f.shown.size(), 1u);
}

TEST(AppUpdateChecker, AnActiveUndisturbedAppShowsAScheduledUpdateAtOnce) {
    UpdateFixture f;
    f.scheduledCheck();
    EXPECT_FALSE(f.holding());
    EXPECT_EQ(f.shown.size(), 1u);
}

TEST(AppUpdateChecker, AHeldPromptWithoutSessionIsDroppedWithALogLine) {
    UpdateFixture f;
    // Sets the flag without any check, leaving the driver with no session behind it.
    f.checker->prompts().timing.holding = true;
    f.checker->appDidBecomeActive();
    EXPECT_FALSE(f.holding());
    EXPECT_TRUE(f.shown.empty());
    EXPECT_TRUE(lastBreadcrumb().ends_with("update: a held prompt had no session left to bring up"));
}

TEST(AppUpdateChecker, CheckForUpdatesRunsAtOnceEvenWhilePresenting) {
    UpdateFixture f;
    AppPromptGuards::presentationActive = [] { return true; };
    f.scheduledCheck();
    ASSERT_TRUE(f.holding());
    // The expectations follow without a wait: the held session is brought up at once, and exactly
    // one prompt is recorded.
    f.checker->checkNow();
    EXPECT_FALSE(f.holding());
    EXPECT_EQ(f.shown, std::vector{FeedUpdateDriver::Prompt::updateAvailable});
}

TEST(AppUpdateChecker, AUserCheckWithNothingNewerSaysUpToDateOrThatTheCheckFailed) {
    UpdateFixture current(R"({"version":"1.0","build":300})");
    current.checker->checkNow();
    // The answer arrives over HTTP, so the prompt has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !current.shown.empty(); }));
    EXPECT_EQ(current.shown.back(), FeedUpdateDriver::Prompt::upToDate);
    EXPECT_FALSE(current.driver->sessionInProgress());

    // A body that is not JSON must be reported as a failure, not mistaken for being up to date.
    UpdateFixture broken("not a feed");
    broken.checker->checkNow();
    ASSERT_TRUE(waitUntil([&] { return !broken.shown.empty(); }));
    EXPECT_EQ(broken.shown.back(), FeedUpdateDriver::Prompt::checkFailed);
}
