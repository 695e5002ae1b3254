/*
 * Drives the annotation canvas, its toolbars, side panels, popovers and timeline with synthetic
 * input and checks what reaches the one AnnotationManager they share. The fixtures build on each
 * other: a temporary database with its own settings and manager, then a shown canvas, then
 * animated player links over a coloured picture. Canvas input is in view pixels while drawings are
 * stored in a 1920 × 1080 space, so on the 960 × 540 canvas a stored coordinate is twice the
 * clicked one. Painting is checked through pixels and paint regions. Some widgets refresh on a
 * later turn of the event loop, so tests let it run before reading them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QPushButton>
#include <QSlider>
#include <set>
#include <QTest>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "services/SettingsManager.h"
#include "services/Tips.h"
#include "testing/RenderedFrame.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

#include <QSettings>
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "support/Uuid.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/KeyframeInspector.h"
#include "screens/annotation/toolbars/AnnotationTextField.h"
#include "screens/annotation/AnnotationTimelineStrip.h"
#include "screens/annotation/toolbars/AnnotationPropertiesPopover.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "screens/annotation/toolbars/LayersPanel.h"
#include "services/AppLanguage.h"
#include "screens/annotation/toolbars/QuickActionsPanel.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/annotation/VelViewDrawing.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "court/CourtCalibration.h"
#include "court/Homography.h"
#include "screens/annotation/toolbars/CurrentToolPanel.h"
#include "screens/annotation/toolbars/FloatingAnnotationToolbar.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "state/AnnotationHoldRuntime.h"
#include "engines/annotation/cutout/PlayerCutting.h"
#include <cmath>
#include <condition_variable>
#include <mutex>
#include "state/VelViewSession.h"
#include "ui/ColorControls.h"
#include "ui/CustomCheckbox.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"
#include <QLabel>
#include <fmt/format.h>
#include <QToolButton>

using namespace vantorel;

namespace {

// A manager over a real project database holding one analysis, with settings of its own.
class AnnotationDrawingFixture : public ::testing::Test {
protected:
    // The order matters: the database file has to exist before it is leased, the project is
    // created through that lease, and the manager needs the project's id before it can take
    // drawings for it.
    void SetUp() override {
        test::makeAnalysisDatabase(dir_ / "project.db");
        db_.emplace(std::move(*DatabaseManager::leasing((dir_ / "project.db").string())));
        projectId_ = *db_->createProject("One", "basketball", std::nullopt);
        // The settings live in an INI file inside the temporary directory, so defaults written
        // through the manager's settings in one test do not reach the next one or the user's own
        // settings.
        settings_ = std::make_unique<SettingsManager>(
            std::make_unique<QSettings>(QString::fromStdString((dir_ / "settings.ini").string()), QSettings::IniFormat));
        // The manager is given the address of the value inside `db_` and a plain pointer to the
        // settings. Neither may be replaced or destroyed while the manager lives.
        manager_ = std::make_unique<AnnotationManager>(&*db_, settings_.get());
        manager_->setCurrentProjectId(projectId_);
    }
    void TearDown() override {
        // The manager goes before the database it points to; the other way round it would be left
        // with a dangling pointer during its own destruction.
        manager_.reset();
        db_.reset();
    }
    AnnotationManager& m() { return *manager_; }
    // A drawing made with `tool` from a drag, added as the canvas adds it.
    AnnotationPtr draw(AnnotationToolType tool, QPointF from, QPointF to) {
        // `createAnnotation` is given no tool, so the kind comes from the manager's current tool,
        // which has to be set first. Drawing therefore touches the current tool, and a test that
        // depends on a particular one sets it again afterwards.
        m().setCurrentTool(tool);
        auto a = m().createAnnotation("angle_0", from, to);
        m().addAnnotation(a);
        return a;
    }

    // Declared first and so destroyed last: the database and the settings file lie in this
    // directory and must be closed before it is removed.
    test::TempDir dir_;
    std::optional<DatabaseManager> db_;
    std::string projectId_;
    std::unique_ptr<SettingsManager> settings_;
    std::unique_ptr<AnnotationManager> manager_;
};

// A 960 × 540 canvas over angle 0: half the drawing space in each direction.
class AnnotationCanvasTest : public AnnotationDrawingFixture {
protected:
    void SetUp() override {
        AnnotationDrawingFixture::SetUp();
        canvas_ = std::make_unique<AnnotationCanvas>(m(), DrawingHost::annotationTab);
        // The same angle that `draw` uses, so drawings made straight through the manager belong to
        // this canvas too.
        canvas_->setSurface({"angle_0", std::nullopt});
        canvas_->resize(960, 540);
        canvas_->show();
        // A window that is not exposed gets no paints, so the tests that count or compare paints
        // would wait in vain. The assertion stops such a test here instead.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas_.get()));
    }
    void TearDown() override {
        // The canvas was built on a reference to the manager, so it has to go before the base
        // class destroys the manager.
        canvas_.reset();
        AnnotationDrawingFixture::TearDown();
    }
    // Points are view pixels. The pointer jumps to the end in a single move; tests that care about
    // the steps of a drag, such as its starting threshold, send their own moves.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(canvas_.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas_.get(), to);
        QTest::mouseRelease(canvas_.get(), Qt::LeftButton, {}, to);
    }
    void click(QPoint at) {
        QTest::mousePress(canvas_.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas_.get(), Qt::LeftButton, {}, at);
    }
    std::unique_ptr<AnnotationCanvas> canvas_;
};

TEST_F(AnnotationCanvasTest, ArrowDragStoresDrawingSpaceAndReturnsToSelect) {
    m().setCurrentTool(AnnotationToolType::arrow);
    drag({100, 100}, {300, 100});
    ASSERT_EQ(m().annotations().size(), 1u);
    const auto& arrow = static_cast<const ArrowAnnotation&>(*m().annotations()[0]);
    EXPECT_EQ(arrow.kind(), AnnotationKind::arrow);
    // The press at view x 100 is stored as 200 and the release at 300 as 600, since 960 pixels
    // show 1920 units. Storing view pixels instead would tie a drawing to the size of the window
    // it was made in.
    EXPECT_EQ(arrow.startPoint, QPointF(200, 200));
    EXPECT_EQ(arrow.endPoint, QPointF(600, 200));
    EXPECT_EQ(m().selectedAnnotationId(), arrow.id());
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    // A locked tool stays.
    m().chooseTool(AnnotationToolType::arrow, true);
    drag({100, 300}, {300, 300});
    EXPECT_EQ(m().annotations().size(), 2u);
    EXPECT_EQ(m().currentTool(), AnnotationToolType::arrow);
}

// Paints of a widget, counted as they happen.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    // Returning false passes the event on, so the widget still paints; the counter only watches.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(AnnotationCanvasTest, AHoldsChangesRepaintTheCanvasOnceConnectedAndNotAfterAnother) {
    AnnotationHoldRuntime first, second;
    PaintCounter counter(canvas_.get());
    canvas_->setHold(&first);
    canvas_->setHold(&first); // the same hold again: still one connection
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000)); // the repaint setting a hold asks for
    // Zeroed before each step, so the paints of an earlier step cannot satisfy the next wait.
    counter.paints = 0;
    emit first.changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000)) << "a hold's count must redraw the drawings";
    counter.paints = 0;
    canvas_->setHold(&second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
    counter.paints = 0;
    // Had setting the same hold twice joined its signal twice, and replacing it dropped only one
    // of the two, the leftover would repaint the canvas here.
    emit first.changed();
    QTest::qWait(100); // a repaint asked for would come in it
    EXPECT_EQ(counter.paints, 0) << "the hold that was replaced no longer reaches the canvas";
}

TEST_F(AnnotationCanvasTest, PenHeldStillIsRecognisedFromFivePoints) {
    // The press is the first point and each move adds one, so 4 is the press with three moves, one
    // short of recognition, and 5 is the press with four.
    for (int points : {4, 5}) {
        m().setCurrentTool(AnnotationToolType::pen);
        // The two strokes lie on different rows, y 340 and y 400, so the first one's drawing
        // cannot light pixels where the second one's bulb is looked for.
        const int y = 100 + points * 60;
        QTest::mousePress(canvas_.get(), Qt::LeftButton, {}, {100, y});
        for (int i = 1; i < points; ++i) QTest::mouseMove(canvas_.get(), {100 + i * 60, y});
        QTest::qWait(1150); // held still past the wait before a shape is recognised
        // The bulb beside the stroke's end says the shape will be recognised: 36 units right and up.
        QImage shown(canvas_->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::black);
        // With `DrawChildren` alone the window background is left out, so the black fill stays
        // wherever the canvas draws nothing.
        canvas_->render(&shown, {}, {}, QWidget::DrawChildren);
        // View pixels for one drawing unit, here 0.5 each way: 36 units are 18 pixels. For five
        // points the stroke ends at (340, 400), so the bulb is looked for around (358, 382).
        const QPointF unit(canvas_->width() / 1920.0, canvas_->height() / 1080.0);
        const QPoint hint(100 + (points - 1) * 60 + qRound(36 * unit.x()), y - qRound(36 * unit.y()));
        // Nothing else lies there on the black ground: every lit pixel is the bulb's, in the accent's hue.
        const QColor accent = ThemeColors::current().accent;
        int bulbPixels = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const QColor pixel = shown.pixelColor(hint + QPoint(dx, dy));
                // Dark pixels are passed over: the ground itself is black, and the hue of a faint
                // edge pixel is too coarse to compare with the accent's.
                if (std::max({pixel.red(), pixel.green(), pixel.blue()}) < 60) continue;
                ++bulbPixels;
                EXPECT_NEAR(pixel.hueF(), accent.hueF(), 0.05);
            }
        if (points == 4) EXPECT_EQ(bulbPixels, 0) << "no hint under five points";
        else EXPECT_GT(bulbPixels, 5) << "the bulb shows while the stroke is held";
        QTest::mouseRelease(canvas_.get(), Qt::LeftButton, {}, {100 + (points - 1) * 60, y});
        const auto kind = m().annotations().back()->kind();
        // With five points it is enough that the stroke became some other kind; which shape was
        // recognised is not fixed here.
        if (points == 4) EXPECT_EQ(kind, AnnotationKind::freehand);
        else EXPECT_NE(kind, AnnotationKind::freehand);
    }
}

// The pen's stroke drawn a piece at each move shows what drawing it whole shows, also after its
// colour changes mid-stroke.
TEST_F(AnnotationCanvasTest, APenStrokeDrawnPieceByPieceLooksDrawnWhole) {
    m().setCurrentTool(AnnotationToolType::pen);
    // The stroke must be see-through for this check to mean anything: where two pieces overlap, a
    // translucent colour laid down twice comes out stronger, while an opaque one would hide the
    // fault.
    m().opacity = 0.6;
    std::vector<QPoint> route;
    // A wave of 40 points from x 100 to 763, swinging at most 120 pixels around y 260, so it stays
    // inside the canvas and bends in both directions.
    for (int i = 0; i < 40; ++i) route.push_back(QPoint(100 + i * 17, 260 + static_cast<int>(120 * std::sin(i / 4.0))));
    const auto picture = [](AnnotationCanvas& canvas) {
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(70, 110, 60));
        canvas.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    // A second canvas over the same manager gets the same events and the same colour change, but
    // its picture is taken only after all the moves of a colour, while the first is painted after
    // each one.
    AnnotationCanvas whole(m(), DrawingHost::annotationTab);
    whole.setSurface({"angle_0", std::nullopt});
    whole.resize(canvas_->size());
    whole.show();
    QTest::mousePress(canvas_.get(), Qt::LeftButton, {}, route[0]);
    QTest::mousePress(&whole, Qt::LeftButton, {}, route[0]);
    constexpr int kEdgePixelsPerJoint = 12;
    for (const QColor colour : {QColor(Qt::red), QColor(20, 60, 240)}) {
        m().selectedColor = colour;
        for (size_t i = 1; i < route.size(); ++i) {
            QTest::mouseMove(canvas_.get(), route[i]);
            picture(*canvas_); // a paint after each move: the stroke grows a piece at a time
        }
        // Starts at 1 because the pointer already stands at `route[0]`: from the press in the
        // first round, and from the end of the way out, once the route is reversed, in the second.
        for (size_t i = 1; i < route.size(); ++i) QTest::mouseMove(&whole, route[i]);
        // Edge pixels round their blending differently, and where pieces meet blend their coverage
        // once more: a few differ by more than a little, none by much.
        const QImage pieces = picture(*canvas_), drawnWhole = picture(whole);
        EXPECT_EQ(test::pixelsDifferingBy(pieces, drawnWhole, 40), 0) << colour.name().toStdString();
        // With 40 points and 12 pixels for each joint, up to 480 pixels may differ by more than
        // 16, and the line before allows none to differ by more than 40.
        EXPECT_LE(test::pixelsDifferingBy(pieces, drawnWhole, 16), static_cast<int>(route.size()) * kEdgePixelsPerJoint)
            << colour.name().toStdString();
        std::reverse(route.begin(), route.end()); // and back along it in the second colour
    }
    QTest::mouseRelease(canvas_.get(), Qt::LeftButton, {}, route.back());
    QTest::mouseRelease(&whole, Qt::LeftButton, {}, route.back());
}

// Player links for the animation frames: an open ring link with a label and a closed hexagon
// link, over a still arrow, on a canvas laid over a picture as the screens lay it over the video.
class AnnotationCanvasLinksTest : public AnnotationCanvasTest {
protected:
    // The same colour fills the window under the canvas and the image in `drawnWhole`. If they
    // differed, a grab of the screen and a picture drawn anew would disagree at each pixel that
    // shows the ground.
    static constexpr QRgb kPicture = 0xff466e3c;
    void SetUp() override {
        AnnotationCanvasTest::SetUp();
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(kPicture));
        picture_.setPalette(palette);
        picture_.setAutoFillBackground(true);
        picture_.resize(canvas_->size());
        // Qt hides a widget when it gets a new parent, which is why the canvas is shown again
        // below. The picture is now also its parent and would delete it as a child, so the canvas
        // has to be destroyed first.
        canvas_->setParent(&picture_);
        canvas_->move(0, 0);
        picture_.show();
        canvas_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture_));
        // The arrow lies from y 800 down and the links from y 470 up, so at the start the still
        // drawing is well clear of what moves.
        draw(AnnotationToolType::arrow, {1300, 800}, {1800, 1000});
        open_ = link({{{300, 300}, "7"}, {{620, 420}, ""}}, false, FloorMarkerShape::ring);
        closed_ = link({{{1200, 200}, ""}, {{1560, 260}, "3"}, {{1380, 470}, ""}}, true, FloorMarkerShape::hexagon);
        m().setCurrentTool(AnnotationToolType::select);
        m().setSelectedAnnotationId(std::nullopt);
    }
    std::shared_ptr<PlayerLinkAnnotation> link(std::vector<PlayerLinkAnnotation::LinkNode> nodes, bool closed,
                                               FloorMarkerShape shape) {
        // The running number gives each link an id of its own, ending in 110 for the first and 111
        // for the second. Start and end are both 0, and an end of 0 is open, so the links do not
        // run out while a test waits for frames.
        AnnotationCommon look{"00000000-0000-4000-8000-0000000001" + std::to_string(10 + links_++), "Link", "angle_0",
                              QColor(240, 200, 30), 4, 1, 0, 0};
        auto made = std::make_shared<PlayerLinkAnnotation>(look, std::move(nodes), 150, closed, 0.2, shape,
                                                           FloorMarkerSpin::off);
        m().addAnnotation(made);
        return made;
    }
    // Where the lead markers pulse (view pixels): their look changes from frame to frame.
    QRegion pulsing() const {
        QRegion region;
        // The lead marker sits at one end of the link: the last node when `leadDrawnLast` says so,
        // otherwise the first. The region is worked out from the nodes at each call, so it follows
        // a link that a test has moved.
        for (const auto* l : {open_.get(), closed_.get()}) {
            const QPointF lead = l->leadDrawnLast() ? l->nodes.back().position : l->nodes.front().position;
            const QRectF box = floorMarkerBox(lead, l->iconSize).adjusted(-4, -4, 4, 4);
            // Halved from drawing units to view pixels, then widened to whole pixels so that a
            // partly covered edge pixel belongs to the region too.
            region += QRectF(box.topLeft() / 2, box.size() / 2).toAlignedRect();
        }
        return region;
    }
    void TearDown() override {
        canvas_.reset(); // before the picture it lies on
        AnnotationCanvasTest::TearDown();
    }
    // What the window shows: its paints so far, as they were left in its store.
    QImage onScreen() const {
        // Grabbing the screen instead of rendering the widget is the point: a render would draw
        // everything anew and hide what a partial repaint had left behind. The conversion gives
        // both pictures of a comparison one format.
        return picture_.screen()->grabWindow(picture_.winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The canvas drawn whole and anew over the picture.
    QImage drawnWhole(AnnotationCanvas& canvas) const {
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(kPicture);
        canvas.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }
    QWidget picture_;
    std::shared_ptr<PlayerLinkAnnotation> open_, closed_;
    int links_ = 0;
};

// Counts the pixels outside `mask` in which at least one channel, alpha included, differs by more
// than `by`; a difference of exactly `by` does not count. Both images must have the same size, as
// `b` is read at the positions of `a`.
int pixelsDifferingOutside(const QImage& a, const QImage& b, const QRegion& mask, int by) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (mask.contains(QPoint(x, y))) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                          std::abs(qAlpha(p) - qAlpha(q))}) > by)
                ++count;
        }
    return count;
}

// The regions of a widget's paints, as they happen.
class PaintRegions : public QObject {
public:
    explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        // The event lives only during its delivery, so the region is copied out. The cast holds
        // because the type was checked just before.
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// While links alone move, an animation frame repaints around them only; a link that moved since
// leaves no copy where it stood, also when a paint of an unrelated corner came between.
TEST_F(AnnotationCanvasLinksTest, AnimationFramesRepaintWhereTheLinksWereAndAre) {
    // The reference picture comes from a separate canvas over the same manager, so taking it does
    // not disturb the paints and the stored picture of the canvas being watched.
    AnnotationCanvas whole(m(), DrawingHost::annotationTab);
    whole.setSurface({"angle_0", std::nullopt});
    whole.resize(canvas_->size());
    whole.show();
    // True when some of the canvas is left outside the region, that is, when the paint was not a
    // whole one.
    const auto aroundTheLinks = [this](const QRegion& region) { return !(QRegion(canvas_->rect()) - region).isEmpty(); };
    {
        // Past the whole repaints the drawings asked for: an animation frame has come.
        PaintRegions settling(canvas_.get());
        // Only the latest paint is looked at, since whole repaints from the setup may still come
        // first. The block ends the life of this recorder, so the one below starts with animation
        // frames.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settling.regions.empty() && aroundTheLinks(settling.regions.back()); }, 5000));
    }
    PaintRegions frames(canvas_.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.regions.size() >= 5; }, 5000)) << "the links animate";
    for (const QRegion& region : frames.regions) {
        EXPECT_FALSE((QRegion(canvas_->rect()) - region).isEmpty()) << "a frame repaints around the links alone";
        EXPECT_TRUE((pulsing() - region).isEmpty()) << "and there all that pulses";
    }
    // The pulsing markers are masked because the two pictures are taken at different moments of
    // the pulse. The rest may differ by at most 8 in a channel, and no pixel may exceed that.
    EXPECT_EQ(pixelsDifferingOutside(onScreen(), drawnWhole(whole), pulsing(), 8), 0);

    // The first round moves the open link by (500, 250), the second by (-150, 300) from there: its
    // first node goes from (300, 300) to (800, 550) and on to (650, 850), which is still on the
    // canvas.
    for (const bool cornerBetween : {false, true}) {
        // Moved without a word to the canvas: only the frames can find it out.
        for (auto& node : open_->nodes) node.position += cornerBetween ? QPointF(-150, 300) : QPointF(500, 250);
        if (cornerBetween) canvas_->repaint(0, 0, 60, 40);
        // Counted after the corner's paint, so the three paints waited for below all come later
        // than that one. `repaint` paints at once and is already in the list.
        const size_t painted = frames.regions.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.regions.size() >= painted + 3; }, 5000)); // frames since
        EXPECT_EQ(pixelsDifferingOutside(onScreen(), drawnWhole(whole), pulsing(), 8), 0)
            << (cornerBetween ? "after a paint of a corner" : "moved between frames");
    }
}

// A frame repaints the whole canvas when anything else moves, when a selected link shows its
// marks, or when the still picture is out of date.
TEST_F(AnnotationCanvasLinksTest, AnimationFramesRepaintTheWholeCanvasWhenMoreThanLinksMove) {
    const QRegion all(canvas_->rect());
    CourtCalibration measured;
    // Starting at 0 and lasting 1e9 ms, the calibrated frame covers the times this test sets, so
    // the measured link counts as on its frame throughout. The matrix is a plain scaling without
    // perspective.
    measured.frameStartMs = 0;
    measured.frameMs = 1e9;
    measured.matrix = {0.05, 0, 0, 0, 0.05, 0, 0, 0, 1};
    AnnotationPtr icon;
    struct Case {
        // `make` brings about one state that needs whole frames and `undo` takes it back, so every
        // case starts from links alone and its result does not depend on the cases before it.
        const char* what;
        std::function<void()> make, undo;
        bool paintFirst = true; // the paint after the change sets the canvas to it
    };
    const std::vector<Case> cases = {
        {"a selected link", [&] { m().setSelectedAnnotationId(open_->id()); },
         [&] { m().setSelectedAnnotationId(std::nullopt); }},
        {"a turning player icon",
         [&] {
             icon = std::make_shared<PlayerIconAnnotation>(AnnotationCommon{"00000000-0000-4000-8000-000000000199", "Icon",
                                                                            "angle_0", Qt::cyan, 4, 1, 0, 0},
                                                           QPointF(900, 700), 120, "5", FloorMarkerShape::ring,
                                                           FloorMarkerSpin::slow);
             m().addAnnotation(icon);
         },
         [&] { m().deleteAnnotation(*icon); }},
        {"a measured link", [&] { open_->setCalibration(measured); }, [&] { open_->setCalibration(std::nullopt); }},
        {"pending link clicks",
         [&] {
             m().setCurrentTool(AnnotationToolType::playerLink);
             // One click leaves the link pending, neither a finished drawing nor nothing. The undo
             // step ends it and then puts the select tool back.
             m().addLinkNode({800, 600}, canvas_->place());
         },
         [&] {
             m().finishPendingClicks(false, DrawingHost::annotationTab);
             m().setCurrentTool(AnnotationToolType::select);
         }},
        {"a new still picture", [&] { m().setCurrentTimeMs(100); }, [&] { m().setCurrentTimeMs(0); }, false},
    };
    // `repaint` paints before it returns, where `update` would only ask for it, so
    // `animationRegion` answers for the current state on the next line.
    canvas_->repaint();
    ASSERT_FALSE(canvas_->animationRegion() == all) << "links alone move";
    for (const Case& c : cases) {
        c.make();
        // The new time is checked without a paint in between: a paint would bring the still
        // picture up to date, and the out-of-date state this case is about would be gone.
        if (c.paintFirst) canvas_->repaint();
        EXPECT_TRUE(canvas_->animationRegion() == all) << c.what;
        c.undo();
        // The region is asked for again only after a paint, which lets the canvas take in that the
        // cause is gone. Without this check, a canvas stuck on whole repaints would pass all the
        // later cases.
        canvas_->repaint();
        EXPECT_FALSE(canvas_->animationRegion() == all) << "after " << c.what;
    }
}

TEST_F(AnnotationCanvasTest, SelectDragsPastThreeMoveTheWholeDistanceAsOneUndoStep) {
    draw(AnnotationToolType::arrow, {200, 200}, {600, 200});
    m().setCurrentTool(AnnotationToolType::select);
    // (200, 100) in the view is (400, 200) in drawing space, halfway along the arrow and away from
    // both its ends, so the drag below moves the drawing and not one end.
    click({200, 100}); // picks the arrow
    const auto& arrow = static_cast<const ArrowAnnotation&>(*m().annotations()[0]);
    ASSERT_EQ(m().selectedAnnotationId(), arrow.id());
    // Making the arrow may have put steps of its own on the stack, so the checks count from here
    // and not from zero.
    const size_t steps = m().undoStack().size();
    drag({200, 100}, {201, 100}); // 2 in drawing space: nothing
    // The drawing is fetched from the manager again for each check, so the result holds whether an
    // edit changes the object in place or puts another in the list.
    EXPECT_EQ(static_cast<const ArrowAnnotation&>(*m().annotations()[0]).startPoint, QPointF(200, 200));
    EXPECT_EQ(m().undoStack().size(), steps);
    QTest::mousePress(canvas_.get(), Qt::LeftButton, {}, {200, 100});
    QTest::mouseMove(canvas_.get(), {201, 100});
    QTest::mouseMove(canvas_.get(), {202, 100}); // 4 in drawing space
    QTest::mouseRelease(canvas_.get(), Qt::LeftButton, {}, {202, 100});
    // The first move, 2 units, is still under the threshold; the second reaches 4 and starts the
    // drag. The start goes from 200 to 204: the 2 units travelled before the threshold are made
    // up, not lost.
    EXPECT_EQ(static_cast<const ArrowAnnotation&>(*m().annotations()[0]).startPoint, QPointF(204, 200));
    EXPECT_EQ(m().undoStack().size(), steps + 1);
    m().undo(DrawingHost::annotationTab);
    EXPECT_EQ(static_cast<const ArrowAnnotation&>(*m().annotations()[0]).startPoint, QPointF(200, 200));
}

TEST_F(AnnotationCanvasTest, DeleteOnALockedDrawingIsTakenAndDeletesNothing) {
    auto a = draw(AnnotationToolType::arrow, {200, 200}, {600, 200});
    m().toggleLock(*a);
    m().setSelectedAnnotationId(a->id());
    canvas_->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(canvas_.get(), &press);
    // A key event that is not accepted goes on to the parent widget in Qt. Taking it keeps Delete
    // on a locked drawing from reaching something else that would act on it.
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(m().annotations().size(), 1u);
    // The same key on the same drawing, now unlocked, removes it, which shows that the lock alone
    // held it back before. The selection has to go with the drawing, or it would name an id that
    // no longer exists.
    m().toggleLock(*m().annotations()[0]);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(canvas_.get(), &again);
    EXPECT_TRUE(m().annotations().empty());
    EXPECT_FALSE(m().selectedAnnotationId());
}

TEST_F(AnnotationCanvasTest, LinkClicksCloseOnTheFirstNodeAndEscapeDrops) {
    m().setCurrentTool(AnnotationToolType::playerLink);
    // The fourth click lands on the first again. It closes the link and adds no node, so three
    // nodes remain out of four clicks.
    for (QPoint p : {QPoint(100, 100), QPoint(400, 100), QPoint(250, 400), QPoint(100, 100)}) {
        click(p);
        QTest::qWait(350); // separate clicks, not double clicks
    }
    ASSERT_EQ(m().annotations().size(), 1u);
    const auto& link = static_cast<const PlayerLinkAnnotation&>(*m().annotations()[0]);
    EXPECT_EQ(link.nodes.size(), 3u);
    EXPECT_TRUE(link.isClosed);
    m().setCurrentTool(AnnotationToolType::playerLink);
    click({600, 100});
    click({800, 100});
    // Until the link is finished its clicks are held apart from the drawings. That is why Escape
    // can drop both points and leave the one finished link alone.
    EXPECT_EQ(m().pendingNodes().size(), 2u);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas_.get(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_TRUE(m().pendingNodes().empty());
    EXPECT_EQ(m().annotations().size(), 1u);
}

TEST_F(AnnotationCanvasTest, RightClickOpensThePropertiesAndOpacityIsOneStep) {
    draw(AnnotationToolType::arrow, {200, 200}, {600, 200});
    m().setSelectedAnnotationId(std::nullopt);
    // (200, 100) in the view falls on the arrow's middle, so the right click has to select the
    // drawing by itself; the selection was cleared just before.
    canvas_->rightClick({200, 100});
    ASSERT_TRUE(canvas_->isPropertiesOpen());
    auto* slider = canvas_->propertiesPopover()->findChild<QSlider*>(QStringLiteral("opacitySlider"));
    ASSERT_NE(slider, nullptr);
    const size_t steps = m().undoStack().size();
    // The slider counts in percent, so 50 is stored as 0.5. Three changes in a row stand for one
    // drag of the handle and must leave a single undo step, not three.
    for (int v : {40, 45, 50}) slider->setValue(v);
    EXPECT_DOUBLE_EQ(m().annotations()[0]->opacity, 0.5);
    EXPECT_EQ(m().undoStack().size(), steps + 1);
    canvas_->rightClick({900, 500}); // nothing there: the selection goes
    EXPECT_FALSE(m().selectedAnnotationId());
}

TEST_F(AnnotationCanvasTest, PolygonVerticesPastTheFourthAreDragged) {
    m().setCurrentTool(AnnotationToolType::polygon);
    // Six vertices, so that index 4, the fifth, lies beyond the first four, and at (300, 800) it
    // is far enough from its neighbours to be grabbed alone.
    std::vector<QPointF> vertices = {{200, 200}, {600, 200}, {800, 500}, {600, 800}, {300, 800}, {100, 500}};
    AnnotationCommon common{"poly", "Polygon 1", "angle_0", Qt::red, 4, 1, 0, 0};
    m().addAnnotation(std::make_shared<PolygonAnnotation>(common, vertices, true, 0));
    m().setCurrentTool(AnnotationToolType::select);
    m().setSelectedAnnotationId(m().annotations()[0]->id());
    QTest::mousePress(canvas_.get(), Qt::LeftButton, {}, {150, 400}); // vertex 4 at (300, 800)
    QTest::mouseMove(canvas_.get(), {155, 400});
    QTest::mouseMove(canvas_.get(), {160, 410});
    QTest::mouseRelease(canvas_.get(), Qt::LeftButton, {}, {160, 410});
    const auto& polygon = static_cast<const PolygonAnnotation&>(*m().annotations()[0]);
    // The pointer goes from (150, 400) to (160, 410), 10 pixels each way and so 20 units: (300,
    // 800) becomes (320, 820). The first vertex is checked as well, to tell a dragged vertex from
    // a dragged polygon.
    EXPECT_EQ(polygon.vertices[4], QPointF(320, 820));
    EXPECT_EQ(polygon.vertices[0], QPointF(200, 200));
}

// A cutter that lifts a 120 × 300 player standing at (900…1020, 400…700) out of any frame, and
// remembers what it was asked. While held, its answers wait, so the canvas can be seen finding.
class StandingPlayerCutter : public PlayerCutting {
public:
    // Guards the requests and the hold flag, which are used both by the thread that cuts and by
    // the test. It is mutable because `cutout` is const and still has to record.
    mutable std::mutex lock;
    mutable std::vector<PlayerCutRequest> requests;
    std::optional<PlayerCutout> cutout(const PlayerCutRequest& request, const QImage&) const override {
        std::unique_lock<std::mutex> hold(lock);
        // Recorded before the wait, so a cut that is being held back already counts as asked for.
        requests.push_back(request);
        // Waiting gives up the lock, so `asked` and `holdAnswers` can go on meanwhile. The
        // condition is checked before and after each wake, so a cutter that is not held answers at
        // once and a stray wake does not let a held one through.
        released_.wait(hold, [this] { return !held_; });
        PlayerCutout cut;
        cut.rect = QRectF(900, 400, 120, 300);
        cut.image = QImage(120, 300, QImage::Format_ARGB32_Premultiplied);
        cut.image.fill(Qt::green);
        for (int i = 0; i < 60; ++i) { // round the body, about every 12 units
            const double a = 2 * M_PI * i / 60;
            // The first point, at angle 0, is (1020, 550), the right side of the body. The test
            // below takes hold of exactly this dot.
            cut.outline.emplace_back(960 + 60 * std::cos(a), 550 + 150 * std::sin(a));
        }
        return cut;
    }
    size_t asked() const {
        const std::lock_guard<std::mutex> hold(lock);
        return requests.size();
    }
    void holdAnswers(bool held) {
        {
            // The flag changes under the lock, so a cutter cannot check the old value and then
            // miss the wake-up. The block lets go of the lock before the waiting threads are
            // woken.
            const std::lock_guard<std::mutex> hold(lock);
            held_ = held;
        }
        released_.notify_all();
    }

private:
    mutable std::condition_variable released_;
    bool held_ = false;
};

TEST_F(AnnotationCanvasTest, APlayerMoveClickFindsThePlayerOnTheShownFrameAndADotPulledCutsAgain) {
    m().setCurrentTool(AnnotationToolType::playerMove);
    // Without a picture to cut from, the click is the run's first point.
    click({480, 270});
    EXPECT_EQ(m().pendingNodes(canvas_->place()), std::vector<QPointF>{QPointF(960, 540)});
    m().cancelPendingClicks(DrawingHost::annotationTab);

    // A paused player on frame 1000–1033 of angle 0.
    int pauses = 0;
    std::vector<int64_t> seeks;
    AnnotationHoldTransport transport;
    // The time lies inside the frame, 10 ms after its start. This lets the test tell whether a cut
    // uses the playhead's time or the frame's beginning.
    transport.timeMs = [] { return int64_t(1010); };
    transport.pause = [&] { ++pauses; };
    transport.seek = [&](int64_t ms, AnnotationHoldTransport::Completion done) {
        seeks.push_back(ms);
        // The seek reports its end at once, and the still picture below is also handed over
        // directly, so the cutter is the only part of the search that can keep the test waiting.
        if (done) done();
    };
    transport.displayedFrame = [](const std::string& angle) {
        // Only this angle has a frame on show; one frame lasts 1000/30 ms, about 33.3, at 30
        // frames a second.
        return angle == "angle_0" ? std::optional(MeasuredFrame{1000, 1000.0 / 30}) : std::nullopt;
    };
    transport.stillImage = [](const std::string&, int64_t, AnnotationHoldTransport::StillDone done) {
        QImage frame(192, 108, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        done(frame);
    };
    // Declared before the runtime and so destroyed after it, since the transport's target points
    // to this object.
    QObject player;
    transport.target = AnnotationHoldTransport::Target{&player, 0, std::nullopt};
    AnnotationHoldRuntime runtime;
    auto cutter = std::make_shared<StandingPlayerCutter>();
    // Declared after the runtime, so it is destroyed first: when an assertion ends the test early,
    // the held cut is let go before the runtime it belongs to is torn down.
    struct Answers {
        StandingPlayerCutter& cutter;
        ~Answers() { cutter.holdAnswers(false); } // however the test ends, no cut stays waiting
    } answers{*cutter};
    runtime.cutter = cutter;
    runtime.configure(m(), transport, {"angle_0", std::nullopt});
    m().setCurrentTimeMs(1010);
    canvas_->setHold(&runtime);
    ASSERT_TRUE(canvas_->canCut());

    // Held before the click, so the finding state cannot pass by before it is checked.
    cutter->holdAnswers(true);
    click({480, 270});
    EXPECT_EQ(pauses, 1);
    // The seek goes to 1000, the start of the frame, although the playhead stood at 1010.
    EXPECT_EQ(seeks, std::vector<int64_t>{1000}) << "the picture stays on the frame the player is cut from";
    ASSERT_TRUE(m().movePick(canvas_->place()));
    EXPECT_EQ(m().movePick(canvas_->place())->kind, PlayerMovePick::Case::finding);
    cutter->holdAnswers(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m().movePick(canvas_->place())->kind == PlayerMovePick::Case::picked; }, 5000));
    const PlayerCutoutSource picked = *m().movePick(canvas_->place())->source;
    EXPECT_EQ(picked.frameMs, 1000);
    // The seed is the clicked point, (480, 270) doubled. The run starts elsewhere: at the middle
    // of the cut's lower edge, 900 + 60 and 400 + 300, which gives (960, 700).
    EXPECT_EQ(QPointF(picked.seedX, picked.seedY), QPointF(960, 540));
    EXPECT_EQ(m().pendingNodes(canvas_->place()), std::vector<QPointF>{QPointF(960, 700)}) << "the feet start the run";
    EXPECT_FALSE(cutter->requests.front().outline);

    // A dot of the outline (its first, at the right of the body) pulled in 40 units: cut again
    // inside the new outline, on the same frame.
    const QPoint dot(510, 275); // (1020, 550) in drawing space
    QTest::mousePress(canvas_.get(), Qt::LeftButton, {}, dot);
    QTest::mouseMove(canvas_.get(), dot + QPoint(-10, 0));
    // The edit exists only between the first move of the pull and the release. The check after the
    // release makes sure it was handed over to a new cut and not left open.
    ASSERT_TRUE(canvas_->outlineEdit());
    QTest::mouseMove(canvas_.get(), dot + QPoint(-20, 0));
    QTest::mouseRelease(canvas_.get(), Qt::LeftButton, {}, dot + QPoint(-20, 0));
    EXPECT_FALSE(canvas_->outlineEdit());
    EXPECT_EQ(m().pendingNodes(canvas_->place()).size(), 1u) << "a pull is no route point";
    // Both conditions are needed: the state could still read as picked from the first cut, so the
    // second request must have arrived as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cutter->asked() == 2 && m().movePick(canvas_->place())->kind == PlayerMovePick::Case::picked; }, 5000));
    const PlayerCutRequest& again = cutter->requests.back();
    ASSERT_TRUE(again.outline);
    EXPECT_EQ(again.outline->size(), 60u);
    // The dot stood at 1020 and was pulled 20 pixels left, which is 40 units, so the new outline
    // starts at 980. It keeps all its 60 points, as a pull moves the outline and takes nothing
    // from it.
    EXPECT_NEAR(again.outline->front().x(), 980, 0.5);
    EXPECT_EQ(m().movePick(canvas_->place())->source->frameMs, 1000);

    // A press far from every dot draws the run instead.
    click({100, 100});
    EXPECT_EQ(m().pendingNodes(canvas_->place()).size(), 2u);
    // The runtime is local to this test and the canvas lives on until `TearDown`, so the canvas
    // lets go of it here.
    canvas_->setHold(nullptr);
}

// No canvas here: the bars and panels work on the manager alone, and this name keeps their tests
// in a suite of their own.
class AnnotationBarsTest : public AnnotationDrawingFixture {};

TEST_F(AnnotationBarsTest, ToolButtonsTellDoubleClicksByTime) {
    AnnotationToolbar bar(m(), DrawingHost::annotationTab);
    bar.resize(1800, 60);
    double now = 100;
    auto* arrow = bar.button(AnnotationToolType::arrow);
    // The button asks this clock for the time of a press and reads `now` by reference, so adding
    // to `now` is all it takes to let time pass. The test does not depend on how fast it runs.
    arrow->clock = [&now] { return now; };
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_EQ(m().currentTool(), AnnotationToolType::arrow);
    EXPECT_FALSE(m().toolLocked);
    now += 0.1;
    QTest::mouseClick(arrow, Qt::LeftButton); // double: chosen and locked
    EXPECT_EQ(m().currentTool(), AnnotationToolType::arrow);
    EXPECT_TRUE(m().toolLocked);
    // These are the application's default settings, not the fixture's INI file.
    QSettings tipState;
    EXPECT_FALSE(Tips::isEligible(Tip::toolLock, tipState, 0)) << "locking from the bar retires the tool-lock tip";
    EXPECT_EQ(bar.badgeText(), QStringLiteral("DRAW MODE"));
    now += 0.1;
    // Also only 0.1 s after the press before it, but that press had completed a double click. A
    // pair is used up once it is complete, so this one starts afresh as a single click on the
    // chosen tool.
    QTest::mouseClick(arrow, Qt::LeftButton); // single again: back to select
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    EXPECT_FALSE(m().toolLocked);
    bar.show();
    bar.resize(600, 60);
    // The new width reaches the layout through the event loop. At 600 pixels fewer than three
    // groups stay in the bar, where the width of 1800 above has room to spare.
    QCoreApplication::processEvents();
    EXPECT_LT(bar.inlineGroups(), 3);
}

// The toolbar's colour opens "Stroke Color" with the kit's picker: its first preset is the
// theme's accent, and a pick recolours the selected drawing and the defaults. The width chip
// shows the width without its fraction.
TEST_F(AnnotationBarsTest, TheStrokeColorPopoverPicksAThemePresetForTheSelectedDrawing) {
    AnnotationToolbar bar(m(), DrawingHost::annotationTab);
    bar.resize(1800, 60);
    bar.show();
    auto a = draw(AnnotationToolType::arrow, {200, 200}, {600, 200});
    m().setSelectedAnnotationId(a->id());
    auto* colour = bar.findChild<QToolButton*>("colorButton");
    ASSERT_TRUE(colour);
    EXPECT_FALSE(colour->menu()) << "a popover, not a menu of swatches";
    colour->click();
    auto* picker = bar.findChild<ColorPickerControl*>("strokeColorPicker");
    ASSERT_TRUE(picker);
    QWidget* popover = picker->parentWidget();
    EXPECT_TRUE(popover->isVisible());
    std::set<QString> texts;
    for (auto* label : popover->findChildren<QLabel*>())
        if (label->isVisibleTo(popover)) texts.insert(label->text());
    EXPECT_TRUE(texts.contains("Stroke Color"));
    EXPECT_EQ(picker->presetColors().front(), ThemeManager::shared().colors().accent);
    // The eight circles and the well fit the popover's one line.
    auto* well = picker->findChild<CompactColorWell*>();
    ASSERT_TRUE(well);
    // Centres are compared in the popover's coordinates, because the circles and the well need not
    // share a parent. The well may be one pixel off, as its height can round differently.
    const auto centreY = [popover](QWidget* w) { return w->mapTo(popover, w->rect().center()).y(); };
    for (int i = 1; i < 8; ++i) EXPECT_EQ(centreY(picker->preset(i)), centreY(picker->preset(0))) << i;
    EXPECT_NEAR(centreY(well), centreY(picker->preset(0)), 1);
    EXPECT_GT(well->mapTo(popover, QPoint()).x(), picker->preset(7)->mapTo(popover, QPoint()).x());
    // The well's right edge must keep 16 pixels clear of the popover's own, or the row would run
    // into the margin.
    EXPECT_LE(well->mapTo(popover, QPoint(well->width(), 0)).x(), popover->width() - 16);
    // The second preset is picked, not the first, so the colour checked afterwards differs from
    // the accent at the head of the row.
    picker->preset(1)->click();
    EXPECT_EQ(m().annotations()[0]->color, picker->presetColors()[1]);
    EXPECT_EQ(m().selectedColor, picker->presetColors()[1]);
    popover->close();

    // 3.9 must read "3 px": the fraction is cut off, not rounded to 4.
    m().setActiveStrokeWidth(3.9);
    QCoreApplication::processEvents();
    auto* width = bar.findChild<QToolButton*>("widthButton");
    ASSERT_TRUE(width);
    EXPECT_EQ(width->text(), "3 px");
    EXPECT_FALSE(width->icon().isNull());
    EXPECT_FALSE(bar.findChild<QToolButton*>("opacityButton")->icon().isNull());
    for (const char* name : {"undoButton", "redoButton"}) {
        auto* button = bar.findChild<QToolButton*>(name);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->icon().isNull()) << name << " carries its symbol";
        EXPECT_TRUE(button->text().isEmpty()) << name;
    }
}

TEST_F(AnnotationBarsTest, QuickActionsAndLayers) {
    QuickActionsPanel quick(m());
    LayersPanel layers(m());
    for (QPushButton* tile : {quick.deleteTile(), quick.duplicateTile(), quick.moveTile()})
        EXPECT_FALSE(tile->icon().isNull()) << tile->text().toStdString() << " carries its symbol";
    auto a = draw(AnnotationToolType::arrow, {200, 200}, {600, 200});
    // Another tool is chosen on purpose, so that the move tile has something to change when it
    // goes back to select.
    m().setCurrentTool(AnnotationToolType::pen);
    m().setSelectedAnnotationId(a->id());
    ASSERT_TRUE(quick.moveTile()->isEnabled());
    quick.moveTile()->click();
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    // Locking stops deleting and moving but not duplicating: the delete leaves one drawing, the
    // move tile is greyed out, and the duplicate makes two.
    m().toggleLock(*a);
    quick.deleteTile()->click();
    EXPECT_EQ(m().annotations().size(), 1u);
    EXPECT_FALSE(quick.moveTile()->isEnabled());
    quick.duplicateTile()->click();
    EXPECT_EQ(m().annotations().size(), 2u);
    // The panel brings its rows up to date on a later turn of the event loop, so the count is read
    // only after it has run.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(layers.rowCount(), 2);
    EXPECT_EQ(LayersPanel::timeSpanText(*m().annotations()[0]).substr(0, 9), "00:00.000");
    // The header counts the shown drawings; a hidden one stays listed but is not counted.
    auto* count = layers.findChild<QLabel*>("layersVisibleCount");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), "2 Visible");
    m().toggleVisibility(*m().annotations()[1]);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(layers.rowCount(), 2);
    EXPECT_EQ(count->text(), "1 Visible");
}

// A row's pause mark follows the hold rules: the stored hold, nothing while keyframes animate,
// and for a player move on its own cut-out frame the whole stop, run and hold. The header's
// chevron turns with the list.
TEST_F(AnnotationBarsTest, LayerRowsMarkTheHoldTheRulesGiveAndTheHeaderChevronTurns) {
    const AnnotationCommon common{"00000000-0000-4000-8000-0000000000c1", "Arrow 1", "angle_0", Qt::red, 4, 1, 5000, 8000};
    // Here and in the copies below the stored hold is 2000 ms. The animated copy differs from it
    // by a single keyframe and nothing else, so a missing mark can only come from that.
    auto held = std::make_shared<ArrowAnnotation>(common, QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
    held->holdMs = 2000;
    auto animated = std::make_shared<ArrowAnnotation>(*held);
    animated->keyframes.push_back(Keyframe{});
    PlayerCutoutSource ownFrame;
    ownFrame.frameMs = 5000; // the move starts on the frame it was cut from
    auto move = std::make_shared<PlayerMoveAnnotation>(common, std::vector<QPointF>{{0, 0}, {100, 0}}, 1500, ownFrame);
    auto plain = std::make_shared<ArrowAnnotation>(common, QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
    // The animated drawing comes twice: with keyframes playing it has no mark, with them switched
    // off its stored 2 s show again. The move's expected mark is computed from its own effective
    // run time, since no pause is stored on it.
    struct Case {
        AnnotationPtr drawing;
        bool animating;
        std::optional<QString> mark;
    } cases[] = {
        {held, true, QStringLiteral("2s")},
        {animated, true, std::nullopt},
        {animated, false, QStringLiteral("2s")},
        {move, true, QString::fromStdString(fmt::format("{:.1f}s", move->effectiveRunMs() / 1000.0))},
        {plain, true, std::nullopt},
    };
    LayersPanel layers(m());
    for (const Case& c : cases) {
        m().animateKeyframes = c.animating;
        // Replacing the whole list leaves one row, so the label found below, if there is one,
        // belongs to this case's drawing.
        m().setAnnotations({c.drawing});
        QTest::qWait(0);
        QCoreApplication::processEvents();
        auto* seconds = layers.findChild<QLabel*>("layerHoldSeconds");
        EXPECT_EQ(seconds != nullptr, c.mark.has_value()) << c.drawing->name;
        if (seconds && c.mark) EXPECT_EQ(seconds->text(), *c.mark);
    }
    m().animateKeyframes = true;
    auto* chevron = layers.findChild<QLabel*>("cardChevron");
    ASSERT_TRUE(chevron);
    EXPECT_EQ(chevron->accessibleName(), "chevron.down");
    layers.setExpanded(false);
    EXPECT_EQ(chevron->accessibleName(), "chevron.right");
}

// A drawing's default name ("Freehand 3") is shown looked up: every kind a drag makes reads in
// French or Spanish (a name left English in both has no catalogue entry), its number kept.
TEST_F(AnnotationBarsTest, EveryDrawnKindsNameReadsInFrenchAndSpanish) {
    // Tools that draw along the pointer's path take their shape from these collected points, which
    // a canvas would gather during a drag. Here no canvas is involved, so they are filled in by
    // hand.
    m().currentDrawingPoints = {{100, 100}, {150, 140}, {200, 120}};
    int made = 0;
    for (AnnotationToolType tool : kAllAnnotationTools) {
        if (tool == AnnotationToolType::select) continue;
        auto a = draw(tool, {200, 200}, {400, 300});
        // Not every tool makes a drawing from a drag; those that give nothing are passed over and
        // not counted.
        if (!a) continue;
        ++made;
        // The number is taken with the space before it, as in " 3", so a translation that drops
        // the space or changes the digit fails.
        const std::string number = a->name.substr(a->name.rfind(' '));
        const std::string french = localizedText(a->name, "fr"), spanish = localizedText(a->name, "es");
        EXPECT_TRUE(french != a->name || spanish != a->name) << a->name;
        EXPECT_TRUE(french.ends_with(number) && spanish.ends_with(number)) << french << " / " << spanish;
    }
    // Guards against an empty success: if the loop skipped most tools, the checks inside it would
    // prove little.
    EXPECT_GE(made, 14);
    EXPECT_EQ(localizedText("Freehand 3", "fr"), "Main levée 3");
    EXPECT_EQ(localizedText("Column 1", "es"), "Columna 1"); // a new custom column in Configure Columns
}

TEST_F(AnnotationBarsTest, KeyframeCardShowsOnlyTheChosenPointAndResetsItInOneStep) {
    KeyframeInspector card(m());
    card.show();
    auto a = draw(AnnotationToolType::arrow, {200, 200}, {600, 200});
    m().setSelectedAnnotationId(a->id());
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.isVisible()) << "no point chosen, no card";
    // The point is added to a copy, which then takes the original's place in the list. It has the
    // same id, so selecting by the old drawing's id finds it.
    auto withPoint = a->clone();
    // The values are chosen to show the rounding: 83,456 ms reads 1:23.46, 44.5 degrees reads 45°,
    // and 0.125 is 12.5 percent and reads 13%.
    withPoint->keyframes.push_back(Keyframe{"00000000-0000-4000-8000-0000000000aa", 83456,
                                            AnnotationProperties{{400, 200}, 1.5, 44.5, 0.125, std::nullopt}});
    m().setAnnotations({withPoint});
    m().setSelectedAnnotationId(a->id());
    // The drawing is selected first and the point after it, because a chosen point only means
    // something on the selected drawing.
    m().setSelectedKeyframeId(withPoint->keyframes[0].id);
    QCoreApplication::processEvents();
    ASSERT_TRUE(card.isVisible());
    EXPECT_EQ(card.timeLabel()->text(), "1:23.46");
    EXPECT_EQ(card.sizeControl()->valueLabel()->text(), QString::fromUtf8("1.50×"));
    EXPECT_EQ(card.rotationControl()->valueLabel()->text(), QString::fromUtf8("45°"));
    EXPECT_EQ(card.fadeControl()->valueLabel()->text(), "13%");
    card.resetButton()->click();
    // Reset brings size, rotation and fade back to 1, 0 and 1 but leaves the timestamp, so the
    // point stays where it is in time.
    const Keyframe& plain = m().annotations()[0]->keyframes[0];
    EXPECT_EQ(plain.properties.scale, 1);
    EXPECT_EQ(plain.properties.rotation, 0);
    EXPECT_EQ(plain.properties.opacity, 1);
    EXPECT_EQ(plain.timestamp, 83456);
    m().undo(DrawingHost::annotationTab);
    EXPECT_EQ(m().annotations()[0]->keyframes[0].properties.scale, 1.5) << "the reset is its own undo step";
    m().redo(DrawingHost::annotationTab);
    card.closeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m().selectedKeyframeId());
    EXPECT_FALSE(card.isVisible());
}

TEST_F(AnnotationBarsTest, TypingANewTextIsOneUndoStepAndBlankTextIsNotWritten) {
    auto text = draw(AnnotationToolType::text, {200, 200}, {200, 200});
    m().setSelectedAnnotationId(text->id());
    ASSERT_EQ(m().selectedText(), "Text");
    int done = 0;
    auto field = std::make_unique<AnnotationTextField>(m(), true, [&] { ++done; });
    field->show();
    EXPECT_TRUE(field->toPlainText().isEmpty()) << "a new text drawing opens empty";
    EXPECT_EQ(field->placeholderText(), "Type the words");
    QTest::keyClicks(field.get(), "Go");
    EXPECT_EQ(m().selectedText(), "Go");
    // The first Backspace leaves "G" and the second an empty field. The empty text is not passed
    // on, so the drawing still has "G", while the field itself is blank.
    QTest::keyClick(field.get(), Qt::Key_Backspace);
    QTest::keyClick(field.get(), Qt::Key_Backspace);
    EXPECT_EQ(m().selectedText(), "G") << "the drawing keeps the last words with letters";
    QTest::keyClick(field.get(), Qt::Key_Return);
    EXPECT_EQ(done, 1);
    // The field still takes typing after Return has reported that it is done. It was empty, so the
    // words start again with "a", and Shift with Return breaks the line instead of finishing.
    QTest::keyClicks(field.get(), "a");
    QTest::keyClick(field.get(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field.get(), "b");
    EXPECT_EQ(m().selectedText(), "a\nb");
    field.reset();
    // A single undo passes over "a", "Go" and everything between and lands on the text the drawing
    // was made with.
    m().undo(DrawingHost::annotationTab);
    EXPECT_EQ(m().selectedText(), "Text") << "all the typing is one step";
}

TEST_F(AnnotationBarsTest, PlayerMoveCaptionReadsTheRunInSeconds) {
    // The caption's run time is given in milliseconds: 1500 ms reads 1.5s.
    const QString text = PlayerMoveAnnotation::holdExplanation(0, 1500);
    EXPECT_TRUE(text.contains(QStringLiteral("1.5s"))) << text.toStdString();
}

TEST_F(AnnotationBarsTest, TimelineStripZoomsAndEndsAShapeAtThePlayhead) {
    AnnotationTimelineStrip strip(m());
    strip.resize(800, 210);
    strip.setSurface({"angle_0", std::nullopt});
    strip.setClip(1500, 40);
    strip.zoomIn();
    EXPECT_EQ(strip.zoomedVisibleMs(), 2000);
    strip.zoomOut();
    // Without zoom there is no value at all. One step in gives 2000 ms, and one step out takes the
    // value away again instead of storing a larger one.
    EXPECT_EQ(strip.zoomedVisibleMs(), std::nullopt);
    EXPECT_EQ(strip.spanLabel(), QStringLiteral("2s"));
    // The header's controls carry their symbols, not stand-in characters.
    std::set<QString> symbols;
    // A symbol is known by its accessible name, since an icon cannot be compared by name. A button
    // with an icon must have no text beside it.
    for (auto* b : strip.findChildren<QToolButton*>())
        if (!b->icon().isNull()) {
            symbols.insert(b->accessibleName());
            EXPECT_TRUE(b->text().isEmpty()) << b->accessibleName().toStdString();
        }
    for (const char* symbol : {"chevron.down", "record.circle", "plus.diamond", "minus.diamond", "arrow.right.to.line",
                               "minus.magnifyingglass", "plus.magnifyingglass"})
        EXPECT_TRUE(symbols.contains(QString::fromLatin1(symbol))) << symbol;
    strip.setExpanded(false);
    symbols.clear();
    for (auto* b : strip.findChildren<QToolButton*>()) symbols.insert(b->accessibleName());
    EXPECT_TRUE(symbols.contains("chevron.right"));
}

// A drawing's row in the timeline: a lock follows the name of a locked drawing and leaves the
// name where it was; the stop mark stands where the hold rules give one (a player move on its
// own cut-out frame holds without a stored pause, animated keyframes hold none).
TEST_F(AnnotationBarsTest, TimelineRowsMarkALockAfterTheNameAndTheHoldTheRulesGive) {
    AnnotationTimelineStrip strip(m());
    strip.resize(800, 210);
    strip.setSurface({"angle_0", std::nullopt});
    strip.setClip(10000, 40);
    strip.show();
    AnnotationTimelineBody* body = strip.body();
    // With a single drawing in the list its row has the same place in every picture, so the
    // pictures can be compared pixel by pixel.
    const auto rowImage = [&](const AnnotationPtr& drawing) {
        m().setAnnotations({drawing});
        QCoreApplication::processEvents();
        return body->grab().toImage();
    };
    // The middle of the first row, straight below the ruler; the positions checked further down
    // are measured from it.
    const int mid = AnnotationTimelineBody::kRulerHeight + AnnotationTimelineBody::kRowHeight / 2;
    const AnnotationCommon common{"00000000-0000-4000-8000-0000000000c2", "Arrow 1", "angle_0", Qt::blue, 4, 1, 5000, 8000};
    auto plain = std::make_shared<ArrowAnnotation>(common, QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
    auto locked = std::make_shared<ArrowAnnotation>(*plain);
    locked->isLocked = true;
    const QImage open = rowImage(plain), shut = rowImage(locked);
    // The grabbed image is in device pixels while the constants are in logical ones, so each
    // coordinate is multiplied by this before a pixel is read.
    const double dpr = open.devicePixelRatio();
    // Looks at a band 16 logical pixels high around the row's middle, between two logical x
    // positions, and stops at the first pixel that differs.
    const auto columnsDiffer = [&](int from, int to) {
        for (int x = static_cast<int>(from * dpr); x < static_cast<int>(to * dpr); ++x)
            for (int y = static_cast<int>((mid - 8) * dpr); y < static_cast<int>((mid + 8) * dpr); ++y)
                if (open.pixel(x, y) != shut.pixel(x, y)) return true;
        return false;
    };
    EXPECT_FALSE(columnsDiffer(0, 60)) << "the eye, the kind and the name's start stay in place";
    // The search ends 8 pixels before the label column does, so a change in the bars beside it
    // cannot pass for the lock.
    EXPECT_TRUE(columnsDiffer(60, AnnotationTimelineBody::kLabelWidth - 8)) << "the lock follows the name";

    auto held = std::make_shared<ArrowAnnotation>(*plain);
    held->holdMs = 2000;
    auto animated = std::make_shared<ArrowAnnotation>(*held);
    animated->keyframes.push_back(Keyframe{});
    PlayerCutoutSource ownFrame;
    ownFrame.frameMs = 5000;
    auto move = std::make_shared<PlayerMoveAnnotation>(common, std::vector<QPointF>{{0, 0}, {100, 0}}, 1500, ownFrame);
    struct Case {
        AnnotationPtr drawing;
        bool animating;
        bool marked;
    } cases[] = {{held, true, true}, {animated, true, false}, {animated, false, true}, {move, true, true}, {plain, true, false}};
    // The stop's line rises above the bar, where an unheld row shows the strip's background.
    const QPoint lineTop(static_cast<int>((AnnotationTimelineBody::kLabelWidth + body->mapping().x(5000)) * dpr),
                         static_cast<int>((mid - 11) * dpr));
    // Taken from the picture of the plain row, which has no hold, at the very spot where a stop's
    // line would begin.
    const QColor background = open.pixelColor(lineTop);
    for (const Case& c : cases) {
        m().animateKeyframes = c.animating;
        const QColor at = rowImage(c.drawing).pixelColor(lineTop);
        EXPECT_EQ(at != background, c.marked) << c.drawing->name << " animating " << c.animating;
        // A different colour alone could be anything; the stop's line also has to be lighter than
        // the ground to be seen.
        if (c.marked) EXPECT_GT(at.lightness(), background.lightness());
    }
    m().animateKeyframes = true;
}

// ---- The current-tool panel, the floating bar and the VelView card over the same manager ----

TEST_F(AnnotationDrawingFixture, CurrentToolPanelEditsDefaultsAndTheSelectedUnlockedDrawing) {
    CurrentToolPanel panel(m());
    // Both values are chosen to show that the labels cut off and do not round: 0.555 reads 55% and
    // 4.9 reads "4 px".
    m().setActiveOpacity(0.555);
    m().setActiveStrokeWidth(4.9);
    panel.refresh();
    EXPECT_EQ(panel.opacityControl()->valueLabel()->text(), "55%");
    EXPECT_EQ(panel.strokeControl()->valueLabel()->text(), "4 px");
    // Without a selection every control writes the defaults only: the 2 s pause goes, and comes
    // back as 3 s.
    panel.pauseSwitch()->click();
    EXPECT_EQ(m().holdSecondsDefault, 0.0);
    // The panel is not shown in this test, so `isVisible` would be false for all its parts.
    // `isHidden` tells whether the row itself was put away, shown panel or not.
    EXPECT_TRUE(panel.pauseSlider()->parentWidget()->isHidden());
    panel.pauseSwitch()->click();
    EXPECT_EQ(m().holdSecondsDefault, 3.0);
    const auto a = draw(AnnotationToolType::arrow, {100, 100}, {300, 300});
    m().setSelectedAnnotationId(a->id());
    panel.untilEndButton()->click();
    // An end time of 0 is how a drawing without an end is stored; the panel words it as "Until
    // end".
    EXPECT_EQ(m().selectedAnnotation()->endTimeMs, 0);
    EXPECT_EQ(panel.durationValue()->text(), "Until end");
    EXPECT_EQ(panel.durationCaption()->text(), "The drawing stays until the end of the clip.");
    // Sets the pause to none first, so that the next click on the switch turns it on and the 3000
    // ms come from the switch itself.
    m().setActiveHoldSeconds(0);
    panel.pauseSwitch()->click(); // on the selected drawing: a 3 s pause, then none
    EXPECT_EQ(m().selectedAnnotation()->holdMs, 3000);
    EXPECT_FALSE(panel.pauseSlider()->parentWidget()->isHidden());
    panel.pauseSwitch()->click();
    EXPECT_EQ(m().selectedAnnotation()->holdMs, 0);
    EXPECT_TRUE(panel.pauseSlider()->parentWidget()->isHidden());
    EXPECT_FALSE(panel.endCapSection()->isHidden()); // an arrow is selected
    m().toggleLock(*m().selectedAnnotation());
    // The slider counts half seconds, so 10 is 5.0 s. The drawing is locked: the default for new
    // drawings takes the value, and the drawing keeps its open end of 0.
    panel.durationSlider()->setValue(10); // 5 s
    EXPECT_EQ(m().annotationDurationSeconds, 5.0);
    EXPECT_EQ(m().selectedAnnotation()->endTimeMs, 0); // locked: unchanged
    m().setSelectedAnnotationId(std::nullopt);
    // With nothing selected, the current tool decides which sections appear, and a circle has no
    // line ends to shape.
    m().setCurrentTool(AnnotationToolType::circle);
    EXPECT_TRUE(panel.endCapSection()->isHidden());
    // The header's chevron turns as the card closes and opens; the values stay.
    auto* header = panel.findChild<SideCardHeader*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->chevron()->accessibleName(), "chevron.down");
    header->click();
    EXPECT_FALSE(panel.isExpanded());
    EXPECT_TRUE(panel.durationValue()->parentWidget()->isHidden());
    EXPECT_EQ(header->chevron()->accessibleName(), "chevron.right");
    header->click();
    EXPECT_EQ(header->chevron()->accessibleName(), "chevron.down");
    EXPECT_EQ(panel.durationValue()->text(), "5.0s");
}

TEST_F(AnnotationDrawingFixture, FloatingToolbarTellsDoubleClicksByTimeAlone) {
    double now = 10;
    // The last argument is an empty callback, and without one the bar makes no button for the full
    // suite.
    FloatingAnnotationToolbar bar(m(), [] {}, {});
    EXPECT_EQ(bar.fullSuiteButton(), nullptr);
    AnnotationToolButton* pen = bar.toolButton(2);
    pen->clock = [&now] { return now; };
    m().setCurrentTool(AnnotationToolType::arrow);
    QTest::mouseClick(pen, Qt::LeftButton);
    EXPECT_EQ(m().currentTool(), AnnotationToolType::pen);
    EXPECT_FALSE(m().toolLocked);
    now += 0.2;
    QTest::mouseClick(pen, Qt::LeftButton);
    EXPECT_EQ(m().currentTool(), AnnotationToolType::pen);
    EXPECT_TRUE(m().toolLocked);
    now += 0.1; // a third press right after a double click is a single click: back to the pointer
    QTest::mouseClick(pen, Qt::LeftButton);
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    now += 0.3;
    // This press comes at about 10.6 and chooses the pen. The one at 10.9 finds the pen already
    // chosen and goes back to the pointer; had it counted as a double click, the pen would be
    // locked instead.
    QTest::mouseClick(pen, Qt::LeftButton);
    now += 0.3; // exactly 0.3 s apart: two single clicks
    QTest::mouseClick(pen, Qt::LeftButton);
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    // A swatch recolours the default and closes the popover.
    bar.toggleColorPicker();
    ASSERT_TRUE(bar.colorPopover());
    auto swatches = bar.colorPopover()->findChildren<ColorSwatch*>();
    ASSERT_EQ(swatches.size(), 6);
    swatches[1]->click();
    EXPECT_EQ(m().selectedColor, QColor(0xff, 0x52, 0x52));
    // Lets the event loop run once, as the popover may close only then. Afterwards either state
    // will do, gone altogether or still there but hidden.
    QTest::qWait(0);
    EXPECT_FALSE(bar.colorPopover() && bar.colorPopover()->isVisible());
}

TEST_F(AnnotationDrawingFixture, VelViewCardSwitchesDrawingAndTheLaserApart) {
    VelViewSession session;
    ManagerVelViewDrawing drawing(m());
    SyncedVideoPlayerManager players;
    // The inset is 6 up to a width of 180 and 14 from 280 on. Width 230 lies halfway between the
    // two, and so does its inset of 10.
    const std::vector<std::pair<double, double>> insets = {{150, 6}, {180, 6}, {230, 10}, {280, 14}, {400, 14}};
    for (const auto& [width, inset] : insets) EXPECT_DOUBLE_EQ(VelViewAnnotationToolsPanel::inset(width), inset) << width;
    EXPECT_EQ(VelViewAnnotationToolsPanel::swatchesThatFit(400), 6);
    EXPECT_EQ(VelViewAnnotationToolsPanel::swatchesThatFit(150), 3);
    // Too narrow for even one swatch, so the answer is 0 and not a negative count.
    EXPECT_EQ(VelViewAnnotationToolsPanel::swatchesThatFit(40), 0);
    // The row the count chooses fits the card: its swatches and well inside the inset.
    for (const auto& [width, shown] : std::vector<std::pair<int, int>>{{190, 6}, {280, 6}}) {
        // The swatch count is settled by the width given at construction, so each width gets a
        // card of its own, shown and laid out before its geometry is read.
        VelViewAnnotationToolsPanel card(m(), session, drawing, players, width);
        card.resize(width, 400);
        card.show();
        QCoreApplication::processEvents();
        auto* well = card.findChild<CompactColorWell*>();
        ASSERT_TRUE(well);
        const int inset = static_cast<int>(std::lround(VelViewAnnotationToolsPanel::inset(width)));
        EXPECT_LE(well->geometry().right(), card.width() - inset) << width << " in " << card.width();
        int visible = 0;
        for (int i = 0; i < 6; ++i)
            if (card.swatch(i)->isVisible()) {
                ++visible;
                EXPECT_GE(card.swatch(i)->geometry().left(), inset) << width;
                // Every visible swatch must end before the well begins; a row that fitted only by
                // overlapping it would pass the edge checks alone.
                EXPECT_LT(card.swatch(i)->geometry().right(), well->geometry().left()) << width;
            }
        EXPECT_EQ(visible, shown) << width;
    }
    VelViewAnnotationToolsPanel panel(m(), session, drawing, players, 280);
    // A pill is lit when its style sheet names the accent colour, so this reads the look itself
    // and not the tool stored in the manager.
    const auto highlighted = [&](int i) { return panel.toolPill(i)->styleSheet().contains(ThemeColors::current().accent.name()); };
    m().setCurrentTool(AnnotationToolType::arrow);
    panel.refresh();
    EXPECT_FALSE(highlighted(0)); // drawing mode off: nothing lit
    EXPECT_TRUE(panel.activeLine()->parentWidget()->isHidden());
    panel.laserPill()->click();
    EXPECT_TRUE(session.isLaserArmed.get());
    // One click does three things: it disarms the laser, switches drawing mode on and chooses the
    // tool. Laser and drawing would otherwise both want the same pointer.
    panel.toolPill(1)->click(); // Pen while the laser is armed
    EXPECT_FALSE(session.isLaserArmed.get());
    EXPECT_TRUE(session.isAnnotating.get());
    EXPECT_EQ(m().currentTool(), AnnotationToolType::pen);
    EXPECT_TRUE(highlighted(1));
    panel.toolPill(1)->click(); // the lit tool again: the pointer
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    EXPECT_TRUE(highlighted(4));
    // Delete on the grid takes the key for a locked drawing and keeps it.
    const auto a = draw(AnnotationToolType::arrow, {10, 10}, {90, 90});
    m().setSelectedAnnotationId(a->id());
    m().toggleLock(*a);
    // True means the key was taken, not that something was deleted: the locked drawing is still
    // there. Without a selection, as at the end of this test, the answer is false and the key is
    // free for others.
    EXPECT_TRUE(drawing.deleteSelected());
    EXPECT_EQ(m().annotations().size(), 1u);
    panel.toggle()->click(); // Done: drawing mode off, selection cleared
    EXPECT_FALSE(session.isAnnotating.get());
    EXPECT_FALSE(m().selectedAnnotationId());
    EXPECT_FALSE(drawing.deleteSelected());
}

} // namespace

namespace {

// The captions the popover shows, upper case as it shows them.
std::set<QString> popoverCaptions(const AnnotationPropertiesPopover& popover) {
    // Labels are taken whether visible or not, so the result does not depend on the popover being
    // shown: a caption is missing only when there is no label with its text.
    std::set<QString> shown;
    for (auto* label : popover.findChildren<QLabel*>()) shown.insert(label->text());
    return shown;
}

// A link's Shape chips come from three nodes, its Fill chips only once it is closed; the
// magnifier runs from Off at 1x to 6x in half steps.
TEST_F(AnnotationDrawingFixture, ThePopoverOffersALinksShapeAndFillOnlyWhereTheyMeanSomething) {
    using Node = PlayerLinkAnnotation::LinkNode;
    // Two nodes stay without both rows even when marked as closed, since two points enclose
    // nothing. Three open nodes get the shape row alone.
    struct Case {
        size_t nodes;
        bool closed;
        bool shape, fill;
    } cases[] = {{2, false, false, false}, {2, true, false, false}, {3, false, true, false}, {3, true, true, true}};
    QWidget anchor;
    for (const Case& c : cases) {
        std::vector<Node> nodes;
        // The nodes zigzag: (100, 100), (200, 150), (300, 100). Three on one straight line would
        // enclose no area.
        for (size_t i = 0; i < c.nodes; ++i) nodes.push_back({QPointF(100.0 + 100 * i, 100.0 + 50 * (i % 2)), ""});
        const AnnotationCommon common{newUuidString(), "Player Link 1", "angle_0", Qt::red, 4, 1, 0, 5000};
        auto link = std::make_shared<PlayerLinkAnnotation>(common, nodes, 30, c.closed, 0.2, FloorMarkerShape::ring,
                                                          FloorMarkerSpin::off);
        m().setAnnotations({link});
        m().setSelectedAnnotationId(link->id());
        // Built anew in each round, after the selection is in place, so its rows are those of this
        // case's link.
        AnnotationPropertiesPopover popover(m(), false, &anchor);
        const auto captions = popoverCaptions(popover);
        EXPECT_TRUE(captions.contains("MARKER")) << c.nodes;
        EXPECT_FALSE(captions.contains("LINK"));
        EXPECT_EQ(captions.contains("SHAPE"), c.shape) << c.nodes << " nodes, closed " << c.closed;
        EXPECT_EQ(captions.contains("FILL"), c.fill) << c.nodes << " nodes, closed " << c.closed;
    }

    auto lens = std::make_shared<MagnifierAnnotation>(
        AnnotationCommon{newUuidString(), "Magnifier 1", "angle_0", Qt::red, 4, 1, 0, 5000}, QPointF(300, 300), 80, 1.0);
    m().setAnnotations({lens});
    m().setSelectedAnnotationId(lens->id());
    AnnotationPropertiesPopover popover(m(), false, &anchor);
    auto* slider = popover.findChild<QSlider*>("popoverMagnification");
    auto* value = popover.findChild<QLabel*>("popoverMagnificationValue");
    ASSERT_TRUE(slider && value);
    EXPECT_EQ(value->text(), "Off");
    slider->setValue(slider->maximum());
    EXPECT_DOUBLE_EQ(m().selectedZoomFactor(), 6.0);
    slider->setValue(slider->maximum() - 7); // seven half steps down
    // 6.0 less seven times 0.5 is 2.5, so one slider step is worth half a magnification. At the
    // lower end the factor is 1.0, which enlarges nothing and therefore reads "Off".
    EXPECT_DOUBLE_EQ(m().selectedZoomFactor(), 2.5);
    EXPECT_EQ(value->text(), QString::fromUtf8("2.5\u00D7"));
    slider->setValue(slider->minimum());
    EXPECT_DOUBLE_EQ(m().selectedZoomFactor(), 1.0);
    EXPECT_EQ(value->text(), "Off");
}

// The stay section: the no-pause button clears the selected drawing's pause and is lit while
// there is none, also when the slider reaches 0; the colour row ends in the kit's colour well.
TEST_F(AnnotationDrawingFixture, PopoversNoPauseButtonClearsThePauseAndIsLitWhileThereIsNone) {
    const auto a = draw(AnnotationToolType::arrow, {100, 100}, {400, 100});
    m().setSelectedAnnotationId(a->id());
    m().setActiveHoldSeconds(2);
    QWidget anchor;
    AnnotationPropertiesPopover popover(m(), false, &anchor);
    EXPECT_TRUE(popover.findChild<CompactColorWell*>("popoverColorWell"));
    // Parts are looked up by name at each use, so no check holds on to a widget the popover may
    // have replaced while refreshing. The casts below rely on the names belonging to those types.
    const auto part = [&](const char* name) { return popover.findChild<QWidget*>(name); };
    ASSERT_TRUE(part("noPauseButton") && part("pauseValue"));
    EXPECT_EQ(static_cast<QLabel*>(part("pauseValue"))->text(), "2.0s");
    EXPECT_FALSE(part("noPauseButton")->property("lit").toBool());
    EXPECT_FALSE(static_cast<QToolButton*>(part("noPauseButton"))->icon().isNull());
    static_cast<QToolButton*>(part("noPauseButton"))->click();
    EXPECT_EQ(m().selectedAnnotation()->holdMs, 0);
    // The button clears the default for new drawings along with the selected one's pause.
    EXPECT_EQ(m().holdSecondsDefault, 0.0);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(static_cast<QLabel*>(part("pauseValue"))->text(), "No");
    EXPECT_TRUE(part("noPauseButton")->property("lit").toBool());
    auto* slider = popover.findChild<QSlider*>("pauseSlider");
    ASSERT_TRUE(slider);
    // The slider counts half seconds: 5 is 2.5 s, stored as 2500 ms.
    slider->setValue(5);
    EXPECT_EQ(m().selectedAnnotation()->holdMs, 2500);
    EXPECT_FALSE(part("noPauseButton")->property("lit").toBool());
    slider->setValue(0);
    EXPECT_TRUE(part("noPauseButton")->property("lit").toBool());
}

TEST_F(AnnotationDrawingFixture, DistancesTellWhereADrawingWasMeasuredAndOfferTheFramesCalibration) {
    CourtCalibration c;
    c.rules = "fiba";
    // A frame of 40 ms from 83,000 covers the times up to but not including 83,040, so 83,010 is
    // on it and 83,040 already belongs to the next frame.
    c.frameStartMs = 83000;
    c.frameMs = 40;
    const auto first = draw(AnnotationToolType::ruler, {100, 100}, {400, 100});
    const auto second = draw(AnnotationToolType::ruler, {100, 300}, {400, 300});
    // Only the first ruler is calibrated. The second has nothing of its own, and what it is
    // offered can come from no other drawing.
    first->measurable()->setCalibration(c);
    // Selected while the playhead is on the first ruler's frame, the second is offered it.
    m().setCurrentTimeMs(83010);
    m().setSelectedAnnotationId(second->id());
    QWidget anchor;
    {
        AnnotationPropertiesPopover popover(m(), false, &anchor);
        EXPECT_FALSE(popover.findChild<QLabel*>("measuredLine"));
        auto* use = popover.findChild<QPushButton*>("useFramesCalibration");
        ASSERT_TRUE(use);
        EXPECT_FALSE(popover.findChild<QPushButton*>("measureInFeet")); // the surface offers no measuring
        use->click();
        // The whole calibration is taken over unchanged, frame included, so the second ruler
        // counts as measured on the same frame as the first.
        EXPECT_EQ(m().selectedAnnotation()->measurable()->calibration(), c);
    }
    m().setCurrentTimeMs(83040); // one frame later: nothing to take over
    m().setSelectedAnnotationId(first->id());
    AnnotationPropertiesPopover popover(m(), false, &anchor);
    bool measured = false;
    std::optional<MeasuredFrame> shown;
    // With the two actions set the popover can offer measuring and going to the frame; the one
    // built above, without them, had no measuring button.
    popover.setDistanceActions([&] { measured = true; }, [&](MeasuredFrame f) { shown = f; });
    EXPECT_FALSE(popover.findChild<QPushButton*>("useFramesCalibration"));
    auto* line = popover.findChild<QLabel*>("measuredLine");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->text().startsWith("Measured at 01:23")) << line->text().toStdString();
    popover.findChild<QPushButton*>("goToFrame")->click();
    // The button hands over the calibration's own frame, not the one the playhead is on, which by
    // now is a frame later.
    EXPECT_EQ(shown, (MeasuredFrame{83000, 40}));
    EXPECT_EQ(popover.findChild<QPushButton*>("measureInFeet")->text(), "Again…");
    // Fewer than six points are not checked; a drawing gone before its frame never shows feet.
    first->endTimeMs = 0;
    EXPECT_TRUE(AnnotationPropertiesPopover::measurementNote(m(), *first, c).startsWith("Not checked"));
    first->endTimeMs = 82000;
    EXPECT_TRUE(AnnotationPropertiesPopover::measurementNote(m(), *first, c).startsWith("Measured on a frame this drawing no longer shows"));
    // Taking the calibration away acts on the selected ruler, the first one; the popover was
    // opened for it.
    popover.findChild<QPushButton*>("removeCalibration")->click();
    EXPECT_FALSE(m().selectedAnnotation()->measurable()->calibration());
}

// A side camera's view of the court: court feet to drawing points, where the floor marks show.
QPointF seenOnCourt(double x, double y) {
    // Read row by row. The last row gives the depth: the divisor is 1 + 0.002 y, so what lies
    // farther across shrinks. Court point (15, 30) has the divisor 1.06 and lands at about (679,
    // 533).
    const Homography::Matrix camera = {0, 14, 300, -9, 0, 700, 0, 0.002, 1};
    const auto p = *Homography::apply(camera, {x, y});
    return {p.x, p.y};
}

TEST_F(AnnotationDrawingFixture, TheMeasurementNoteTrustsOnlyClicksThatAgreeOnTheDrawingsLength) {
    // A ruler 30 ft long across the court, measured on the frame at 2000 ms.
    const auto ruler = draw(AnnotationToolType::ruler, seenOnCourt(-15, 30), seenOnCourt(15, 30));
    // The first `count` of eight clicks on their marks, the last of them moved by `nudge`.
    const auto calibrated = [](size_t count, QPointF nudge) {
        std::map<std::string, GeoPoint> clicks;
        const std::vector<std::string> ids = {"left.corner.near",   "left.corner.far",      "left.freeThrow.near",
                                              "left.freeThrow.far", "centre.sideline.near", "centre.sideline.far",
                                              "centre.circle.near", "centre.circle.far"};
        // The landmarks come in an order of their own, so the ids above, not this loop, decide
        // which ones belong to the first `count`.
        for (const auto& landmark : FloorLandmark::all(CourtSpec(CourtRules::nba)))
            for (size_t i = 0; i < count; ++i)
                if (landmark.id == ids[i]) {
                    const QPointF at = seenOnCourt(landmark.court.x, landmark.court.y);
                    clicks[landmark.id] = {at.x(), at.y()};
                }
        // `count` has to be between 1 and 8, as it picks the last clicked id from the list. A
        // nudge of (0, 0) leaves that click on its mark.
        clicks[ids[count - 1]].x += nudge.x();
        clicks[ids[count - 1]].y += nudge.y();
        return *CourtCalibration::fit(CourtRules::nba, 2000, 40, clicks);
    };
    const QString trusted = "Feet show on that frame only.";
    const QString unchecked = "Not checked — saved without enough points that agree. Feet show on that frame only.";
    // The second case has enough clicks, but the last is 150 units off its mark (120 across, 90
    // up), so they do not agree. The third has exact clicks but only five. Both must get the same
    // note: a count or an exact fit alone does not earn trust.
    struct Case {
        const char* what;
        size_t clicks;
        QPointF nudge;
        QString note;
    } cases[] = {
        {"eight clicks on their marks", 8, {0, 0}, trusted},
        {"a click far off its mark", 8, {120, -90}, unchecked},
        {"five clicks", 5, {0, 0}, unchecked},
    };
    QWidget anchor;
    // The playhead is put on the frame that the calibrations are made for, so the note is judged
    // while the ruler's measurement applies.
    m().setCurrentTimeMs(2000);
    m().setSelectedAnnotationId(ruler->id());
    for (const auto& c : cases) {
        const CourtCalibration calibration = calibrated(c.clicks, c.nudge);
        EXPECT_EQ(AnnotationPropertiesPopover::measurementNote(m(), *ruler, calibration), c.note) << c.what;
        // Set before the popover is built, because the popover takes its note from the selected
        // drawing's own calibration. The check above gives the calibration directly, and both ways
        // must word it alike.
        ruler->measurable()->setCalibration(calibration);
        AnnotationPropertiesPopover popover(m(), false, &anchor);
        auto* note = popover.findChild<QLabel*>("measurementNote");
        ASSERT_TRUE(note) << c.what;
        EXPECT_EQ(note->text(), c.note) << c.what;
        // Trusted reads quietly; anything else stands out in orange.
        EXPECT_EQ(note->styleSheet().contains("#ff9500"), c.note != trusted) << c.what;
    }
}

} // namespace
