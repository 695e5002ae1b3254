/*
 * Drives a moment note sheet from outside, by posting "EditMomentNote" notifications, and checks
 * what it shows, what reaches the database and what it announces back. The fixture sets up a
 * database holding one moment, a visible window and the sheet's host; request() builds a
 * well-formed payload that tests reuse or spoil, and post() sends it. The notification center is
 * shared, so a payload is tied to its window by the navigation object it carries. Outcomes are
 * read straight after a post or click, without turning the event loop by hand.
 */
#include <optional>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/MomentNoteSheet.h"
#include "database/DatabaseManager.h"
#include "screens/notes/MomentNotesEditor.h"
#include "services/NotificationCenter.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "ui/TextEntry.h"

namespace vantorel {
namespace {

// A project window's note sheet over an analysis database in a temporary folder.
struct NoteSheetWindow : ::testing::Test {
    test::TempDir root;
    std::optional<DatabaseManager> database;
    std::string gameId;
    Moment moment;
    NavigationState navigation;
    WindowUndoStack undo;
    QWidget window;
    std::unique_ptr<MomentNoteSheet> host;
    int tagCreated = 0;
    QMetaObject::Connection watch;

    void SetUp() override {
        auto made = test::makeAnalysisGame(root / "project.db");
        database.emplace(std::move(made.database));
        gameId = made.gameId;
        moment = database->createTag(newUuidString(), gameId, "Drive", 1000, 2000, std::nullopt, std::nullopt).value();
        window.setGeometry(100, 100, 1200, 800);
        window.show();
        // The host reaches the database through a callback that dereferences the optional on each
        // call, so it must not run once the optional is empty. That is why TearDown destroys the
        // host before it resets the database.
        host = std::make_unique<MomentNoteSheet>(navigation, window, [this] { return &*database; }, &undo);
        watch = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                 [this](const QString& name) { tagCreated += name == QStringLiteral("TagCreated"); });
    }
    void TearDown() override {
        // The lambda captures the fixture but the connection has no receiver object, so Qt won't
        // drop it when the fixture dies. Left connected, a later post on the shared center would
        // write to a destroyed counter.
        QObject::disconnect(watch);
        host.reset();
        // An empty sync block serves as a barrier on the database queue, once before the database
        // is destroyed and once after.
        DatabaseManager::queue().sync([] {});
        database.reset();
        DatabaseManager::queue().sync([] {});
    }

    QVariantMap request(const std::string& momentId) const {
        // In a const method the address of navigation is a pointer to const, which QVariant can't
        // carry as a plain QObject*, hence the cast. The pointer's identity is what matters here.
        return {{QStringLiteral("momentId"), QString::fromStdString(momentId)},
                {QStringLiteral("gameId"), QString::fromStdString(gameId)},
                {QStringLiteral("object"), QVariant::fromValue<QObject*>(const_cast<NavigationState*>(&navigation))}};
    }
    void post(const QVariantMap& info) { NotificationCenter::shared().post(QStringLiteral("EditMomentNote"), info); }
    // Gives null when the row is absent or folded, so asserting on the result also checks that the
    // note is open. It needs a live editor, because host->editor() is dereferenced unchecked.
    ReturnSavingTextEditor* openField() {
        const auto* row = host->editor()->row(moment.id);
        return row && row->body->isVisible() ? row->field : nullptr;
    }
};

TEST_F(NoteSheetWindow, PostsOfOtherWindowsAndMalformedPostsOpenNothing) {
    NavigationState otherWindow;
    struct Case {
        const char* what;
        QVariantMap info;
    };
    std::vector<Case> cases;
    cases.push_back({"another window's", request(moment.id)});
    // Each case starts from a valid request and spoils one key, so a sheet that opens points to
    // that key alone.
    cases.back().info[QStringLiteral("object")] = QVariant::fromValue<QObject*>(&otherWindow);
    cases.push_back({"no window", request(moment.id)});
    cases.back().info.remove(QStringLiteral("object"));
    cases.push_back({"no game", request(moment.id)});
    cases.back().info.remove(QStringLiteral("gameId"));
    cases.push_back({"a moment id of another type", request(moment.id)});
    // QVariant can turn the number 42 into the string "42"; the request must still be refused, so
    // conversion alone doesn't make a usable id.
    cases.back().info[QStringLiteral("momentId")] = 42;
    for (const auto& c : cases) {
        post(c.info);
        EXPECT_FALSE(host->sheet()) << c.what;
        EXPECT_FALSE(host->noteEditorTarget()) << c.what;
    }
}

TEST_F(NoteSheetWindow, OpensAWindowModalSheetCentredOnTheWindowWithTheMomentsNoteOpen) {
    auto info = request(moment.id);
    // A wrongly typed extra key is ignored, whereas a wrongly typed momentId rejects the whole
    // request.
    info[QStringLiteral("expandPlayerId")] = 7; // of another type: no player asked for
    post(info);
    QDialog* sheet = host->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(440, 480));
    // The limit of 2 covers the horizontal and vertical offsets added together. QRect::center()
    // works in whole pixels, so even sizes lose a fraction when halved.
    EXPECT_LE((sheet->geometry().center() - window.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(host->noteEditorTarget(), (NoteEditorTarget{moment.id, gameId}));
    auto* title = sheet->findChild<QLabel*>(QStringLiteral("noteSheetTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Edit Note — Drive"));
    ASSERT_TRUE(host->editor());
    EXPECT_EQ(host->editor()->model().expandedTarget(), moment.id);
    EXPECT_FALSE(host->noteExpandRequest()); // served by the editor
}

TEST_F(NoteSheetWindow, EverySaveAnnouncesTheChangeAndReturnOnTheOnlyRowClosesTheSheet) {
    post(request(moment.id));
    ASSERT_TRUE(openField());
    QTest::keyClicks(openField(), QStringLiteral("Weak side"));
    QTest::mouseClick(host->editor()->row(moment.id)->save, Qt::LeftButton);
    EXPECT_EQ(tagCreated, 1);
    EXPECT_TRUE(host->sheet()->isVisible()); // Save keeps the sheet

    QTest::mouseClick(host->editor()->row(moment.id)->header, Qt::LeftButton);
    ASSERT_TRUE(openField());
    // Typed characters replace a selection, so the stored note becomes exactly "Strong side" and
    // keeps nothing of the text saved before.
    openField()->selectAll();
    QTest::keyClicks(openField(), QStringLiteral("Strong side"));
    // Return has to save as well as close: the count goes from 1 to 2 and the target is cleared.
    QTest::keyClick(openField(), Qt::Key_Return);
    EXPECT_EQ(tagCreated, 2);
    EXPECT_FALSE(host->noteEditorTarget());
    EXPECT_FALSE(host->sheet());
    EXPECT_EQ(database->getMoment(moment.id)->notes, "Strong side");
}

TEST_F(NoteSheetWindow, ASecondRequestShowsTheOtherMomentAndAVanishedMomentIsSaidSo) {
    post(request(moment.id));
    QDialog* sheet = host->sheet();
    ASSERT_TRUE(sheet);
    // Created and deleted at once, this moment leaves an id that is well formed but has no record
    // behind it.
    const Moment other =
        database->createTag(newUuidString(), gameId, "Closeout", 3000, 4000, std::nullopt, std::nullopt).value();
    ASSERT_TRUE(database->deleteMoment(other.id));
    post(request(other.id));
    EXPECT_EQ(host->sheet(), sheet); // the same sheet, another moment
    EXPECT_FALSE(host->editor());
    auto* gone = sheet->findChild<QLabel*>(QStringLiteral("noteSheetGone"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->text(), QStringLiteral("This moment no longer exists."));

    // Closing by Escape must clear the host's target too, even though no editor was shown.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(host->noteEditorTarget());
    EXPECT_FALSE(host->sheet());
}

} // namespace
} // namespace vantorel
