/*
 * Checks what a playlist row shows once a clip, its optional override, its moment, layers and
 * players are combined. Small builders make one clip and let each test switch on just the override
 * fields it cares about. The row then resolves titles, notes, trims, shot summaries, player names
 * and quarters from those parts. The last test wraps rows and custom items in the common item type
 * and compares ids, titles, durations and badges.
 */
#include <functional>

#include <gtest/gtest.h>

#include "records/Localized.h"
#include "records/PlaylistClipWithMetadata.h"

using namespace vantorel;

namespace {

// The defaults span 4000 ms, the figure the duration checks below rely on. Fields are filled by
// position, so a change to the member order of the clip record has to be followed here.
Clip clip(int64_t start = 1000, int64_t end = 5000) {
    return Clip{"C1", "G1", start, end, "Drive", "", {}, std::nullopt, Date::fromReferenceSeconds(1), std::nullopt,
                false};
}

// The callback sets just the fields under test, and the others keep their defaults, so the row
// falls back to the clip for them. The word override is reserved in C++ only in certain positions,
// which is why it can name a function and a member here.
PlaylistClipOverride override(std::function<void(PlaylistClipOverride&)> change) {
    PlaylistClipOverride o;
    o.id = "O";
    o.playlistId = "PL";
    o.clipId = "C1";
    change(o);
    return o;
}

Layer playlistLayer(const char* type, std::optional<std::string> value = std::nullopt) {
    return Layer{"L", "M", type, std::nullopt, std::move(value), {}};
}

Player player(const char* id, const char* name) { return Player{id, name, std::nullopt, "", "", "", "", ""}; }

PlaylistClipWithMetadata row(std::optional<PlaylistClipOverride> o = std::nullopt) {
    PlaylistClipWithMetadata r;
    r.clip = clip();
    r.override = std::move(o);
    return r;
}

} // namespace

TEST(PlaylistRow, TitleRangeAndNotesResolveThroughTheOverride) {
    auto plain = row();
    // Empty clip notes count as missing, so the lookup moves on to the notes of the moment.
    plain.clip.notes = "";
    plain.moment = Moment{};
    plain.moment->notes = "moment notes";
    EXPECT_EQ(plain.displayTitle(), "Drive");
    EXPECT_EQ(plain.resolvedNotes(), "moment notes");
    EXPECT_EQ(plain.effectiveDurationMs(), 4000);

    auto emptied = row(override([](auto& o) {
        // Unlike empty clip notes, an empty text in the override counts as set and hides what lies
        // beneath it.
        o.customTitle = "";
        o.notesOverride = "";
        o.trimStartMs = 4000;
        o.trimEndMs = 2000;
    }));
    // Non-empty clip notes make the check meaningful: the empty result can then come only from the
    // override.
    emptied.clip.notes = "clip notes";
    EXPECT_EQ(emptied.displayTitle(), "");
    EXPECT_EQ(emptied.resolvedNotes(), "");
    EXPECT_EQ(emptied.resolvedMoment(), std::nullopt);
    EXPECT_EQ(emptied.effectiveStartMs(), 4000);
    // Crossed trims are not corrected: 2000 minus 4000 stays -2000.
    EXPECT_EQ(emptied.effectiveDurationMs(), -2000);
    EXPECT_EQ(plain.formattedDuration(), "00:04");

    auto titled = row(override([](auto& o) { o.customTitle = "Horns"; }));
    // The row has no moment, so one is built from the clip: the custom title becomes its category
    // and the clip start its timestamp. The emptied row above gets none, since its title is empty.
    const auto made = titled.resolvedMoment();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->momentCategory, "Horns");
    EXPECT_EQ(made->startTimestampMs, 1000);
}

TEST(PlaylistRow, ExtremeTrimsSaturateTheDuration) {
    auto r = row(override([](auto& o) {
        // The true difference between these ends does not fit in 64 bits. It has to stop at the
        // nearest limit instead of wrapping, which would flip its sign, and swapping the ends must
        // reach the opposite limit.
        o.trimStartMs = INT64_MIN;
        o.trimEndMs = INT64_MAX;
    }));
    EXPECT_EQ(r.effectiveDurationMs(), INT64_MAX);
    r.override->trimStartMs = INT64_MAX;
    r.override->trimEndMs = INT64_MIN;
    EXPECT_EQ(r.effectiveDurationMs(), INT64_MIN);
    // The numeric duration may be negative, but its text bottoms out at zero.
    EXPECT_EQ(r.formattedDuration(), "00:00");
}

TEST(PlaylistRow, ShotSummaryJoinsThePointsAndTheResult) {
    // The points label comes first and the result second, whatever the layer order. The first
    // points layer wins, so 2-Point beats a later 3-Point. Without points the word Shot stands in,
    // and without a result nothing is appended. Matching is case-sensitive, so "made" and
    // "3-point" are ignored.
    struct Case {
        std::vector<Layer> layers;
        const char* expected;
    } cases[] = {
        {{}, "Shot"},
        {{playlistLayer("3-Point"), playlistLayer("Made")}, "3-Point Made"},
        {{playlistLayer("Made"), playlistLayer("2-Point"), playlistLayer("3-Point")}, "2-Point Made"},
        {{playlistLayer("Missed")}, "Shot Missed"},
        {{playlistLayer("1-Point")}, "1-Point"},
        {{playlistLayer("Turnover")}, "Shot"},
        {{playlistLayer("Play Type", "Transition")}, "Shot"},
        // Layer buttons store the label as the value and the group as the type.
        {{playlistLayer("Shot Type", "2-Point"), playlistLayer("Result", "Made")}, "2-Point Made"},
        {{playlistLayer("made"), playlistLayer("3-point")}, "Shot"},
    };
    for (const auto& c : cases) {
        auto r = row();
        r.layers = c.layers;
        EXPECT_EQ(r.shotSummary(), c.expected) << c.expected;
    }
}

TEST(PlaylistRow, OutcomeMatchesTypeOrValue) {
    // Layer buttons store the label as the value and the group as the type.
    EXPECT_EQ(PlaylistClipWithMetadata::outcomeOf({playlistLayer("Result", "Turnover"), playlistLayer("Missed")}), "Turnover");
    EXPECT_EQ(PlaylistClipWithMetadata::outcomeOf({playlistLayer("Shot Type", "3-Point")}), std::nullopt);
}

TEST(PlaylistRow, PlayersLabelPicksTheOverridePlayerIgnoringIdCase) {
    const char* id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    auto r = row();
    EXPECT_EQ(r.playersLabel(), "\u2014");
    r.players = {player("11111111-1111-1111-1111-111111111111", "Ann"), player(id, "Bea")};
    EXPECT_EQ(r.playersLabel(), "Ann, Bea");
    // The same id in lower case must still match, so ids are compared without regard to case.
    r.override = override([](auto& o) { o.playerId = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"; });
    EXPECT_EQ(r.playersLabel(), "Bea");
    // An override naming a player who is not on the row is ignored, and the label lists everyone
    // again instead of going blank.
    r.override->playerId = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ(r.playersLabel(), "Ann, Bea");
}

TEST(PlaylistRow, QuartersAndTotals) {
    auto r = row();
    EXPECT_EQ(r.quarterLabel(), "\u2014");
    r.quarter = 2;
    EXPECT_EQ(r.quarterLabel(), "Q2");
    // A quarter lasts 720000 ms, or 12 minutes, and the boundary belongs to the next one. 2160000
    // is three full quarters, so it opens the fourth.
    EXPECT_EQ(PlaylistClipWithMetadata::quarterOf(719999), 1);
    EXPECT_EQ(PlaylistClipWithMetadata::quarterOf(720000), 2);
    EXPECT_EQ(PlaylistClipWithMetadata::quarterOf(2160000), 4);

    EXPECT_EQ(totalDurationSeconds({}), 0);
    EXPECT_EQ(formattedTotalDuration({}), "0:00");
    auto longRow = row();
    longRow.clip = clip(0, 3725900);
    EXPECT_EQ(formattedTotalDuration({longRow}), "62:05");
    // The rows add up as 3725.9 plus the default 4.0 seconds, with the fraction kept until the
    // text is made.
    EXPECT_DOUBLE_EQ(totalDurationSeconds({longRow, row()}), 3729.9);
}

TEST(PlaylistItemKind, IdentityTitlesDurationsAndBadges) {
    auto trimmed = row(override([](auto& o) {
        o.trimStartMs = 2000;
        o.trimEndMs = 3000;
    }));
    const PlaylistItemKind clipEntry(trimmed);
    EXPECT_EQ(clipEntry.id(), "clip-C1");
    EXPECT_TRUE(clipEntry.isClip());
    // The item reports the full 4 seconds of the clip, while the effective duration of the row
    // follows the trims: 3000 minus 2000 leaves 1000 ms.
    EXPECT_EQ(clipEntry.durationSeconds(), 4.0);
    EXPECT_EQ(trimmed.effectiveDurationMs(), 1000);
    EXPECT_EQ(clipEntry.badge(), "CLIP");
    EXPECT_EQ(clipEntry.title("en"), "Drive");

    PlaylistCustomItem slide;
    // The slide deliberately reuses the id of the clip. The clip- and custom- prefixes keep the
    // two apart in one list.
    slide.id = "C1";
    slide.durationSeconds = 125.9;
    const PlaylistItemKind slideEntry(slide);
    EXPECT_EQ(slideEntry.id(), "custom-C1");
    EXPECT_TRUE(slideEntry.isCustom());
    // With no title set, the localized word for a slide is shown. A title of one blank, tried
    // below, counts as a title and is not trimmed.
    EXPECT_EQ(slideEntry.title("en"), Localized::string("playlist.item.slide", "en"));
    EXPECT_EQ(PlaylistItemKind::slideTitle("en"), slideEntry.title("en"));
    EXPECT_EQ(slideEntry.formattedDuration(), "2:05");
    EXPECT_EQ(slideEntry.badge(), "SLIDE");

    slide.itemType = PlaylistItemType::video;
    slide.title = " ";
    EXPECT_EQ(PlaylistItemKind(slide).title("en"), " ");
    EXPECT_EQ(PlaylistItemKind(slide).badge(), "VIDEO");

    const PlaylistPresentationMode mode;
    EXPECT_FALSE(mode.isEnabled);
    EXPECT_EQ(mode.playbackSpeed, 1.0f);
}
