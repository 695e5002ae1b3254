// The court screens offscreen: the wizard's clicks and controls, the heatmap sheet's phases and
// team names, the measuring panel's texts, and the diagrams' geometry.
#include <fstream>
#include <set>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "court/HeatmapCourt.h"
#include "court/Homography.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/court/CourtHeatmapModel.h"
#include "engines/court/PossessionAnalysisModel.h"
#include "engines/court/TeamLabelStore.h"
#include "screens/court/CalibrationWizardView.h"
#include "testing/TestMedia.h"
#include "engines/export/FrameExtractor.h"
#include "screens/court/CourtCalibrationPanel.h"
#include "screens/court/CourtDiagramView.h"
#include "screens/court/CourtHeatmapView.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "ui/Alerts.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// Projects a heatmap landmark's court position through one fixed camera matrix and returns its
// pixel. Since the same matrix serves each landmark, points placed with it agree with one another
// as if a single camera had seen the floor. The id has to be in the catalogue, because the lookup
// and the projection are both dereferenced unchecked.
GeoPoint onFrame(const std::string& id) {
    const Homography::Matrix camera = {60, 8, 120, 0, 45, 200, 0, 0.01, 1};
    return *Homography::apply(camera, HeatmapLandmark::lookup(id)->court);
}

QImage grey() {
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(Qt::darkGray);
    return frame;
}

// A real annotation manager over an analysis database, measuring a ruler on an NBA court.
struct MeasuringRig {
    test::TempDir dir;
    // The members are built in the order they are declared, and each needs the ones above it: the
    // database file goes into dir, and the manager takes pointers to db and settings. Destruction
    // runs the other way, so the folder goes last, after the database handle.
    DatabaseManager db = [this] {
        test::makeAnalysisDatabase(dir / "project.db");
        return std::move(*DatabaseManager::leasing((dir / "project.db").string()));
    }();
    // An INI file in the temporary folder keeps the manager's settings apart from the stored ones
    // of the application.
    SettingsManager settings{
        std::make_unique<QSettings>(QString::fromStdString((dir / "settings.ini").string()), QSettings::IniFormat)};
    AnnotationManager manager{&db, &settings};
    MeasuringRig() {
        // The steps build on one another: the ruler is created and added under the current
        // project, then selected, and only then does the calibration begin. The tests assert
        // calibrating() before they build a panel on it.
        manager.setCurrentProjectId(*db.createProject("One", "basketball", std::nullopt));
        manager.setCurrentTool(AnnotationToolType::ruler);
        const auto ruler = manager.createAnnotation("angle_0", {100, 100}, {400, 120});
        manager.addAnnotation(ruler);
        manager.setSelectedAnnotationId(ruler->id());
        manager.beginCalibration({0, 33}, CourtRules::nba, DrawingHost::annotationTab);
    }
};

// A wizard whose frames are grey pictures (or none for times listed as unreadable).
struct WizardRig {
    // view is declared last because its constructor already asks for a picture. The frame reader
    // then looks into unreadable, which has to exist by that time, and the state handed to view
    // has to outlive it.
    CalibrationState state;
    int cancelled = 0, finished = 0;
    std::vector<double> unreadable;
    std::vector<std::vector<double>> moreTimes; // the engine's answers to "More frames", in turn
    CalibrationWizardView view;
    explicit WizardRig(std::vector<double> times, std::vector<CalibrationState::Frame> earlier = {},
                       std::vector<double> bad = {})
        : state(times, false, std::move(earlier)), unreadable(std::move(bad)),
          view(state, "/videos/g.mp4", [this] { ++cancelled; }, [this] { ++finished; }, nullptr,
               [this](const fs::path&, double t, std::function<void(std::optional<QImage>)> done) {
                   // The times are compared exactly, which works because the tests use values such
                   // as 50 and 50.5 that a double holds without rounding. The answer is given
                   // inside the call, so a test can look at the picture without running the event
                   // loop.
                   const bool bad = std::find(unreadable.begin(), unreadable.end(), t) != unreadable.end();
                   done(bad ? std::nullopt : std::optional(grey()));
               },
               [this](const fs::path&, int, QObject*, auto answer) {
                   // Takes the next prepared answer off the front of the list. The copy is made
                   // before the erase, and once the list is used up the answer is an empty list of
                   // times.
                   const auto times = moreTimes.empty() ? std::vector<double>{} : moreTimes.front();
                   if (!moreTimes.empty()) moreTimes.erase(moreTimes.begin());
                   answer(times, std::nullopt);
               }) {
        view.resize(1400, 800);
    }
    QPushButton* button(const char* name) { return view.findChild<QPushButton*>(name); }
};

// Builds a frame as an earlier run would have left it. The points go into picked and, in the order
// given, into order as well, so the two have to be filled together.
CalibrationState::Frame saved(double time, std::initializer_list<const char*> ids) {
    auto f = CalibrationState::Frame::fresh(time);
    for (const char* id : ids) {
        f.picked[id] = onFrame(id);
        f.order.push_back(id);
    }
    f.saved = true;
    return f;
}

} // namespace

TEST(CalibrationWizardScreen, ClicksPlaceOrTakeBackAndBandsAreIgnored) {
    // The picture is scaled to 1000 / 1920 of its size, which makes it 562.5 high. The remaining
    // 437.5 is split into two equal bands, hence the top at 218.75. A picture without a size gets
    // the whole area instead of a division by zero.
    EXPECT_EQ(CalibrationWizardView::fitRect({1920, 1080}, {0, 0, 1000, 1000}), QRectF(0, 218.75, 1000, 562.5));
    EXPECT_EQ(CalibrationWizardView::fitRect({0, 0}, {0, 0, 10, 20}), QRectF(0, 0, 10, 20));

    CalibrationState state({5}, false, {});
    const QSizeF size(1920, 1080);
    // Taps arrive as fractions of the picture, so whatever lies outside 0 to 1 is in a band. They
    // are stored in pixels: {0, 1} becomes (0, 1080) on a 1920 by 1080 frame.
    CalibrationWizardView::handleTap(state, {-0.01, 0.5}, size); // the band beside the picture
    EXPECT_TRUE(state.current().picked.empty());
    CalibrationWizardView::handleTap(state, {0, 1}, size); // the picture's very edge counts
    EXPECT_EQ(state.current().picked.at("corner_LN"), (GeoPoint{0, 1080}));
    // The fractions are written as pixels over the width, so this tap lands at x 500 and the next
    // at x 516, both at y 540.
    CalibrationWizardView::handleTap(state, {500.0 / 1920, 0.5}, size);
    CalibrationWizardView::handleTap(state, {516.0 / 1920, 0.5}, size); // 16 px away: places the next
    EXPECT_EQ(state.current().picked.size(), 3u);
    CalibrationWizardView::handleTap(state, {515.0 / 1920, 0.5}, size); // 15 px from the third: takes it back
    EXPECT_EQ(state.current().picked.size(), 2u);
    EXPECT_EQ(state.targetLandmark()->id, "corner_RN");
}

TEST(CalibrationWizardScreen, FooterFollowsTheRunAndCancelAsks) {
    // Three frames: one at 10 s already saved with four landmarks of the left end, and two open
    // ones at 40 and 50 s. The reader refuses 50 and also 50.5, the time the wizard tries next.
    WizardRig rig({40, 50}, {saved(10, {"corner_LN", "corner_LF", "Lkey_ft_N", "Lkey_ft_F"})}, {50, 50.5});
    EXPECT_TRUE(rig.view.frameImage());
    EXPECT_TRUE(rig.button("startOver")->isVisibleTo(&rig.view));
    EXPECT_FALSE(rig.button("saveFrame")->isEnabled());
    EXPECT_EQ(rig.button("saveFrame")->text(), QStringLiteral("Save frame (4 more points)"));
    // The wizard asks for one landmark at a time, so the others are skipped until the wanted one
    // is the target, and then its projected pixel is placed. An id that never came up would run
    // the loop past the last target, which is dereferenced unchecked.
    for (const char* id : {"corner_RN", "corner_RF", "Rkey_ft_N", "Rkey_ft_F"}) {
        while (rig.state.targetLandmark()->id != id) rig.state.skipTarget();
        rig.state.place(onFrame(id));
    }
    EXPECT_TRUE(rig.button("saveFrame")->isEnabled());
    // Four placed points allow the frame to be saved but not the run to be finished: that button
    // comes on only after the save below. The save also moves on to the frame at 50 s, the one
    // that cannot be read.
    EXPECT_FALSE(rig.button("finishCalibration")->isEnabled());
    rig.button("saveFrame")->click();
    EXPECT_EQ(rig.view.findChild<QLabel*>("calibrationEnds")->text(), QStringLiteral("Left end \u2713 \u00b7 Right end \u2713"));
    EXPECT_TRUE(rig.button("finishCalibration")->isEnabled());
    EXPECT_FALSE(rig.button("finishAnyway")->isVisibleTo(&rig.view));
    EXPECT_FALSE(rig.button("moreFrames")->isVisibleTo(&rig.view)) << "both ends are anchored";
    EXPECT_TRUE(rig.view.frameLoadFailed()) << "the last frame cannot be read, nor half a second later";
    rig.button("finishCalibration")->click();
    EXPECT_EQ(rig.finished, 1);

    int asked = 0;
    // The handler's return value stands for the answer: 0 leaves the wizard open and 1, further
    // down, discards the run. Counting the calls shows that the question is put once for one
    // cancel.
    Alerts::present = [&](const Alert& alert) {
        ++asked;
        EXPECT_EQ(alert.title, QStringLiteral("Discard calibration?"));
        return 0; // keep calibrating
    };
    rig.view.cancel();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rig.cancelled, 0);
    Alerts::present = [](const Alert&) { return 1; };
    rig.view.cancel();
    EXPECT_EQ(rig.cancelled, 1);

    WizardRig fresh({5});
    fresh.view.cancel(); // nothing saved: leaves at once
    EXPECT_EQ(fresh.cancelled, 1);
    // The handler is shared by the whole process, so it is taken out again before the next test
    // can meet it.
    Alerts::present = {};
}

TEST(CalibrationWizardScreen, MoreFramesOnTheLastFrameAddsOnlyNewTimesAndShowsTheFirst) {
    WizardRig rig({40, 50}, {saved(10, {"corner_LN", "corner_LF", "Lkey_ft_N", "Lkey_ft_F"})});
    rig.view.show();
    EXPECT_FALSE(rig.button("moreFrames")->isVisibleTo(&rig.view)) << "not the last frame";
    while (!rig.state.isLastFrame()) rig.state.skipFrame();
    ASSERT_TRUE(rig.button("moreFrames")->isVisibleTo(&rig.view)) << "one end anchored, on the last frame";
    EXPECT_EQ(rig.button("moreFrames")->text(), QStringLiteral("More frames"));

    // Two answers for two clicks. In the first, 11.5 is 1.5 s from the frame at 10 and 48.2 is 1.8
    // s from the one at 50, so neither is added and the count stays at 3. In the second, 48.5 is
    // again too near to 50, and only 90 becomes a fourth frame.
    rig.moreTimes = {{11.5, 48.2}, {48.5, 90}};
    rig.button("moreFrames")->click(); // only times within 2 s of frames there
    EXPECT_EQ(rig.state.frames().size(), 3u);
    EXPECT_TRUE(rig.state.isLastFrame());
    // An answer that adds nothing must leave the button usable, or the second click would do
    // nothing.
    EXPECT_TRUE(rig.button("moreFrames")->isEnabled());
    rig.button("moreFrames")->click();
    ASSERT_EQ(rig.state.frames().size(), 4u);
    EXPECT_EQ(rig.state.current().time, 90) << "the first new frame is shown";
}

TEST(CalibrationWizardScreen, AFrameReadHalfASecondLaterMovesItsTime) {
    // The reader refuses 5 but answers for 5.5. The frame has to take over the later time, since
    // the points are placed on the picture that is shown, not on the one first asked for.
    WizardRig rig({5}, {}, {5});
    EXPECT_TRUE(rig.view.frameImage());
    EXPECT_EQ(rig.state.current().time, 5.5);
}

// The wizard's own frames come through the shared frame cache: its size grows with them, and a
// frame seen before is a hit.
TEST(CalibrationWizardScreen, ItsFramesAreKeptInTheFrameCache) {
    // The cache is shared by the process. It is emptied first so that the count of one below can
    // only come from this view, and emptied again at the end for the tests that follow.
    FrameCacheManager& cache = FrameCacheManager::shared();
    cache.clearAll();
    const fs::path video = test::TestMedia::standardClip();
    CalibrationState state({1}, false, {});
    // No reader is passed here, unlike in WizardRig, so the view fetches a real frame from the
    // clip. That takes time, which is why the loop below keeps the event loop turning for up to
    // ten seconds.
    CalibrationWizardView view(state, video, [] {}, [] {});
    QElapsedTimer timer;
    timer.start();
    while (!view.frameImage() && timer.elapsed() < 10'000) QTest::qWait(20);
    ASSERT_TRUE(view.frameImage());
    EXPECT_EQ(cache.frameCount(), 1u);
    EXPECT_EQ(cache.currentFrameCacheSize(), FrameCacheManager::estimatedSize(*view.frameImage()));
    // An entry is found by the file's identity together with the time asked for, here second 1.
    EXPECT_TRUE(cache.frame(FrameExtractor::fileIdentity(video), 1).has_value());
    cache.clearAll();
}

TEST(CourtDiagrams, FitAndPulse) {
    // The numbers match a court 28 by 15 units with 8 px kept free around it. The width would
    // allow 436 / 28 = 15.571 and the height 233.4 / 15 = 15.56, so the smaller one wins. The
    // 16.32 px left over in the width are halved, which puts the origin at 8.16.
    const auto fit = CourtDiagramView::fit(452, 249.4);
    EXPECT_NEAR(fit.scale, 15.56, 1e-9);
    EXPECT_NEAR(fit.origin.x(), 8.16, 1e-9);
    EXPECT_NEAR(fit.origin.y(), 8, 1e-9);
    EXPECT_DOUBLE_EQ(CourtDiagramView::pulseRadius(0), 6);
    CourtDiagramView diagram;
    // A dot in the target state is what keeps the diagram animating, even under an id that names
    // no landmark. With only placed dots left, the animation has to stop.
    diagram.setDots({{"corner_LN", CourtDiagramView::DotState::placed}, {"nowhere", CourtDiagramView::DotState::target}});
    EXPECT_TRUE(diagram.isAnimating());
    diagram.setDots({{"corner_LN", CourtDiagramView::DotState::placed}});
    EXPECT_FALSE(diagram.isAnimating());
    diagram.resize(452, 249);
    EXPECT_FALSE(diagram.grab().isNull());

    const CourtSpec nba(CourtRules::nba);
    // The 280 px lose 8 on either side, leaving 264 for 94 feet of length, about 2.81 px a foot.
    // Fifty feet of width then take about 140.4 px, and the two margins make it 156.4. The court
    // point (-25, 0) falls on the lower left corner of that drawing.
    EXPECT_NEAR(CourtCalibrationDiagram::heightFor(280, nba), 264.0 / 94 * 50 + 16, 1e-9);
    EXPECT_EQ(CourtCalibrationDiagram::viewPoint({-25, 0}, 280, nba), QPointF(8, 8 + 50 * 264.0 / 94));
}

TEST(CourtCalibrationPanelTexts, FitLinesInstructionsAndClamping) {
    CourtCalibrationSession s;
    s.rules = CourtRules::nba;
    EXPECT_EQ(CourtCalibrationPanel::fitLine(s).text, QStringLiteral("0 of 4 points"));
    EXPECT_EQ(CourtCalibrationPanel::instruction(s),
              QStringLiteral("Click the **left baseline, near corner** on the video \u2014 on the floor, exactly on the line."));
    // Read row by row, this matrix turns the court's length into the picture's x and its width
    // into y. The court point (-25, 0), for instance, lands on pixel (300, 925).
    const Homography::Matrix camera = {0, 14, 300, -9, 0, 700, 0, 0.002, 1};
    // Stands in for a click on the video: it finds the landmark in the session's catalogue,
    // projects it and records it in both placed and order. An id the catalogue lacks would place
    // nothing, without a word.
    const auto click = [&](const std::string& id) {
        for (const auto& l : s.catalogue())
            if (l.id == id) {
                const auto p = *Homography::apply(camera, {l.court.x, l.court.y});
                s.placed[id] = QPointF(p.x, p.y);
                s.order.push_back(id);
            }
    };
    // Four points are enough by number, but these all lie on the baseline, and points on one line
    // cannot determine a homography.
    for (const char* id : {"left.corner.near", "left.corner.far", "left.lane.near", "left.lane.far"}) click(id);
    EXPECT_EQ(CourtCalibrationPanel::fitLine(s).text, QStringLiteral("Those points pin no perspective \u2014 add one off their line"));
    click("left.freeThrow.near");
    click("left.freeThrow.far");
    EXPECT_EQ(CourtCalibrationPanel::fitLine(s).text, QStringLiteral("Not checked yet \u2014 add a point off these lines"));
    s.spans = {{s.placed.at("left.corner.near"), s.placed.at("left.freeThrow.far")}};
    // The centre line lies off the two lines used so far, so these points can test the fit. They
    // come from the same matrix as the rest, which leaves next to no error and earns the best
    // verdict.
    for (const char* id : {"centre.sideline.near", "centre.sideline.far"}) click(id);
    EXPECT_EQ(CourtCalibrationPanel::fitLine(s).text, QStringLiteral("Fit: excellent"));
    EXPECT_EQ(CourtCalibrationPanel::fitLine(s).tone, CourtCalibrationPanel::Tone::good);
    // Eight landmarks are placed by now, and the skips use up the others, so that no target is
    // left to ask for.
    for (int i = 0; i < 16; ++i) s.skipTarget();
    EXPECT_EQ(CourtCalibrationPanel::instruction(s), QStringLiteral("Every landmark is done."));

    // The offset is limited to what keeps the panel inside the area with 24 px of margin in all: x
    // from -472 to 0 and y from 0 to 176. The signs show that it is measured from a resting place
    // at the top right, so it can only grow to the left and downwards.
    EXPECT_EQ(CourtCalibrationPanel::clampedOffset({-5000, 9000}, {800, 600}, {304, 400}), QPointF(-(800 - 24 - 304), 600 - 24 - 400));
    EXPECT_EQ(CourtCalibrationPanel::clampedOffset({30, -30}, {800, 600}, {304, 400}), QPointF(0, 0));
}

// The panel over a real manager: every row below the one above it and the four buttons apart,
// with the wrapped instruction at the panel's own width.
TEST(CourtCalibrationPanelLayout, RowsStackWithoutOverlapAndTheButtonsKeepTheirGaps) {
    MeasuringRig rig;
    AnnotationManager& manager = rig.manager;
    ASSERT_TRUE(manager.calibrating());
    QWidget area;
    area.resize(1000, 700);
    // The panel belongs to area as its parent. Since area is declared after the rig, it is
    // destroyed first and takes the panel with it while the manager still exists.
    auto* panel = new CourtCalibrationPanel(manager, [&] { return manager.calibrating(); }, {}, &area);
    area.show();
    // Lets the pending show and layout events run, since the geometry read below is only settled
    // after them.
    QApplication::processEvents();
    ASSERT_TRUE(panel->isVisible());
    std::vector<QWidget*> rows;
    // Only direct children are compared, because their geometries share the panel's coordinates. A
    // widget nested in a row would otherwise count as overlapping.
    for (auto* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) rows.push_back(w);
    std::vector<QPushButton*> buttons;
    for (auto* b : panel->findChildren<QPushButton*>())
        if (b->isVisible()) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 4u) << "Can't see it, Undo, Cancel, Done";
    const auto below = [](QWidget* w) { return w->geometry().bottom(); };
    // Each pair is looked at from its higher widget. Widgets with the same top stand side by side
    // and are left out here; the buttons have their own check below.
    for (QWidget* upper : rows)
        for (QWidget* lower : rows)
            if (upper != lower && upper->geometry().top() < lower->geometry().top() &&
                upper->geometry().intersects(lower->geometry()))
                ADD_FAILURE() << upper->metaObject()->className() << " overlaps " << lower->metaObject()->className();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    // QRect's right() is the last pixel inside, hence the extra 1. A button at x 12 and 80 wide
    // ends at 91, so a neighbour at 98 leaves a gap of 98 - 91 - 1 = 6.
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_GE(buttons[i]->x() - buttons[i - 1]->geometry().right() - 1, 6) << buttons[i]->text().toStdString();
    const auto* instruction = panel->findChild<QLabel*>(QStringLiteral("calibrationInstruction"));
    // A wrapped label needs more height the narrower it is, so the height is checked against the
    // width it really got.
    EXPECT_GE(instruction->height(), instruction->heightForWidth(instruction->width()));
    EXPECT_LE(below(buttons.back()), panel->height() - 12);
}

namespace {

// Sets up a project folder and an engine made of shell scripts, so that the model can start a real
// process without Python or any video analysis. The engine's folder is passed through the
// application's settings, which TearDown clears again.
struct SheetRig : ::testing::Test {
    test::TempDir dir;
    ProjectBundle bundle;
    fs::path video;
    fs::path engine;
    void SetUp() override {
        bundle.bundlePath = dir / "A.vantorel";
        bundle.videosPath = bundle.bundlePath / "videos";
        fs::create_directories(bundle.videosPath);
        video = bundle.videosPath / "g.mp4";
        engine = dir / "engine";
        fs::create_directories(engine / ".venv/bin");
        // Poses as the interpreter: it drops its first argument and gives the rest to the shell,
        // so "python X script a" runs as "/bin/sh script a". The stream is a temporary that closes
        // at the end of the statement, so the file is complete before it is made executable.
        std::ofstream(engine / ".venv/bin/python") << "#!/bin/sh\nshift\nexec /bin/sh \"$@\"\n";
        fs::permissions(engine / ".venv/bin/python", fs::perms::owner_all);
        // The two printed lines are the engine's whole output, and they become the wizard's two
        // frames.
        std::ofstream(engine / CourtHeatmapModel::kScript) << "echo 'CANDIDATE 5'\necho 'CANDIDATE 20'\n";
        QSettings().setValue(PossessionAnalysisModel::kEngineDirSetting, QString::fromStdString(engine.string()));
    }
    void TearDown() override { QSettings().remove(PossessionAnalysisModel::kEngineDirSetting); }
    // Writes the result files of a finished run: a real picture for the first team, a file that is
    // no picture for the second, and the figures. The generation time lies far in the future, so
    // the maps are newer than a calibration saved during the test. The 4500 seconds are what the
    // footer shows as 1h 15m.
    void maps(int coverage) {
        const fs::path folder = CourtHeatmapModel::resultFolder(bundle, "G1");
        fs::create_directories(folder);
        QImage map(40, 20, QImage::Format_RGB32);
        map.fill(Qt::red);
        map.save(QString::fromStdString((folder / "heatmap_team0.png").string()));
        std::ofstream(folder / "heatmap_team1.png") << "not a picture";
        std::ofstream(folder / "meta.json") << R"({"teams":[{"hex":"1e90ff","samples":10},{"hex":"ffffff","samples":12}],)"
                                            << R"("coverage_pct":)" << coverage
                                            << R"(,"anchor_frames":1,"generated_at":4102444800,"generation_seconds":4500})";
    }
};

} // namespace

TEST_F(SheetRig, CalibrateThenShowTheMapsWithTeamNames) {
    CourtHeatmapModel model;
    CourtHeatmapView sheet(model, "G1", video, bundle, [] {}, [] {});
    sheet.wizardFrames = [](const fs::path&, double, std::function<void(std::optional<QImage>)> done) { done(grey()); };
    sheet.resize(1120, 780);
    EXPECT_EQ(model.phase().kind, CourtHeatmapModel::Phase::Kind::needsCalibration);
    sheet.findChild<QPushButton*>("calibrateCourt")->click();
    EXPECT_TRUE(sheet.loadingCandidates());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.wizardState() != nullptr; }, 10000));
    // The sheet owns this state and drops it in finishCalibration(), so the reference must not be
    // used after that call.
    auto& state = *sheet.wizardState();
    EXPECT_EQ(state.frames().size(), 2u);
    for (const char* id : {"corner_LN", "corner_LF", "Lkey_ft_N", "Lkey_ft_F"}) {
        while (state.targetLandmark()->id != id) state.skipTarget();
        state.place(onFrame(id));
    }
    state.saveFrame();
    sheet.finishCalibration();
    EXPECT_FALSE(sheet.wizardState());
    EXPECT_EQ(model.phase(), (CourtHeatmapModel::Phase{CourtHeatmapModel::Phase::Kind::readyToGenerate, 1}));
    EXPECT_EQ(sheet.statusText(), QStringLiteral("Court calibrated \u2014 1 reference frame."));
    // Two frames were offered but only one was saved, and only that one is read back from the
    // anchors file.
    EXPECT_EQ(CalibrationState::loadFrames(CourtHeatmapModel::anchorsFile(video)).size(), 1u);

    maps(42);
    // The name is stored under a colour with a leading # while the figures give it without one;
    // both have to lead to the same team.
    TeamLabelStore::setName("Eagles", "#1e90ff", video);
    model.refresh("G1", video, bundle);
    EXPECT_FALSE(sheet.findChild<QLabel*>("staleNotice")) << "the maps are dated after the calibration";
    ASSERT_TRUE(sheet.findChild<QLabel*>("coverageNotice"));
    EXPECT_TRUE(sheet.findChild<QLabel*>("coverageNotice")->text().startsWith(QStringLiteral("Only 42% of the game")));
    auto* first = sheet.findChild<QLineEdit*>("teamName0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("Eagles"));
    // No Enter is sent and the focus stays in the field, so the name has to be stored as it is
    // typed.
    QTest::keyClicks(sheet.findChild<QLineEdit*>("teamName1"), QStringLiteral("Hawks"));
    EXPECT_EQ(TeamLabelStore::name("ffffff", video), "Hawks");
    EXPECT_TRUE(sheet.findChild<QLabel*>("heatmapFooter")->text().endsWith(QStringLiteral(" in 1h 15m")));
    bool unreadable = false;
    for (auto* label : sheet.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Couldn't load this map")) unreadable = true;
    EXPECT_TRUE(unreadable);
    // The same maps with half of the game covered: 42 brings up the notice, 50 does not.
    maps(50);
    model.refresh("G1", video, bundle);
    EXPECT_FALSE(sheet.findChild<QLabel*>("coverageNotice"));
}

// Every point the analyst is asked to click is named in their language, on every court and in
// the heatmap wizard; and the measuring panel's buttons never read alike ("Undo" and "Cancel"
// are one word in French).
TEST(CourtCalibrationPanelTexts, LandmarksAndButtonsSpeakEachLanguage) {
    std::set<std::string> names;
    for (const CourtRules rules : kAllCourtRules)
        for (const auto& landmark : FloorLandmark::all(CourtSpec::standard(rules))) names.insert(landmark.name);
    for (const auto& landmark : HeatmapLandmark::all()) names.insert(landmark.name);
    // An empty set would let the loop below pass without checking a single name.
    ASSERT_GE(names.size(), 16u);
    // A name that comes back unchanged counts as untranslated.
    for (const char* locale : {"fr", "es"})
        for (const auto& name : names) EXPECT_NE(localizedText(name, std::string(locale)), name) << locale << ": " << name;

    MeasuringRig rig;
    AnnotationManager& manager = rig.manager;
    ASSERT_TRUE(manager.calibrating());
    // The language has to be set and the catalogues reloaded before the panel is built, so that
    // its buttons are made with the French texts.
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    AppLanguage::reloadCatalogues();
    {
        QWidget area;
        area.resize(1000, 700);
        auto* panel = new CourtCalibrationPanel(manager, [&] { return manager.calibrating(); }, {}, &area);
        area.show();
        QApplication::processEvents();
        std::set<QString> labels;
        size_t buttons = 0;
        // The set swallows repeated texts while the counter does not. Four buttons of which two
        // read alike would give three labels against a count of four.
        for (auto* button : panel->findChildren<QPushButton*>())
            if (!button->text().isEmpty()) labels.insert(button->text()), ++buttons;
        EXPECT_GE(buttons, 4u);
        EXPECT_EQ(labels.size(), buttons) << "two buttons read alike";
    }
    {
        // The heatmap wizard's "Undo" sits under its "Cancel".
        WizardRig rig({40, 50}, {}, {});
        std::set<QString> labels;
        for (const char* name : {"Can't see it", "Undo [last point]", "Cancel"}) labels.insert(localized(name));
        EXPECT_EQ(labels.size(), 3u);
        bool undoShown = false;
        for (auto* button : rig.view.findChildren<QPushButton*>())
            undoShown = undoShown || button->text() == localized("Undo [last point]");
        EXPECT_TRUE(undoShown);
    }
    // Both steps are needed to undo the change: the first removes the stored choice, the second
    // the French texts already loaded, which later tests would otherwise meet.
    QSettings().remove(AppLanguage::kSettingKey);
    AppLanguage::reloadCatalogues();
}
