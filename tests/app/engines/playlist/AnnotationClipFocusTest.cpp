// The clip under annotation, built from a real analysis: a playlist's clips with their overrides
// and slides, the game's moments, VelView quick clips, and the playlist manager's own focus.
#include <gtest/gtest.h>

#include "PlaylistFixture.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/annotation/AnnotationClipFocus.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "playlist/QuickEditPlaylist.h"

namespace vantorel {
namespace {

// Builds clips, playlists, override rows and drawings for the tests below. The rows go through the
// real database, and AnnotationClipFocus then works from what was stored. The ASSERTs in the void
// helpers end just the helper, not the test that called it.
struct AnnotationClipFocusTest : test::PlaylistFixture {
    Clip clip(int64_t startMs, int64_t endMs, const std::string& title = "Clip") {
        return database->createClip(gameId, startMs, endMs, title, "", {}).value();
    }
    // Stores the ids exactly as given, duplicates included, and returns the playlist re-read from
    // the database, so a test works on the saved state rather than on the local copy.
    Playlist withClips(const std::string& name, const std::vector<std::string>& ids) {
        Playlist p = playlist(name);
        p.clipIds = ids;
        EXPECT_TRUE(database->updatePlaylist(p));
        return stored(p.id);
    }
    // The order shares one numbering with the slides: a slide at 0 and an entry at 1 make the
    // entry the second item of the playlist.
    void entry(const std::string& playlistId, const std::string& clipId, int64_t order,
               PlaylistClipOverrideStore::Values values = {}) {
        ASSERT_TRUE((PlaylistClipOverrideStore{database.get()}.replace(playlistId, clipId, order, values)));
    }
    void slide(const std::string& playlistId, int64_t order) {
        ASSERT_TRUE(database->addPlaylistCustomItem(playlistId, PlaylistItemType::slide, "S", std::nullopt, std::nullopt,
                                                    std::nullopt, 3.0, order, std::nullopt, std::nullopt));
    }
    // An endMs of 0 stands for a drawing without an end. The arrow's shape and colour have no
    // bearing on the checks, which look at time, game and angle.
    std::shared_ptr<Annotation> drawing(int64_t startMs, int64_t endMs, std::optional<std::string> game,
                                        const std::string& angle = "angle_0") {
        auto a = std::make_shared<ArrowAnnotation>(AnnotationCommon{"id", "Arrow", angle, Qt::red, 4, 1, startMs, endMs},
                                                   QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
        a->gameId = std::move(game);
        return a;
    }
};

TEST_F(AnnotationClipFocusTest, PlaylistClipsArePlacedAmongEveryItemWithTheirOverridesAndBadges) {
    moment("m1", 1000, 9000);
    // Both clips lie inside the moment at 1000–9000, which is where their badge comes from.
    const Clip a = clip(2000, 4000, "A"), b = clip(5000, 7000, "B");
    const Playlist p = withClips("Press", {a.id, b.id, a.id});
    slide(p.id, 0);
    PlaylistClipOverrideStore::Values titled;
    titled.customTitle = "Trap";
    // No start trim is set, so the focus has to fall back to the clip's own start of 2000.
    titled.trimEndMs = 3500;
    entry(p.id, a.id, 1, titled);
    entry(p.id, b.id, 2);
    // Moments come through a lookup by game id, because the clips of one playlist may belong to
    // different games.
    const auto focuses = AnnotationClipFocus::focuses(p, AnnotationClipFocus::playlistItems(p, *database),
                                                      [&](const std::string& g) { return database->getMoments(g); });
    ASSERT_EQ(focuses.size(), 2u); // the clip listed twice is one entry row
    EXPECT_EQ(focuses[0].title, "Trap");
    EXPECT_EQ(focuses[0].startMs, 2000); // only the end was trimmed
    EXPECT_EQ(focuses[0].endMs, 3500);
    // Positions count from 1 and include the slide: slide at order 0 is item 1, "Trap" at order 1
    // is item 2, "B" at order 2 is item 3, so this reads 2 of 3.
    EXPECT_EQ(focuses[0].playlist, (AnnotationClipFocus::InPlaylist{p.id, "Press", 2, 3}));
    EXPECT_EQ(focuses[1].playlist->position, 3);
    ASSERT_TRUE(focuses[0].momentBadge);
    EXPECT_EQ(focuses[0].momentBadge->text, "Offense 1");
    EXPECT_EQ(focuses[0].momentBadge->colorHex, "2979ff"); // the moment has no colour
}

TEST_F(AnnotationClipFocusTest, MomentsArePointsWithoutALaterEndAndNumberedPerCategory) {
    // The end at 12000 lies before the start at 15000. The focus must then collapse to the point
    // 15000–15000 instead of keeping a negative length.
    moment("late", 15000, 12000);
    moment("early", 1000, 3000);
    moment("d", 2000, 2500, "Defense");
    const auto focuses = AnnotationClipFocus::momentFocuses(gameId, *database);
    ASSERT_EQ(focuses.size(), 3u);
    // The result runs by start time, not by insertion: 1000, 2000, 15000, although "late" was
    // stored first.
    EXPECT_EQ(focuses[0].clipId, "early");
    EXPECT_EQ(focuses[1].momentBadge->text, "Defense 1");
    EXPECT_EQ(focuses[2].startMs, 15000);
    EXPECT_EQ(focuses[2].endMs, 15000);
    // Numbers run separately per category. "early" is Offense 1, "d" starts a new count as Defense
    // 1, and "late" carries on as Offense 2.
    EXPECT_EQ(focuses[2].momentBadge->text, "Offense 2");
    EXPECT_FALSE(focuses[0].playlist);
}

TEST_F(AnnotationClipFocusTest, QuickClipsArePlacedInTheQuickEditPlaylistElseBare) {
    // Covers both clips, so a badge missing from the loose one can't be explained by its time
    // range.
    moment("m", 0, 60000);
    const Clip quick = clip(1000, 2000, "Q"), loose = clip(3000, 4000, "L");
    withClips(QuickEditPlaylist::kName, {quick.id});
    const auto placed = AnnotationClipFocus::quickEditFocus(quick, bundle.projectId, *database);
    ASSERT_TRUE(placed.playlist);
    EXPECT_EQ(placed.playlist->position, 1);
    EXPECT_TRUE(placed.momentBadge);
    // The loose clip is in no quick edit playlist, so it gets exactly what bare builds from the
    // clip alone, even though a moment surrounds it.
    EXPECT_EQ(AnnotationClipFocus::quickEditFocus(loose, bundle.projectId, *database), AnnotationClipFocus::bare(loose));
}

TEST_F(AnnotationClipFocusTest, DrawingsOnAClipTouchItsEndsOnAnyAngleOfItsGame) {
    AnnotationClipFocus focus;
    focus.gameId = gameId;
    focus.startMs = 1000;
    focus.endMs = 2000;
    // Both ends of 1000–2000 are inclusive, so sharing a single millisecond is enough, as 0–1000
    // and 2000–3000 do. The last two drawings fit in time and fail on the other condition: one
    // belongs to another game, the other has an angle id outside the "angle_" form.
    const std::vector<std::shared_ptr<Annotation>> drawings = {
        drawing(0, 0, gameId),              // no end, starts before: on it
        drawing(2000, 3000, std::nullopt),  // starts at its end, no game: on it
        drawing(0, 1000, gameId, "angle_3"), // ends at its start, another angle: on it
        drawing(0, 999, gameId),            // ends 1 ms before
        drawing(1500, 0, "other"),
        drawing(1500, 0, gameId, "item_playlist_x"),
    };
    EXPECT_EQ(focus.drawingCount(drawings), 3);
    EXPECT_TRUE(focus.hasDrawings(drawings));
    AnnotationClipFocus renamed = focus;
    renamed.title = "Other title";
    // A changed title leaves it the same entry while full equality fails, so the two comparisons
    // can't stand in for each other. The playlist placement does count towards the entry's
    // identity, as the last check shows.
    EXPECT_TRUE(renamed.isSameEntry(focus));
    EXPECT_NE(renamed, focus);
    renamed.playlist = AnnotationClipFocus::InPlaylist{"p", "P", 1, 1};
    EXPECT_FALSE(renamed.isSameEntry(focus));
}

TEST_F(AnnotationClipFocusTest, AngleIdsNameAnIndexOnlyAsPlainDigits) {
    // Leading zeros are accepted, so "angle_007" gives 7. A sign, a trailing space or a capital
    // letter is refused, and a number too large for an int gives no index rather than a wrapped
    // one.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"angle_007", 7}, {"angle_0", 0}, {"angle_", std::nullopt}, {"angle_x", std::nullopt},
        {"angle_+1", std::nullopt}, {"angle_1 ", std::nullopt}, {"Angle_1", std::nullopt}, {"item_3", std::nullopt},
        {"angle_99999999999999999999", std::nullopt}};
    for (const auto& [id, index] : cases) EXPECT_EQ(AnnotationClipFocus::angleIndex(id), index) << id;
}

TEST_F(AnnotationClipFocusTest, ThePlaylistManagerPlacesAnEntryOfItsOpenPlaylist) {
    moment("m1", 1000, 9000);
    const Clip a = clip(2000, 4000, "A");
    const Playlist p = withClips("Open", {a.id});
    slide(p.id, 0);
    entry(p.id, a.id, 1);
    // Filled with just the clip, which is enough here because without an open playlist the answer
    // is empty whatever the row holds.
    PlaylistClipWithMetadata row;
    row.clip = a;
    EXPECT_FALSE(manager->annotationFocus(row)); // nothing open yet
    // The slide and the override row are stored before this call, so the loaded state already
    // contains them.
    manager->loadPlaylist(p);
    ASSERT_EQ(manager->enrichedClips->size(), 1u);
    const auto focus = manager->annotationFocus(manager->enrichedClips.get()[0]);
    ASSERT_TRUE(focus);
    // The manager counts the slide too: the slide is item 1, so the one clip is item 2 of 2.
    EXPECT_EQ(focus->playlist, (AnnotationClipFocus::InPlaylist{p.id, "Open", 2, 2}));
    ASSERT_TRUE(focus->momentBadge);
    EXPECT_EQ(focus->momentBadge->text, "Offense 1");
}

} // namespace
} // namespace vantorel
