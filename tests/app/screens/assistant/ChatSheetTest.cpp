/*
 * Drives the chat sheet, its action cards and the floating layer against an AIChatManager that
 * holds the messages, phase, credit, error and action outcomes. The tests change the manager and
 * then look widgets up by type or object name, because the sheet adds and rebuilds them as that
 * state changes. FloatingChatRig adds an active window, an open analysis and a file database, so
 * that confirmed actions write notes that can be counted. A card's outcome is stored in the
 * manager under message id and action index, which lets it outlive the card.
 */
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "account/AccountSession.h"
#include "database/DatabaseManager.h"
#include "engines/assistant/AIActionExecutor.h"
#include "engines/assistant/AIChatManager.h"
#include "engines/court/InsightsStore.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/assistant/AIActionCard.h"
#include "screens/assistant/AIChatSheet.h"
#include "screens/assistant/FloatingChatLayer.h"
#include "state/NavigationState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "ui/LayoutTools.h"
#include "ui/ModalGate.h"

namespace vantorel {
namespace {

ChatMessage message(std::string id, std::string role, std::string content,
                    std::optional<std::vector<ProposedAction>> actions = std::nullopt) {
    ChatMessage m;
    m.id = std::move(id);
    m.role = std::move(role);
    m.content = std::move(content);
    m.actions = std::move(actions);
    return m;
}

// Outcomes are keyed by message id, so the ids must differ from each other and stay the same when
// a transcript is built again.
const std::string kFirst = "11111111-1111-4111-8111-111111111111";
const std::string kSecond = "22222222-2222-4222-8222-222222222222";

TEST(ChatSheet, TheUsageNoticeComparesTheCreditExactly) {
    // A null text means no notice is expected. The limit itself is still fine: 0.5 gives nothing
    // and 0.49 gives the warning, while 0 and anything overdrawn, such as -0.01, give the second
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"0.5", nullptr},
        {"3", nullptr},
        {"0.49", "Vel AI usage running low this month"},
        {"0", "Out of Vel AI usage this month \u2014 resets on the 1st"},
        {"-0.01", "Out of Vel AI usage this month \u2014 resets on the 1st"},
    };
    for (const auto& [credit, expected] : cases) {
        const auto notice = AIChatSheet::usageNotice(Decimal::fromLeadingNumber(credit));
        if (expected) EXPECT_EQ(notice.value_or(QString()).toStdString(), expected) << credit;
        else EXPECT_FALSE(notice.has_value()) << credit;
    }
    // An unknown credit is not taken for zero; it shows no notice.
    EXPECT_FALSE(AIChatSheet::usageNotice(std::nullopt).has_value());
}

TEST(ChatSheet, ShowsTheTranscriptTheThinkingLineAndGatesSend) {
    AIChatManager manager;
    manager.setMessages({message(kFirst, "user", "How many turnovers?"), message(kSecond, "User", "Seven.")});
    bool closed = false;
    AIChatSheet sheet(manager, [&] { closed = true; }, nullptr, nullptr);
    sheet.resize(480, 640);
    sheet.show();

    // Only the exact role "user" is the analyst's.
    EXPECT_EQ(sheet.findChildren<QWidget*>(QStringLiteral("userBubble")).size(), 1);
    EXPECT_EQ(sheet.findChildren<QWidget*>(QStringLiteral("assistantBubble")).size(), 1);
    EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("chatBackButton")), nullptr);
    EXPECT_EQ(sheet.findChild<ThinkingIndicator*>(), nullptr);

    auto* send = sheet.findChild<QPushButton*>(QStringLiteral("chatSendButton"));
    // Spaces and line breaks alone count as an empty draft.
    sheet.setDraft(QStringLiteral("  \n "));
    EXPECT_FALSE(send->isEnabled());
    sheet.setDraft(QStringLiteral("And steals?"));
    EXPECT_TRUE(send->isEnabled());
    manager.setOutOfCredit(true);
    EXPECT_FALSE(send->isEnabled());
    // Lifts the credit block while the draft stays, so the next time Send is disabled only the
    // phase can be the cause.
    manager.setOutOfCredit(false);

    manager.setPhase(AIChatManager::Phase::lookingUp);
    // The indicator exists only while the manager is at work, so it can't be looked up before the
    // phase changes.
    auto* thinking = sheet.findChild<ThinkingIndicator*>();
    ASSERT_NE(thinking, nullptr);
    EXPECT_EQ(thinking->text(), QStringLiteral("Checking the numbers"));
    EXPECT_FALSE(send->isEnabled());
    // Ticks by hand instead of waiting for a timer. The fourth tick has moved on to the next
    // phrase, without dots, and the fifth adds the first dot.
    for (int i = 0; i < 4; ++i) thinking->tick();
    EXPECT_EQ(thinking->text(), QStringLiteral("Reading the tagging"));
    thinking->tick();
    EXPECT_EQ(thinking->text(), QStringLiteral("Reading the tagging."));
    manager.setPhase(AIChatManager::Phase::idle);
    // No event loop runs between the phase change and this lookup, so the indicator has to leave
    // the sheet's children at once; hiding it or putting off its deletion would fail here.
    EXPECT_EQ(sheet.findChild<ThinkingIndicator*>(), nullptr);

    manager.setErrorMessage(std::string("Sign in to use Vel AI."));
    auto* error = sheet.findChild<QLabel*>(QStringLiteral("chatError"));
    // isVisible() is true only when the parents are shown as well, which is why the sheet is shown
    // first.
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Sign in to use Vel AI."));

    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("chatCloseButton")), Qt::LeftButton);
    EXPECT_TRUE(closed);
}

TEST(ChatSheet, ActionCardsWithoutAnExecutorDescribeAndDismissedOnesStayDecided) {
    AIChatManager manager;
    ProposedAction odd{ProposedAction::Unsupported{"make_coffee"}};
    ProposedAction jump{ProposedAction::JumpToTime{"Game 1", 83.4}};
    manager.setMessages({message(kFirst, "assistant", "Here you go.", std::vector{odd, jump})});
    // With the message confirmable, the missing buttons below can only come from the missing
    // executor.
    manager.setConfirmableMessageId(kFirst);
    AIChatSheet sheet(manager, [] {}, nullptr, nullptr);
    sheet.show();

    auto cards = sheet.findChildren<AIActionCard*>();
    // The cards follow the order of the actions, so cards[1] is the jump and its outcome key
    // carries index 1.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->preview()->summary, "Unsupported action \u201cmake_coffee\u201d");
    EXPECT_EQ(cards[1]->preview()->summary, "Proposed action");
    for (AIActionCard* card : cards) EXPECT_FALSE(card->showsButtons());

    // A dismissal is stored under the message's key and survives the rows being built again.
    cards[1]->dismiss();
    EXPECT_EQ(manager.actionOutcomes().at(AIChatManager::outcomeKey(kFirst, 1)), AIChatManager::ActionOutcome::dismissed());
    // The dismissal builds the rows again, so the earlier card pointers must not be used after it.
    cards = sheet.findChildren<AIActionCard*>();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[1]->findChild<QLabel*>(QStringLiteral("actionOutcome"))->text(), QStringLiteral("Dismissed"));
    EXPECT_NE(cards[1]->graphicsEffect(), nullptr);
}

// A window with a key router's dialog set, the analysis open with one game, and the layer in it.
struct FloatingChatRig : ::testing::Test {
    // Declared before the database, so it is destroyed after it and the folder is removed once the
    // file is closed.
    test::TempDir root;
    std::unique_ptr<DatabaseManager> database;
    // The database exists only from SetUp on, so the store starts on null and is replaced there.
    InsightsStore insights{nullptr};
    NavigationState navigation;
    AIChatManager manager;
    QMainWindow window;
    // Handed over with setCentralWidget in SetUp; from then on the window owns and deletes it.
    QWidget* host = new QWidget;
    OpenDialogs dialogs;

    void SetUp() override {
        // The shared session lasts for the whole process, so a sign-in left by another test would
        // carry over. The toggle test counts on the signed-out error.
        AccountSession::shared().signOut();
        const auto path = root / "project.db";
        test::makeAnalysisDatabase(path);
        auto lease = DatabaseManager::leasing(path.string());
        ASSERT_TRUE(lease.has_value());
        database = std::make_unique<DatabaseManager>(std::move(*lease));
        insights = InsightsStore(database.get());
        const std::string projectId = database->createProject("Chat", "Basketball", std::nullopt).value();
        navigation.setCurrentProject(OpenedProject{projectId, "Chat", "Basketball", std::nullopt, {}});
        window.setCentralWidget(host);
        // Attached before a test builds its layer, so the layer finds the list that the tests
        // check for an open dialog.
        OpenDialogs::attach(&window, &dialogs);
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
        // Qt gives keyboard focus and matches window shortcuts only in the active window, so the
        // Ctrl+J tests depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QSettings().remove(QStringLiteral("AIChatTip"));
    }
    // Passes an empty block through the database queue, so that blocks queued earlier are done
    // before the fixture's members are destroyed.
    void TearDown() override { DatabaseManager::queue().sync([] {}); }
};

TEST_F(FloatingChatRig, CtrlJAndTheLauncherToggleOnePanelThatStartsTheChatOncePerOpening) {
    FloatingChatLayer layer(navigation, manager, nullptr, insights, host);
    layer.show();
    EXPECT_FALSE(layer.isOpen());
    EXPECT_TRUE(dialogs.isEmpty());

    QTest::mouseClick(layer.launcher(), Qt::LeftButton);
    ASSERT_TRUE(layer.isOpen());
    ASSERT_NE(layer.panel(), nullptr);
    EXPECT_EQ(layer.panel()->size(), FloatingChatLayer::kPanelSize);
    EXPECT_FALSE(dialogs.isEmpty()); // the screen's keys wait while the chat is open
    EXPECT_EQ(layer.starts(), 1);
    // Signed out: the manager says so and the panel shows it.
    EXPECT_TRUE(manager.errorMessage().has_value());

    // From inside the chat, where the typing goes.
    QTest::keyClick(layer.panel()->findChild<QPlainTextEdit*>(QStringLiteral("chatField")), Qt::Key_J, Qt::ControlModifier);
    EXPECT_FALSE(layer.isOpen());
    EXPECT_EQ(layer.panel(), nullptr);
    EXPECT_TRUE(dialogs.isEmpty());

    // The panel is gone by now, so this press shows that the shortcut works from the screen itself
    // too.
    QTest::keyClick(host, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(layer.isOpen());
    // Two openings, two starts: the closing in between added none.
    EXPECT_EQ(layer.starts(), 2);
    layer.panel()->findChild<QPushButton*>(QStringLiteral("chatCloseButton"))->click();
    EXPECT_FALSE(layer.isOpen());
    EXPECT_TRUE(layer.launcher()->isVisible());
}

// The closed launcher keeps to the bottom-right corner but never covers the screen's bottom
// controls (a transport's volume, a status line): it sits just above them.
TEST_F(FloatingChatRig, TheLauncherStaysAboveTheScreensBottomControls) {
    auto* strip = new QWidget(host);
    strip->setGeometry(0, host->height() - 60, host->width(), 60);
    strip->show();
    FloatingChatLayer layer(navigation, manager, nullptr, insights, host);
    layer.show();
    layer.place();
    EXPECT_TRUE(layer.geometry().intersects(strip->geometry())) << "an unmarked strip changes nothing";
    strip->setProperty(kKeepsFloatingClear, true);
    // place() is called again because the test relies on no automatic reaction to the property
    // being set.
    layer.place();
    EXPECT_FALSE(layer.geometry().intersects(strip->geometry()));
    // QRect::right() is the last column inside the rectangle, hence the extra 1: a host 1200 wide
    // ends at column 1199.
    EXPECT_EQ(layer.geometry().right(), host->width() - 1 - FloatingChatLayer::kInset);
    // Together with the missing overlap this pins the gap: with the strip's top at 740, the
    // launcher's last row lies between 732 and 739.
    EXPECT_GE(layer.geometry().bottom(), strip->geometry().top() - 8);
    QTest::mouseClick(layer.launcher(), Qt::LeftButton); // the open panel takes the corner as before
    EXPECT_EQ(layer.geometry().bottom(), host->height() - 1 - FloatingChatLayer::kInset);
    layer.close();
}

TEST_F(FloatingChatRig, AConfirmedActionIsCarriedOutOnceAndItsOutcomeStays) {
    const std::string projectId = navigation.currentProject()->id;
    const std::string gameId = database->createGame(projectId, "Rivals", 0, Date::now(), GameVideoMode::angles).value();
    PlaylistManager playlists(*database);
    auto executor = std::make_shared<AIActionExecutor>(*database, navigation, playlists,
                                                       [](const std::vector<std::string>&, const std::string&) {});
    // The action says "rivals" and the game is called "Rivals"; the note counted below shows that
    // the match ignores case.
    ProposedAction note{ProposedAction::AddGameNote{"rivals", "Box out on every shot."}};
    manager.setMessages({message(kFirst, "assistant", "Shall I note it?", std::vector{note})});
    manager.setConfirmableMessageId(kFirst);
    AIChatSheet sheet(manager, [] {}, nullptr, executor);
    sheet.show();

    auto* card = sheet.findChild<AIActionCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->preview()->summary, "Add note to rivals: \u201cBox out on every shot.\u201d");
    ASSERT_TRUE(card->showsButtons());
    card->confirm();
    card->confirm(); // a second click while it runs is ignored
    EXPECT_TRUE(card->isRunning());
    // confirm() returns while the action is still running. QTRY_VERIFY keeps the event loop
    // turning until the outcome has reached the manager.
    QTRY_VERIFY(manager.actionOutcomes().contains(AIChatManager::outcomeKey(kFirst, 0)));

    const auto outcome = manager.actionOutcomes().at(AIChatManager::outcomeKey(kFirst, 0));
    EXPECT_EQ(outcome.kind, AIChatManager::ActionOutcome::Kind::executed);
    // One note after two confirm() calls: the second call did not run the action again.
    EXPECT_EQ(database->getAllNotes(gameId).size(), 1u);
    card = sheet.findChild<AIActionCard*>();
    EXPECT_FALSE(card->showsButtons());
    EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("actionOutcome"))->text().startsWith(QStringLiteral("\u2713 ")));
}

// Closing the chat (and with it the executor it made) right after Confirm does not drop the
// action, nor run it on what the chat freed: the note is still added and its outcome recorded.
TEST_F(FloatingChatRig, AnActionConfirmedJustBeforeTheChatCloses) {
    const std::string projectId = navigation.currentProject()->id;
    const std::string gameId = database->createGame(projectId, "Rivals", 0, Date::now(), GameVideoMode::angles).value();
    PlaylistManager playlists(*database);
    // On the heap, so that the test can destroy the layer in the middle of an action.
    auto* layer = new FloatingChatLayer(navigation, manager, &playlists, insights, host);
    layer->show();
    layer->open();
    ProposedAction note{ProposedAction::AddGameNote{"rivals", "Switch every screen."}};
    manager.setMessages({message(kFirst, "assistant", "Shall I note it?", std::vector{note})});
    manager.setConfirmableMessageId(kFirst);
    ASSERT_NE(layer->panel(), nullptr);
    QTRY_VERIFY(layer->panel()->findChild<AIActionCard*>() != nullptr);
    auto* card = layer->panel()->findChild<AIActionCard*>();
    ASSERT_TRUE(card->showsButtons());
    card->confirm();
    // The panel goes with the layer, so card dangles from here on. The manager belongs to the
    // fixture and lives on, which is why the outcome is read from it.
    delete layer;

    QTRY_VERIFY(manager.actionOutcomes().contains(AIChatManager::outcomeKey(kFirst, 0)));
    EXPECT_EQ(manager.actionOutcomes().at(AIChatManager::outcomeKey(kFirst, 0)).kind,
              AIChatManager::ActionOutcome::Kind::executed);
    ASSERT_EQ(database->getAllNotes(gameId).size(), 1u);
}

} // namespace
} // namespace vantorel
