/*
 * Pins down the playback screen's rules as plain functions from values to values: speeds, titles,
 * confirmations, panel geometry, clip bounds, seeking, column moves and layer tokens. No screen,
 * player or database is built. The one piece of shared state is the stored language setting, which
 * the title test changes and must put back, because other tests here expect English text.
 */
#include <gmock/gmock.h>

#include <QSettings>

#include "records/TimeFormat.h"
#include "screens/playback/PlaybackRules.h"
#include "services/AppLanguage.h"

namespace vantorel {
namespace {

TEST(PlaybackRules, FastSpeedsPlaySlowerThanAskedAndSlowOnesAsAsked) {
    struct Case {
        // Up to 1.0 the rate equals the speed. Both faster cases fit 1 + 0.583 × (speed − 1), so
        // 1.5 gives 1 + 0.2915 and 2.0 gives 1.583.
        double speed, rate;
    } cases[] = {{0.25, 0.25}, {0.5, 0.5}, {1.0, 1.0}, {1.5, 1.2915}, {2.0, 1.583}};
    for (const auto& c : cases) EXPECT_NEAR(playbackRate(c.speed), c.rate, 1e-9) << c.speed;
}

TEST(PlaybackRules, TheTitleShowsTheNarrowedCountOnlyWhenItDiffers) {
    // The arguments are the total, the shown count and whether the list is narrowed. The shown
    // count appears only if the flag is set and the two numbers differ.
    EXPECT_EQ(playbackHeaderTitle(12, 3, true), QStringLiteral("Playback Review \u2022 Showing 3 of 12 moments"));
    EXPECT_EQ(playbackHeaderTitle(12, 12, true), QStringLiteral("Playback Review \u2022 12 moments"));
    EXPECT_EQ(playbackHeaderTitle(12, 3, false), QStringLiteral("Playback Review \u2022 12 moments"));
    // One moment is one, whether or not the list is narrowed.
    EXPECT_EQ(playbackHeaderTitle(1, 1, false), QStringLiteral("Playback Review \u2022 1 moment"));
    // The noun follows the total and not the shown count, hence "0 of 1 moment".
    EXPECT_EQ(playbackHeaderTitle(1, 0, true), QStringLiteral("Playback Review \u2022 Showing 0 of 1 moment"));
    EXPECT_EQ(playbackHeaderTitle(0, 0, false), QStringLiteral("Playback Review \u2022 0 moments"));
    struct Case {
        const char* language;
        int total, shown;
        const char* title;
    };
    for (const Case& c : {Case{"french", 1, 1, "Revue de lecture \u2022 1 moment"},
                          Case{"french", 2, 2, "Revue de lecture \u2022 2 moments"},
                          Case{"french", 1, 0, "Revue de lecture \u2022 0 sur 1 moment"},
                          Case{"spanish", 1, 1, "Revisi\u00f3n de reproducci\u00f3n \u2022 1 momento"},
                          Case{"spanish", 5, 2, "Revisi\u00f3n \u2022 2 de 5 momentos"}}) {
        // Storing the language is not enough by itself; the catalogues are reloaded before the
        // title is asked for.
        QSettings().setValue(AppLanguage::kSettingKey, c.language);
        AppLanguage::reloadCatalogues();
        EXPECT_EQ(playbackHeaderTitle(c.total, c.shown, true).toStdString(), c.title) << c.language << c.total;
    }
    // The loop uses EXPECT, so a mismatch does not return early and this restoring step still
    // runs.
    QSettings().remove(AppLanguage::kSettingKey);
    AppLanguage::reloadCatalogues();
}

TEST(PlaybackRules, ConfirmationsCountTheMomentsAndNeverCallAnUndoableDeleteFinal) {
    EXPECT_EQ(deleteSelectionConfirmation(3).title, QStringLiteral("Delete 3 Moments?"));
    EXPECT_EQ(deleteSelectionConfirmation(1).title, QStringLiteral("Delete 1 Moment?"));
    EXPECT_EQ(deleteSelectionConfirmation(1).message, QStringLiteral("This will delete the selected moment."));
    Moment moment;
    moment.momentCategory = "Drive";
    // 3,725,000 ms is 3725 s, that is 3600 + 2 × 60 + 5, shown as 1:02:05.
    moment.startTimestampMs = 3'725'000;
    const auto one = deleteMomentConfirmation(moment);
    EXPECT_EQ(one.message, QStringLiteral("Delete \u201cDrive\u201d at 1:02:05?"));
    EXPECT_FALSE(one.message.contains(QStringLiteral("undone")));
    EXPECT_FALSE(deleteSelectionConfirmation(3).message.contains(QStringLiteral("undone")));
    EXPECT_EQ(clearLayersConfirmation(2).title, QStringLiteral("Clear layers on 2 moments?"));
    EXPECT_EQ(unstarAllConfirmation(1).title, QStringLiteral("Unstar all 1 moment?"));
    EXPECT_EQ(TimeFormat::clock(3'725'000), "1:02:05");
}

TEST(PlaybackRules, PanelWindowsArePlacedInTheAvailableArea) {
    // A 1440 × 875 area whose bottom edge is 25 above the screen's (y grows downwards here).
    const QRectF area(0, 0, 1440, 875);
    struct Case {
        PanelWindow panel;
        // The moments panel takes 80% of the width (1152 of 1440) and is centred, leaving 144 on
        // each side. The event log sits 50 from the left and the details 50 from the right (1440 −
        // 340 − 50 = 1050), both centred vertically at (875 − 600) / 2 = 137.5. The video panel is
        // centred both ways, with a height of 70% of 875.
        QRectF expected; // x, y from the area's bottom, w, h
    } cases[] = {{PanelWindow::moments, {144, 50, 1152, 400}},
                 {PanelWindow::eventLog, {50, 137.5, 320, 600}},
                 {PanelWindow::details, {1050, 137.5, 340, 600}},
                 {PanelWindow::video, {220, 131.25, 1000, 612.5}}};
    for (const auto& c : cases) {
        const QRectF rect = panelWindowRect(c.panel, area);
        EXPECT_DOUBLE_EQ(rect.x(), c.expected.x());
        // The expected y counts up from the area's bottom edge while QRectF counts down, so the
        // gap under the rectangle is compared rather than its y().
        EXPECT_DOUBLE_EQ(area.bottom() - rect.bottom(), c.expected.y()) << static_cast<int>(c.panel);
        EXPECT_DOUBLE_EQ(rect.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(rect.height(), c.expected.height());
    }
    // A narrow area gives a window below its minimum width: the minimum only limits resizing.
    EXPECT_DOUBLE_EQ(panelWindowRect(PanelWindow::moments, QRectF(0, 0, 700, 800)).width(), 560);
    EXPECT_EQ(panelWindowMinimumSize(PanelWindow::moments), QSizeF(600, 300));
}

TEST(PlaybackRules, PresentationLabelAndBounds) {
    std::vector<Moment> rows(12);
    // The ids start at m0 but the label counts from one, so m4 is the fifth of twelve. An id not
    // among the rows, or no id, gives an empty label instead of a zero position.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].id = "m" + std::to_string(i);
    EXPECT_EQ(presentationClipLabel(std::string("m4"), rows), QStringLiteral("5/12"));
    EXPECT_EQ(presentationClipLabel(std::string("gone"), rows), QString());
    EXPECT_EQ(presentationClipLabel(std::nullopt, rows), QString());
    const auto bounds = presentationClipBounds(12'500, 20'000);
    ASSERT_TRUE(bounds);
    EXPECT_DOUBLE_EQ(bounds->first, 12.5);
    EXPECT_DOUBLE_EQ(bounds->second, 20.0);
    EXPECT_FALSE(presentationClipBounds(std::nullopt, std::nullopt));
}

TEST(PlaybackRules, LayoutSizes) {
    EXPECT_DOUBLE_EQ(momentsPanelHeight(300, 400, false, false), 120);
    EXPECT_DOUBLE_EQ(momentsPanelHeight(900, 400, false, false), 400);
    // Each of the two flags overrides the computed height: the first fixes it at 44, the second
    // takes it to 0.
    EXPECT_DOUBLE_EQ(momentsPanelHeight(900, 400, true, false), 44);
    EXPECT_DOUBLE_EQ(momentsPanelHeight(900, 400, false, true), 0);
    // Padding is 8 up to a width of 220 and 16 from 280, and the midpoint 250 gives the midpoint
    // 12.
    for (auto [width, padding] : {std::pair{200.0, 8.0}, {220.0, 8.0}, {250.0, 12.0}, {280.0, 16.0}, {400.0, 16.0}})
        EXPECT_DOUBLE_EQ(eventLogPadding(width), padding) << width;
    EXPECT_EQ(playbackLayoutFromString("table"), PlaybackLayout::table);
    // Matching is case-sensitive, and text that is not recognised falls back to the three-panel
    // layout.
    EXPECT_EQ(playbackLayoutFromString("Table"), PlaybackLayout::threePanel);
    EXPECT_EQ(playbackLayoutFromString(""), PlaybackLayout::threePanel);
}

TEST(PlaybackRules, ClipEndsWithTheFootageWhenItEndsNearItsEnd) {
    // An empty result means the clip has no end of its own and runs out with the footage. If the
    // footage length is unknown, the clip's own end stands.
    EXPECT_EQ(effectiveClipEnd(2, 4, 10.0), 4.0);
    EXPECT_EQ(effectiveClipEnd(2, 4, std::nullopt), 4.0);
    EXPECT_EQ(effectiveClipEnd(2, 9.97, 10.0), std::nullopt); // 30 ms before the end
    EXPECT_EQ(effectiveClipEnd(11, 12, 10.0), std::nullopt); // starts past the end
    // The time since the clip's start is held between 0 and the clip's length: 1 − 2 is raised to
    // 0, and 5 − 2 = 3 is cut to 2.
    EXPECT_DOUBLE_EQ(clipRelativeTime(1.0, 2.0, 2.0), 0);
    EXPECT_DOUBLE_EQ(clipRelativeTime(5.0, 2.0, 2.0), 2);
    EXPECT_DOUBLE_EQ(clipRelativeTime(3.5, 2.0, 2.0), 1.5);
}

TEST(PlaybackRules, Bars) {
    // A thumb 10 wide on a track of 100 may start no later than 90. Near the left end it stops at
    // 0, where a plain share of the 90 units of travel would give 1.8.
    EXPECT_DOUBLE_EQ(thumbOffset(100, 1, 10), 90);
    EXPECT_DOUBLE_EQ(thumbOffset(100, 0.02, 10), 0);
    // Without a clip and without a duration there is nothing to seek in, so no target is returned.
    EXPECT_EQ(progressSeekTarget(-1, 0, std::nullopt, std::nullopt), std::nullopt);
    // The fraction is limited to 1, so 2 lands on the end of the 10 seconds.
    EXPECT_EQ(progressSeekTarget(2, 10, std::nullopt, std::nullopt), 10.0);
    // Clip bounds are in milliseconds and the target in seconds: 2 + 0.5 × (4 − 2) = 3. The clip
    // is used even though the duration is 0, and a clip of no length gives its start.
    EXPECT_EQ(progressSeekTarget(0.5, 0, 2000, 4000), 3.0);
    EXPECT_EQ(progressSeekTarget(0.7, 0, 2000, 2000), 2.0);
    EXPECT_EQ(progressTimeText(0), "00:00:00:00");
    EXPECT_DOUBLE_EQ(resizedColumnWidth(100, -80, 60, 300), 60);
    EXPECT_DOUBLE_EQ(resizedColumnWidth(100, 500, 60, 300), 300);
    // When the minimum exceeds the maximum, the maximum wins.
    EXPECT_DOUBLE_EQ(resizedColumnWidth(100, 0, 400, 300), 300);
    // Fractions of a millisecond are dropped, not rounded, and a negative time has no playhead.
    EXPECT_EQ(playheadMilliseconds(1.9999), 1999);
    EXPECT_EQ(playheadMilliseconds(-1), std::nullopt);
}

TEST(PlaybackRules, ADraggedColumnTakesTheTargetsPlace) {
    struct Col {
        std::string id;
    };
    auto ids = [](const std::vector<Col>& cols) {
        std::string out;
        for (const auto& c : cols) out += c.id;
        return out;
    };
    std::vector<Col> cols{{"a"}, {"b"}, {"c"}, {"d"}};
    // The dragged column ends at the index the target had before the move. Going right, b takes
    // d's index 3 and the others close up; going left, it takes c's index 1 and pushes c along. A
    // drop on itself reports no move.
    EXPECT_TRUE(moveOnto(cols, std::string("b"), std::string("d"), &Col::id));
    EXPECT_EQ(ids(cols), "acdb");
    EXPECT_TRUE(moveOnto(cols, std::string("b"), std::string("c"), &Col::id));
    EXPECT_EQ(ids(cols), "abcd");
    EXPECT_FALSE(moveOnto(cols, std::string("a"), std::string("a"), &Col::id));
}

TEST(PlaybackRules, LayerTokensSplitTrimAndCompareAsSets) {
    // Newlines are trimmed like spaces, and pieces left empty are dropped.
    EXPECT_THAT(splitLayerTokens(" x ,, y,\n,z "), ::testing::ElementsAre("x", "y", "z"));
    const auto changes = layerTokenChanges("A, B", "B, C");
    EXPECT_EQ(changes.added, std::set<std::string>{"C"});
    EXPECT_EQ(changes.removed, std::set<std::string>{"A"});
    // Repeating a token is no change, because the two sides are compared as sets.
    const auto same = layerTokenChanges("A, A", "A");
    EXPECT_TRUE(same.added.empty() && same.removed.empty());
}

TEST(PlaybackRules, CategoryColoursIgnoreCase) {
    EXPECT_EQ(categoryColorHex("OFFENSE", "accent"), "5adc8c");
    EXPECT_EQ(categoryColorHex("Defense", "accent"), "ff5252");
    EXPECT_EQ(categoryColorHex("transition", "accent"), "ffd24c");
    // An unlisted category gets the caller's fallback text back unchanged.
    EXPECT_EQ(categoryColorHex("Press", "accent"), "accent");
}

} // namespace
} // namespace vantorel
