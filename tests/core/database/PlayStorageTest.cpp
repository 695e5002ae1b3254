/*
 * Checks how play folders, play templates and play diagrams are stored, by writing through f.db()
 * of a StorageFixture and then looking at the result from outside. The outcome is read back
 * through the same object, counted or selected with raw SQL on f.file(), or matched against
 * messages caught by an EventRecorder. Raw SQL also produces states that normal calls would not
 * leave behind, such as damaged drawings or chosen timestamps. Triggers that raise ABORT make one
 * statement fail, so a test can see whether the rest of the operation was undone. A recorder is
 * created before the call whose messages it should catch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlaylistStorageFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;

namespace {

// Documents built here differ in their frame count alone, with ids F0, F1 and so on, so a test
// that stores drawing(4) and later drawing(7) can tell which one it reads back. The assertions
// need two calls with the same count to give equal documents.
PlayDocument drawing(int frames) {
    PlayDocument document;
    for (int i = 0; i < frames; ++i) {
        PlayFrame frame;
        frame.id = "F" + std::to_string(i);
        document.frames.push_back(frame);
    }
    return document;
}

// Every kind of content once, so that storing and reading it back shows nothing is lost.
PlayDocument richDrawing() {
    // The lines below index tokens 0 to 2 and take frames.front(), so the starter has to supply at
    // least three tokens and one frame.
    PlayDocument document = PlayDocument::starter(CourtRules::nba, CourtMode::full, 3, true, PlayTokenDisplay::positions);
    document.orientation = CourtOrientation::baselineRight;
    document.tokens[1].label = "Ace";
    document.tokens[2].rosterPlayerId = "P-7";
    document.tokens[2].rosterName = "Ana Ruiz";
    document.props.push_back({"C1", PlayPropKind::chair, {3.5, 12}});
    document.rosterTeamId = "TEAM";
    PlayFrame& frame = document.frames.front();
    frame.title = "Entry";
    frame.ballSpot = CourtPoint{1, 2};
    // Token ids are taken from the document instead of being written out, so the pass keeps
    // pointing at real tokens whatever ids the starter gives them. Fractions such as 20.58 show
    // that coordinates survive the trip through text exactly.
    frame.actions.push_back({"A1", PlayActionKind::pass, document.tokens[0].id, document.tokens[1].id,
                             {{{0, 30.5}, {10, 25}, {20.58, 19}}, true}, "#FF0000", "quick", PlayActionTiming{0.5, 1.25}});
    // The nullopt here and the one in the freehand stroke check that an absent value comes back
    // absent and not as a default.
    frame.labels.push_back({"L1", "Go", {0, 10}, 1.5, std::nullopt});
    frame.shapes.push_back({"S1", PlayShapeKind::ellipse, {{0, 0}, {4, 4}}, "#00FF00"});
    frame.freehand.push_back({"K1", {{0, 0}, {1, 1}}, std::nullopt, 0.35, true});
    return document;
}

// Fills in metadata only. The drawing is not part of a PlayDiagram and travels as the second
// argument of createPlay.
PlayDiagram play(const std::string& id, const std::string& name, int64_t sortOrder = 0) {
    PlayDiagram p;
    p.id = id;
    p.name = name;
    p.sortOrder = sortOrder;
    return p;
}

// The id is derived from the key, so "horns" becomes "T-horns". Two calls with one key therefore
// collide in both id and built-in key, which the failing add relies on.
PlayTemplate builtIn(const std::string& key, int frames = 1) {
    PlayTemplate t;
    t.id = "T-" + key;
    t.name = key;
    t.builtinKey = key;
    t.document = drawing(frames);
    return t;
}

// Keeps the order of the input, so a match with ElementsAre checks the sort order as well as the
// names.
std::vector<std::string> folderNames(const std::vector<PlayFolder>& folders) {
    std::vector<std::string> names;
    for (const auto& f : folders) names.push_back(f.name);
    return names;
}

} // namespace

TEST(PlayFolders, NamesAreTrimmedAndUniqueIgnoringCase) {
    StorageFixture f;
    const auto offense = f.db().createPlayFolder("  Offense \n", {"Archive"});
    ASSERT_TRUE(offense);
    EXPECT_EQ(offense->name, "Offense");
    EXPECT_EQ(offense->sortOrder, 0);
    EXPECT_EQ(f.db().createPlayFolder("OFFENSE", {}).error(), PlayFolderRefusal::nameTaken);
    // The second argument names further words that count as taken although no folder row has them.
    // Here " archive" is refused because of that list, after trimming and ignoring case.
    EXPECT_EQ(f.db().createPlayFolder(" archive", {"Archive"}).error(), PlayFolderRefusal::nameTaken);
    EXPECT_EQ(f.db().createPlayFolder(" \n\t ", {}).error(), PlayFolderRefusal::blankName);
    EXPECT_EQ(f.count("play_folders"), 1);

    // Shows that a new folder goes after the highest stored order and not after the number of
    // rows: with one row at 5 the next gets 6, where a count would give 1.
    execute(f.file(), "UPDATE play_folders SET sort_order = 5");
    const auto next = f.db().createPlayFolder("Defense", {});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->sortOrder, 6);

    // Changing just the case of a folder's own name has to work, so the uniqueness check must
    // leave the renamed folder itself out. The sort order stays at 5.
    const auto renamed = f.db().renamePlayFolder(offense->id, "offense", {});
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, "offense");
    EXPECT_EQ(renamed->sortOrder, 5);
    EXPECT_EQ(f.db().renamePlayFolder(offense->id, "defense", {}).error(), PlayFolderRefusal::nameTaken);
    // An unknown id is reported through the returned refusal alone; no event is logged for it.
    EventRecorder recorder;
    EXPECT_EQ(f.db().renamePlayFolder("ghost", "x", {}).error(), PlayFolderRefusal::notSaved);
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_THAT(folderNames(f.db().playFolders()), ElementsAre("offense", "Defense"));
}

TEST(PlayFolders, DeletingAFolderUnfilesItsPlaysBothOrNeither) {
    StorageFixture f;
    const auto folder = f.db().createPlayFolder("Sets", {});
    ASSERT_TRUE(folder);
    PlayDiagram filed = play("p1", "Horns");
    filed.folderId = folder->id;
    ASSERT_TRUE(f.db().createPlay(filed, drawing(1)));
    // Deletion touches two tables, the plays that point at the folder and the folder row. With the
    // folder row refusing to go, the play must still be filed afterwards, whichever step runs
    // first.
    execute(f.file(), "CREATE TRIGGER refuse BEFORE DELETE ON play_folders BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(f.db().deletePlayFolder(folder->id));
    EXPECT_EQ(f.count("play_diagrams WHERE folder_id IS NOT NULL"), 1);
    execute(f.file(), "DROP TRIGGER refuse");
    ASSERT_TRUE(f.db().deletePlayFolder(folder->id));
    EXPECT_EQ(f.count("play_folders"), 0);
    EXPECT_FALSE(f.db().playDiagrams().at(0).folderId);
    // Deleting a folder that does not exist counts as success.
    EXPECT_TRUE(f.db().deletePlayFolder("ghost"));
}

// The seed rows remember which built-in keys have been offered, separately from the templates.
// That is how a deleted template stays away on the next add, while a restore brings it back
// regardless.
TEST(PlayTemplates, BuiltInSetsAreOfferedOnceAndRestoredAtTheEnd) {
    StorageFixture f;
    const std::vector<PlayTemplate> sets = {builtIn("emptyCourt"), builtIn("fiveOut"), builtIn("horns")};
    ASSERT_TRUE(f.db().addBuiltInPlayTemplates(sets));
    auto templates = f.db().playTemplates();
    ASSERT_EQ(templates.size(), 3u);
    EXPECT_EQ(templates[2].sortOrder, 2);
    EXPECT_EQ(f.count("play_template_seeds"), 3);
    ASSERT_TRUE(f.db().addBuiltInPlayTemplates(sets));
    EXPECT_EQ(f.count("play_templates"), 3);

    // The template goes but its seed stays, so the add that follows inserts nothing and two
    // templates remain.
    ASSERT_TRUE(f.db().deletePlayTemplate("T-emptyCourt"));
    ASSERT_TRUE(f.db().addBuiltInPlayTemplates(sets));
    EXPECT_EQ(f.count("play_templates"), 2);
    ASSERT_TRUE(f.db().restoreBuiltInPlayTemplates(sets));
    templates = f.db().playTemplates();
    ASSERT_EQ(templates.size(), 3u);
    EXPECT_EQ(templates.back().builtinKey, "emptyCourt");
    // The remaining templates hold orders 1 and 2, so the restored one gets 3 and lands last
    // instead of returning to its former place at 0.
    EXPECT_EQ(templates.back().sortOrder, 3);

    // A present key without its seed row gets the seed and no second template.
    execute(f.file(), "DELETE FROM play_template_seeds WHERE builtin_key = 'horns'");
    ASSERT_TRUE(f.db().addBuiltInPlayTemplates(sets));
    EXPECT_EQ(f.count("play_templates WHERE builtin_key = 'horns'"), 1);
    EXPECT_EQ(f.count("play_template_seeds"), 3);
}

TEST(PlayTemplates, AFailingAddStoresNothingAndSavesGoToTheEnd) {
    StorageFixture f;
    // Both entries carry the id T-box and the key box. The second collides with the first, and the
    // first has to be undone along with it, in the template table and the seed table.
    const auto twice = f.db().addBuiltInPlayTemplates({builtIn("box"), builtIn("box")});
    EXPECT_FALSE(twice);
    EXPECT_EQ(f.count("play_templates"), 0);
    EXPECT_EQ(f.count("play_template_seeds"), 0);

    PlayTemplate own;
    own.id = "own";
    own.name = "Mine";
    own.document = drawing(3);
    // Saving assigns the order itself: 0 in an empty table, then 1 for the second save, although
    // the same object is passed with just its id changed.
    const auto first = f.db().savePlayTemplate(own);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sortOrder, 0);
    own.id = "own2";
    EXPECT_EQ(f.db().savePlayTemplate(own)->sortOrder, 1);
    ASSERT_TRUE(f.db().reorderPlayTemplates({"own2", "own"}));
    EXPECT_EQ(f.db().playTemplates().at(0).id, "own2");
    EXPECT_TRUE(f.db().reorderPlayTemplates({}));
    // Unlike folder names, template names are kept with their surrounding spaces.
    ASSERT_TRUE(f.db().renamePlayTemplate("own", "  Spaced  "));
    ASSERT_TRUE(f.db().savePlayTemplateDocument(drawing(9), "own"));
    // The reorder above put "own" second, hence index 1.
    const auto saved = f.db().playTemplates().at(1);
    EXPECT_EQ(saved.name, "  Spaced  ");
    EXPECT_EQ(saved.document, drawing(9));

    // A template whose drawing is not a JSON object is left out of the list, and the readable one
    // is still returned, so one damaged row does not empty the whole list.
    execute(f.file(), "UPDATE play_templates SET play_data = '[1,2]' WHERE template_id = 'own'");
    EXPECT_EQ(f.db().playTemplates().size(), 1u);
}

TEST(PlayDiagrams, RoundTripCategoriesTagsAndDocuments) {
    StorageFixture f;
    PlayDiagram drill = play("d", "Shell", 1);
    drill.category = PlayCategory::drill;
    drill.tags = {"half court", "zone"};
    // createPlay returns the stored id. A failure becomes an empty string here, so it shows up as
    // a plain mismatch.
    ASSERT_EQ(f.db().createPlay(drill, drawing(4)).value_or(""), "d");
    ASSERT_TRUE(f.db().createPlay(play("n", "Untagged", 1), drawing(1)));
    EXPECT_EQ(f.text("SELECT category FROM play_diagrams WHERE play_id = 'd'"), "drill");
    // An empty tag list is stored as NULL, not as an empty JSON array.
    EXPECT_EQ(f.count("play_diagrams WHERE play_id = 'n' AND tags IS NULL"), 1);
    // Both plays have sort order 1, so the modification time decides between them. Setting it by
    // hand keeps the test independent of the clock. The unknown category text 'Zone' has to read
    // as other instead of hiding the play.
    execute(f.file(), "UPDATE play_diagrams SET modified_at = 1 WHERE play_id = 'd';"
                      "UPDATE play_diagrams SET modified_at = 2, category = 'Zone' WHERE play_id = 'n'");
    const auto plays = f.db().playDiagrams();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].id, "n"); // most recently modified first among equal sort orders
    EXPECT_EQ(plays[0].category, PlayCategory::other);
    EXPECT_TRUE(plays[0].tags.empty());
    EXPECT_THAT(plays[1].tags, ElementsAre("half court", "zone"));

    EXPECT_EQ(f.db().playDocument("d"), drawing(4));
    ASSERT_TRUE(f.db().savePlayDocument(drawing(7), "d"));
    EXPECT_EQ(f.db().playDocument("d"), drawing(7));
    EXPECT_FALSE(f.db().playDocument("ghost"));
    execute(f.file(), "UPDATE play_diagrams SET play_data = 'garbage' WHERE play_id = 'd'");
    EXPECT_FALSE(f.db().playDocument("d"));

    PlayDocument unencodable = drawing(1);
    // The bytes FF and FE cannot occur in valid UTF-8, so the title cannot be turned into JSON.
    // The play must be refused with no row left behind, which the final count of 2 confirms.
    unencodable.frames[0].title = std::string("\xff\xfe");
    EventRecorder recorder;
    const auto refused = f.db().createPlay(play("x", "Bad"), unencodable);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, DatabaseError::Kind::serializationError);
    EXPECT_TRUE(recorder.contains("create play failed — the drawing could not be encoded"));
    EXPECT_EQ(f.count("play_diagrams"), 2);
}

TEST(PlayDiagrams, UpdatingRenamesAndRefilesAPlayButKeepsItsDrawing) {
    StorageFixture f;
    const auto folder = f.db().createPlayFolder("Offense", {});
    ASSERT_TRUE(folder);
    PlayDiagram shell = play("d", "Shell", 1);
    shell.tags = {"zone"};
    shell.notes = "old";
    ASSERT_TRUE(f.db().createPlay(shell, drawing(3)));
    // An old fixed time makes it visible that an update moves the modification time forward and
    // leaves the creation time at 1000.
    execute(f.file(), "UPDATE play_diagrams SET created_at = 1000, modified_at = 1000");

    PlayDiagram renamed = shell;
    renamed.name = "Horns";
    renamed.category = PlayCategory::drill;
    renamed.formation = "1-4 high";
    renamed.tags = {};
    renamed.notes = std::nullopt;
    renamed.sortOrder = 6;
    renamed.folderId = folder->id;
    // An update writes the whole diagram, so the empty tags and the missing notes clear the stored
    // ones. Callers must pass complete metadata, not just the fields that changed.
    ASSERT_TRUE(f.db().updatePlay(renamed));
    auto stored = f.db().playDiagrams().at(0);
    EXPECT_EQ(stored.name, "Horns");
    EXPECT_EQ(stored.category, PlayCategory::drill);
    EXPECT_EQ(stored.formation, "1-4 high");
    EXPECT_EQ(f.count("play_diagrams WHERE tags IS NULL AND notes IS NULL"), 1);
    EXPECT_EQ(stored.sortOrder, 6);
    EXPECT_EQ(stored.folderId, folder->id);
    EXPECT_EQ(stored.createdAt, Date::fromUnixMilliseconds(1000));
    EXPECT_GT(stored.updatedAt, stored.createdAt);
    EXPECT_EQ(f.db().playDocument("d"), drawing(3));

    renamed.folderId = std::nullopt; // out of the folder again
    ASSERT_TRUE(f.db().updatePlay(renamed));
    EXPECT_EQ(f.count("play_diagrams WHERE folder_id IS NULL"), 1);

    // This is 1,099,511,627,776, beyond 32 bits. It has to be refused and not cut down: its low 32
    // bits are zero, so a narrowing cast would quietly store 0 in place of 6.
    renamed.sortOrder = int64_t{1} << 40;
    EXPECT_FALSE(f.db().updatePlay(renamed));
    EXPECT_EQ(f.db().playDiagrams().at(0).sortOrder, 6);
    execute(f.file(), "CREATE TRIGGER refuse BEFORE UPDATE ON play_diagrams BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EventRecorder recorder;
    // Back to a small order, so that this failure comes from the trigger and the logged reason is
    // the trigger's own text.
    renamed.sortOrder = 2;
    EXPECT_FALSE(f.db().updatePlay(renamed));
    EXPECT_TRUE(recorder.contains("rename play failed — refused"));
}

TEST(PlayDiagrams, StoredDrawingsThatCannotBeReadAreReportedAsUnreadable) {
    StorageFixture f;
    ASSERT_TRUE(f.db().createPlay(play("d", "Shell"), drawing(1)));
    // Depth is tried at 100,000 levels and at 300, both over the limit of 256; a parser that
    // simply recursed could run out of stack on the first. The number 1e400 is correct JSON but
    // exceeds the largest double, about 1.8e308. The member logged holds a fragment of the message
    // expected for that case.
    struct Case {
        const char* name;
        std::string stored;
        const char* logged;
    } cases[] = {
        {"100,000 nested arrays", std::string(100'000, '[') + std::string(100'000, ']'), "nested deeper than 256"},
        {"deep inside an object", "{\"frames\":" + std::string(300, '[') + std::string(300, ']') + "}",
         "nested deeper than 256"},
        {"a number beyond a double", "{\"frames\":1e400}", "number overflow"},
        {"not an object", "[1,2]", "a play document is a JSON object"},
        {"garbage", "garbage", "not valid JSON"},
    };
    for (const auto& c : cases) {
        // The text is pasted between single quotes, so a new case must not contain one.
        execute(f.file(), "UPDATE play_diagrams SET play_data = '" + c.stored + "' WHERE play_id = 'd'");
        EventRecorder recorder;
        EXPECT_FALSE(f.db().playDocument("d")) << c.name;
        EXPECT_TRUE(recorder.contains("Play drawing unreadable — ")) << c.name;
        EXPECT_TRUE(recorder.contains(c.logged)) << c.name;
        // A failed read must leave the damaged text exactly as it was stored.
        EXPECT_EQ(f.text("SELECT play_data FROM play_diagrams WHERE play_id = 'd'"), c.stored) << c.name;
    }
    const PlayDocument rich = richDrawing();
    // An unreadable drawing can still be overwritten, and the play is readable again afterwards.
    ASSERT_TRUE(f.db().savePlayDocument(rich, "d"));
    EXPECT_EQ(f.db().playDocument("d"), rich);
    ASSERT_TRUE(f.db().createPlay(play("r", "Rich"), rich));
    EXPECT_EQ(f.db().playDocument("r"), rich);
}

TEST(PlayDiagrams, ReorderIsOneTransaction) {
    StorageFixture f;
    // A list of three can give orders 0 to 2, so the starting value 9 shows clearly whether a row
    // was touched.
    for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(f.db().createPlay(play(id, id, 9), drawing(1)));
    // The refusal hits the last play of the list. Orders already written for "a" and "b" must be
    // undone, so three rows still have 9.
    execute(f.file(), "CREATE TRIGGER refuse BEFORE UPDATE OF sort_order ON play_diagrams WHEN NEW.play_id = 'c' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EventRecorder recorder;
    EXPECT_FALSE(f.db().reorderPlays({"a", "b", "c"}));
    EXPECT_TRUE(recorder.contains("reorder plays failed — refused"));
    EXPECT_EQ(f.count("play_diagrams WHERE sort_order = 9"), 3);
    execute(f.file(), "DROP TRIGGER refuse");
    ASSERT_TRUE(f.db().reorderPlays({"c", "b", "a"}));
    EXPECT_EQ(f.db().playDiagrams().at(0).id, "c");
    EXPECT_TRUE(f.db().reorderPlays({}));
}

TEST(PlayDiagrams, LinksReturnTheStoredIdAndGoWithPlaysAndMoments) {
    StorageFixture f;
    ASSERT_TRUE(f.db().createPlay(play("p", "Horns"), drawing(1)));
    // The later moment is added first, so the film links must be sorted by start time to come back
    // as m1, m2.
    f.addMoment("m2", 5000, std::nullopt, "Set");
    f.addMoment("m1", 1000, 2000, "Set");
    const auto first = f.db().linkPlay("p", "m1");
    const auto again = f.db().linkPlay("p", "m1");
    ASSERT_TRUE(first && again);
    // Linking the same pair again succeeds and hands back the id of the existing link.
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(f.count("play_moment_links"), 1);
    ASSERT_TRUE(f.db().linkPlay("p", "m2"));
    EXPECT_FALSE(f.db().linkPlay("p", "no-such-moment"));

    const auto film = f.db().playFilmLinks("p");
    ASSERT_EQ(film.size(), 2u);
    EXPECT_EQ(film[0].momentId, "m1");
    EXPECT_EQ(film[0].category, "Set");
    EXPECT_EQ(film[0].endMs, 2000);
    EXPECT_FALSE(film[1].endMs);
    EXPECT_THAT(f.db().playIds("m1"), ElementsAre("p"));

    // Moments are stored in the tags table. Removing one there takes its link along and leaves the
    // link to m1.
    execute(f.file(), "DELETE FROM tags WHERE tag_id = 'm2'");
    EXPECT_EQ(f.count("play_moment_links"), 1);
    // Unlinking takes the id of the link, not that of the play or the moment.
    ASSERT_TRUE(f.db().unlinkPlay(*first));
    EXPECT_EQ(f.count("play_moment_links"), 0);
    ASSERT_TRUE(f.db().linkPlay("p", "m1"));
    ASSERT_TRUE(f.db().deletePlay("p"));
    EXPECT_EQ(f.count("play_moment_links"), 0);
}
