/*
 * Checks how an export format and a content choice decide which clips and moments are exported,
 * how many items are counted and whether the export may start. The main test runs a table of
 * combinations through exportItems and passes its result on to exportCount and canExport, so the
 * three are checked as one chain. The other tests look at the clip made from a moment and at the
 * note shown beside a choice.
 */
#include <gtest/gtest.h>

#include "engines/export/ExportContentSelection.h"

using namespace vantorel;

namespace {

// Passing nullopt as the end makes an open moment, the case that the video choices have to leave
// out.
Moment moment(const std::string& id, std::optional<int64_t> endMs) {
    Moment m;
    m.id = id;
    m.gameId = "game";
    m.momentCategory = "Rebound " + id;
    m.startTimestampMs = 1000;
    m.endTimestampMs = endMs;
    return m;
}

std::vector<std::string> ids(const std::vector<Clip>& clips) {
    std::vector<std::string> out;
    for (const Clip& c : clips) out.push_back(c.id);
    return out;
}

} // namespace

TEST(ExportContentSelection, EachChoiceYieldsItsItemsCountAndStart) {
    std::vector<Moment> moments;
    // Moments 0 and 1 have no end and the other eight end at 5000, which gives the 10 moments, 8
    // clips and 2 open moments expected below.
    for (int i = 0; i < 10; ++i) moments.push_back(moment(std::to_string(i), i < 2 ? std::nullopt : std::optional(5000)));
    Clip a, b;
    a.id = "a";
    b.id = "b";
    const std::vector<Clip> selected{a}, all{a, b};
    const auto video = VideoExportFormat::video;
    const auto csv = VideoExportFormat::csv;
    struct Case {
        VideoExportFormat format;
        ExportContent content;
        std::vector<Moment> moments;
        size_t clips, momentsOut;
        bool wholeGame;
        int openMoments, count;
        bool canExport;
    };
    // A video needs clips, so its current moments yield none and cannot be exported, while CSV
    // writes the same 2 open moments as rows. The count is not always the number of items: a CSV
    // of the full game carries 10 moments but counts as 1, and a CSV timeline counts as 1 even
    // with no moments.
    const Case cases[] = {
        {video, ExportContent::allMoments, moments, 8, 10, false, 2, 8, true},
        {video, ExportContent::timeline, moments, 8, 10, false, 2, 8, true},
        {video, ExportContent::currentMoments, moments, 0, 0, false, 2, 0, false},
        {video, ExportContent::fullGame, {}, 0, 0, true, 0, 1, true},
        {video, ExportContent::selectedClips, moments, 1, 0, false, 0, 1, true},
        {video, ExportContent::allClips, moments, 2, 0, false, 0, 2, true},
        {csv, ExportContent::timeline, {}, 0, 0, false, 0, 1, true},
        {csv, ExportContent::currentMoments, moments, 0, 2, false, 0, 2, true},
        {csv, ExportContent::allMoments, {}, 0, 0, false, 0, 0, false},
        {csv, ExportContent::fullGame, moments, 0, 10, false, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.format) + " / " + toString(c.content));
        const ExportItems items = exportItems(c.format, c.content, selected, all, c.moments);
        EXPECT_EQ(items.clips.size(), c.clips);
        EXPECT_EQ(items.moments.size(), c.momentsOut);
        EXPECT_EQ(items.wholeGame, c.wholeGame);
        EXPECT_EQ(items.openMoments, c.openMoments);
        EXPECT_EQ(exportCount(c.format, c.content, items.clips, items.moments), c.count);
        EXPECT_EQ(canExport(c.format, c.content, items.clips, items.moments, items.wholeGame), c.canExport);
    }
    // The sizes in the table would not show which clip was picked, so its id is checked here.
    EXPECT_EQ(ids(exportItems(video, ExportContent::selectedClips, selected, all, {}).clips), std::vector<std::string>{"a"});
}

TEST(ExportContentSelection, AMomentBecomesAClipOfItsOwnIdAndCategory) {
    const auto items = exportItems(VideoExportFormat::video, ExportContent::allMoments, {}, {},
                                   {moment("m1", 4000), moment("open", std::nullopt)});
    // The open moment is dropped because a clip needs an end, which leaves m1 alone.
    ASSERT_EQ(items.clips.size(), 1u);
    const Clip& clip = items.clips[0];
    EXPECT_EQ(clip.id, "m1");
    EXPECT_EQ(clip.gameId, "game");
    EXPECT_EQ(clip.title, "Rebound m1");
    EXPECT_EQ(clip.startTimeMs, 1000);
    EXPECT_EQ(clip.endTimeMs, 4000);
    EXPECT_TRUE(clip.notes.empty());
    EXPECT_FALSE(clip.isStarred);
}

TEST(ExportContentSelection, OnlyAVideoOfCurrentMomentsCarriesANote) {
    EXPECT_EQ(contentNote(VideoExportFormat::video, ExportContent::currentMoments), "Still recording — no end yet");
    // A data format can write a moment that has no end, so the same choice needs no note there.
    EXPECT_EQ(contentNote(VideoExportFormat::json, ExportContent::currentMoments), std::nullopt);
    EXPECT_EQ(contentNote(VideoExportFormat::video, ExportContent::allMoments), std::nullopt);
}
