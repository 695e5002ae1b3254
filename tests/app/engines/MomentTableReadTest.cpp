/*
 * Fills a real project file through its database, then reads one game's table back by path while
 * that database is still open. Moments, custom columns, cell colours, players and notes come back
 * in one result, the last three keyed by moment id.
 */
#include <gtest/gtest.h>

#include "engines/tagging/MomentTableRead.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;

// The worker's read opens nothing of its own: it reads the file the window holds open, and gives
// the notes by moment without the game's own notes.
TEST(MomentTableRead, ReadsAGamesMomentsWithTheirColumnsColoursNotesAndPlayersFromTheFile) {
    test::TempDir folder;
    const test::ContainerScope container(folder / "container");
    const auto path = folder / "project.db";
    auto game = test::makeAnalysisGame(path);
    auto& db = game.database;
    // The colour goes to one moment and the player and note to the other, so a value filed under
    // the wrong id would show.
    const Moment drive = db.startMoment(game.gameId, "Drive", std::nullopt, 1000, std::nullopt).value();
    const Moment post = db.startMoment(game.gameId, "Post", std::nullopt, 4000, std::nullopt).value();
    ASSERT_TRUE(db.createCustomColumn(game.gameId, "Result", "ff8800"));
    ASSERT_TRUE(db.setCellTextColor(drive.id, "category", "ff0000"));
    ASSERT_TRUE(db.addPlayerToMoment(post.id, "player-23"));
    ASSERT_TRUE(db.createNote(post.id, game.gameId, "Seal the lane",
                              {NoteAttachment{NoteAttachmentType::moment, post.id}}, std::nullopt));
    // This note has no moment. It must stay out of the result, which is why just one entry is
    // expected in the notes below.
    ASSERT_TRUE(db.createNote(std::nullopt, game.gameId, "Whole game", {}, std::nullopt));

    const auto read = MomentTableRead::read(path.string(), game.gameId);
    ASSERT_EQ(read.moments.size(), 2u);
    ASSERT_EQ(read.customColumns.size(), 1u);
    EXPECT_EQ(read.customColumns[0].name, "Result");
    EXPECT_EQ(read.colours.at(drive.id).at("category"), "ff0000");
    EXPECT_EQ(read.players.at(post.id), std::vector<std::string>{"player-23"});
    ASSERT_EQ(read.notes.size(), 1u);
    ASSERT_EQ(read.notes.at(post.id).size(), 1u);
    EXPECT_EQ(read.notes.at(post.id)[0].content, "Seal the lane");

    // An unknown game gives an empty result, not an error.
    const auto other = MomentTableRead::read(path.string(), "no such game");
    EXPECT_TRUE(other.moments.empty() && other.customColumns.empty() && other.colours.empty() &&
                other.notes.empty() && other.players.empty());
}
