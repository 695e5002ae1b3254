/*
 * Checks how the two record types stored in a playlist, clip overrides and custom items, survive
 * JSON and derive their playback values. Records are built in memory, turned into JSON, altered
 * there one key at a time and decoded again, so a failure points at a single field rule. The later
 * tests skip JSON and drive the duration, trim and media helpers from small tables.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/PlaylistClipOverride.h"
#include "records/PlaylistCustomItem.h"

using namespace vantorel;

TEST(PlaylistClipOverride, JsonRequiresFromRosterAndKeepsTheVoiceNote) {
    PlaylistClipOverride o;
    o.id = "O";
    o.playlistId = "PL";
    o.clipId = "C";
    o.displayOrder = -2;
    o.customTitle = "";
    o.voiceNote = VoiceNote{"voice/1.m4a", {{2000, 750}}, 1500};
    o.createdAt = Date::fromReferenceSeconds(1);
    nlohmann::json j = o;
    // An empty custom title is a real value, distinct from no title: it has to come back as an
    // empty string, while the null set further down comes back as nullopt.
    EXPECT_EQ(j["customTitle"], "");
    const auto back = j.get<PlaylistClipOverride>();
    EXPECT_EQ(back.customTitle, "");
    EXPECT_EQ(back.voiceNote, o.voiceNote);
    EXPECT_EQ(back.displayOrder, -2);

    j["customTitle"] = nullptr;
    EXPECT_EQ(j.get<PlaylistClipOverride>().customTitle, std::nullopt);
    // The test never sets this field, so the encoder must write its default. Decoding refuses an
    // object without it.
    j.erase("fromRoster");
    EXPECT_THROW(j.get<PlaylistClipOverride>(), nlohmann::json::exception);
}

TEST(PlaylistCustomItem, JsonTypeIsExact) {
    PlaylistCustomItem item;
    item.id = "X";
    item.playlistId = "PL";
    item.itemType = PlaylistItemType::video;
    item.durationSeconds = 12.4;
    nlohmann::json j = item;
    EXPECT_EQ(j["itemType"], "video");
    EXPECT_EQ(j.get<PlaylistCustomItem>().durationSeconds, 12.4);
    j["itemType"] = "Slide";
    EXPECT_THROW(j.get<PlaylistCustomItem>(), nlohmann::json::exception);
    // Restoring a valid type first makes the missing title the only possible reason for the next
    // throw.
    j["itemType"] = "slide";
    j.erase("title");
    EXPECT_THROW(j.get<PlaylistCustomItem>(), nlohmann::json::exception);
}

TEST(PlaylistCustomItem, DurationTextTrimAndMedia) {
    PlaylistCustomItem item;
    // Fractions are dropped, not rounded: 125.9 gives 125 whole seconds, hence 2:05. Minutes keep
    // counting past an hour, so 3725.9 reads 62:05.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{125.9, "2:05"}, {59, "0:59"}, {3725.9, "62:05"}, {0, "0:00"}};
    for (const auto& c : cases) {
        item.durationSeconds = c.seconds;
        EXPECT_EQ(item.formattedDuration(), c.text) << c.seconds;
    }
    EXPECT_FALSE(item.isTrimmed());
    item.trimEndMs = 3000;
    EXPECT_TRUE(item.isTrimmed());
    EXPECT_FALSE(item.hasMedia());
    item.mediaPath = "";
    EXPECT_FALSE(item.hasMedia());
    item.mediaPath = "slides/1.png";
    EXPECT_TRUE(item.hasMedia());
}

TEST(PlaylistCustomItem, PlaybackWindowClampsTrimsIntoTheMedia) {
    // A lone start of 4000 in a 10 second item leaves 4000 to 10000, or 6 seconds. An end of 25000
    // is cut to 10000. A start of 8000 with an end of 3000 is crossed, and then both trims are
    // dropped and the whole item plays.
    struct Case {
        double seconds;
        std::optional<int64_t> start, end;
        std::pair<int64_t, int64_t> window;
        double effective;
    } cases[] = {
        {12.4, std::nullopt, std::nullopt, {0, 12400}, 12.4},
        {10, 8000, 3000, {0, 10000}, 10},
        {10, 4000, std::nullopt, {4000, 10000}, 6},
        {10, 4000, 25000, {4000, 10000}, 6},
    };
    for (const auto& c : cases) {
        PlaylistCustomItem item;
        item.itemType = PlaylistItemType::video;
        item.durationSeconds = c.seconds;
        item.trimStartMs = c.start;
        item.trimEndMs = c.end;
        EXPECT_EQ(item.playbackWindow(), c.window) << c.seconds;
        EXPECT_DOUBLE_EQ(item.effectiveDurationSeconds(), c.effective) << c.seconds;
    }
}
