// The notes screen over a real analysis: the list, the filters sidebar, and saving and deleting
// from the details panel, with each failure told and nothing lost.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include "database/DatabaseManager.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/notes/NoteTableRow.h"
#include "screens/notes/NotesSidebar.h"
#include "screens/notes/NotesView.h"
#include "state/NavigationState.h"
#include "state/NotesSession.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "services/NotificationCenter.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/ToastManager.h"
#include "window/PlaylistWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {
namespace {

// A project bundle with one game, one moment and one general note, opened in a window context with
// the notes screen shown on top. Tests write to the database directly to play the part of other
// windows and imports.
struct NotesScreen : ::testing::Test {
    test::TempDir root;
    std::filesystem::path bundle = root / "Notes.vantorel";
    std::string projectId, gameId;
    Moment moment;
    std::unique_ptr<ProjectContext> context;
    NavigationState* navigation = nullptr;
    std::unique_ptr<NotesView> view;

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        {
            // The inner scope destroys this first database object before the window context opens
            // the same bundle.
            auto made = test::makeAnalysisGame(bundle / "project.db", "Notes");
            projectId = made.projectId;
            gameId = made.gameId;
            moment = made.database.createTag(newUuidString(), gameId, "Rebound", 1000, 2000, std::nullopt, std::nullopt).value();
            // Without a moment id or attachments this is a general note, and the one row the
            // screen starts with.
            ASSERT_TRUE(made.database.createNote(std::nullopt, gameId, "Talk about spacing", {}, std::nullopt));
        }
        context = test::openedWindowContext(projectId, "Notes", bundle, std::make_unique<PlaylistWindowServices>());
        navigation = NavigationState::of(context->navigationState());
        view = std::make_unique<NotesView>(*context, *navigation);
        view->resize(1300, 800);
        view->show();
    }
    // Torn down in the reverse order of use: the view was built on the context and its navigation
    // state, so it has to go before them.
    void TearDown() override {
        view.reset();
        context.reset();
        DatabaseManager::queue().sync([] {});
    }
    std::string sql(const std::string& statement) { return test::executeRawSql(bundle / "project.db", statement); }
    // The reference points into the session's list, so a caller that needs the note beyond a
    // reload takes a copy.
    const Note& noteWith(const std::string& content) {
        const auto& notes = view->session().notes.get();
        const auto it = std::ranges::find(notes, content, &Note::content);
        EXPECT_NE(it, notes.end()) << content;
        return *it;
    }
};

TEST_F(NotesScreen, ListsStoredThenDerivedNotesAndFiltersFromTheSidebar) {
    // This text exists only in the moment's field, with no note row behind it. Loading makes a
    // note out of it, which gives two in all: one stored, one derived.
    ASSERT_TRUE(context->database().updateMomentNotes(moment.id, "Box out"));
    view->loadNotes();
    const auto& notes = view->session().notes.get();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes.back().id, std::string(NotesSession::kMomentNotePrefix) + moment.id); // derived notes last
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->titleLabel()->text().toStdString(), "All Notes");

    // The "Moments" kind row narrows the table at once.
    FilterRow* momentsRow = nullptr;
    // Rows are found by their displayed name, so the test does not depend on their order in the
    // sidebar.
    for (FilterRow* row : view->sidebar()->rows())
        if (row->name() == NoteBrowse::kindTitle(NoteKind::moment)) momentsRow = row;
    ASSERT_TRUE(momentsRow);
    EXPECT_EQ(momentsRow->count(), 1);
    QTest::mouseClick(momentsRow, Qt::LeftButton);
    // Gives queued events a turn before the table is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->titleLabel()->text().toStdString(), "Moments");

    // The "Moments" filter would hide the general note that the search is meant to find, so it is
    // cleared first.
    view->session().filterState.filter = {};
    QTest::keyClicks(view->searchField(), "SPACING");
    EXPECT_EQ(view->model()->rowCount(), 1);
    // The keys add to what is already there, so the search is now "SPACINGzzz" and matches
    // nothing.
    QTest::keyClicks(view->searchField(), "zzz");
    EXPECT_EQ(view->model()->rowCount(), 0);
}

// An import writes notes and says only "TagCreated": the shown list takes them in at once.
TEST_F(NotesScreen, NotesWrittenByAnImportShowWhenItAnnouncesItsMoments) {
    // Writing straight to the database posts nothing to the screen, so the list is still the old
    // one.
    ASSERT_TRUE(context->database().createNote(moment.id, gameId, "Imported: late rotation", {}, std::nullopt));
    EXPECT_EQ(view->model()->rowCount(), 1) << "nothing said yet";
    NotificationCenter::shared().post("TagCreated");
    // Checked without running the event loop, so the list has to be updated by the time post()
    // returns.
    EXPECT_EQ(view->model()->rowCount(), 2);
    noteWith("Imported: late rotation");
}

TEST_F(NotesScreen, SavingTrimsAndKeepsTheSelectionAndDerivedNotesWriteTheirMoment) {
    ASSERT_TRUE(context->database().updateMomentNotes(moment.id, "Box out"));
    view->loadNotes();
    view->selectNote(noteWith("Box out"));
    view->editor()->setPlainText("  Box out harder \n");
    view->saveNoteChanges();
    EXPECT_EQ(view->toasts().toastMessage().toStdString(), "Note updated");
    // The selected note is a derived one, so the trimmed text has to arrive in the moment's field.
    EXPECT_EQ(context->database().getMoment(moment.id)->notes, "Box out harder");
    // The derived id is built from the moment's id and does not depend on the text, so the
    // selection can be matched again after the edit.
    ASSERT_TRUE(view->session().selectedNote->has_value());
    EXPECT_EQ(view->session().editedContent.get(), "Box out harder");

    // Only white space is left after trimming. Saving refuses it with a message; removing a note
    // takes the explicit delete below.
    view->editor()->setPlainText(" \n ");
    view->saveNoteChanges();
    EXPECT_EQ(view->toasts().toastMessage().toStdString(), "Note content cannot be empty");

    view->deleteNote(view->session().selectedNote.get().value());
    EXPECT_EQ(view->toasts().toastMessage().toStdString(), "Note deleted successfully");
    EXPECT_EQ(context->database().getMoment(moment.id)->notes, std::nullopt);
    EXPECT_FALSE(view->session().selectedNote->has_value());
    EXPECT_FALSE(view->detailsPanel()->isVisible());
}

TEST_F(NotesScreen, FailedWritesAndGoneRowsAreToldAndKeepTheText) {
    // A copy, because the note is still needed after its row has been deleted.
    const Note general = noteWith("Talk about spacing");
    view->selectNote(general);
    view->editor()->setPlainText("Talk about spacing early");
    // Makes every update of a note row fail while reading still works.
    ASSERT_EQ(sql("CREATE TRIGGER refuse_note_edits BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'refused'); END;"), "");
    view->saveNoteChanges();
    EXPECT_EQ(view->toasts().toastMessage().toStdString(), "Failed to update note");
    EXPECT_EQ(view->session().editedContent.get(), "Talk about spacing early");
    // Without the trigger, the next failure can only come from the missing row.
    ASSERT_EQ(sql("DROP TRIGGER refuse_note_edits;"), "");

    // Deleted elsewhere: the row is gone, and saying "updated" would be a lie.
    ASSERT_EQ(sql("DELETE FROM notes;"), "");
    view->saveNoteChanges();
    EXPECT_EQ(view->toasts().toastMessage().toStdString(), "Failed to update note");
    view->deleteNote(general);
    EXPECT_EQ(view->toasts().toastMessage().toStdString(), "Failed to delete note");
    EXPECT_TRUE(view->session().selectedNote->has_value()); // the panel stays
}

TEST_F(NotesScreen, TheFiltersSidebarPopsOutAndDocksWhenItsWindowCloses) {
    view->popOutLeftSidebar();
    NotesSession& session = view->session();
    ASSERT_TRUE(session.isLeftSidebarPoppedOut);
    ASSERT_TRUE(session.leftSidebarWindow);
    EXPECT_EQ(session.leftSidebarWindow->windowTitle().toStdString(), "Filters");
    session.leftSidebarWindow->close();
    // Lets the events caused by closing the window run before the docked state is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(session.isLeftSidebarPoppedOut);
    EXPECT_FALSE(session.leftSidebarWindow);
}

TEST(NoteTableRowText, ContentCutAtSixtyUserPerceivedCharacters) {
    // Empty content is shown as a dash rather than a blank cell.
    EXPECT_EQ(NoteTableRow::contentText("").toStdString(), "\u2014");
    const std::string sixty(60, 'a');
    EXPECT_EQ(NoteTableRow::contentText(sixty).toStdString(), sixty);
    // The limit itself still fits: 60 characters stay whole, while 61 are cut to the first 60
    // followed by three dots.
    EXPECT_EQ(NoteTableRow::contentText(sixty + "b").toStdString(), sixty + "...");
    std::string accented;
    // An "e" and a combining accent are two code points and three bytes but one character to the
    // reader. The text has 180 bytes and 120 code points, yet just 60 characters, so it must not
    // be cut.
    for (int i = 0; i < 60; ++i) accented += "e\u0301"; // one character each
    EXPECT_EQ(NoteTableRow::contentText(accented).toStdString(), accented);
}

} // namespace
} // namespace vantorel
