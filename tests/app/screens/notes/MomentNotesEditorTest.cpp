/*
 * Drives the notes editor with real key and mouse events, over a database in a temporary folder,
 * and checks what each action leaves in the widgets, the stored notes and the moment's own notes
 * field. The fixture makes a game and a moment first; open() then builds the editor for a moment
 * and connects counters for its change and close callbacks. Text travels from a row's field
 * through the model to the note store, and from there into the moment's field. The last test
 * leaves the editor out and calls NoteBrowse directly.
 */
#include <chrono>
#include <optional>
#include <thread>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "records/PlayerInfo.h"
#include "screens/notes/MomentNotesEditor.h"
#include "screens/notes/NoteBrowse.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "ui/TextEntry.h"

namespace vantorel {
namespace {

using T = NoteAttachmentType;

// One moment of one game in an analysis database in a temporary folder, and its notes editor on
// screen (offscreen).
struct NotesEditorGame : ::testing::Test {
    test::TempDir root;
    std::optional<DatabaseManager> database;
    std::string gameId;
    Moment moment;
    WindowUndoStack undo;
    std::unique_ptr<MomentNotesEditor> editor;
    std::optional<NoteExpandRequest> request;
    int changes = 0;
    int closes = 0;

    void SetUp() override {
        auto made = test::makeAnalysisGame(root / "project.db");
        database.emplace(std::move(made.database));
        gameId = made.gameId;
        moment = addMoment();
    }
    // The editor goes first, because its store factory dereferences the database whenever it is
    // called. The player provider is static and would outlive this test, so it is cleared for the
    // next one. An empty job is passed through the database queue both before and after the
    // database is destroyed.
    void TearDown() override {
        editor.reset();
        DatabaseManager::teamPlayers = nullptr;
        DatabaseManager::queue().sync([] {});
        database.reset();
        DatabaseManager::queue().sync([] {});
    }

    // Every moment made here has the same name and time range and differs only by its new id, so a
    // test with two moments can tell them apart by id alone.
    Moment addMoment() {
        return database->createTag(newUuidString(), gameId, "Drive", 1000, 2000, std::nullopt, std::nullopt).value();
    }
    // A Moment is a value read at one point in time. Anything written later, such as a mirrored
    // note or a new layer, shows only after reading it again. The moment must still exist, since
    // value() throws on an empty result.
    Moment fresh(const std::string& id) { return database->getMoment(id).value(); }
    NoteStore noteStore() { return NoteStore(&*database); }

    // The stores are made by a callback, so the model gets them from the fixture's database each
    // time it asks. The callbacks and the request binding are set before setMoment(), so nothing
    // the model reports from then on is missed. The editor has to be shown because isVisible() is
    // false for any child of a hidden window.
    MomentNotesEditorModel& open(const Moment& shown) {
        editor = std::make_unique<MomentNotesEditor>(
            [this] { return MomentNotesEditorModel::Stores{MomentStore(&*database), NoteStore(&*database)}; }, &undo);
        auto& model = editor->model();
        model.onNotesChanged = [this] { ++changes; };
        model.onCommitAndClose = [this] { ++closes; };
        model.setExpandRequest(Binding<std::optional<NoteExpandRequest>>::of(request));
        model.setMoment(shown, gameId);
        editor->resize(320, 400);
        editor->show();
        return model;
    }
    // The id must belong to a target now on screen. A test that expects no row asks editor->row()
    // itself and checks for null.
    const MomentNotesEditor::Row& row(const std::string& id) {
        const auto* found = editor->row(id);
        EXPECT_TRUE(found) << id;
        return *found;
    }
    // Sends one key event per character, so the model sees each partial text as it would from a
    // user.
    void type(const std::string& id, const QString& text) {
        auto* field = row(id).field;
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Reads the notes of the fixture's first moment, whichever moment the editor is showing.
    std::vector<Note> notes() { return database->getNotes(moment.id, gameId); }
};

TEST_F(NotesEditorGame, TypingWritesNothingUntilReturnThenSavesTrimmedAndMirrorsIntoTheMoment) {
    auto& model = open(moment);
    // Without layers or players the moment itself is the only target.
    ASSERT_EQ(model.targets().size(), 1u);
    QTest::mouseClick(row(moment.id).header, Qt::LeftButton);
    ASSERT_TRUE(row(moment.id).body->isVisible());
    EXPECT_EQ(row(moment.id).field->placeholderText(), QStringLiteral("Add note for Moment..."));
    // The two leading spaces make the stored text differ from the typed one, so the checks below
    // can tell which of them each place holds.
    type(moment.id, QStringLiteral("  Box out early"));
    EXPECT_TRUE(notes().empty());

    QTest::keyClick(row(moment.id).field, Qt::Key_Return);
    const auto stored = notes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].content, "Box out early");
    EXPECT_EQ(stored[0].attachedTo, (std::vector<NoteAttachment>{{T::moment, moment.id}}));
    // The fixture's copy of the moment dates from before the save, so the mirrored text has to be
    // read from the database.
    EXPECT_EQ(fresh(moment.id).notes, "Box out early");
    EXPECT_EQ(model.noteText(moment.id), "  Box out early"); // the field keeps what was typed
    EXPECT_FALSE(model.expandedTarget());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(closes, 1); // the only row: Return commits and closes the host
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoTitle(), QStringLiteral("Edit Note"));

    // Opening and closing the row again saves nothing: the trimmed texts are equal.
    QTest::mouseClick(row(moment.id).header, Qt::LeftButton);
    QTest::mouseClick(row(moment.id).header, Qt::LeftButton);
    EXPECT_EQ(changes, 1);

    undo.undo();
    EXPECT_TRUE(notes().empty());
    EXPECT_FALSE(fresh(moment.id).notes.has_value());
    undo.redo();
    EXPECT_EQ(fresh(moment.id).notes, "Box out early");
    // The save, the undo and the redo each count as one change.
    EXPECT_EQ(changes, 3);
}

TEST_F(NotesEditorGame, LayerAndPlayerRowsSaveTheirOwnNotesAndReturnKeepsTheHostOpen) {
    ASSERT_TRUE(database->addLayer(moment.id, "Result", std::string("Made"), std::nullopt));
    const std::string lee = "5F1C2A9E-0D3B-4C55-9E0A-2B7C44D1E001";
    DatabaseManager::teamPlayers = [lee] {
        PlayerInfo info;
        info.id = lee;
        info.name = "Lee";
        info.jerseyNumber = 7;
        return std::vector{info};
    };
    ASSERT_TRUE(database->addPlayerToMoment(moment.id, lee));
    // The layer and the player were added after the fixture read its moment, so an up-to-date copy
    // is needed for their rows to appear.
    auto& model = open(fresh(moment.id));
    // One row for the moment, one for its layer and one for its player; the layer's row is at
    // index 1.
    ASSERT_EQ(model.targets().size(), 3u);
    const std::string layer = model.targets()[1].id;
    EXPECT_EQ(row(layer).label->text(), QStringLiteral("Made"));
    EXPECT_EQ(row(layer).sublabel->text(), QStringLiteral("(Result)"));
    EXPECT_EQ(row(lee).label->text(), QStringLiteral("#7 Lee"));
    EXPECT_FALSE(row(lee).sublabel->isVisible());

    QTest::mouseClick(row(lee).header, Qt::LeftButton);
    type(lee, QStringLiteral("Late help"));
    // Opening another row commits the open one.
    QTest::mouseClick(row(layer).header, Qt::LeftButton);
    type(layer, QStringLiteral("And one"));
    QTest::keyClick(row(layer).field, Qt::Key_Return);
    // With three rows, Return saves this one but does not ask the host to close, unlike with a
    // single row.
    EXPECT_EQ(closes, 0);

    const auto stored = notes();
    ASSERT_EQ(stored.size(), 2u);
    // The notes are told apart by their content, so the check does not depend on the order in
    // which they come back.
    for (const Note& note : stored) {
        if (note.content == "Late help") {
            EXPECT_EQ(note.playerId, lee);
            EXPECT_EQ(note.attachedTo, (std::vector<NoteAttachment>{{T::player, lee}}));
        } else {
            EXPECT_EQ(note.content, "And one");
            EXPECT_FALSE(note.playerId);
            EXPECT_EQ(note.attachedTo, (std::vector<NoteAttachment>{{T::layer, layer}}));
        }
    }
    EXPECT_FALSE(fresh(moment.id).notes.has_value()); // only the moment's own note is mirrored
    // isVisibleTo() asks about the mark within its own header, whatever the state of the widgets
    // further up.
    EXPECT_TRUE(row(lee).noteMark->isVisibleTo(row(lee).header));
}

TEST_F(NotesEditorGame, ABlankTextDeletesTheStoredNoteAndEscapeOrLeavingSavesNothing) {
    ASSERT_EQ(NoteBrowse::saveMomentNote("Sprint back", moment.id, gameId, noteStore()).kind,
              NoteBrowse::SaveOutcome::Kind::created);
    auto& model = open(fresh(moment.id));
    QTest::mouseClick(row(moment.id).header, Qt::LeftButton);
    EXPECT_EQ(row(moment.id).field->toPlainText(), QStringLiteral("Sprint back"));
    EXPECT_TRUE(row(moment.id).trash->isVisible());
    EXPECT_FALSE(row(moment.id).date->text().isEmpty());

    // Escape gives the focus up without a save; another moment drops what was typed.
    type(moment.id, QStringLiteral(" and talk"));
    QTest::keyClick(row(moment.id).field, Qt::Key_Escape);
    EXPECT_EQ(notes()[0].content, "Sprint back");
    const Moment other = addMoment();
    model.setMoment(other, gameId);
    // Coming back loads the text from the store again, so " and talk" is gone.
    model.setMoment(fresh(moment.id), gameId);
    EXPECT_EQ(model.noteText(moment.id), "Sprint back");
    EXPECT_EQ(changes, 0);

    // A reload closes nothing. "Save" on a blank field does nothing; closing the row deletes the note.
    ASSERT_EQ(model.expandedTarget(), moment.id);
    // Selecting everything first makes the blanks replace the stored text instead of being added
    // to it.
    row(moment.id).field->selectAll();
    QTest::keyClicks(row(moment.id).field, QStringLiteral(" \t"));
    QTest::mouseClick(row(moment.id).save, Qt::LeftButton);
    EXPECT_EQ(notes().size(), 1u);
    QTest::mouseClick(row(moment.id).header, Qt::LeftButton);
    EXPECT_TRUE(notes().empty());
    EXPECT_FALSE(fresh(moment.id).notes.has_value());
    EXPECT_FALSE(model.hasNote(moment.id));
    // Only the deletion counts; the refused "Save" before it reported no change.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(undo.canUndo()); // deleting registers no step
}

// A click on another moment gives its targets the rows already on screen: each shows its new
// target only, with none of the last moment's text or undo steps, and saves to the new target.
TEST_F(NotesEditorGame, AnotherMomentTakesOverTheRowsWithNothingOfTheLastOne) {
    ASSERT_EQ(NoteBrowse::saveMomentNote("Sprint back", moment.id, gameId, noteStore()).kind,
              NoteBrowse::SaveOutcome::Kind::created);
    auto& model = open(fresh(moment.id));
    QTest::mouseClick(row(moment.id).header, Qt::LeftButton);
    type(moment.id, QStringLiteral(" and talk"));
    // The pointer is taken before the switch, to be compared with the new row's frame afterwards.
    const QWidget* frame = row(moment.id).frame;

    Moment other = addMoment();
    ASSERT_TRUE(database->addLayer(other.id, "Result", std::string("Made"), std::nullopt));
    other = fresh(other.id);
    model.setMoment(other, gameId);
    ASSERT_EQ(model.targets().size(), 2u);
    EXPECT_FALSE(editor->row(moment.id));
    EXPECT_EQ(row(other.id).frame, frame); // the same widgets, not new ones
    const std::string layer = model.targets()[1].id;
    EXPECT_EQ(row(layer).label->text(), QStringLiteral("Made"));
    EXPECT_EQ(row(layer).field->placeholderText(), QStringLiteral("Add note for Made..."));
    // The undo check is about the text document's own history: were it kept, an undo in the field
    // could bring back the last moment's text. The layer comes last, so its row is the open one
    // when the typing starts below.
    for (const std::string& id : {other.id, layer}) {
        QTest::mouseClick(row(id).header, Qt::LeftButton);
        EXPECT_TRUE(row(id).field->toPlainText().isEmpty()) << id;
        EXPECT_FALSE(row(id).field->document()->isUndoAvailable()) << id;
        EXPECT_FALSE(row(id).trash->isVisible()) << id;
    }
    type(layer, QStringLiteral("Crash the glass"));
    QTest::keyClick(row(layer).field, Qt::Key_Return);
    const auto stored = database->getNotes(other.id, gameId);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].content, "Crash the glass");
    EXPECT_EQ(stored[0].attachedTo, (std::vector<NoteAttachment>{{T::layer, layer}}));
    // The switch neither saved " and talk" to the first moment nor put the new note there.
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0].content, "Sprint back");
}

TEST_F(NotesEditorGame, AFailedSaveSaysSoAndKeepsTheRowOpenWithItsText) {
    auto& model = open(moment);
    // The model reaches this member through the binding, so it can empty the request once the row
    // has been opened.
    request = NoteExpandRequest{moment.id, std::nullopt};
    model.handleExpandRequest();
    EXPECT_FALSE(request); // served
    ASSERT_EQ(model.expandedTarget(), moment.id);
    EXPECT_EQ(model.focusedTargetId(), moment.id);
    // The request has already focused the field, so the keys are sent without another setFocus().
    QTest::keyClicks(row(moment.id).field, QStringLiteral("Too late"));

    // The moment is deleted meanwhile (another window): the note cannot be stored for it.
    ASSERT_TRUE(database->deleteMoment(moment.id));
    QTest::mouseClick(row(moment.id).save, Qt::LeftButton);
    EXPECT_TRUE(row(moment.id).failure->isVisible());
    EXPECT_EQ(row(moment.id).failure->text(), QStringLiteral("The note could not be saved."));
    EXPECT_EQ(model.expandedTarget(), moment.id);
    EXPECT_EQ(model.noteText(moment.id), "Too late");
    // hasNote() speaks of the stored note, not of the text still waiting in the field.
    EXPECT_FALSE(model.hasNote(moment.id));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(notes().empty());
}

TEST_F(NotesEditorGame, HostRefreshesMergeWithoutLosingTypingAndRequestsWaitForTheirMoment) {
    auto& model = open(moment);
    request = NoteExpandRequest{"another moment", std::nullopt};
    model.handleExpandRequest();
    EXPECT_TRUE(request); // left pending
    EXPECT_FALSE(model.expandedTarget());

    QTest::mouseClick(row(moment.id).header, Qt::LeftButton);
    type(moment.id, QStringLiteral("half typed"));
    // There was no stored note before and there is none now, so the refresh has nothing new to
    // bring and the typed text stays.
    model.setStoredNotes(std::vector<Note>{});
    EXPECT_EQ(row(moment.id).field->toPlainText(), QStringLiteral("half typed"));

    ASSERT_TRUE(NoteBrowse::saveMomentNote("from the table", moment.id, gameId, noteStore()).succeeded());
    // This time the stored text has changed behind the editor, from none to "from the table", and
    // the field takes it in place of "half typed".
    model.setStoredNotes(notes());
    EXPECT_EQ(row(moment.id).field->toPlainText(), QStringLiteral("from the table"));
    EXPECT_TRUE(row(moment.id).trash->isVisible());
}

TEST_F(NotesEditorGame, DeletingTheNewestMomentNoteMirrorsTheOlderOneAndKeepsPlayerNotes) {
    // Notes are ordered by their creation time in milliseconds: a pause keeps the order certain.
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    const NoteAttachment own{T::moment, moment.id};
    const auto older = database->createNote(moment.id, gameId, "older", {own}, std::nullopt).value();
    pause();
    // This note is newer than "older" but belongs to a player, so the save below passes over it
    // when it looks for the moment's note to replace.
    const auto player = database->createNote(moment.id, gameId, "player", {{T::player, "P"}}, "P").value();
    pause();
    const auto newer = NoteBrowse::saveMomentNote("newer", moment.id, gameId, noteStore());
    EXPECT_EQ(newer.kind, NoteBrowse::SaveOutcome::Kind::updated); // the newest moment note is replaced
    EXPECT_EQ(newer.noteId, older);
    pause();
    const auto second = database->createNote(moment.id, gameId, "second", {own}, std::nullopt).value();

    // The moment's own notes are now "newer", in the row first created as "older", and "second".
    // Removing "second" leaves "newer" to be mirrored; removing that one too empties the field,
    // although the player's note remains.
    EXPECT_TRUE(NoteBrowse::deleteMomentNote(second, moment.id, gameId, noteStore()));
    EXPECT_EQ(fresh(moment.id).notes, "newer");
    EXPECT_TRUE(NoteBrowse::deleteMomentNote(older, moment.id, gameId, noteStore()));
    EXPECT_FALSE(fresh(moment.id).notes.has_value());
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0].id, player);
}

} // namespace
} // namespace vantorel
