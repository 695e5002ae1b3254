/*
 * Checks how notes are classified, grouped, titled and filtered, and how saving, changing and
 * deleting them keeps the moment's own notes field in step. The browsing tests use notes built in
 * memory, with a NotesIndex that leads from ids to moments and layers. The NoteOperations tests
 * write to a database in a temporary folder and then read both the note rows and the moment's
 * field. Two of their failure cases come from raw SQL that changes the tables underneath the open
 * database.
 */
#include <optional>

#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "engines/tagging/NoteStore.h"
#include "playlist/PlaylistMomentNote.h"
#include "screens/notes/NoteBrowse.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using T = NoteAttachmentType;
using SaveKind = NoteBrowse::SaveOutcome::Kind;

// The player argument fills only the note's playerId; a player attachment is a separate thing and
// goes into the list. The game id stays at its default, so tests that write through such a note to
// its moment set it themselves.
Note browseNote(std::string id, std::string momentId, std::vector<NoteAttachment> attached,
                std::optional<std::string> player = std::nullopt, std::string content = "text") {
    Note n;
    n.id = std::move(id);
    n.momentId = std::move(momentId);
    n.attachedTo = std::move(attached);
    n.playerId = std::move(player);
    n.content = std::move(content);
    return n;
}

TEST(NoteBrowseModel, KindsFirstRuleWins) {
    struct Case {
        const char* what;
        Note note;
        NoteKind kind;
    };
    // Where several rules could apply, the more specific one wins: layer over moment, player over
    // moment, quick edit over general. Case "6" shows that a moment attachment alone does not make
    // a moment note; without a moment id the note is general.
    const std::vector<Case> cases = {
        {"moment and layer", browseNote("1", "m", {{T::moment, "m"}, {T::layer, "l"}}), NoteKind::layer},
        {"bare with moment", browseNote("2", "m", {}), NoteKind::moment},
        {"bare without moment", browseNote("3", "", {}), NoteKind::general},
        {"bare with player", browseNote("4", "m", {}, "p"), NoteKind::player},
        {"general and quick edit", browseNote("5", "", {{T::general, ""}, {T::velviewQuickEdit, "c"}}), NoteKind::quickEdit},
        {"moment attachment, no moment id", browseNote("6", "", {{T::moment, "m"}}), NoteKind::general},
        {"player attachment", browseNote("7", "m", {{T::player, "p"}}), NoteKind::player},
    };
    for (const Case& c : cases) EXPECT_EQ(NoteBrowse::kind(c.note), c.kind) << c.what;
}

// Three moments with one shared name in two games, and nine notes whose positions the tests rely
// on: 0 to 5 sit on layers of moment a, 6 on a layer and a moment the index does not know, 7 on
// moment c, and 8 is general.
struct NoteBrowseIndexed : ::testing::Test {
    NotesIndex index;
    std::vector<Note> notes;
    void SetUp() override {
        Moment a, b, c;
        // Moment a is listed first but starts at 10, after b at 5. Numbered by start time, b is
        // the first Rebound of g1 and a the second, while c is the first of g2.
        a.id = "a", a.gameId = "g1", a.momentCategory = "Rebound", a.startTimestampMs = 10;
        b.id = "b", b.gameId = "g1", b.momentCategory = "Rebound", b.startTimestampMs = 5;
        c.id = "c", c.gameId = "g2", c.momentCategory = "Rebound", c.startTimestampMs = 1;
        a.layers = {Layer{"l10", "a", "Score", {}, "10", {}}, Layer{"l2", "a", "Score", {}, "2", {}},
                    Layer{"lu", "a", "Made", {}, std::nullopt, {}}};
        index = NotesIndex({a, b, c});
        // Layers "10" and "2" get three notes each, so their counts tie and only the value can
        // decide their order.
        notes = {browseNote("n1", "a", {{T::layer, "l10"}}), browseNote("n2", "a", {{T::layer, "l10"}}),
                 browseNote("n3", "a", {{T::layer, "l10"}}), browseNote("n4", "a", {{T::layer, "l2"}}),
                 browseNote("n5", "a", {{T::layer, "l2"}}), browseNote("n6", "a", {{T::layer, "l2"}}),
                 browseNote("n7", "x", {{T::layer, "gone"}}), browseNote("n8", "c", {{T::moment, "c"}}),
                 browseNote("n9", "", {{T::general, ""}}, std::nullopt, "Watch the SPACING")};
    }
};

TEST_F(NoteBrowseIndexed, GroupsCountedAndOrdered) {
    const auto layers = NoteBrowse::layerGroups(notes, index.layersById);
    // Values 2 and 10 plus the removed layer. The last two notes have no layer attachment and form
    // no group.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].key.key->value, "2"); // 2 before 10: digits by value
    EXPECT_EQ(layers[1].key.key->value, "10");
    EXPECT_TRUE(layers[2].key.isRemoved());
    // Nine notes on a removed layer against one on a known layer: the removed group still comes
    // last, so the count does not move it up.
    const std::vector<Note> moreRemoved(9, browseNote("r", "", {{T::layer, "gone"}}));
    auto mixed = moreRemoved;
    mixed.push_back(browseNote("one", "a", {{T::layer, "lu"}}));
    const auto removedLast = NoteBrowse::layerGroups(mixed, index.layersById);
    ASSERT_EQ(removedLast.size(), 2u);
    // Layer "lu" has no value, so its name stands as the value, under the group "Ungrouped".
    EXPECT_EQ(removedLast[0].key, (NoteLayerPick{NoteLayerKey{"Ungrouped", "Made"}}));
    EXPECT_TRUE(removedLast[1].key.isRemoved());

    // By plain character codes "Block" would come before "assist", since capitals have the lower
    // codes. Block also comes first in both inputs, so the expected order cannot be the input
    // order.
    Moment assist, block;
    assist.id = "s", assist.momentCategory = "assist";
    block.id = "k", block.momentCategory = "Block";
    const NotesIndex cases({block, assist});
    const auto moments = NoteBrowse::momentGroups({browseNote("1", "k", {}), browseNote("2", "s", {})}, cases.momentsById);
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_EQ(moments[0].key, "assist"); // equal counts: case ignored
    // Six notes through moment a and one through moment c make 7; groups go by name across games.
    // Note n7 names an unknown moment and n9 none, so neither counts.
    EXPECT_EQ(NoteBrowse::momentGroups(notes, index.momentsById)[0], (NoteBrowse::Group<std::string>{"Rebound", 7}));
}

TEST_F(NoteBrowseIndexed, PlacesTitlesAndMatching) {
    EXPECT_EQ(NoteBrowse::place(notes[0], index), "10 \u00b7 Rebound 2"); // a is the second Rebound of g1
    EXPECT_EQ(NoteBrowse::place(notes[6], index), "Layer removed");
    EXPECT_EQ(NoteBrowse::place(notes[7], index), "Rebound 1"); // numbers start again in another game
    // A general note has neither moment nor layer, so there is no place to name.
    EXPECT_EQ(NoteBrowse::place(notes[8], index), std::nullopt);

    NotesFilter filter;
    EXPECT_EQ(NoteBrowse::title(filter).toStdString(), "All Notes");
    filter.kind = NoteKind::player;
    EXPECT_EQ(NoteBrowse::title(filter).toStdString(), "Players");
    // The kind is still set to players, yet the title below no longer mentions it: the layer and
    // moment picks take its place.
    filter.layer = NoteLayerPick::removed();
    filter.momentName = "Rebound";
    EXPECT_EQ(NoteBrowse::title(filter).toStdString(), "Layer removed \u00b7 Rebound");

    NotesFilter removed;
    removed.layer = NoteLayerPick::removed();
    // The result holds positions in the given list, not notes; 6 is the note on the removed layer.
    EXPECT_EQ(NoteBrowse::filtered(notes, removed, index, ""), (std::vector<size_t>{6}));
    NotesFilter byMoment;
    byMoment.momentName = "Rebound";
    EXPECT_EQ(NoteBrowse::filtered(notes, byMoment, index, "").size(), 7u); // the general note never matches
    // The stored content is "Watch the SPACING", so the search ignores case.
    EXPECT_EQ(NoteBrowse::filtered(notes, {}, index, "spacing"), (std::vector<size_t>{8}));
    EXPECT_TRUE(NoteBrowse::filtered(notes, {}, NotesIndex{}, "Rebound").empty()); // content only
}

TEST(NoteBrowsePlayers, CanonicalIdsAndFocus) {
    const std::string upper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    std::string lower = upper;
    // tolower() is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The four ways a note can name players: by attachment only, by playerId only, not at all, and
    // by both with different ids.
    const std::vector<Note> notes = {browseNote("1", "m", {{T::player, upper}}), browseNote("2", "m", {}, "coach"),
                                     browseNote("3", "m", {}), browseNote("4", "m", {{T::player, "other"}}, "coach")};
    // The note stores the id in capitals and is found by the lower-case form, as UUIDs are
    // compared in one canonical spelling.
    EXPECT_EQ(NoteBrowse::playerNoteRows(notes, {lower}).size(), 1u);
    EXPECT_EQ(NoteBrowse::playerNoteRows(notes, {"Coach"}).size(), 0u); // not a UUID: exact
    // An empty id finds nothing, not even the note that has no player.
    EXPECT_EQ(NoteBrowse::playerNoteRows(notes, {""}).size(), 0u);
    // The note's own playerId comes first, then the ids from its attachments.
    EXPECT_EQ(NoteBrowse::playerIds(notes[3]), (std::vector<std::string>{"coach", "other"}));
    // Notes 2 and 4 both belong to the players asked for, but only note 4 also concerns "other",
    // the player in focus.
    EXPECT_EQ(NoteBrowse::playerNotes(notes, {"coach", "other"}, "other").size(), 1u);
}

// A moment of a game in an analysis database in a temporary folder.
struct NoteOperations : ::testing::Test {
    test::TempDir root;
    std::optional<DatabaseManager> database;
    std::string gameId;
    Moment moment;

    void SetUp() override {
        auto made = test::makeAnalysisGame(root / "project.db");
        database.emplace(std::move(made.database));
        gameId = made.gameId;
        moment = database->createTag(newUuidString(), gameId, "Drive", 1000, 2000, std::nullopt, std::nullopt).value();
    }
    void TearDown() override {
        DatabaseManager::queue().sync([] {});
        database.reset();
        DatabaseManager::queue().sync([] {});
    }
    // Works on the database file directly, past the open DatabaseManager, to bring about states
    // such as a refused write.
    std::string sql(const std::string& statement) { return test::executeRawSql(root / "project.db", statement); }
    // Reads the moment again on each call, as the fixture's copy does not follow later writes. The
    // moment must exist.
    std::optional<std::string> momentNotes() { return database->getMoment(moment.id)->notes; }
    NoteStore notes() { return NoteStore(&*database); }
};

TEST_F(NoteOperations, SaveUpdateAndDeleteKeepTheMomentsFieldInStep) {
    const auto created = NoteBrowse::saveMomentNote("first", moment.id, gameId, notes());
    ASSERT_EQ(created.kind, SaveKind::created);
    EXPECT_EQ(momentNotes(), "first");
    EXPECT_EQ(NoteBrowse::saveMomentNote("first", moment.id, gameId, notes()).kind, SaveKind::unchanged);
    // Empties only the moment's field, so the note row and the field now disagree.
    ASSERT_TRUE(database->updateMomentNotes(moment.id, std::nullopt));
    // The outcome describes the note row, which already holds this text; the field is still
    // brought back in line.
    EXPECT_EQ(NoteBrowse::saveMomentNote("first", moment.id, gameId, notes()).kind, SaveKind::unchanged);
    EXPECT_EQ(momentNotes(), "first"); // rewritten when it differed

    const auto player = database->createNote(moment.id, gameId, "for the player", {{T::player, "p"}}, "p").value();
    EXPECT_EQ(firstPlayerNoteText(database->getNotes(moment.id, gameId), "p"), "for the player");
    // The moment's own note was created before the player's and is taken from the back of the
    // list; the id check confirms that it is the right one.
    Note own = database->getNotes(moment.id, gameId).back();
    ASSERT_EQ(own.id, created.noteId);
    EXPECT_TRUE(NoteBrowse::updateNote(own, "edited", notes()));
    EXPECT_EQ(momentNotes(), "edited");
    EXPECT_TRUE(NoteBrowse::deleteNote(own, notes()));
    EXPECT_EQ(momentNotes(), std::nullopt);
    EXPECT_EQ(database->getNotes(moment.id, gameId).size(), 1u);
    Note playerNote = database->getNotes(moment.id, gameId).front();
    EXPECT_EQ(playerNote.id, player);
    // With a text in the field, a wrong write during the deletion below would show.
    ASSERT_TRUE(database->updateMomentNotes(moment.id, "kept"));
    EXPECT_TRUE(NoteBrowse::deleteNote(playerNote, notes()));
    EXPECT_EQ(momentNotes(), "kept"); // a player note touches no moment field
}

TEST_F(NoteOperations, MadeUpNotesWriteTheirMomentAndGoneRowsReportFailure) {
    ASSERT_TRUE(database->updateMomentNotes(moment.id, "typed in the table"));
    // The prefix followed by a moment id marks a note that has no row of its own: its text lives
    // only in the moment's field, so changing or deleting it writes that field.
    Note derived = browseNote(std::string(NotesSession::kMomentNotePrefix) + moment.id, moment.id, {{T::moment, moment.id}});
    derived.gameId = gameId;
    EXPECT_TRUE(NoteBrowse::updateNote(derived, "rewritten", notes()));
    EXPECT_EQ(momentNotes(), "rewritten");
    EXPECT_TRUE(NoteBrowse::deleteNote(derived, notes()));
    EXPECT_EQ(momentNotes(), std::nullopt);

    // An ordinary id that matches no row has to be reported as a failure, not as a change that
    // happened to touch nothing.
    Note gone = browseNote("no-such-row", "", {{T::general, ""}});
    EXPECT_FALSE(NoteBrowse::updateNote(gone, "x", notes()));
    EXPECT_FALSE(NoteBrowse::deleteNote(gone, notes()));
    Note goneMoment = browseNote("no-such-row", moment.id, {{T::moment, moment.id}});
    goneMoment.gameId = gameId;
    EXPECT_FALSE(NoteBrowse::updateNote(goneMoment, "x", notes()));
    EXPECT_EQ(momentNotes(), std::nullopt); // nothing mirrored for a row that is gone
    EXPECT_FALSE(NoteBrowse::deleteMomentNote("no-such-row", moment.id, gameId, notes()));
}

TEST_F(NoteOperations, FailuresAnswerFailedAndWriteNothing) {
    ASSERT_EQ(NoteBrowse::saveMomentNote("stored", moment.id, gameId, notes()).kind, SaveKind::created);
    // A notes table whose rows cannot be read back: the old code took that for "no notes" and
    // stored a second note.
    ASSERT_EQ(sql("ALTER TABLE notes RENAME TO notes_kept; CREATE TABLE notes (note_id TEXT, moment_id TEXT, game_id TEXT, "
                  "content TEXT, attached_to TEXT, player_id TEXT, created_at INTEGER);"),
              "");
    // A read that fails is not the same as an empty list. Were they confused, the save would take
    // the path for a first note.
    EXPECT_EQ(NoteBrowse::saveMomentNote("again", moment.id, gameId, notes()).kind, SaveKind::failed);
    EXPECT_EQ(momentNotes(), "stored");
    // Puts the original table back with its stored note, so the next failure has a single cause.
    ASSERT_EQ(sql("DROP TABLE notes; ALTER TABLE notes_kept RENAME TO notes;"), "");

    // A moment field that refuses writes: the note row's change is rolled back with it.
    ASSERT_EQ(sql("CREATE TRIGGER refuse_notes BEFORE UPDATE OF notes ON tags BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              "");
    const auto failed = NoteBrowse::saveMomentNote("changed", moment.id, gameId, notes());
    EXPECT_EQ(failed.kind, SaveKind::failed);
    // Even a failed outcome says that an existing note was being changed rather than a new one
    // created.
    EXPECT_TRUE(failed.wasUpdate);
    EXPECT_EQ(database->getNotes(moment.id, gameId).front().content, "stored");
    // An empty text asks for the note to be deleted. That also has to empty the moment's field,
    // which the trigger refuses, so the row stays as well.
    EXPECT_EQ(NoteBrowse::saveMomentNote("", moment.id, gameId, notes()).kind, SaveKind::failed); // never `cleared`
    EXPECT_EQ(database->getNotes(moment.id, gameId).size(), 1u);
    Note own = database->getNotes(moment.id, gameId).front();
    EXPECT_FALSE(NoteBrowse::deleteNote(own, notes()));
    EXPECT_EQ(database->getNotes(moment.id, gameId).size(), 1u);
}

} // namespace
} // namespace vantorel
