/*
 * Follows tagged moments from storage to the screens that list them: the running moment and its
 * buttons, the video angles, the rows of the moments table, player links, and the notes list.
 * Tests built on TaggedGame write to a database file and let a session reload from it through
 * MomentStore and NoteStore. The others build moments, players and notes in memory and call the
 * sorting, filtering and merging directly. Input order matters in these, since it decides ties.
 */
#include <gmock/gmock.h>

#include "testing/AnalysisDatabase.h"
#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "state/MomentsSession.h"
#include "engines/playback/GameAngle.h"
#include "state/MomentsTableData.h"
#include "state/NotesSession.h"
#include "StateTestSupport.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using test::TempDir;
using ::testing::ElementsAre;
using Set = std::set<std::string>;

// A project database in a temporary folder with one analysis and one game.
struct TaggedGame : ::testing::Test {
    // Declared before the database so that it is destroyed after it, and the folder outlives the
    // open file.
    TempDir root;
    std::string path = (root / "project.db").string();
    // Empty until SetUp moves the finished database in, since it cannot be built before the file
    // has been made.
    std::optional<DatabaseManager> database;
    std::string projectId, gameId;

    void SetUp() override {
        auto made = test::makeAnalysisGame(path, "Tagging"); // migrated to the current schema
        database.emplace(std::move(made.database));
        projectId = made.projectId;
        gameId = made.gameId;
    }
    // Stores a moment that stays open until endMoment is called on it. Leaving out the button
    // stores one that is known by its category only.
    Moment start(const std::string& category, int64_t at, std::optional<std::string> button = std::nullopt) {
        return database->startMoment(gameId, category, std::nullopt, at, std::move(button)).value();
    }
};

TEST_F(TaggedGame, TheRunningMomentIsTheLatestStartThenTheGreaterIdAndEveryOpenMomentCounts) {
    MomentsSession session;
    // Two open moments share the latest start of 5000, a third open one is older, and the fourth
    // is ended below.
    const Moment first = start("Drive", 5000);
    const Moment second = start("Post", 5000, "button-post");
    start("Drive", 1000);
    const Moment ended = start("Transition", 2000);
    (void)database->endMoment(ended.id, 3000);

    session.reloadMoments(MomentStore(&*database), true, gameId);
    EXPECT_EQ(session.allTags->size(), 4u);
    ASSERT_TRUE(session.activeTag.get());
    // Ids are made at run time, so either of the two tied moments may have the greater one; the
    // test works out which.
    EXPECT_EQ(session.activeTag.get()->id, std::max(first.id, second.id));
    EXPECT_EQ(session.activeMomentCategories.get(), (Set{"Drive", "Post"}));
    // Open moments are split by how they were started: Post is known by its button, while the
    // Drive moments have none and are known by category.
    EXPECT_EQ(session.activeMomentButtonIds.get(), Set{"button-post"});
    EXPECT_EQ(session.activeMomentCategoriesWithoutButtonId.get(), Set{"Drive"});
    // A Drive moment without a button makes every button of that category look running.
    EXPECT_TRUE(session.isRunning("any drive button", "Drive"));
    // The button id matches by itself, whatever category is passed with it.
    EXPECT_TRUE(session.isRunning("button-post", "Other"));
    EXPECT_FALSE(session.isRunning("button-transition", "Transition"));
    // A press ends a category that has an open moment. Transition was already ended, so a press
    // there would end nothing.
    EXPECT_TRUE(session.pressEnds("Post"));
    EXPECT_FALSE(session.pressEnds("Transition"));

    test::Observed observed;
    // Without a game the reload logs one line and leaves the four moments from before in place.
    session.reloadMoments(MomentStore(&*database), true, std::nullopt);
    EXPECT_EQ(observed.count("TaggingView.loadTags: No project or game"), 1);
    EXPECT_EQ(session.allTags->size(), 4u);
}

// Angles are named by character code from A (the 27th is "Angle ["); a game in parts is one angle
// as long as its parts together, shown by its first part.
TEST(MomentsSession, TheAnglesAreNamedByLetterAndDescribeTheirVideos) {
    auto video = [](std::string file, std::string camera, int64_t ms, std::optional<int64_t> order = std::nullopt) {
        FootageVideo v;
        v.filePath = std::move(file);
        v.cameraAngle = std::move(camera);
        v.durationMs = ms;
        v.frameRate = 29.97;
        v.width = 1920;
        v.height = 1080;
        v.sequenceOrder = order;
        return v;
    };
    // The two parts last 60000 + 30500 = 90500 ms, or one minute and 30.5 seconds. Half a second
    // at 29.97 frames is 14.985, shown as frame 15 in the timecode.
    std::vector<FootageVideo> videos{video("videos/part1.mp4", "Wide", 60'000, 1), video("videos/part2.mp4", "Wide", 30'500, 2)};
    for (int i = 0; i < 27; ++i) videos.push_back(video("cam" + std::to_string(i) + ".mov", "Baseline", 1000));
    MomentsSession session;
    session.setAngles(GameAngle::angles(videos), "/analysis/videos");
    const auto& angles = session.videoAngles.get();
    // There are 29 videos, but the two parts make one angle, leaving 28. The test stops here if
    // that is wrong, because the cases below index into the list.
    ASSERT_EQ(angles.size(), 28u);
    // The joined game takes index 0, so camera file n sits at index n + 1. The stored path already
    // begins with the videos folder, and the expected path does not repeat it.
    const struct {
        size_t index;
        std::string name, description, timecode;
        std::filesystem::path file;
        bool active;
    } cases[] = {
        {0, "Angle A", "Wide", "00:01:30:15", "/analysis/videos/part1.mp4", true},
        {1, "Angle B", "Baseline", "00:00:01:00", "/analysis/videos/cam0.mov", false},
        {25, "Angle Z", "Baseline", "00:00:01:00", "/analysis/videos/cam24.mov", false},
        {26, "Angle [", "Baseline", "00:00:01:00", "/analysis/videos/cam25.mov", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const VideoAngle& angle = angles[c.index];
        EXPECT_EQ(angle.name, c.name);
        EXPECT_EQ(angle.description, c.description);
        EXPECT_EQ(angle.timecode, c.timecode);
        EXPECT_EQ(angle.additionalInfo, "1920x1080 \u00B7 29.97fps");
        EXPECT_EQ(angle.videoURL, c.file);
        EXPECT_EQ(angle.isActive, c.active);
        EXPECT_FALSE(angle.id.empty());
    }
    EXPECT_NE(angles[0].id, angles[1].id);
}

// Builds a finished moment lasting 1000 ms, without notes or players.
Moment moment(std::string id, std::string category, int64_t start, bool starred = false) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = start;
    m.endTimestampMs = start + 1000;
    m.isStarred = starred;
    return m;
}

TEST(MomentsTableData, NumbersSortsAndArrangesRows) {
    const std::vector<Moment> all = {moment("d2", "Drive", 500), moment("p1", "Post", 100),
                                     moment("d1", "Drive", 500, true), moment("d0", "Drive", 0)};
    // Numbers count within a category by start time. d0 at 0 is Drive 1, then d2 and d1 tie at 500
    // and keep their input order as 2 and 3; Post starts again from 1.
    EXPECT_EQ(originalNumbers(all), (std::unordered_map<std::string, int>{{"d0", 1}, {"d2", 2}, {"d1", 3}, {"p1", 1}}));

    // A new table sorts by start time ascending, ties in game order, by the screen's rules.
    PlaybackSortSettings settings;
    settings.stack = MomentsTableData().sortStack.get();
    std::vector<std::string> rows;
    for (const auto& m : sortPlaybackRows(all, settings)) rows.push_back(m.id);
    // The starts are 0, 100, 500 and 500, and the tie keeps d2 before d1 as in the input.
    EXPECT_THAT(rows, ElementsAre("d0", "p1", "d2", "d1"));

    // A manual order stays while the filters change.
    MomentFilterModel chips;
    chips.toggleUnion(FilterKey::category("Drive"));
    chips.apply(all);
    PlaybackRowFilter filter;
    filter.chipsActive = chips.isActive();
    // The filter only points at the set inside chips, so chips must live at least as long as the
    // filter is used.
    filter.workingSet = &chips.workingSetIds.get();
    auto filtered = filterPlaybackRows(all, filter, {}, "en");
    // Puts d1 in front as the only starred row. The recorded order applied next decides the final
    // places.
    putStarredFirst(filtered);
    rows.clear();
    // The recorded order still names p1, which the filter removed. It is skipped and the others
    // keep their places.
    for (const auto& m : rowsInRecordedOrder(filtered, {"d1", "d0", "p1", "d2"})) rows.push_back(m.id);
    EXPECT_THAT(rows, ElementsAre("d1", "d0", "d2"));
    // Counted over the three Drive moments in the working set, so Post stays in the result with 0
    // instead of disappearing.
    EXPECT_EQ(playbackChipCounts(all, chips.workingSetIds, {"Drive", "Post"}, {}).categories,
              (std::map<std::string, int>{{"Drive", 3}, {"Post", 0}}));
}

PlayerInfo player(std::string id, std::string name) {
    PlayerInfo info;
    info.id = std::move(id);
    info.teamId = "T";
    info.name = std::move(name);
    return info;
}

TEST(MomentsTableData, PlayerLinksAndTheNotesAboutLinkedPlayers) {
    MomentsTableData table;
    const std::string uuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    table.allPlayers = std::vector<PlayerInfo>{player(uuid, "First"), player(uuid, "Second"), player("p2", "Other")};
    table.rebuildPlayersById();
    // Two players share this id, and the first in the list wins.
    EXPECT_EQ(table.playersById.at(uuid).name, "First");

    // Linking the same player twice still shows the name once.
    table.linkPlayer(uuid, "m");
    table.linkPlayer(uuid, "m");
    table.linkPlayer("gone", "m");
    EXPECT_THAT(table.players("m"), ElementsAre("First")); // a deleted player is left out
    // The note writes the player's id in lower case while the link has it in upper case; they must
    // still match. The second note is about a player who is not linked here.
    Note aboutLinked{"n1", "m", "g", "text", {}, "6f9619ff-8b86-d011-b42d-00c04fc964ff", {}, std::nullopt};
    Note aboutOther{"n2", "m", "g", "text", {}, "p2", {}, std::nullopt};
    table.momentNotesCache = {{"m", {aboutLinked, aboutOther}}};
    ASSERT_EQ(table.playerNotes("m").size(), 1u);
    EXPECT_EQ(table.playerNotes("m")[0].id, "n1");

    table.unlinkPlayer(uuid, "m");
    // One unlink undoes the doubled link. When the last player goes, the moment's entry goes too,
    // instead of staying behind empty.
    table.unlinkPlayer("gone", "m");
    EXPECT_FALSE(table.momentPlayerIds->contains("m"));
}

TEST(NotesSession, AMomentsOwnTextIsListedUntilAMomentNoteCoversIt) {
    Moment withText = moment("m1", "Drive", 0);
    withText.notes = "box out";
    Moment empty = moment("m2", "Drive", 10);
    empty.notes = "";
    // This note belongs to m1 but is attached to a player, so it does not stand in for the
    // moment's own text.
    Note player{"n", "m1", "g", "about a player", {NoteAttachment{NoteAttachmentType::player, "P"}}, "P", {}, std::nullopt};

    auto notes = NotesSession::merged({player}, {withText, empty});
    // The player note plus one entry made from the text of m1, with an id built from the moment's.
    // The empty text of m2 adds nothing.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].id, "moment_note_m1");
    EXPECT_EQ(notes[1].content, "box out");

    Note momentNote{"k", "m1", "g", "stored", {NoteAttachment{NoteAttachmentType::moment, "m1"}}, std::nullopt, {}, std::nullopt};
    // The count is again 2, but with other contents: the stored moment note takes the place of the
    // made-up entry.
    EXPECT_EQ(NotesSession::merged({player, momentNote}, {withText, empty}).size(), 2u);
}

TEST_F(TaggedGame, NotesReloadWithoutAnAnalysisEmptiesTheListButKeepsTheIndex) {
    Moment m = start("Drive", 0);
    (void)database->updateMomentNotes(m.id, "crash the glass");
    NotesSession session;
    session.reload(projectId, MomentStore(&*database), NoteStore(&*database));
    ASSERT_EQ(session.notes->size(), 1u);
    EXPECT_EQ(session.index->momentsById.size(), 1u);
    // Without an analysis the list is emptied, but the index built by the first reload still knows
    // the moment.
    session.reload(std::nullopt, MomentStore(&*database), NoteStore(&*database));
    EXPECT_TRUE(session.notes->empty());
    EXPECT_EQ(session.index->momentsById.size(), 1u);
}

} // namespace
} // namespace vantorel
