/*
 * Checks when the release notes window appears and when a build counts as seen. WhatsNewSchedule
 * decides from the build history; the controller then fetches the notes from a local server, moves
 * its model through loading to an outcome, and stores the build once shown notes are closed.
 * Fetches run in the background and deliver through the event loop, so a test must spin the loop
 * with settle() or waitUntil() before it looks at a result. The last tests cover language choice,
 * layout and window position without a server.
 */
#include <condition_variable>
#include <mutex>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticsTestSupport.h"
#include "diagnostics/AppUpdateChecker.h"
#include "log/Breadcrumbs.h"
#include "diagnostics/WhatsNewController.h"
#include "diagnostics/WhatsNewWindow.h"
#include "testing/LocalHttpServer.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using Decision = WhatsNewSchedule::Decision;
using Kind = WhatsNewModel::State::Kind;

namespace {

// The text is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
// version "x" matches no request, which the client accepts.
std::string notesBody(const std::string& text) {
    return R"({"version":"x","notes":{"en":[{"items":[")" + text + R"("]}]}})";
}

// The release-notes service on 127.0.0.1 and a controller that fetches from it, with its own
// user defaults.
struct WhatsNewFixture {
    TempDir dir;
    LocalHttpServer service;
    int status = 200;
    std::string body = notesBody("Faster tagging");
    // Declared last and so destroyed first, while the server and the settings folder still exist.
    std::unique_ptr<WhatsNewController> controller;

    WhatsNewFixture() {
        // The pattern takes any version. The handler calls the virtual answer() for each request,
        // which lets a derived fixture replace the reply.
        service.server().Get(R"(/v1/downloads/macos/releases/([^/]+)/notes)",
                             [this](const httplib::Request& request, httplib::Response& res) { answer(request, res); });
        // Copied into the fetch function, which then needs nothing from the fixture while it runs
        // in the background.
        const std::string base = service.url("/");
        controller = std::make_unique<WhatsNewController>(
            [base](const std::string& version) {
                return ReleaseNotesAPI::fetch(version, std::chrono::seconds(10), base);
            },
            std::make_unique<QSettings>(QString::fromStdString((dir / "defaults.ini").string()), QSettings::IniFormat));
    }
    virtual ~WhatsNewFixture() = default;

    // Runs on the server's side while the test thread owns `status` and `body`, so tests change
    // these only when no request is in flight.
    virtual void answer(const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, "application/json");
    }

    // Uses a second QSettings on the controller's file. Objects on the same file in one process
    // see each other's changes at once, so the controller needs no reload.
    void store(const QVariant& value) {
        QSettings(QString::fromStdString((dir / "defaults.ini").string()), QSettings::IniFormat)
            .setValue(WhatsNewController::kHighestSeenBuildKey, value);
    }
    // Lets every fetch in flight finish and deliver its outcome.
    void settle() {
        EXPECT_TRUE(waitUntil([&] { return !controller->hasPendingFetch(); }));
        // A cancelled fetch is no longer pending but may still occupy a pool thread. Waiting for
        // the pool and then running the event loop lets a late outcome arrive, where the test can
        // notice it.
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Joins the texts of the labels in the notes area with bars. Gives an empty string when there
    // is no window or no notes are on show.
    std::string shownText() const {
        auto* window = controller->window();
        if (!window || !window->view()->notesArea()) return "";
        std::string all;
        for (auto* label : window->view()->notesArea()->widget()->findChildren<QLabel*>())
            all += label->text().toStdString() + "|";
        return all;
    }
};

} // namespace

TEST(WhatsNewSchedule, DecidesByBuildHistoryAndRelaunch) {
    // The running build is 121 in each case. With no build recorded, an earlier run decides
    // between showing and silent recording. A lower recorded build shows the notes, an equal or
    // higher one does nothing, and a relaunch suppresses showing but not the silent recording.
    struct Case {
        std::optional<int64_t> seen;
        bool ranBefore;
        bool relaunching;
        Decision decision;
    } cases[] = {
        {std::nullopt, false, false, Decision::recordSilently}, {std::nullopt, false, true, Decision::recordSilently},
        {std::nullopt, true, false, Decision::show},            {std::nullopt, true, true, Decision::nothing},
        {120, false, false, Decision::show},                    {120, true, false, Decision::show},
        {120, true, true, Decision::nothing},                   {121, true, false, Decision::nothing},
        {130, false, false, Decision::nothing},                 {130, true, true, Decision::nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhatsNewSchedule::decide(121, c.seen, c.ranBefore, c.relaunching), c.decision)
            << c.seen.value_or(-1) << c.ranBefore << c.relaunching;
}

TEST(WhatsNewController, TheFirstLaunchRecordsTheBuildSilently) {
    WhatsNewFixture f;
    f.controller->launchCheck(121, "2.3.1", false, false);
    EXPECT_EQ(f.controller->window(), nullptr);
    EXPECT_EQ(f.controller->highestSeenBuild(), 121);
    EXPECT_TRUE(Breadcrumbs::shared().snapshot().back().ends_with(
        "what's new: recordSilently for build 121, seen none, ran before false"));
}

TEST(WhatsNewController, AnUpdateShowsTheNotesAndClosingRecordsTheBuild) {
    WhatsNewFixture f;
    f.store(120);
    f.controller->launchCheck(121, "2.3.1", true, false);
    // At launch the window appears only after the notes have arrived, so there is no loading state
    // to see.
    ASSERT_TRUE(waitUntil([&] { return f.controller->window() != nullptr; }));
    EXPECT_EQ(f.controller->model().state().kind, Kind::notes);
    EXPECT_EQ(f.controller->showing(), 121);
    EXPECT_NE(f.shownText().find("Faster tagging"), std::string::npos);
    EXPECT_EQ(f.controller->highestSeenBuild(), 120); // not yet: only once seen and closed

    // click() runs its handlers before it returns, so the result can be checked without the event
    // loop.
    f.controller->window()->view()->continueButton()->click();
    EXPECT_EQ(f.controller->window(), nullptr);
    EXPECT_EQ(f.controller->highestSeenBuild(), 121);
}

TEST(WhatsNewController, TheSameOrALowerBuildOrARelaunchShowsAndStoresNothing) {
    struct Case {
        QVariant stored;
        // An invalid QVariant stands for nothing stored, and the relaunch must leave it that way.
        bool relaunching;
        std::optional<int64_t> after;
    } cases[] = {{121, false, 121}, {130, false, 130}, {120, true, 120}, {QVariant(), true, std::nullopt}};
    for (const auto& c : cases) {
        WhatsNewFixture f;
        if (c.stored.isValid()) f.store(c.stored);
        f.controller->launchCheck(121, "2.3.1", true, c.relaunching);
        // Without this wait, a fetch started by mistake would not have had time to open a window.
        f.settle();
        EXPECT_EQ(f.controller->window(), nullptr);
        EXPECT_EQ(f.controller->highestSeenBuild(), c.after);
    }
}

TEST(WhatsNewController, NotesNotPublishedAtLaunchAreAskedForAgainNextLaunch) {
    WhatsNewFixture f;
    f.status = 404;
    f.store(120);
    f.controller->launchCheck(121, "2.3.1", true, false);
    f.settle();
    EXPECT_EQ(f.controller->window(), nullptr);
    // The stored build stays at 120, so the next launch decides to show the notes again.
    EXPECT_EQ(f.controller->highestSeenBuild(), 120);
    const auto last = Breadcrumbs::shared().snapshot().back();
    // The text between the brackets varies, so just the two ends are compared.
    EXPECT_NE(last.find("what's new: no notes for 2.3.1 yet ("), std::string::npos) << last;
    EXPECT_TRUE(last.ends_with("), asking again next launch")) << last;
}

TEST(WhatsNewController, TheMenuShowsLoadingThenTheOutcomeAndStoresOnlySeenNotes) {
    WhatsNewFixture f;
    f.status = 503;
    // From the menu the window opens at once in the loading state, unlike at launch.
    f.controller->showOnDemand();
    ASSERT_NE(f.controller->window(), nullptr);
    EXPECT_EQ(f.controller->model().state().kind, Kind::loading);
    auto* view = f.controller->window()->view();
    // Asks whether the button would be visible within the window, which does not depend on the
    // window being on screen.
    EXPECT_FALSE(view->retryButton()->isVisibleTo(f.controller->window()));
    f.settle();
    EXPECT_EQ(f.controller->model().state().kind, Kind::unreachable);
    EXPECT_TRUE(view->retryButton()->isVisibleTo(f.controller->window()));
    EXPECT_EQ(view->messageLabel()->text(), "Couldn't load what's new. Check your connection and try again.");

    // The window stays open across a retry, so `view` remains valid. Going back to loading happens
    // within the click, before any answer.
    f.status = 404;
    view->retryButton()->click();
    EXPECT_EQ(f.controller->model().state().kind, Kind::loading);
    f.settle();
    EXPECT_EQ(f.controller->model().state().kind, Kind::notPublishedYet);
    EXPECT_FALSE(view->retryButton()->isVisibleTo(f.controller->window()));

    // Escape closes like Continue; nothing was seen, so nothing is stored.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() delivers at once, so the window is already closed on the next line and `view`
    // must not be used again.
    QCoreApplication::sendEvent(f.controller->window(), &escape);
    EXPECT_EQ(f.controller->window(), nullptr);
    EXPECT_EQ(f.controller->highestSeenBuild(), std::nullopt);

    f.status = 200;
    f.controller->showOnDemand();
    f.settle();
    ASSERT_EQ(f.controller->model().state().kind, Kind::notes);
    // Return presses Continue.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f.controller->window(), &enter);
    EXPECT_EQ(f.controller->window(), nullptr);
    // The menu works with the build number of the running program, not with a number passed in by
    // the test.
    EXPECT_EQ(f.controller->highestSeenBuild(), AppUpdateChecker::buildNumber());
}

TEST(WhatsNewController, ClosingWhileLoadingDropsTheFetchAndStoresNothing) {
    WhatsNewFixture f;
    f.controller->showOnDemand();
    // Closes before the event loop has run, so no outcome can have been delivered yet.
    f.controller->closeWindow();
    EXPECT_FALSE(f.controller->hasPendingFetch());
    // The request may still be running. Letting it finish and then processing events would expose
    // an outcome that was not dropped; the model must stay at loading.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(f.controller->window(), nullptr);
    EXPECT_EQ(f.controller->model().state().kind, Kind::loading);
    EXPECT_EQ(f.controller->highestSeenBuild(), std::nullopt);
}

TEST(WhatsNewController, TheMenuCancelsAPendingLaunchFetch) {
    // The launch's request is held until the menu's has been answered.
    struct HeldService : WhatsNewFixture {
        std::mutex lock;
        std::condition_variable wake;
        int requests = 0;
        bool released = false;
        void answer(const httplib::Request&, httplib::Response& res) override {
            std::unique_lock guard(lock);
            // Counted under the lock, so the first request to arrive is number 1 and is the one
            // held.
            const int number = ++requests;
            wake.notify_all();
            // Waiting gives up the lock, which lets the second request in while the first is held.
            if (number == 1) wake.wait(guard, [&] { return released; });
            res.set_content(notesBody(number == 1 ? "from launch" : "from menu"), "application/json");
        }
    } f;
    f.store(120);
    f.controller->launchCheck(121, "1.0.0", true, false);
    {
        // The menu may act only after the launch's request has reached the server; otherwise the
        // menu's could become number 1 and be held instead.
        std::unique_lock guard(f.lock);
        f.wake.wait(guard, [&] { return f.requests == 1; });
    }
    f.controller->showOnDemand();
    ASSERT_TRUE(waitUntil([&] { return f.controller->model().state().kind == Kind::notes; }));
    {
        // Set under the lock so that the waiting handler cannot miss the change.
        std::lock_guard guard(f.lock);
        f.released = true;
    }
    f.wake.notify_all();
    // Lets the late launch answer come in. The window must still show the menu's notes afterwards.
    f.settle();
    EXPECT_NE(f.shownText().find("from menu"), std::string::npos);
    EXPECT_EQ(f.shownText().find("from launch"), std::string::npos);
}

TEST(WhatsNewWindow, ShowsTheLanguageOfTheLocaleThenEnglishThenNothing) {
    PublishedReleaseNotes notes{"1", {{"en", {{"English", {}, std::nullopt}}}, {"de", {{"Deutsch", {}, std::nullopt}}}}};
    EXPECT_EQ(ReleaseNotesBody::blocksFor(notes, QLocale(QLocale::German))[0].heading, "Deutsch");
    EXPECT_EQ(ReleaseNotesBody::blocksFor(notes, QLocale(QLocale::French))[0].heading, "English");
    // English is the sole fallback: notes that exist only in German are not shown to a French
    // reader.
    PublishedReleaseNotes germanOnly{"1", {{"de", {{"Deutsch", {}, std::nullopt}}}}};
    EXPECT_TRUE(ReleaseNotesBody::blocksFor(germanOnly, QLocale(QLocale::French)).empty());
}

TEST(WhatsNewWindow, AParagraphWinsOverItemsAndLongNotesScrollWithinTheCap) {
    WhatsNewModel model;
    // Eighty lines are far more than the notes area may show, so it has to stop at its maximum
    // height and scroll.
    std::vector<std::string> many(80, "An item long enough to take a line of its own in the notes");
    model.setState(WhatsNewModel::State::showing(PublishedReleaseNotes{
        "1", {{"en", {{"Heading", {"hidden item"}, "Only the paragraph"}, {"List", many, std::nullopt}}}}}));
    WhatsNewView view(model, [] {}, [] {}, QLocale(QLocale::English));
    ASSERT_NE(view.notesArea(), nullptr);
    EXPECT_LE(view.notesArea()->height(), WhatsNewView::kNotesMaxHeight);
    std::string texts;
    for (auto* label : view.notesArea()->widget()->findChildren<QLabel*>()) texts += label->text().toStdString() + "|";
    EXPECT_NE(texts.find("Only the paragraph"), std::string::npos);
    EXPECT_EQ(texts.find("hidden item"), std::string::npos);
    // A paragraph replaces the whole block, heading included, while the block after it keeps its
    // own heading.
    EXPECT_EQ(texts.find("Heading"), std::string::npos);
    EXPECT_NE(texts.find("List"), std::string::npos);
    EXPECT_TRUE(view.continueButton()->isDefault());
    ASSERT_NE(view.versionLabel(), nullptr);
    // The label gives the version of the program, not the "1" the notes carry.
    EXPECT_EQ(view.versionLabel()->text(), "Version 1.0.0");
}

TEST(WhatsNewWindow, KeepsItsLowerEdgeOnTheVisibleFrame) {
    const QRect visible(0, 25, 1000, 700); // bottom edge at 725
    // The lower edge is at 100 + 300 = 400, well above 725, so there is no new position.
    EXPECT_EQ(WhatsNewController::keptOnScreenTop(QRect(100, 100, 480, 300), visible), std::nullopt);
    // The window would end at 900, which is 175 too low, so its top moves from 600 to 425.
    EXPECT_EQ(WhatsNewController::keptOnScreenTop(QRect(100, 600, 480, 300), visible), 425);
    // The window is taller than the frame. Fitting the lower edge would put the top at 725 - 900 =
    // -175, so the top of the frame, 25, wins.
    EXPECT_EQ(WhatsNewController::keptOnScreenTop(QRect(100, 300, 480, 900), visible), 25);
}
