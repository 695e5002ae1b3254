/*
 * Checks how notes are stored, listed and updated, and then how categories are numbered, with both
 * groups sharing one fixture. Notes may belong to a moment or stand alone in a game, and the game,
 * project and moment readers must agree on their order. Some rows are written with direct SQL to
 * produce attachments, times and ties that the tests need exactly. Updating or deleting an unknown
 * id succeeds here, unlike the single-field updates of moments, which report not found.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StorageFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class NoteStorage : public StorageTest {
protected:
    // Creates a note in G1 and returns its id. A refused note makes value() throw, so a test stops
    // at its setup and does not go on with an empty id.
    std::string note(const std::optional<std::string>& moment, const std::string& content,
                     std::vector<NoteAttachment> attachments = {}, std::optional<std::string> player = std::nullopt) {
        std::string id;
        printedBy([&] { id = db().createNote(moment, "G1", content, attachments, player).value(); });
        return id;
    }
    template <typename F>
    auto quiet(F&& f) {
        decltype(f()) result{};
        printedBy([&] { result = f(); });
        return result;
    }
};

} // namespace

TEST_F(NoteStorage, AStandaloneNoteIsListedForItsGameAndProjectButNeverForAMoment) {
    insertMoment("M", "G1", 0, 1);
    std::string id;
    const auto printed =
        printedBy([&] { id = db().createNote(std::nullopt, "G1", "game note", {}, std::nullopt).value(); });
    EXPECT_THAT(printed, HasSubstr("✅ Created standalone note"));
    // No attachments are stored as an empty JSON list and not as NULL.
    EXPECT_EQ(strings("SELECT attached_to FROM notes"), std::vector<std::string>{"[]"});
    EXPECT_EQ(count("SELECT count(*) FROM notes WHERE moment_id IS NULL"), 1);
    const auto all = quiet([&] { return db().getAllNotes("G1"); });
    ASSERT_EQ(all.size(), 1u);
    // The missing moment is NULL in the table but an empty string in the Note. Asking getNotes for
    // the empty id must still return nothing, or standalone notes would appear as notes of a
    // moment.
    EXPECT_EQ(all[0].momentId, "");
    EXPECT_EQ(quiet([&] { return db().getAllNotesForProject("P"); }).size(), 1u);
    EXPECT_TRUE(quiet([&] { return db().getAllNotesForProject("Q"); }).empty());
    EXPECT_TRUE(db().getNotes("", "G1").empty());
    EXPECT_TRUE(db().getNotes("M", "G1").empty());
}

TEST_F(NoteStorage, UndecodableAttachmentsReadAsNoneAndZeroModifiedAsAbsent) {
    insertMoment("M", "G1", 0, 1);
    note("M", "a", {{NoteAttachmentType::velviewQuickEdit, "C1"}});
    // The first row is valid JSON with an unknown type, the second is JSON cut short. Both notes
    // must still be listed, only without attachments. Their modified_at values, 0 and NULL, both
    // have to read as absent.
    execute(file_,
            "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at, modified_at) VALUES "
            "('bad-kind', 'M', 'G1', 'b', '[{\"type\":\"elsewhere\",\"id\":\"x\"}]', 1, 0), "
            "('bad-json', 'M', 'G1', 'c', '[{', 2, NULL)");
    const auto notes = db().getNotes("M", "G1");
    ASSERT_EQ(notes.size(), 3u);
    // The note made through the helper has a current creation time, so it comes ahead of the rows
    // stamped 1 and 2.
    EXPECT_THAT(notes[0].attachedTo, ElementsAre(NoteAttachment{NoteAttachmentType::velviewQuickEdit, "C1"}));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(notes[i].attachedTo.empty());
        EXPECT_FALSE(notes[i].modifiedAt.has_value());
    }
}

TEST_F(NoteStorage, NotesOfOneInstantComeNewestWrittenFirstEverywhere) {
    insertMoment("M", "G1", 0, 1);
    // Ids that sort against the order written: a tie left to the table's index would read them back reversed.
    execute(file_, "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) VALUES "
                   "('z', 'M', 'G1', 'first', '[]', 5), ('a', 'M', 'G1', 'second', '[]', 5), "
                   "('m', 'M', 'G1', 'older', '[]', 4)");
    const auto ids = [](const std::vector<Note>& notes) {
        std::vector<std::string> out;
        for (const Note& n : notes) out.push_back(n.id);
        return out;
    };
    const std::vector<std::string> expected{"a", "z", "m"};
    EXPECT_EQ(ids(db().getNotes("M", "G1")), expected);
    EXPECT_EQ(ids(quiet([&] { return db().getAllNotes("G1"); })), expected);
    EXPECT_EQ(ids(quiet([&] { return db().getAllNotesForProject("P"); })), expected);
}

TEST_F(NoteStorage, UpsertKeepsEqualContentAndUpdatesTheNoteOfItsAttachment) {
    insertMoment("M", "G1", 0, 1);
    const NoteAttachment layer{NoteAttachmentType::layer, "L1"};
    const std::string layerNote = note("M", "old", {layer});
    // Putting the layer's note far in the past makes the other note the newest one. An upsert that
    // picked the latest note of the moment, and not the one with the matching attachment, would
    // then change the wrong row.
    execute(file_, "UPDATE notes SET created_at = 1");
    const std::string newer = note("M", "other", {{NoteAttachmentType::moment, "M"}});

    // Equal content returns the existing id without touching the row, so no modification time
    // appears. Only the call with new text writes.
    EXPECT_EQ(quiet([&] { return db().upsertMomentNote("M", "G1", "old", layer, std::nullopt); }).value(), layerNote);
    EXPECT_EQ(count("SELECT count(*) FROM notes WHERE modified_at IS NOT NULL"), 0);
    EXPECT_EQ(quiet([&] { return db().upsertMomentNote("M", "G1", "new", layer, std::nullopt); }).value(), layerNote);
    EXPECT_EQ(strings("SELECT content FROM notes WHERE note_id = '" + layerNote + "'").at(0), "new");
    EXPECT_EQ(strings("SELECT content FROM notes WHERE note_id = '" + newer + "'").at(0), "other");

    // No note is attached to P9 yet, so the same call creates one and stores the player with it.
    const auto made = quiet([&] {
        return db().upsertMomentNote("M", "G1", "about P", {NoteAttachmentType::player, "P9"}, std::string("P9"));
    });
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(strings("SELECT player_id FROM notes WHERE note_id = '" + *made + "'").at(0), "P9");
}

TEST_F(NoteStorage, UpdatesAndDeletesOfMissingNotesStillSucceed) {
    EXPECT_TRUE(quiet([&] { return db().updateNote("nope", "x"); }));
    EXPECT_TRUE(quiet([&] { return db().deleteNote("nope"); }));
    const std::string id = note(std::nullopt, "x");
    EXPECT_TRUE(quiet([&] { return db().deleteNote(id); }));
    EXPECT_EQ(count("SELECT count(*) FROM notes"), 0);
}

TEST_F(NoteStorage, ANoteForAMissingGameIsRefused) {
    EventRecorder recorder;
    // The moment is left out, so the missing game is the only reason for refusal. The caller gets
    // an error and the log gets a message.
    const auto made = db().createNote(std::nullopt, "no-game", "x", {}, std::nullopt);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().kind, DatabaseError::Kind::executionFailed);
    EXPECT_TRUE(recorder.contains("Failed to create note: "));
}

TEST_F(NoteStorage, ProjectNotesReportAMissingTable) {
    // The table is dropped while the manager is in use, so preparing the query fails. The caller
    // only sees an empty list; the cause appears in the printed text and the log.
    execute(file_, "DROP TABLE notes");
    EventRecorder recorder;
    std::vector<Note> notes;
    const auto printed = printedBy([&] { notes = db().getAllNotesForProject("P"); });
    EXPECT_TRUE(notes.empty());
    EXPECT_THAT(printed, HasSubstr("   ⚠️ Notes table does NOT exist!"));
    EXPECT_TRUE(recorder.contains("DatabaseManager.getAllNotesForProject: Prepare failed: "));
}

using CategoryStorage = NoteStorage;

TEST_F(CategoryStorage, NewCategoriesFollowTheHighestSortOrder) {
    auto categories = quiet([&] { return db().getCategories(); });
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].id, "default-offense");
    const auto first = quiet([&] { return db().createCategory("Transition", "123456"); });
    ASSERT_TRUE(first.has_value());
    // A new category gets the highest sort order plus one, so 2 here means that the highest of the
    // two existing ones is 1.
    EXPECT_EQ(first->sortOrder, 2);
    EXPECT_EQ(quiet([&] { return db().getCategories(); }).back(), *first);

    const auto duplicate = quiet([&] { return db().createCategory("Transition", "000000"); });
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error().kind, DatabaseError::Kind::executionFailed);

    EXPECT_TRUE(quiet([&] { return db().deleteCategory(first->id); }));
    // The number comes from the categories present now, so 2 is free again once its holder is
    // deleted. Sort orders are therefore no lasting identity.
    EXPECT_EQ(quiet([&] { return db().createCategory("Again", "000000"); })->sortOrder, 2);
    EXPECT_TRUE(quiet([&] { return db().updateCategory(MomentCategory{"nope", "n", "c", 0, {}, {}}); }));

    // A stored 0 is a real date for a category, whereas a note reads the same value as never
    // modified.
    execute(file_, "UPDATE categories SET modified_at = 0 WHERE category_id = 'default-offense'");
    EXPECT_EQ(quiet([&] { return db().getCategories(); })[0].modifiedAt, Date::fromUnixMilliseconds(0));

    // With no rows left the highest order counts as 0, so the first new category gets 1 and not 0.
    execute(file_, "DELETE FROM categories");
    EXPECT_EQ(quiet([&] { return db().createCategory("Only", "000000"); })->sortOrder, 1);
}
