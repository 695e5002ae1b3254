/*
 * Covers the insights hub and what opens from it: the report flow, the game picker, the report
 * sheet, the glossary editor and the toolbar button with its busy text. InsightsRig joins a
 * database, the job models and a scripted local service, and tests read the hub's cards by
 * position and name. Requests and saves finish through the event loop, so a test starts one and
 * then waits on a phase or destination. Settings, language catalogues and the alert handler are
 * shared by the whole process, so each test that changes them puts them back before it ends.
 */
#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "account/AccountSession.h"
#include "engines/assistant/AIChatManager.h"
#include "engines/assistant/AIEnginePackInstaller.h"
#include "engines/assistant/AnalysisReportModel.h"
#include "engines/court/CourtHeatmapModel.h"
#include "engines/court/InsightsStore.h"
#include "engines/court/PossessionAnalysisModel.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/videoimport/GameStore.h"
#include "screens/assistant/AIChatSheet.h"
#include "screens/assistant/AIInsightsButton.h"
#include "screens/assistant/AIInsightsSheet.h"
#include "screens/assistant/AnalysisGamePicker.h"
#include "screens/assistant/AnalysisReportSheet.h"
#include "screens/assistant/GlossaryEditorView.h"
#include "state/NavigationState.h"
#include "testing/AnsweredFilePanels.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/InsightsParts.h"
#include "app/engines/assistant/AssistantFactsFixture.h"
#include "app/engines/assistant/ScriptedAssistantService.h"

using namespace vantorel;
using nlohmann::json;
using Destination = AIInsightsSheetModel::Destination;

namespace {

// Builds the service's answer to a new conversation. The content of the one assistant reply
// becomes the report's Markdown, and the credit travels as a string, not as a number.
json created(const std::string& content) {
    return {{"conversation_id", "11111111-2222-4333-8444-555555555555"},
            {"remaining_credit_usd", "4.00"},
            {"reply",
             {{"id", "33333333-2222-4333-8444-555555555555"}, {"role", "assistant"}, {"content", content},
              {"created_at", "2026-03-01T10:00:00Z"}}}};
}

// Reduces the cards to their names in order, since the tests also pick cards by index and a moved
// card would change what an index means.
std::vector<std::string> names(const std::vector<AIInsightsSheetModel::Card>& cards) {
    std::vector<std::string> list;
    for (const auto& card : cards) list.push_back(card.name);
    return list;
}

// An open analysis with the window's job models, its real database and the service on 127.0.0.1.
struct InsightsRig : test::AssistantFactsFixture {
    // Service and account come before the models because members are initialised in declaration
    // order, and the report and chat models take both in their initialisers.
    test::ScriptedAssistantService service;
    AccountSession account;
    NavigationState navigation;
    PossessionAnalysisModel possession;
    AnalysisReportModel report{service.base(), account};
    AIChatManager chat{service.base(), account};
    CourtHeatmapModel heatmap;
    AIEnginePackInstaller installer;
    // What the sheet model is told about the engine: empty means none is installed. A test assigns
    // a path to make the engine cards appear.
    std::optional<std::filesystem::path> engine;
    bool closed = false;
    GameStore games{nullptr};
    InsightsStore insights{nullptr};

    void SetUp() override {
        // The base fixture goes first: it provides the database and the bundle that the lines
        // below use.
        test::AssistantFactsFixture::SetUp();
        games = GameStore(database.get());
        insights = InsightsStore(database.get());
        account.signIn("token-1");
        navigation.useDatabase(*database);
        navigation.setCurrentProject(OpenedProject{bundle.projectId, "Season", "Basketball", std::nullopt, {}});
    }
    void TearDown() override {
        // Closes the analysis while the database is still there, because navigation was given a
        // reference to it.
        navigation.setCurrentProject(std::nullopt);
        test::AssistantFactsFixture::TearDown();
    }
    void loadGames() { navigation.loadGamesForCurrentProject(); }

    std::unique_ptr<AIInsightsSheetModel> model() {
        // The model works on the rig's own members and its lambdas hold this pointer, so it must
        // not outlive the test.
        auto m = std::make_unique<AIInsightsSheetModel>(
            navigation, games, insights, AIInsightsSheetModel::Models{possession, report, chat, heatmap, installer}, nullptr,
            [this] { return std::optional(bundle); }, [this] { closed = true; });
        // Replaces the engine lookup with the rig's field, so an engine installed on the machine
        // running the tests can't change the cards.
        m->engineDirectory = [this] { return engine; };
        return m;
    }
};

} // namespace

// The engine is not made for this platform: a folder of the user's own becomes the engine once it
// holds the interpreter and both scripts, and the possessions and heatmaps cards appear.
TEST_F(InsightsRig, ChoosingAnEngineFolderChecksItsFilesAndBringsTheEngineCards) {
    game("Opener", 0);
    loadGames();
    // A folder left in the settings by an earlier run would count as the chosen engine and hide
    // the install card.
    QSettings().remove(PossessionAnalysisModel::kEngineDirSetting);
    auto m = model();
    // Puts the real lookup back in place of the rig's, with a pack folder that was not created, so
    // only the folder the user chooses can supply an engine.
    m->engineDirectory = [this] { return PossessionAnalysisModel::engineDirectory(root / "no-packs"); };
    const std::filesystem::path folder = root / "my-engine";
    std::filesystem::create_directories(folder / ".venv" / "bin");
    std::ofstream(folder / ".venv" / "bin" / "python") << "#!/bin/sh\n";
    // Interpreter and first script are there, the heatmap script is held back; the alert must name
    // just that file.
    std::ofstream(folder / "analyze_game.py") << "";
    std::vector<QString> told;
    // The handler is global and the replacement captures a local vector, so the old one has to be
    // put back before this test ends.
    const auto previous = Alerts::present;
    Alerts::present = [&](const Alert& alert) {
        told.push_back(alert.title + " / " + alert.text);
        return 0;
    };
    test::AnsweredFilePanels panels;
    panels.answer = folder;
    // With one game and no engine the third card is engineInstall, and its action opens the folder
    // panel.
    m->cards()[2].action();
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_TRUE(panels.asked[0].choosesDirectories);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "This folder holds no video-analysis engine / It lacks analyze_heatmap.py.");
    // The rejected folder was not taken on: the install card is still the last one.
    EXPECT_EQ(names(m->cards()).back(), "engineInstall");

    std::ofstream(folder / "analyze_heatmap.py") << "";
    QSignalSpy changed(m.get(), &AIInsightsSheetModel::changed);
    m->cards()[2].action();
    Alerts::present = previous;
    // Still the one alert from the first try, so the completed folder was accepted without a
    // message.
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(names(m->cards()), (std::vector<std::string>{"report", "chat", "possessions", "heatmaps"}));
    EXPECT_EQ(QSettings().value(PossessionAnalysisModel::kEngineDirSetting).toString().toStdString(), folder.string());
    // Leaves no engine folder behind for the tests that follow.
    QSettings().remove(PossessionAnalysisModel::kEngineDirSetting);
}

TEST_F(InsightsRig, TheHubShowsItsCardsByGameCountAndEngine) {
    const std::string first = game("Opener", 0);
    loadGames();
    auto m = model();
    EXPECT_EQ(names(m->cards()), (std::vector<std::string>{"report", "chat", "engineInstall"}));
    auto cards = m->cards();
    EXPECT_EQ(cards[0].title, "Game Report");
    EXPECT_EQ(cards[0].subtitle, "A written summary of this game's tag data");
    EXPECT_EQ(cards[0].buttonTitle, "Generate");
    EXPECT_EQ(cards[1].subtitle, "Ask questions about this game \u2014 grounded in its data");
    EXPECT_EQ(cards[2].subtitle, "The video-analysis engine isn't made for Linux. Choose the folder of one you installed yourself.");
    EXPECT_EQ(cards[2].buttonTitle, "Choose Folder\u2026");
    EXPECT_TRUE(cards[2].enabled) << "nothing to install, but a folder to choose";

    game("Rematch", 1);
    game("Final", 2);
    // The folder doesn't have to exist, as the rig's lookup hands the path back unchecked.
    engine = root / "engine";
    cards = m->cards();
    EXPECT_EQ(names(cards), (std::vector<std::string>{"report", "chat", "possessions", "heatmaps"}));
    EXPECT_EQ(cards[0].title, "Analysis Report");
    EXPECT_EQ(cards[0].buttonTitle, "Choose\u2026");
    EXPECT_EQ(cards[1].subtitle, "Ask across all 3 games in this analysis \u2014 grounded in their data");
    // The engine alone is not enough for heatmaps: the games made here have no video, so the card
    // is shown but disabled.
    EXPECT_EQ(cards[3].subtitle, "Add a game video first");
    EXPECT_FALSE(cards[3].enabled);
    installer.setAvailableUpdate("1.11");
    cards = m->cards();
    ASSERT_EQ(names(cards).back(), "engineUpdate");
    EXPECT_EQ(cards.back().subtitle, "Version 1.11 of the video-analysis engine is available");
    EXPECT_EQ(cards.back().buttonTitle, "Update");

    // The heatmaps card follows the model's phase; only `unavailable` disables it.
    using Kind = CourtHeatmapModel::Phase::Kind;
    heatmap.setGenerating(first, QStringLiteral("Tracking\u2026"));
    // refresh() works out the phase again for this game. With a job marked as running for it, the
    // result is generating and the card turns from disabled to "View".
    heatmap.refresh(first, std::nullopt, std::nullopt);
    cards = m->cards();
    EXPECT_EQ(cards[3].subtitle, "Tracking\u2026");
    EXPECT_EQ(cards[3].buttonTitle, "View");
    EXPECT_TRUE(cards[3].enabled);
    EXPECT_EQ(heatmap.phase().kind, Kind::generating);

    // Possession analysis shows its progress instead of "Run".
    possession.setPhase(PossessionAnalysisModel::Phase::running);
    possession.setProgress(QStringLiteral("Detecting possessions\u2026"));
    cards = m->cards();
    EXPECT_EQ(cards[2].subtitle, "Detecting possessions\u2026");
    // The kind of control changes along with the text, so the card offers no second start while
    // the job runs.
    EXPECT_EQ(cards[2].control, AIInsightsSheetModel::Card::Control::progress);
}

TEST_F(InsightsRig, TheReportFlowPreselectsTaggedGamesOpensStoredReportsAndWritesNewOnes) {
    const std::string a = game("Opener", 0), b = game("Rematch", 1), c = game("Scrimmage", 2);
    // Moments go to two of the three games, so the untagged Scrimmage must stay out of the
    // preselection.
    moment(a, "M1", "Offense", 1000, 9000);
    moment(b, "M2", "Defense", 1000, 5000);
    loadGames();
    AIInsightsSheet sheet(model());
    AIInsightsSheetModel& m = sheet.model();
    EXPECT_EQ(m.destination(), Destination::hub);
    EXPECT_EQ(m.reportSelection(), (std::set<std::string>{a, b})) << "only games with completed moments";

    // A stored report over the same games in another order opens without asking the service.
    ASSERT_TRUE(database->saveAnalysisReport(bundle.projectId, {b, a}, "# Stored").has_value());
    m.openOrGenerateReport();
    EXPECT_EQ(m.destination(), Destination::report);
    EXPECT_EQ(report.report(), "# Stored");
    EXPECT_EQ(m.coveredLabels().size(), 2u);
    // The service saw no request, so the text can only have come from the database.
    EXPECT_TRUE(service.seen().empty());
    ASSERT_NE(sheet.page()->findChild<QPushButton*>(QStringLiteral("reportGamesButton")), nullptr)
        << "several games: games can be re-picked";

    // An empty selection writes over every game; the sheet moves to the report when it arrives.
    service.on("POST /v1/ai/conversations", {{200, created("# Fresh")}});
    // Moves away from the report first; otherwise the wait below would be met at once, before the
    // new report exists.
    m.setDestination(Destination::chat);
    // No game has this id, so it drops out and leaves the selection empty, which stands for every
    // game.
    m.setReportSelection({"deleted-game"});
    // Created before the report is started, so that it also catches the toast posted at the
    // beginning.
    test::PostedToasts toasts;
    // Gives the third game something to report on, so the report can cover a, b and c.
    moment(c, "M3", "Offense", 0, 1000);
    m.generateReport();
    ASSERT_TRUE(test::waitForAssistant([&] { return m.destination() == Destination::report; }));
    EXPECT_EQ(report.report(), "# Fresh");
    EXPECT_EQ(report.coveredGameIds(), (std::vector{a, b, c}));
    EXPECT_EQ(toasts.settled().front(), "Writing the analysis report\u2026");
    // Looked up in reverse order on purpose: the new report was also stored under the set of its
    // games.
    EXPECT_EQ(database->getAnalysisReport(bundle.projectId, {c, b, a})->markdown, "# Fresh");

    sheet.page()->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_TRUE(closed);
}

TEST_F(InsightsRig, RunningPossessionsNeedsAGameVideo) {
    game("Opener", 0);
    loadGames();
    auto m = model();
    test::PostedToasts toasts;
    m->runPossessions();
    EXPECT_EQ(toasts.settled(), std::vector<std::string>{AIInsightsSheetModel::kNoVideo});
    // The check for a video comes before the start, so the phase has not left idle.
    EXPECT_EQ(possession.phase(), PossessionAnalysisModel::Phase::idle);
}

TEST(AnalysisGamePicker, SummaryCountAndScoreTexts) {
    // Each row is selected, tagged, text. "All" needs every tagged game and more than one of them:
    // 2 of 2 gives "All 2 games", but 1 of 1 stays "1 game selected" and 0 of 0 stays a plain
    // count.
    const std::tuple<size_t, size_t, const char*> summaries[] = {
        {0, 0, "0 games selected"}, {1, 1, "1 game selected"}, {2, 2, "All 2 games"}, {2, 3, "2 games selected"},
    };
    for (const auto& [selected, tagged, text] : summaries)
        EXPECT_EQ(AnalysisGamePicker::summary(selected, tagged).toStdString(), text);
    EXPECT_EQ(AnalysisGamePicker::countLine(1), "1 tagged moment");
    EXPECT_EQ(AnalysisGamePicker::countLine(12), "12 tagged moments");
    EXPECT_EQ(AnalysisGamePicker::countLine(0), "Not tagged yet \u2014 nothing to report on");
    Game game;
    game.finalScoreUs = 84;
    // One side of a score alone shows nothing; the text needs both numbers.
    EXPECT_EQ(AnalysisGamePicker::scoreText(game), "");
    game.finalScoreOpponent = 79;
    EXPECT_EQ(AnalysisGamePicker::scoreText(game), "84\u201379");

    // Each number form is a text of its own in the user's language.
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    // The setting alone changes no text; the catalogues have to be loaded again after each change,
    // here and when it is undone.
    AppLanguage::reloadCatalogues();
    EXPECT_EQ(AnalysisGamePicker::summary(1, 1).toStdString(), "1 match s\u00e9lectionn\u00e9");
    EXPECT_EQ(AnalysisGamePicker::summary(2, 3).toStdString(), "2 matchs s\u00e9lectionn\u00e9s");
    QSettings().remove(AppLanguage::kSettingKey);
    AppLanguage::reloadCatalogues();
}

TEST(AnalysisGamePicker, OnlyTaggedGamesTickAndTheButtonFollowsTheStoredReport) {
    Game a, b, c;
    a.id = "A";
    b.id = "B";
    c.id = "C";
    std::vector<GameLabelIndex::Entry> entries{{a, "Opener"}, {b, "Rematch"}, {c, "Scrimmage"}};
    AnalysisGamePicker::Selection selection;
    bool cached = false;
    int generated = 0;
    // The map gives moments per game. C is missing from it and so counts as untagged. The binding
    // writes straight into selection, and cached is read through a reference, so the test sees and
    // steers both from outside.
    AnalysisGamePicker picker(entries, {{"A", 3}, {"B", 1}}, [&] { return cached; },
                              Binding<AnalysisGamePicker::Selection>::of(selection), [&] { ++generated; }, [] {}, [] {});
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    auto* generate = picker.findChild<QPushButton*>(QStringLiteral("pickerGenerateButton"));
    EXPECT_FALSE(generate->isEnabled());
    picker.toggle("C");
    EXPECT_TRUE(selection.empty()) << "an untagged game cannot be ticked";
    EXPECT_FALSE(picker.findChild<QPushButton*>(QStringLiteral("C"))->isEnabled());
    picker.toggle("A");
    // Ticking twice brings the selection back to empty.
    picker.toggle("A");
    EXPECT_TRUE(selection.empty());
    picker.selectAllTagged();
    EXPECT_EQ(selection, (AnalysisGamePicker::Selection{"A", "B"}));
    // C is left unticked, yet nothing remains to select: only tagged games count here and in "All
    // 2 games".
    EXPECT_FALSE(picker.canSelectAll());
    EXPECT_EQ(picker.summary(), "All 2 games");
    EXPECT_EQ(generate->text(), "Generate");
    cached = true;
    // Changing cached tells the picker nothing; the button's text is worked out again when the
    // selection changes, here from A and B to A alone.
    picker.toggle("B");
    EXPECT_EQ(generate->text(), "Open");
    // Return in the picker has the same effect as its main button, hence the wait for an active
    // window above.
    QTest::keyClick(&picker, Qt::Key_Return);
    EXPECT_EQ(generated, 1);
}

TEST(AnalysisReportSheet, TitleActionsAndCopy) {
    EXPECT_STREQ(AnalysisReportSheet::titleKey(0), "Vel AI Game Report");
    EXPECT_STREQ(AnalysisReportSheet::titleKey(1), "Vel AI Game Report");
    EXPECT_STREQ(AnalysisReportSheet::titleKey(2), "Vel AI Analysis Report");

    AnalysisReportModel model;
    int regenerated = 0;
    // Null for the two optional callbacks leaves out the back button and the button for picking
    // games again.
    AnalysisReportSheet sheet(model, [&] { ++regenerated; }, [] {}, nullptr, nullptr, {QStringLiteral("Opener")});
    sheet.show();
    EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("backButton")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("reportGamesButton")), nullptr);
    test::PostedToasts toasts;
    sheet.copyReport();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_EQ(toasts.settled(), std::vector<std::string>{"Report copied"});
    model.setReport("## Keys\n- Rebounds");
    sheet.copyReport();
    // The copy is the Markdown source with its marks, not the text as displayed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("## Keys\n- Rebounds"));
    sheet.findChild<QPushButton*>(QStringLiteral("reportRegenerateButton"))->click();
    EXPECT_EQ(regenerated, 1);

    // Many games keep to one line under the title, cut at the end.
    QStringList games;
    // Twelve labels are far too long for one line at the width of 720 set below, which forces the
    // cut.
    for (int i = 1; i <= 12; ++i) games << QStringLiteral("Lakers at Celtics, game %1").arg(i);
    AnalysisReportSheet many(model, [] {}, [] {}, [] {}, [] {}, games);
    many.resize(720, 640);
    many.show();
    // Where the text is cut depends on the label's laid-out width, so the sheet has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&many));
    auto* covered = many.findChild<QLabel*>(QStringLiteral("coveredLabels"));
    ASSERT_NE(covered, nullptr);
    EXPECT_TRUE(covered->text().endsWith(QStringLiteral("\u2026"))) << covered->text().toStdString();
    // The tooltip carries the full list, so the cut loses nothing.
    EXPECT_EQ(covered->toolTip(), games.join(QStringLiteral(" \u00b7 ")));
    // One line of text at the label's own width, plus a pixel for rounding.
    EXPECT_LE(covered->heightForWidth(covered->width()), covered->fontMetrics().lineSpacing() + 1);
}

struct GlossaryRig : ::testing::Test {
    test::ScriptedAssistantService service;
    AccountSession account;
    void SetUp() override { account.signIn("token-g"); }
    // Returns once loading is over, whether it ended in ready or failed, so each test checks the
    // phase itself. EXPECT is used because ASSERT can't stand in a function that returns a value.
    std::unique_ptr<GlossaryEditorView> open() {
        auto view = std::make_unique<GlossaryEditorView>([] {}, service.base(), account);
        view->show();
        EXPECT_TRUE(test::waitForAssistant([&] { return view->phase() != GlossaryEditorView::Phase::loading; }));
        return view;
    }
};

TEST_F(GlossaryRig, LoadsEditsWithinTheLimitAndSaves) {
    service.on("GET /v1/ai/glossary", {{200, {{"text", ""}}}});
    service.on("PUT /v1/ai/glossary", {{200, {{"text", "ok"}}}});
    auto view = open();
    ASSERT_EQ(view->phase(), GlossaryEditorView::Phase::ready);
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("glossaryPlaceholder"))->isVisible());
    EXPECT_FALSE(view->canSave()) << "nothing changed";

    // A thumbs-up with a skin tone is two code points and four UTF-16 units but one visible
    // character, so with the exclamation mark the count is 2, where QString::size() would say 5.
    EXPECT_EQ(GlossaryEditorView::characterCount(QStringLiteral("\U0001F44D\U0001F3FD!")), 2);
    // The limit is inclusive: 4000 characters can be saved, 4001 cannot.
    view->setText(QString(GlossaryEditorView::kLimit, QLatin1Char('x')));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("glossaryCounter"))->text(), "4000/4000");
    EXPECT_TRUE(view->canSave());
    view->setText(QString(GlossaryEditorView::kLimit + 1, QLatin1Char('x')));
    EXPECT_FALSE(view->canSave());

    // The two trailing spaces are there to show that nothing is trimmed on the way to the service.
    view->setText(QStringLiteral("fist = horns  "));
    test::PostedToasts toasts;
    view->save();
    EXPECT_EQ(view->phase(), GlossaryEditorView::Phase::saving);
    // The field is locked while the request runs, so the text can't drift away from what is being
    // saved.
    EXPECT_FALSE(view->findChild<QPlainTextEdit*>()->isEnabled());
    ASSERT_TRUE(test::waitForAssistant([&] { return view->phase() == GlossaryEditorView::Phase::ready; }));
    // The scripted reply says "ok", yet the saved text is the one that was sent: the editor
    // doesn't take its text from the answer.
    EXPECT_EQ(view->savedText(), QStringLiteral("fist = horns  "));
    EXPECT_EQ(service.seen().back().body, (json{{"text", "fist = horns  "}})) << "sent unchanged";
    EXPECT_EQ(service.seen().back().authorization, "Bearer token-g");
    EXPECT_EQ(toasts.settled(), std::vector<std::string>{GlossaryEditorView::kSaved});
}

TEST_F(GlossaryRig, AFailedLoadStillLetsTheUserWriteAndAFailedSaveKeepsTheText) {
    service.on("GET /v1/ai/glossary", {{500, nullptr}});
    service.on("PUT /v1/ai/glossary", {{503, nullptr}});
    auto view = open();
    ASSERT_EQ(view->phase(), GlossaryEditorView::Phase::failed);
    EXPECT_EQ(view->failure().toStdString(), GlossaryEditorView::kLoadFailed);
    // The field stays open after a failed load, and a change can be saved from the failed phase as
    // well as from ready.
    EXPECT_TRUE(view->findChild<QPlainTextEdit*>()->isEnabled());
    view->setText(QStringLiteral("ice = baseline"));
    ASSERT_TRUE(view->canSave());
    view->save();
    ASSERT_TRUE(test::waitForAssistant([&] { return view->phase() == GlossaryEditorView::Phase::failed; }));
    // The phase is failed both before and after the save, so the message is what tells the two
    // failures apart.
    EXPECT_EQ(view->failure().toStdString(), GlossaryEditorView::kSaveFailed);
    EXPECT_EQ(view->text(), QStringLiteral("ice = baseline"));
    // The text still differs from what is saved, so the user can try again without typing.
    EXPECT_TRUE(view->canSave());

    // Both failures speak the user's language.
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    AppLanguage::reloadCatalogues();
    // A second editor opened under the new language; its load fails as the first one did.
    auto french = open();
    ASSERT_EQ(french->phase(), GlossaryEditorView::Phase::failed);
    EXPECT_EQ(french->failure().toStdString(), "Chargement impossible \u2014 v\u00e9rifiez la connexion et rouvrez.");
    // It keeps to the footer's two lines beside the counter and "Save".
    auto* message = french->findChild<QLabel*>(QStringLiteral("glossaryMessage"));
    french->resize(GlossaryEditorView::kSheetSize);
    // Lets the layout react to the new size before the label's width is read.
    QCoreApplication::processEvents();
    EXPECT_LE(message->heightForWidth(message->width()), 2 * message->fontMetrics().lineSpacing() + 2);
    QSettings().remove(AppLanguage::kSettingKey);
    AppLanguage::reloadCatalogues();
}

TEST(ChatSheetGlossary, TheGlossaryButtonOpensTheEditorOverTheChat) {
    AccountSession::shared().signOut(); // the editor asks nothing of the real service
    AIChatManager manager;
    AIChatSheet sheet(manager, [] {}, nullptr, nullptr);
    sheet.show();
    auto* button = sheet.findChild<QToolButton*>(QStringLiteral("chatGlossaryButton"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_NE(sheet.glossary(), nullptr);
    EXPECT_EQ(sheet.glossary()->size(), GlossaryEditorView::kSheetSize);
    sheet.glossary()->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    // The editor is not gone the moment its button is clicked; the pointer turns null only after
    // the event loop has run.
    ASSERT_TRUE(test::waitForAssistant([&] { return sheet.glossary() == nullptr; }));
}

TEST_F(InsightsRig, TheButtonShowsTheRunningJobAndLoadsTheAllGamesReport) {
    const std::string a = game("Opener", 0), b = game("Rematch", 1);
    ASSERT_TRUE(database->saveAnalysisReport(bundle.projectId, {a, b}, "# All games").has_value());
    QWidget host;
    host.resize(1200, 900);
    AIInsightsButton button(navigation, chat, nullptr, [this] { return std::optional(bundle); }, games, insights,
                            &host);
    EXPECT_TRUE(button.isEnabled());
    // A navigation state without a project, next to the rig's open one, to compare the two
    // buttons.
    NavigationState closedWindow;
    AIInsightsButton idle(closedWindow, chat, nullptr, [] { return std::optional<ProjectBundle>(); }, games, insights,
                          &host);
    EXPECT_FALSE(idle.isEnabled()) << "no analysis open";
    // The button was built before the games were loaded; it reacts to this by fetching the stored
    // report that covers both games.
    loadGames();
    EXPECT_EQ(button.reportModel().report(), "# All games");
    EXPECT_EQ(button.heatmapModel().phase().kind, CourtHeatmapModel::Phase::Kind::unavailable);

    EXPECT_FALSE(button.busyLabel());
    button.reportModel().generate(bundle.projectId, "Season", {}, *database); // fails at once: no games chosen
    button.possessionModel().setPhase(PossessionAnalysisModel::Phase::running);
    button.possessionModel().setProgress(QStringLiteral("Analyzing game \u2014 40%"));
    button.heatmapModel().setGenerating(b, QStringLiteral("Tracking the court\u2026"));
    // Possession and heatmap jobs are both marked as running; the possession text comes first, and
    // the heatmap's shows once that job is idle.
    EXPECT_EQ(button.busyLabel(), QStringLiteral("Analyzing game \u2014 40%"));
    button.possessionModel().setPhase(PossessionAnalysisModel::Phase::idle);
    EXPECT_EQ(button.busyLabel(), QStringLiteral("Tracking the court\u2026"));
    button.heatmapModel().setGenerating(std::nullopt, {});
    EXPECT_FALSE(button.busyLabel());
    moment(a, "M1", "Offense", 0, 1000);
    // This is the rig's own report model, not the button's, so the static busyLabel below is given
    // the rig's three models.
    report.generate(bundle.projectId, "Season", {a}, *database); // the service has no answer: 404
    EXPECT_EQ(AIInsightsButton::busyLabel(possession, heatmap, report), QStringLiteral("Writing report\u2026"));
    // The failed request must return the model to idle; otherwise the busy text would stay on.
    ASSERT_TRUE(test::waitForAssistant([&] { return report.phase() == AnalysisReportModel::Phase::idle; }));

    host.show();
    button.press();
    ASSERT_TRUE(button.isSheetShown());
    ASSERT_NE(button.sheetModel(), nullptr);
    EXPECT_EQ(button.sheetModel()->destination(), Destination::hub);
    button.sheetModel()->close();
    // Closing finishes through the event loop, so the sheet may still be shown right after
    // close().
    ASSERT_TRUE(test::waitForAssistant([&] { return !button.isSheetShown(); }));

    // Another game: the stored all-games report is loaded again, whatever was on show.
    button.reportModel().setReport("subset");
    navigation.selectGame(b);
    EXPECT_EQ(button.reportModel().report(), "# All games");
}

// A card's state line takes at most two lines: a longer one is cut at the end of the second line
// with "…" (never sliced through a line), and the whole text stays in its tooltip.
TEST_F(InsightsRig, ACardsStateLineKeepsToTwoWholeLines) {
    game("Opener", 0);
    loadGames();
    // Set before the sheet is built, so its cards are measured with the French texts.
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    AppLanguage::reloadCatalogues();
    {
        // The inner scope destroys the sheet before the language is changed back.
        AIInsightsSheet sheet(model());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QCoreApplication::processEvents();
        const auto labels = sheet.findChildren<QLabel*>(QStringLiteral("cardSubtitle"));
        ASSERT_EQ(labels.size(), 3);
        for (QLabel* label : labels) {
            const int line = label->fontMetrics().lineSpacing();
            EXPECT_LE(label->heightForWidth(label->width()), 2 * line + 2) << label->text().toStdString();
            // The label must also be as tall as its wrapped text needs, or the last line would be
            // sliced.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut: " << label->text().toStdString();
        }
    }
    QSettings().remove(AppLanguage::kSettingKey);
    AppLanguage::reloadCatalogues();

    const QString text = QStringLiteral("Where each team spent time on the court \u2014 set up takes about a minute, "
                                        "then the engine tracks every possession of the game");
    QWidget host;
    QLabel* capped = InsightsParts::cappedLines(text, 2, &host);
    host.show(); // a hidden label is told its size only when shown
    capped->resize(160, 200);
    EXPECT_TRUE(capped->text().endsWith(QStringLiteral("\u2026")));
    // chopped(1) takes off the ellipsis; what is left must be the exact beginning of the full
    // text.
    EXPECT_TRUE(text.startsWith(capped->text().chopped(1)));
    EXPECT_EQ(capped->toolTip(), text);
    EXPECT_LE(capped->heightForWidth(160), 2 * capped->fontMetrics().lineSpacing() + 2);
    capped->resize(4000, 200); // room for all of it again
    // The label keeps the full text, so widening it brings everything back and drops the tooltip,
    // which is needed only while something is cut.
    EXPECT_EQ(capped->text(), text);
    EXPECT_TRUE(capped->toolTip().isEmpty());
}
