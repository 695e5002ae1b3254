/*
 * Drives the export sheet from its model to the finished file, with the save panel, the file
 * reveal and the desktop folder replaced by hooks that answer from the test. A fixture builds a
 * small project database, opens it in a window context and makes models that share one export
 * manager. Choices made on a model or by clicks on the sheet start jobs in that manager, so a test
 * waits for it to be idle and then runs the event loop before it looks at the outcome. The
 * progress and content row tests look at what is drawn or laid out instead.
 */
#include <atomic>
#include <functional>
#include <thread>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "engines/export/ExportManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "screens/export/ExportOptionControls.h"
#include "screens/export/ExportSheet.h"
#include "screens/export/ExportSheetModel.h"
#include "state/NavigationState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// One analysis with one game: three finished moments and two still being recorded, opened in a
// window's context; the export's panels answer from the test.
struct ExportSheetRig : ::testing::Test {
    test::TempDir root;
    fs::path bundle = root / "Export.vantorel";
    std::string projectId, gameId;
    // Not owned: it points into the state held by context and is of no use once the context is
    // reset.
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;
    // What the save panel answers. Left empty, it stands for a panel the user dismissed.
    std::optional<fs::path> saveAnswer;
    std::vector<ExportSaveRequest> saveRequests;
    std::vector<std::pair<fs::path, fs::path>> revealed;

    void SetUp() override {
        fs::create_directories(bundle);
        const auto dbPath = bundle / "project.db";
        test::makeAnalysisDatabase(dbPath);
        {
            auto db = DatabaseManager::leasing(dbPath.string());
            ASSERT_TRUE(db.has_value());
            projectId = db->createProject("Export", "Basketball", std::nullopt).value();
            gameId = db->createGame(projectId, "Game", 0, Date::now(), GameVideoMode::angles).value();
            int n = 0;
            for (const char* category : {"Shot", "Rebound", "Turnover"}) {
                // The counter gives each moment its own id and time: the first ends in
                // 000000000001 and runs from 10000 to 14000 ms. The two started below get no end
                // time, which is what makes them still being recorded.
                ++n;
                ASSERT_TRUE(db->createTag(fmt::format("00000000-0000-4000-8000-{:012d}", n), gameId, category,
                                          n * 10000, n * 10000 + 4000, std::nullopt, std::nullopt));
            }
            ASSERT_TRUE(db->startMoment(gameId, "Press", std::nullopt, 50000, std::nullopt));
            ASSERT_TRUE(db->startMoment(gameId, "Zone", std::nullopt, 51000, std::nullopt));
        }
        context = test::openedWindowContext(projectId, "Export", bundle);
        navigation = NavigationState::of(context->navigationState());

        // The answer is given within the call, so no dialog opens, and the request is kept for the
        // test to look at. The hook captures the fixture and therefore has to be removed in
        // TearDown.
        ExportManager::savePresenter = [this](const ExportSaveRequest& request, auto answer) {
            saveRequests.push_back(request);
            answer(saveAnswer);
        };
        ExportSheetModel::reveal = [this](const fs::path& path, const fs::path& folder) { revealed.emplace_back(path, folder); };
        // Makes the temporary folder the default destination, so that an export cannot end up on
        // the real desktop.
        ExportSheetModel::desktopFolder = [this] { return std::optional<fs::path>(root.path()); };
    }

    void TearDown() override {
        // The order matters: running jobs finish while the hook and the context still exist, and
        // only then are these taken away. The empty job on the database queue comes last, after
        // the context has let go and before the folder is deleted along with the fixture.
        ExportManager::shared().waitForIdle();
        ExportManager::savePresenter = nullptr;
        QSettings().remove(QString::fromLatin1(kDefaultExportQualityKey));
        context.reset();
        DatabaseManager::queue().sync([] {});
    }

    // Each call gives a fresh model over the same stores and the one shared export manager. The
    // blueprint source has nothing to offer, and the model refers to navigation, so it must not
    // outlive the context.
    std::unique_ptr<ExportSheetModel> makeModel() {
        return std::make_unique<ExportSheetModel>(context->momentStore(), context->projectSource(),
                                                  [] { return std::optional<Blueprint>(); }, *navigation,
                                                  ExportManager::shared());
    }
};

TEST_F(ExportSheetRig, CountsSummariesAndTheExportButtonFollowFormatAndContent) {
    auto model = makeModel();
    model->loadExportData();
    ASSERT_EQ(model->allMoments->size(), 5u);
    EXPECT_EQ(model->exportDestination.get(), QString::fromStdString(root.path().string()));

    // One row of expectations: what is selected, how many items it yields, whether it can be
    // exported, the summary line and whether a note explains the choice.
    struct Case {
        VideoExportFormat format;
        ExportContent content;
        int count;
        bool canExport;
        const char* summary;
        bool note;
    };
    // A movie needs an end time, so three of the five moments count and the two open ones are
    // reported as left out. A CSV can list an open moment, so there all five count, and the two
    // current ones are exportable. The timeline is three moments as a movie but one document as
    // CSV.
    const Case cases[] = {
        {VideoExportFormat::video, ExportContent::allMoments, 3, true, "3 moments \u00b7 2 still recording left out", false},
        {VideoExportFormat::video, ExportContent::currentMoments, 0, false, "0 moments \u00b7 2 still recording left out", true},
        {VideoExportFormat::video, ExportContent::timeline, 3, true, "3 moments \u00b7 2 still recording left out", false},
        {VideoExportFormat::video, ExportContent::fullGame, 1, true, "Full game", false},
        {VideoExportFormat::video, ExportContent::selectedClips, 0, false, "0 clips selected", true},
        {VideoExportFormat::video, ExportContent::allClips, 0, false, "0 clips in total", false},
        {VideoExportFormat::csv, ExportContent::allMoments, 5, true, "5 moments", false},
        {VideoExportFormat::csv, ExportContent::currentMoments, 2, true, "2 moments", false},
        {VideoExportFormat::csv, ExportContent::timeline, 1, true, "Timeline data", false},
        {VideoExportFormat::json, ExportContent::fullGame, 1, true, "Full game", false},
    };
    // A single model goes through all the rows, so both choices are set anew each time. The format
    // matters to the count too: the same content gives 3 for a movie and 5 for CSV.
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.format) + " / " + toString(c.content));
        model->selectFormat(c.format);
        model->selectContent(c.content);
        EXPECT_EQ(model->count(c.content), c.count);
        EXPECT_EQ(model->canExport(), c.canExport);
        EXPECT_EQ(model->summaryText().toStdString(), c.summary);
        EXPECT_EQ(model->note(c.content).has_value(), c.note);
    }
    // A whole game goes out as the game's footage, not as clips.
    model->selectFormat(VideoExportFormat::video);
    const ExportItems whole = model->items(ExportContent::fullGame);
    EXPECT_TRUE(whole.wholeGame);
    EXPECT_TRUE(whole.clips.empty());
    EXPECT_FALSE(model->items(ExportContent::fullGame).clips.size());
    model->selectFormat(VideoExportFormat::csv);
    // The footage only goes out when a movie is asked for; as CSV the same content is data.
    EXPECT_FALSE(model->items(ExportContent::fullGame).wholeGame);
}

TEST_F(ExportSheetRig, SelectedClipsAreTheWindowsSelectionAndWithoutOneTheChoiceIsOff) {
    auto model = makeModel();
    model->loadExportData();
    EXPECT_FALSE(model->isOffered(ExportContent::selectedClips));
    EXPECT_EQ(model->note(ExportContent::selectedClips), QStringLiteral("Select clips on the review screen first"));

    // Stands in for the window's selection. It leaves out the rebound and the moments without an
    // end, so the shot and the turnover remain. The end is checked before clipForMoment() is
    // dereferenced.
    model->selection = [](const std::vector<Moment>& moments) {
        std::vector<Clip> clips;
        for (const Moment& moment : moments)
            if (moment.momentCategory != "Rebound" && moment.endTimestampMs)
                clips.push_back(*clipForMoment(moment, moment.gameId));
        return clips;
    };
    // The selection is taken over when the data is loaded, so setting the callback needs another
    // load to show.
    model->loadExportData();
    ASSERT_EQ(model->selectedClips->size(), 2u);
    model->selectContent(ExportContent::selectedClips);
    EXPECT_TRUE(model->isOffered(ExportContent::selectedClips));
    EXPECT_EQ(model->count(ExportContent::selectedClips), 2);
    EXPECT_FALSE(model->note(ExportContent::selectedClips));
    EXPECT_TRUE(model->canExport());
    EXPECT_EQ(model->summaryText().toStdString(), "2 clips selected");

    // On screen: the row is live, and the switches no job reads are not offered.
    ExportSheet sheet(*model);
    for (auto* row : sheet.findChildren<ContentOptionRow*>())
        EXPECT_TRUE(row->isEnabled()) << toString(row->content());
    for (auto* toggle : sheet.findChildren<CompactToggle*>())
        EXPECT_TRUE(toggle->accessibleName().isEmpty() || !toggle->accessibleName().contains(QStringLiteral("timecode")));
    EXPECT_EQ(sheet.findChildren<CompactToggle*>().size(), 2u) << "merge and audio only";
    // Both the source and the clips already taken from it are cleared, so that a reload could not
    // bring the old selection back. The sheet built next must then disable this one row and leave
    // the others live.
    model->selection = nullptr;
    model->selectedClips = {};
    ExportSheet empty(*model);
    for (auto* row : empty.findChildren<ContentOptionRow*>())
        EXPECT_EQ(row->isEnabled(), row->content() != ExportContent::selectedClips);
}

TEST_F(ExportSheetRig, ANewSheetStartsFromTheStoredQualityAndKnowsNoOther) {
    // The stored text has to match a quality's label exactly. The last entry, "medium" in lower
    // case, is no such label and falls back to high.
    const std::pair<const char*, VideoQuality> stored[] = {
        {"Medium (720p)", VideoQuality::medium}, {"Original Quality", VideoQuality::original}, {"medium", VideoQuality::high}};
    for (const auto& [text, quality] : stored) {
        // The setting is written before the model is made, since a new model takes its starting
        // quality from it.
        QSettings().setValue(QString::fromLatin1(kDefaultExportQualityKey), QString::fromLatin1(text));
        EXPECT_EQ(makeModel()->exportOptions->videoQuality, quality) << text;
    }
    // Copied out, because the model is a temporary that is gone at the end of this statement.
    const ExportOptions options = makeModel()->exportOptions;
    EXPECT_EQ(options.format, VideoExportFormat::video);
    EXPECT_EQ(options.content, ExportContent::allMoments);
    EXPECT_EQ(options.selectedAngles, std::vector<int>{0});
    EXPECT_TRUE(options.includeOverlays && options.includeTimecodes && options.includeNotes && options.includesSound);
    EXPECT_FALSE(options.mergeClips);
}

TEST_F(ExportSheetRig, TheSheetExportsCsvShowsSuccessAndRevealsTheFile) {
    auto model = makeModel();
    bool closed = false;
    model->onClose = [&] { closed = true; };
    ExportSheet sheet(*model);
    sheet.show();
    auto* body = sheet.findChild<QStackedWidget*>();
    ASSERT_NE(body, nullptr);
    // The form is 580 high; the success page further down shrinks the sheet to 260.
    EXPECT_EQ(sheet.height(), 580);

    // The destination button names the folder with a chevron at its far edge.
    auto* destination = sheet.findChild<QPushButton*>(QStringLiteral("exportDestinationButton"));
    auto* path = sheet.findChild<QLabel*>(QStringLiteral("exportDestinationText"));
    auto* chevron = sheet.findChild<QLabel*>(QStringLiteral("exportDestinationChevron"));
    ASSERT_TRUE(destination && path && chevron);
    EXPECT_EQ(path->text(), model->exportDestination.get());
    // right() is the last pixel inside, so a button 400 wide would have its chevron end at 387,
    // with the 12 pixels from 388 to 399 free.
    EXPECT_EQ(chevron->geometry().right(), destination->width() - 1 - 12);
    EXPECT_LT(path->geometry().right(), chevron->geometry().left());

    // Movie-only controls go away with a document format; their values stay.
    auto cards = sheet.findChildren<FormatOptionCard*>();
    ASSERT_EQ(cards.size(), 6);
    EXPECT_EQ(cards[3]->text(), QStringLiteral("CSV"));
    EXPECT_EQ(cards[1]->text(), QStringLiteral("Playlist"));
    // Switched on before the format changes, so that the check after the click can tell a hidden
    // option from one that was reset.
    model->setOption(&ExportOptions::mergeClips, true);
    QTest::mouseClick(cards[3], Qt::LeftButton);
    EXPECT_EQ(model->exportOptions->format, VideoExportFormat::csv);
    auto qualities = sheet.findChildren<QualityButton*>();
    ASSERT_FALSE(qualities.isEmpty());
    EXPECT_FALSE(qualities.front()->isVisibleTo(&sheet));
    EXPECT_TRUE(model->exportOptions->mergeClips);

    // Set before the click, because the save hook answers as soon as the export asks for a file.
    saveAnswer = root / "moments.csv";
    auto* start = sheet.findChild<QPushButton*>(QStringLiteral("exportStartButton"));
    ASSERT_TRUE(start && start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    // Two waits for two stages: the first lets the job finish, the second delivers what it has
    // posted to the sheet's thread. Without the second the model could still show the run in
    // progress.
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QApplication::processEvents();

    ASSERT_EQ(saveRequests.size(), 1u);
    // The destination folder is only where the panel starts; the file goes to the path the panel
    // answered.
    EXPECT_EQ(saveRequests[0].directory, std::optional<fs::path>(root.path()));
    EXPECT_TRUE(fs::exists(root / "moments.csv"));
    EXPECT_TRUE(model->showSuccessMessage.get());
    EXPECT_EQ(model->exportedFilePath.get(), QString::fromStdString((root / "moments.csv").string()));
    EXPECT_EQ(model->body(), ExportSheetModel::Body::complete);
    EXPECT_EQ(sheet.height(), 260);

    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("exportRevealButton")), Qt::LeftButton);
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0].first, root / "moments.csv");
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("exportDoneButton")), Qt::LeftButton);
    EXPECT_TRUE(closed);
}

TEST_F(ExportSheetRig, AFailedRunShowsItsMessageTryAgainKeepsTheChoicesAndACancelledOneShowsNothing) {
    auto model = makeModel();
    model->selectFormat(VideoExportFormat::json);
    model->selectContent(ExportContent::timeline);

    // The save panel dismissed: a cancellation, back to the form without a word.
    saveAnswer.reset();
    model->startExport();
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QApplication::processEvents();
    EXPECT_EQ(model->body(), ExportSheetModel::Body::form);

    // A folder that does not exist cannot take the file.
    saveAnswer = root / "missing" / "folder" / "data.json";
    model->startExport();
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QApplication::processEvents();
    EXPECT_EQ(model->body(), ExportSheetModel::Body::failed);
    EXPECT_FALSE(model->failureText().isEmpty());
    EXPECT_FALSE(fs::exists(root / "missing" / "folder" / "data.json"));

    // Trying again leads back to the form and does not start the job itself, so the choices can
    // still be changed first.
    model->retry();
    EXPECT_EQ(model->body(), ExportSheetModel::Body::form);
    EXPECT_EQ(model->exportOptions->format, VideoExportFormat::json);
    EXPECT_EQ(model->exportOptions->content, ExportContent::timeline);
}

TEST_F(ExportSheetRig, APlaylistFileRunWritesNothingAndRevealsTheDestination) {
    auto model = makeModel();
    model->loadExportData();
    model->selectFormat(VideoExportFormat::playlistFile);
    model->startExport();
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QApplication::processEvents();
    // This format never asks for a file name. As there is no single file to point at, the
    // destination folder is revealed in its place.
    EXPECT_TRUE(saveRequests.empty());
    EXPECT_EQ(model->body(), ExportSheetModel::Body::complete);
    model->showInFinder();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0].first, root.path());
}

// A content row's name is never cut for its note: a note longer than the room left ends in "…",
// and the whole note is the row's tip.
// The bar and the percentage under it are drawn from the one fraction: what the screen shows of
// the bar keeps up with the percentage, however small each step.
TEST_F(ExportSheetRig, TheProgressBarIsRepaintedWithItsPercentage) {
    auto model = makeModel();
    ExportSheet sheet(*model);
    sheet.resize(600, 580);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    std::atomic<bool> release = false;
    // The job does nothing but wait for the flag, which holds the manager in its exporting state
    // while the test sets the percentages itself.
    ExportManager::shared().begin([&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    const auto waitFor = [](const std::function<bool()>& done) {
        // Up to 200 turns of 5 ms, about a second, with the event loop running in between. The
        // condition is asked once more at the end, so one that came true in the last turn still
        // counts.
        for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(5);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return model->body() == ExportSheetModel::Body::exporting; }));
    // A failed ASSERT returns from the test at once, so the flag is set by a destructor. Otherwise
    // TearDown would be waiting for a job that cannot end.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; } // a failed assertion leaves no job running
    } releaseOnExit{release};
    auto* bar = sheet.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    QLabel* percent = nullptr;
    for (auto* label : sheet.findChildren<QLabel*>())
        if (label->isVisibleTo(&sheet) && label->text().endsWith(QLatin1Char('%'))) percent = label;
    ASSERT_NE(percent, nullptr);
    // What the screen shows of the bar (nothing is painted anew to read it): the share of its
    // middle row in the accent colour.
    const QColor accent = ThemeColors::current().accent;
    // Measures the bar from a picture of the screen: the share of pixels along its middle row that
    // are close to the accent colour.
    const auto filled = [&] {
        const QImage shown = sheet.screen()->grabWindow(sheet.winId()).toImage();
        const QPoint origin = bar->mapTo(&sheet, QPoint(0, bar->height() / 2));
        // The grabbed picture may have more pixels than the sheet has units. A sheet of 600
        // grabbed at 1200 gives a ratio of 2, so a point at 30 is read at 60.
        const double ratio = shown.width() / static_cast<double>(sheet.width());
        int count = 0;
        for (int x = 0; x < bar->width(); ++x) {
            const QColor c = shown.pixelColor(static_cast<int>((origin.x() + x) * ratio), static_cast<int>(origin.y() * ratio));
            // The differences in red, green and blue are added up, and a sum below 60 counts as
            // filled, which leaves room for slight shifts in colour. The comparison adds 1 or 0 to
            // the count.
            count += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue()) < 60;
        }
        return count / static_cast<double>(bar->width());
    };
    // The tolerance of 0.02 is about two steps of the loop, so a bar that misses an occasional
    // repaint may trail briefly, but one that stays behind while the number runs on is caught.
    for (int step = 1; step <= 38; ++step) {
        ExportManager::shared().setPercentage(step / 100.0);
        (void)QTest::qWaitFor([&] { return percent->text() == QStringLiteral("%1%").arg(step) && std::abs(filled() - step / 100.0) <= 0.02; }, 5000);
        // Step 29 is a telling one: 0.29 * 100 comes out slightly below 29 in a double, so simply
        // cutting off the decimals would show 28%.
        EXPECT_EQ(percent->text(), QStringLiteral("%1%").arg(step));
        EXPECT_NEAR(filled(), step / 100.0, 0.02) << "at " << step << " %";
    }
    ExportManager::shared().setPercentage(0.425); // the whole number, truncated
    (void)QTest::qWaitFor([&] { return percent->text() == QStringLiteral("42%"); }, 5000);
    EXPECT_EQ(percent->text(), QStringLiteral("42%"));
    release = true;
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
}

TEST(ContentOptionRow, ALongNoteGivesWayToTheContentsName) {
    ContentOptionRow row(ExportContent::currentMoments);
    row.setText(QStringLiteral("Moments en cours"));
    const QString note = QStringLiteral("Toujours en cours d\u2019enregistrement \u2014 pas encore de fin");
    // The note is far too long for a row of 340, while the name is short enough to fit in full.
    row.show(false, 0, note);
    row.resize(340, row.sizeHint().height());
    const QString shown = row.shownNote();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Name and note are measured in two fonts of different size, so that the widths match what the
    // row draws.
    const int name = QFontMetrics(scaledSystemFont(12, QFont::Medium)).horizontalAdvance(row.text());
    // Adds up the row from left to right: 36 before the name, the name, a gap of 10, the shortened
    // note and 10 at the end. With a name 100 wide, a row of 340 would leave 184 for the note.
    EXPECT_LE(36 + name + 10 + QFontMetrics(scaledSystemFont(10)).horizontalAdvance(shown) + 10, row.width());
    EXPECT_EQ(row.toolTip(), note);
    // The row has to keep the full note and shorten it anew for each width, or the cut text would
    // remain after widening.
    row.resize(900, row.height()); // room enough: the note whole
    EXPECT_EQ(row.shownNote(), note);
}

} // namespace
} // namespace vantorel
