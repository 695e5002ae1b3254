/*
 * Tests the repair that copies a moment's note rows into the moment's own empty notes text. The
 * first test calls the selection rule alone on notes built in memory. The fixture tests run the
 * whole repair on a project file with two games, then read back the moments and the diagnostic
 * events it sent. Database work goes through the shared queue, and the events are gathered under a
 * mutex.
 */
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "window/MomentNoteRepair.h"
#include "database/DatabaseManager.h"
#include "support/DiagnosticEvent.h"
#include "testing/TempDir.h"

using namespace vantorel;
using testing::ElementsAre;

namespace {

// The id joins moment and content, so it stays unique in a list only while no two notes of a
// moment share their text.
Note noteOf(const std::string& moment, const std::string& content, std::vector<NoteAttachment> attachments,
            std::optional<std::string> player = std::nullopt) {
    Note note;
    note.id = moment + content;
    note.momentId = moment;
    note.gameId = "G";
    note.content = content;
    note.attachedTo = std::move(attachments);
    note.playerId = std::move(player);
    return note;
}

// Leaving notes out gives a moment with no text at all, which differs from passing an empty
// string; the selection test covers both.
Moment momentOf(const std::string& id, std::optional<std::string> notes = std::nullopt) {
    Moment moment;
    moment.id = id;
    moment.notes = std::move(notes);
    return moment;
}

class NoteRepairDatabase : public testing::Test {
protected:
    void SetUp() override {
        const auto opened = DatabaseManager::queue().sync([&] {
            return DatabaseManager::openProjectConnectionInternal(file_.string(), DatabaseManager::OpenMode::create);
        });
        ASSERT_TRUE(opened.has_value());
        // M1, M2 and M3 start without notes, while M4 already has typed text. N2 and N4 have an
        // empty attachment list, the others name their moment, so both forms of a moment note are
        // present.
        run("INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'One', 0, 0);"
            "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G1', 'P', 0, 0, 0),"
            " ('G2', 'P', 1, 0, 0);"
            "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at) VALUES"
            " ('M1', 'G1', 'O', 0, 0), ('M2', 'G1', 'O', 1, 0), ('M3', 'G2', 'O', 2, 0), ('M4', 'G2', 'O', 3, 0);"
            "UPDATE tags SET notes = 'typed' WHERE tag_id = 'M4';"
            "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) VALUES"
            " ('N1', 'M1', 'G1', 'one', '[{\"type\":\"moment\",\"id\":\"M1\"}]', 1),"
            " ('N2', 'M2', 'G1', 'two', '[]', 1),"
            " ('N3', 'M3', 'G2', 'three', '[{\"type\":\"moment\",\"id\":\"M3\"}]', 1),"
            " ('N4', 'M4', 'G2', 'four', '[]', 1);");
        // Installed after the rows are written, so events from the setup are not recorded. The
        // lock is there because an event may be sent from another thread than the test's.
        CoreDiagnostics::sink = [this](const DiagnosticEvent& event) {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        };
    }
    void TearDown() override {
        // Takes a turn on the queue before the sink, which captures this fixture, is swapped for
        // one that does nothing. The connection closes last, so events from closing are dropped.
        DatabaseManager::queue().sync([] {});
        CoreDiagnostics::sink = [](const DiagnosticEvent&) {};
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }
    void run(const std::string& sql) {
        const auto done = DatabaseManager::queue().sync(
            [&] { return Connection::execute(DatabaseManager::openConnection(file_.string()), sql); });
        // A failure here ends only run(), not the test that called it, though the test is still
        // marked as failed.
        ASSERT_TRUE(done.has_value()) << done.error();
    }
    // Returns a copy made under the lock, so callers can inspect it while the sink goes on adding.
    std::vector<DiagnosticEvent> events() {
        DatabaseManager::queue().sync([] {});
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Repairs project P, which covers both games, and returns the number of moments filled. What
    // the repair prints is captured and thrown away to keep the test output readable.
    int64_t repair() {
        int64_t filled = 0;
        testing::internal::CaptureStdout();
        filled = MomentNoteRepair::fillMomentNotesFromTheirNoteRows(database_, "P");
        testing::internal::GetCapturedStdout();
        return filled;
    }

    test::TempDir dir_;
    // Members are built in declaration order: the path needs dir_, and database_ needs the path.
    // Keep these three in this order.
    std::filesystem::path file_ = dir_ / "project.db";
    DatabaseManager database_{file_.string()};
    std::mutex mutex_;
    std::vector<DiagnosticEvent> events_;
};

} // namespace

TEST(MomentNoteRepair, TakesOnlyTheNewestMomentNoteOfAMomentWithoutNotes) {
    const NoteAttachment onMoment{NoteAttachmentType::moment, "x"};
    const std::vector<Moment> moments = {momentOf("A"),         momentOf("B"),     momentOf("C"),
                                         momentOf("D", "kept"), momentOf("E", ""), momentOf("F")};
    // Notes are listed newest first, and the order decides the result: for A the emptied note
    // comes before "older", so the older text must not come back.
    const std::vector<Note> notes = {
        noteOf("A", "", {onMoment}),                                   // newest moment note emptied: A stays empty
        noteOf("A", "older", {onMoment}),                              //
        noteOf("B", "layer only", {{NoteAttachmentType::layer, "L"}}), // not about the moment
        noteOf("B", "plain", {}),                                      // the newest moment note of B
        noteOf("C", "about a player", {}, "P1"),                       // names a player: not a moment note
        noteOf("D", "ignored", {onMoment}),                            // D has notes of its own
        noteOf("E", "for empty", {onMoment}),                          // an empty text counts as none
        noteOf("", "game note", {}),
    };
    // Of six moments only B and E are filled, in the order of the moments list. F has no note, and
    // the note with an empty moment id belongs to none.
    EXPECT_THAT(MomentNoteRepair::fillsForGame(moments, notes),
                ElementsAre(MomentNoteFill{"B", "plain"}, MomentNoteFill{"E", "for empty"}));
}

TEST_F(NoteRepairDatabase, FillsEmptyMomentsOnceAndLogsTheCount) {
    // M1, M2 and M3 are filled, which makes 3; M4 keeps its typed text although N4 is a moment
    // note for it.
    EXPECT_EQ(repair(), 3);
    EXPECT_EQ(database_.getMoment("M1")->notes, "one");
    EXPECT_EQ(database_.getMoment("M3")->notes, "three");
    EXPECT_EQ(database_.getMoment("M4")->notes, "typed");
    const auto logged = events();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().severity, DiagnosticSeverity::info);
    EXPECT_EQ(logged.back().message, "moment notes filled from their note rows: 3");

    // With nothing left to fill, a second run must return 0 and also send no event, so the event
    // count is compared and not just the last message.
    const size_t before = events().size();
    EXPECT_EQ(repair(), 0);
    EXPECT_EQ(events().size(), before);
}

TEST_F(NoteRepairDatabase, AFailedFillChangesNothingAndWarns) {
    // The trigger refuses just M2, yet M1 in the same game and M3 in the other must stay empty
    // too: the fills of the whole project succeed or fail together.
    run("CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN NEW.tag_id = 'M2' BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_EQ(repair(), 0);
    EXPECT_FALSE(database_.getMoment("M1")->notes.has_value());
    EXPECT_FALSE(database_.getMoment("M3")->notes.has_value());
    const auto logged = events();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().severity, DiagnosticSeverity::warning);
    // The 3 counts all the moments still waiting, not only the one that was refused.
    EXPECT_EQ(logged.back().message, "moment notes not filled — 3 left for the next open");
}
