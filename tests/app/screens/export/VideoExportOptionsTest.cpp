/*
 * Drives the video export widgets with synthetic mouse clicks and reads back the rows, texts and
 * button states they expose. Option widgets edit a settings value through a binding, so a click
 * has to show up both in the caller's variable and in the detail texts. The player sheet collects
 * its choices and hands them over when Export is clicked, and the progress pill follows a job run
 * by the export manager. Stored settings outlive a test, so the fixture resets the ones the tests
 * change.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "engines/export/ExportManager.h"
#include "screens/export/PlayerClipsExportSheet.h"
#include "screens/export/QuickExportProgress.h"
#include "screens/export/VideoExportOptionsSection.h"
#include "services/SettingsManager.h"
#include "ui/CustomCheckbox.h"
#include "ui/DismissableSheet.h"

namespace vantorel {
namespace {

// Each test starts from no stored quality and the default clip sound.
struct VideoExportOptions : ::testing::Test {
    // QSettings persists beyond the process, so a quality left behind by an interrupted run has to
    // be cleared before the test as well as after it.
    void SetUp() override { QSettings().remove(QString::fromLatin1(kDefaultExportQualityKey)); }
    void TearDown() override {
        QSettings().remove(QString::fromLatin1(kDefaultExportQualityKey));
        SettingsManager::shared().setClipSoundUnderVoice(QStringLiteral("silent"));
    }
    // Goes through a real click on the toggle, so the row's own handling runs. It inverts the
    // current value, so the result depends on what earlier flips left.
    static void flip(ExportOptionRow* row) { QTest::mouseClick(row->toggle(), Qt::LeftButton); }
};

TEST_F(VideoExportOptions, DefaultsAreTheStoredQualityWithEverySwitchOn) {
    EXPECT_EQ(VideoExportSettings::defaults(), VideoExportSettings{});
    // The setting holds the picker's label text, not a number, and both option types read the same
    // key.
    QSettings().setValue(QString::fromLatin1(kDefaultExportQualityKey), QStringLiteral("Low (480p)"));
    EXPECT_EQ(VideoExportSettings::defaults().quality, VideoQuality::low);
    EXPECT_EQ(PlayerClipsExportOptions::defaults().quality, VideoQuality::low);
    // A stored text that matches no quality falls back to high instead of failing.
    QSettings().setValue(QString::fromLatin1(kDefaultExportQualityKey), QStringLiteral("Ultra"));
    EXPECT_EQ(VideoExportSettings::defaults().quality, VideoQuality::high);
    for (const auto& [quality, label] : {std::pair{VideoQuality::high, "High (1080p)"}, std::pair{VideoQuality::original, "Original"}})
        EXPECT_EQ(ExportQualityPicker::label(quality).toStdString(), label);
    // Percentages are cut off, not rounded: 0.999 gives 99.9 and shows 99%, 0.425 gives 42.5 and
    // shows 42%. So 100% appears only once the work is really complete.
    for (const auto& [progress, text] :
         {std::pair{0.999, "99%"}, std::pair{1.0, "100%"}, std::pair{0.005, "0%"}, std::pair{0.425, "42%"}})
        EXPECT_EQ(ExportStatusSection::percentText(progress).toStdString(), text);
}

TEST_F(VideoExportOptions, TheSectionOffersItsRowsAndTheSoundRowFollowsTheVoiceNotes) {
    VideoExportSettings settings;
    // The sections below all edit this one variable through the binding, so a flip in one can be
    // checked directly in settings.
    Binding<VideoExportSettings> bound = Binding<VideoExportSettings>::of(settings);
    // Three rows are there with all flags off; turning the three flags on adds three more.
    VideoExportOptionsSection few(bound, false, false, false);
    EXPECT_EQ(few.rows().size(), 3u);

    VideoExportOptionsSection all(bound, true, true, true);
    // An ASSERT, because the fixed indexes 4 and 5 below would read past the end of a shorter
    // list.
    ASSERT_EQ(all.rows().size(), 6u);
    auto* sound = all.rows()[4];
    auto* voice = all.rows()[5];
    EXPECT_EQ(sound->detailText(), QStringLiteral("The video keeps each clip's audio."));
    // This setting lives outside the bound value, so refresh() is called before the voice row's
    // text is read.
    SettingsManager::shared().setClipSoundUnderVoice(QStringLiteral("quiet"));
    all.refresh();
    EXPECT_EQ(voice->detailText(), QStringLiteral("Clips play with their voice notes, pausing where you paused. "
                                                  "Clip sound under the voice: Quiet (10%)."));
    flip(sound);
    EXPECT_FALSE(settings.includesSound);
    EXPECT_EQ(sound->detailText(), QStringLiteral("Off: the video keeps only the voice notes."));
    // Switching off the voice notes also changes the sound row's text, although its own switch was
    // already off: with neither source left there is no audio at all.
    flip(voice);
    EXPECT_FALSE(settings.includesVoiceNotes);
    EXPECT_EQ(sound->detailText(), QStringLiteral("Off: the video has no audio."));
    EXPECT_EQ(voice->detailText(), QStringLiteral("Off: clips play without their voice notes."));

    // Without the voice-notes row, the sound row never counts on them.
    settings.includesVoiceNotes = true;
    // Here sound is off while includesVoiceNotes is true, the state that read "keeps only the
    // voice notes" above. Without a voice row the text must say there is no audio. The sound row
    // is then the last one.
    VideoExportOptionsSection noVoice(bound, false, true, false);
    EXPECT_EQ(noVoice.rows().back()->detailText(), QStringLiteral("Off: the video has no audio."));

    QTest::mouseClick(all.qualityPicker()->button(VideoQuality::original), Qt::LeftButton);
    EXPECT_EQ(settings.quality, VideoQuality::original);
    EXPECT_EQ(all.qualityPicker()->selected(), VideoQuality::original);
}

TEST_F(VideoExportOptions, StatusAndFooterFollowTheExport) {
    ExportStatusSection status;
    // With no export running and no error there is nothing to tell, so the section hides itself.
    status.show(false, {}, 0, std::nullopt);
    EXPECT_TRUE(status.isHidden());
    // An error does not replace the progress: both are shown when both are given.
    status.show(true, QStringLiteral("Exporting"), 0.5, QStringLiteral("Disk full"));
    EXPECT_FALSE(status.isHidden());
    EXPECT_TRUE(status.showsProgress());
    EXPECT_EQ(status.shownError(), QStringLiteral("Disk full"));

    int cancels = 0, exports = 0;
    ExportSheetFooter footer([&] { ++cancels; }, [&] { ++exports; });
    footer.show(false, false);
    EXPECT_FALSE(footer.exportButton()->isEnabled());
    QTest::mouseClick(footer.cancelButton(), Qt::LeftButton);
    // The first argument says an export is running, the second that one could start. Running wins,
    // so Export stays disabled even though the second is true.
    footer.show(true, true);
    EXPECT_FALSE(footer.exportButton()->isEnabled());
    EXPECT_EQ(footer.exportButton()->text(), QStringLiteral("Exporting…"));
    EXPECT_TRUE(footer.spins());
    EXPECT_FALSE(footer.exportButton()->icon().isNull());
    footer.show(false, true);
    EXPECT_FALSE(footer.spins());
    // Export is clicked only in this last, enabled state, and Cancel was clicked once earlier, so
    // each counter must end at exactly one.
    QTest::mouseClick(footer.exportButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(exports, 1);
}

TEST_F(VideoExportOptions, ThePlayerSheetHandsOverExactlyTheChoicesShown) {
    std::optional<PlayerClipsExportOptions> chosen;
    int cancelled = 0;
    PlayerClipsExportSheet sheet(PlayerInfo{.id = "p", .name = ""}, [&] { ++cancelled; },
                                 [&](const PlayerClipsExportOptions& options) { chosen = options; });
    EXPECT_EQ(sheet.options(), PlayerClipsExportOptions::defaults());
    EXPECT_EQ(sheet.mergeRow()->detailText(), QStringLiteral("Combine all clips into one continuous video file"));
    // All three switches start on, so flipping each gives the three false values expected in the
    // options handed over below.
    flip(sheet.mergeRow());
    EXPECT_EQ(sheet.mergeRow()->detailText(), QStringLiteral("Off: one file per clip, in a ZIP"));
    flip(sheet.noteRow());
    flip(sheet.soundRow());
    EXPECT_EQ(sheet.soundRow()->detailText(), QStringLiteral("Off: the video has no audio."));
    QTest::mouseClick(sheet.qualityPicker()->button(VideoQuality::low), Qt::LeftButton);
    ASSERT_TRUE(sheet.footer()->exportButton()->isEnabled());
    QTest::mouseClick(sheet.footer()->exportButton(), Qt::LeftButton);
    // Stops here if the callback never ran, since reading an empty optional below would be
    // undefined.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (PlayerClipsExportOptions{false, false, false, VideoQuality::low}));
    QTest::mouseClick(sheet.footer()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);

    // Presented for a player: Export closes the sheet first, then hands the player and options on.
    QWidget host;
    host.resize(800, 600);
    // The optional drives the presentation: a value opens the sheet, and closing resets it to
    // empty.
    std::optional<PlayerInfo> player = PlayerInfo{.id = "p7", .name = "Ana"};
    std::optional<std::pair<std::string, PlayerClipsExportOptions>> started;
    auto* presented = playerClipsExportSheet(&host, Binding<std::optional<PlayerInfo>>::of(player),
                                             [&](const PlayerInfo& who, const PlayerClipsExportOptions& options) {
                                                 // Runs inside the callback, so it proves the order:
                                                 // the binding is already empty, yet who still
                                                 // carries "p7". The player must therefore be kept
                                                 // apart from the binding before it is cleared.
                                                 EXPECT_FALSE(player.has_value());
                                                 started.emplace(who.id, options);
                                             });
    host.show();
    presented->refresh();
    ASSERT_TRUE(presented->isOpen());
    auto* shown = host.findChild<PlayerClipsExportSheet*>();
    ASSERT_TRUE(shown);
    QTest::mouseClick(shown->footer()->exportButton(), Qt::LeftButton);
    // Lets queued events run before the result of the click is checked.
    QApplication::processEvents();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->first, "p7");
    EXPECT_FALSE(presented->isOpen());
}

TEST_F(VideoExportOptions, TheQuickExportPillShowsOnlyWhileAnExportRuns) {
    ExportManager manager;
    QuickExportProgress pill(manager);
    EXPECT_TRUE(pill.isHidden());
    // Atomic because the job reads it on another thread while the test sets it here. begin() has
    // to return while the job is still looping, or the test would hang.
    std::atomic<bool> release = false;
    manager.begin([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    QApplication::processEvents();
    EXPECT_FALSE(pill.isHidden());
    EXPECT_EQ(pill.shownText(), QStringLiteral("Exporting…"));
    manager.updateProgress("Exporting 3 clips", 0, 3);
    EXPECT_EQ(pill.shownText(), QStringLiteral("Exporting 3 clips"));
    // Must come before waitForIdle(), as the job loops until it is set. The checks above are
    // EXPECTs, so a failed one still reaches this line and the job does not outlive the local flag
    // it reads.
    release = true;
    ASSERT_TRUE(manager.waitForIdle());
    EXPECT_TRUE(pill.isHidden());
}

} // namespace
} // namespace vantorel
