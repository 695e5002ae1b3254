/*
 * Checks how moments, playlist rows and playbook clips are reduced to one common source that the
 * compare view can play. The three inputs share a rule: a pair results just when exactly two
 * usable items are left, and an item is unusable when its range is too short. They differ in where
 * the range and the media come from. A number for the moment turns its category into a badge, and
 * the title is blanked when it would repeat that category.
 */
#include "records/CompareSource.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

Moment moment(const std::string& id, int64_t start, std::optional<int64_t> end, const std::string& category = "Shot") {
    Moment m;
    m.id = id;
    m.momentCategory = category;
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    return m;
}

PlaylistClipWithMetadata row(const std::string& id, int64_t start, int64_t end, const std::string& title = "Clip") {
    PlaylistClipWithMetadata r;
    r.clip.id = id;
    r.clip.gameId = "g1";
    r.clip.startTimeMs = start;
    r.clip.endTimeMs = end;
    r.clip.title = title;
    return r;
}

CompareSource::PlaybookClip playbookClip(std::optional<std::string> id, int64_t start, int64_t end) {
    CompareSource::PlaybookClip clip;
    clip.id = std::move(id);
    clip.gameId = "g1";
    clip.startTimeMs = start;
    clip.endTimeMs = end;
    clip.title = "Drive";
    return clip;
}

} // namespace

TEST(CompareSource, MomentsGiveAPairOfFinishedLongEnoughMoments) {
    const auto early = moment("a", 65'400, 73'000);
    const auto late = moment("b", 3'723'000, 3'730'000, "Rebound");
    struct Case {
        std::vector<Moment> moments;
        bool compares;
    };
    // Unusable moments are filtered before counting, so an open one beside two good ones does no
    // harm, while a third good one prevents the comparison. The length must exceed 50 ms: 1050
    // fails and 1051 passes.
    const std::vector<Case> cases = {
        {{early, late}, true},
        {{early, moment("open", 10, std::nullopt)}, false},
        {{early, moment("open", 10, std::nullopt), late}, true},
        {{early, moment("short", 1000, 1050)}, false},
        {{early, moment("short", 1000, 1051)}, true},
        {{early}, false},
        {{early, late, moment("c", 0, 5000)}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(CompareSource::sources(cases[i].moments, "g1", std::nullopt, {}, 0).has_value(), cases[i].compares)
            << "case " << i;

    const auto pair = CompareSource::sources({early, late}, "g1", std::string("Home vs Away"), {{"b", 4}}, 2);
    ASSERT_TRUE(pair);
    const CompareSource& a = (*pair)[0];
    // The start is 65.4 seconds, cut to 01:05. The length of 7.6 seconds reads 0:08 here, while
    // the same range in a playlist row reads 0:07.
    EXPECT_EQ(a.detail, "01:05 \u00B7 0:08");
    EXPECT_EQ(a.title, "Shot");
    EXPECT_FALSE(a.badge);
    EXPECT_EQ(a.angle, 2);
    EXPECT_EQ(a.gameName, "Home vs Away");
    EXPECT_EQ((a.startMs), 65'400);
    const CompareSource& b = (*pair)[1];
    EXPECT_TRUE(b.detail.starts_with("1:02:03 \u00B7 "));
    // Moment "b" has the number 4, so its category moves into the badge and the title stays empty.
    // Moment "a" has no number and keeps the category as its title.
    EXPECT_EQ(b.title, "");
    EXPECT_EQ(b.badge, (CompareSource::Badge{"Rebound 4", "2979ff"}));
    EXPECT_FALSE(b.fileURL);
}

TEST(CompareSource, PlaylistRowsUseTheirTrimAndCustomTitle) {
    auto first = row("r1", 65'400, 73'000);
    auto second = row("r2", 0, 10'000);
    second.override = PlaylistClipOverride{};
    second.override->trimStartMs = 2'000;
    second.override->trimEndMs = 2'050;
    // The range is checked after the trim: the clip itself lasts 10 seconds, but 2000 to 2050 is
    // not more than 50 ms.
    EXPECT_FALSE(CompareSource::sources({first, second}, {}, {}, 0)) << "trimmed to 50 ms";
    second.override->trimEndMs = 9'000;
    EXPECT_FALSE(CompareSource::sources({first, second, row("r3", 0, 5000)}, {}, {}, 0));

    Moment shot = moment("m2", 0, 10'000, "Shot");
    second.moment = shot;
    // The custom title equals the moment's category, so the badge "Shot 3" makes it redundant and
    // it is blanked. Without a number there is no badge, and the title comes back in the last
    // check.
    second.override->customTitle = "Shot";
    const auto numbered = CompareSource::sources({first, second}, {{"g1", "Game 1"}}, {{"m2", 3}}, 1);
    ASSERT_TRUE(numbered);
    EXPECT_EQ((*numbered)[0].detail, "0:07");
    EXPECT_EQ((*numbered)[0].title, "Clip");
    EXPECT_EQ((*numbered)[0].gameName, "Game 1");
    EXPECT_EQ((*numbered)[1].title, "");
    EXPECT_EQ((*numbered)[1].startMs, 2'000);
    EXPECT_EQ((*numbered)[1].endMs, 9'000);
    EXPECT_EQ((*numbered)[1].badge->text, "Shot 3");

    const auto unnumbered = CompareSource::sources({first, second}, {}, {}, 1);
    ASSERT_TRUE(unnumbered);
    EXPECT_EQ((*unnumbered)[1].title, "Shot");
}

TEST(CompareSource, PlaybookClipsPlayTheirExtractedFiles) {
    // Stands in for the lookup of a clip's media file. Returning nullopt marks a clip whose file
    // is absent, and such a clip cannot be compared.
    const CompareSource::ClipMedia media = [](const CompareSource::PlaybookClip& clip) -> std::optional<std::string> {
        if (clip.id == std::optional<std::string>("lost")) return std::nullopt;
        return "/clips/" + clip.id.value_or("unnamed") + ".mp4";
    };
    auto trimmed = playbookClip(std::nullopt, 10'000, 20'000);
    trimmed.trimStartMs = 8'000;  // before the clip's own start
    trimmed.trimEndMs = 25'000;   // beyond its end
    const auto one = CompareSource::source(trimmed, media);
    ASSERT_TRUE(one);
    // The extracted file begins at the clip's own start, so times are relative to it. The trim
    // 8000 to 25000 is first limited to 10000 to 20000, then shifted by 10000.
    EXPECT_EQ(one->startMs, 0);
    EXPECT_EQ(one->endMs, 10'000);
    // The clip has no id, so the file's name serves as one.
    EXPECT_EQ(one->id, "unnamed.mp4");
    EXPECT_EQ(one->fileURL, "/clips/unnamed.mp4");
    EXPECT_EQ(one->detail, "0:10");

    auto numbered = playbookClip("p2", 0, 6'000);
    numbered.title = "Drive";
    numbered.momentCategory = "Drive";
    numbered.momentNumber = 2;
    numbered.momentColorHex = "ff0000";
    const auto pair = CompareSource::sources({trimmed, numbered}, media);
    ASSERT_TRUE(pair);
    EXPECT_EQ((*pair)[1].title, "");
    EXPECT_EQ((*pair)[1].badge, (CompareSource::Badge{"Drive 2", "ff0000"}));
    // The second clip has no file, which leaves one usable source.
    EXPECT_FALSE(CompareSource::sources({trimmed, playbookClip("lost", 0, 5000)}, media));
    // The repeated clip counts twice, making three sources.
    EXPECT_FALSE(CompareSource::sources({trimmed, numbered, numbered}, media));
}
