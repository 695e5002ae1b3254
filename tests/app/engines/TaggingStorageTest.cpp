#include <optional>

#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "engines/tagging/GameMomentsRead.h"
#include "engines/tagging/MomentNoteWrites.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using Kind = MomentNoteWrites::SaveOutcome::Kind;

// A moment of a game in an analysis database in a temporary folder (which drains the database's
// queue before it goes).
struct TaggingStorage : ::testing::Test {
    test::TempDir root;
    test::AnalysisGame analysis = test::makeAnalysisGame(root / "project.db");
    DatabaseManager* database = &analysis.database;
    std::string projectId = analysis.projectId, gameId = analysis.gameId;
    Moment moment =
        database->createTag(newUuidString(), gameId, "Drive", 1000, 2000, std::nullopt, std::nullopt).value();

    std::optional<std::string> field() { return database->getMoment(moment.id)->notes; }
};

TEST_F(TaggingStorage, TheMomentsFieldFollowsItsNewestOwnNote) {
    const auto first = MomentNoteWrites::save("first", moment.id, gameId, *database);
    ASSERT_EQ(first.kind, Kind::created);
    EXPECT_EQ(field(), "first");
    EXPECT_EQ(MomentNoteWrites::save("second", moment.id, gameId, *database),
              (MomentNoteWrites::SaveOutcome{Kind::updated, false, first.noteId}));
    EXPECT_EQ(field(), "second");

    // Two own notes: deleting the newest mirrors the one left.
    ASSERT_TRUE(database->createNote(moment.id, gameId, "another", {{NoteAttachmentType::moment, moment.id}},
                                     std::nullopt));
    const std::string newestId = MomentNoteWrites::newestOwnNote(database->getNotes(moment.id, gameId))->id;
    EXPECT_TRUE(MomentNoteWrites::deleteMomentNote(newestId, moment.id, gameId, *database));
    const auto left = database->getNotes(moment.id, gameId);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(field(), left.front().content);
    EXPECT_FALSE(MomentNoteWrites::deleteMomentNote(newestId, moment.id, gameId, *database)); // already gone

    EXPECT_EQ(MomentNoteWrites::save("", moment.id, gameId, *database).kind, Kind::cleared);
    EXPECT_TRUE(database->getNotes(moment.id, gameId).empty());
    EXPECT_EQ(field(), std::nullopt);

    // A note made up from the field alone has no row: its edit writes the field; without the
    // flag the missing row reads as a note that is gone.
    Note derived;
    derived.id = "made-up";
    derived.momentId = moment.id;
    derived.gameId = gameId;
    derived.attachedTo = {{NoteAttachmentType::moment, moment.id}};
    EXPECT_FALSE(MomentNoteWrites::update(derived, "typed", false, *database));
    EXPECT_EQ(field(), std::nullopt);
    EXPECT_TRUE(MomentNoteWrites::update(derived, "typed", true, *database));
    EXPECT_EQ(field(), "typed");
    EXPECT_TRUE(MomentNoteWrites::clearField(moment.id, *database));
    EXPECT_EQ(field(), std::nullopt);
    EXPECT_FALSE(MomentNoteWrites::deleteRow("no-such-row", *database));
}

TEST_F(TaggingStorage, TheTimelinesReadComesThroughAConnectionOfItsOwn) {
    ASSERT_TRUE(database->setTimelineRowOrder({"Drive", "Screen"}, projectId));
    const auto read = GameMomentsRead::read(root / "project.db", gameId, projectId);
    ASSERT_TRUE(read.videos);
    EXPECT_TRUE(read.videos->empty());
    ASSERT_EQ(read.moments.size(), 1u);
    EXPECT_EQ(read.moments.front().id, moment.id);
    EXPECT_EQ(read.rowOrder, (std::vector<std::string>{"Drive", "Screen"}));
}

} // namespace
} // namespace vantorel
