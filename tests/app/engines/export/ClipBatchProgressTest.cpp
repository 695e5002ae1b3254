/*
 * Checks the texts and numbers shown while clips are prepared for export, and the overlay text
 * made from a clip's title and notes. Both are worked out from plain values, with no video
 * involved; the language of the progress texts comes from the application's settings.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "engines/export/ClipBatchProgress.h"
#include "engines/export/VideoExportItem.h"
#include "services/AppLanguage.h"

using namespace vantorel;

TEST(ClipBatchProgress, FractionAndTextsFollowTheBatch) {
    struct Case {
        const char* name;
        ClipBatchProgress progress;
        double fraction;
        std::string label, shortLabel;
    };
    // Finished clips and the shares of those in flight are added and divided by the total: (2 +
    // 0.5 + 0.25) / 5 is 0.55. The result is capped at 1, and an empty batch gives 0. The clip
    // number is the finished count plus those in flight, at least one, capped at the total.
    const Case cases[] = {
        {"empty batch", {3, 0, {0.5}, false}, 0, "Preparing…", "Preparing…"},
        {"clips in flight", {2, 5, {0.5, 0.25}, false}, 0.55, "Preparing clip 4 of 5", "Preparing 4 of 5"},
        {"all done, not finishing", {5, 5, {}, false}, 1, "Preparing clip 5 of 5", "Preparing 5 of 5"},
        {"nothing started", {0, 3, {}, false}, 0, "Preparing clip 1 of 3", "Preparing 1 of 3"},
        {"finishing wins", {1, 4, {0.5}, true}, 0.375, "Finishing up…", "Finishing up…"},
        {"overfull", {2, 3, {0.9, 0.9}, false}, 1, "Preparing clip 3 of 3", "Preparing 3 of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.progress.fraction(), c.fraction);
        EXPECT_EQ(c.progress.label(), c.label);
        EXPECT_EQ(c.progress.shortLabel(), c.shortLabel);
    }
}

TEST(ClipBatchProgress, SpeaksTheChosenLanguage) {
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    // One clip is finished and none is in flight, so the text names the next one, 2 of 3.
    const ClipBatchProgress progress{1, 3, {}, false};
    EXPECT_EQ(progress.label(), "Préparation du clip 2 sur 3");
    QSettings().remove(AppLanguage::kSettingKey);
}

TEST(VideoExportItem, OverlayTextJoinsTitleAndNotes) {
    struct Case {
        std::string title;
        std::optional<std::string> notes;
        std::optional<std::string> text;
    };
    // Empty notes count as absent, and the line break appears when both parts have text.
    const Case cases[] = {
        {"Pick and roll", std::nullopt, "Pick and roll"},
        {"Pick and roll", "", "Pick and roll"},
        {"", "Watch the help side", "Watch the help side"},
        {"", "", std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"Pick and roll", "Watch the help side", "Pick and roll\nWatch the help side"},
    };
    for (const Case& c : cases) EXPECT_EQ(VideoExportItem::overlayText(c.title, c.notes), c.text) << c.title;
}
