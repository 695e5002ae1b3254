#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "keys/KeyAction.h"
#include "keys/Keymap.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/laser/DragTrackingView.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/laser/LaserPointerSettingsPanel.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "services/SettingsManager.h"
#include "testing/RenderedFrame.h"
#include "state/LaserPointerState.h"
#include "ui/ModalGate.h"

namespace vantorel {
namespace {

// ---- The hold pill ----

TEST(AnnotationHoldPill, CountsWholeSecondsLeftAndNamesTheSkipKey) {
    AnnotationHoldRuntime::ActiveHold hold;
    hold.totalMs = 2000;
    using Case = std::pair<int64_t, int>;
    for (auto [elapsed, shown] : {Case{0, 2}, Case{999, 2}, Case{1000, 1}, Case{1999, 1}, Case{2000, 0}, Case{2500, 0}}) {
        hold.elapsedMs = elapsed;
        EXPECT_EQ(holdPillSeconds(hold), shown) << elapsed;
    }
    Keymap keymap;
    ASSERT_TRUE(keymap.displayText(KeyAction::playPause));
    EXPECT_EQ(holdSkipHint(keymap, "en"), *keymap.displayText(KeyAction::playPause) + " to skip");
    keymap.overrides[KeyAction::playPause] = Keymap::Removed{};
    EXPECT_EQ(holdSkipHint(keymap, "en"), "Play to skip");

    AnnotationHoldRuntime runtime;
    AnnotationHoldPill pill(runtime);
    EXPECT_TRUE(pill.isHidden());
    hold.elapsedMs = 500;
    runtime.hold = hold;
    EXPECT_FALSE(pill.isHidden());
    EXPECT_EQ(pill.countText(), QStringLiteral("Holding 2"));
    EXPECT_TRUE(pill.testAttribute(Qt::WA_TransparentForMouseEvents));
    runtime.hold = std::nullopt;
    EXPECT_TRUE(pill.isHidden());
}

// ---- The drag tracking view ----

// A move with the left button held, sent straight to the view as the platform would.
void dragTo(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

struct LaserReports {
    std::vector<std::string> seen;
    std::vector<QPointF> starts;
    void wire(DragTrackingView& view) {
        view.onDragStart = [this](QPointF p) { seen.push_back("start"), starts.push_back(p); };
        view.onDragMoved = [this](QPointF) { seen.push_back("move"); };
        view.onDragEnd = [this] { seen.push_back("end"); };
        view.onTap = [this] { seen.push_back("tap"); };
    }
};

TEST(DragTrackingView, AQuickClickStartsEndsAndTapsWhileYieldingOnlyTaps) {
    DragTrackingView view;
    view.resize(400, 300);
    view.show();
    view.setTrackingEnabled(true);
    LaserReports r;
    r.wire(view);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(view.hidesCursor());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(101, 100), 50);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"start", "end", "tap"}));
    EXPECT_FALSE(view.hidesCursor());

    r.seen.clear();
    view.setYieldsToTheScreen(true);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(102, 100), 50);
    EXPECT_EQ(r.seen, std::vector<std::string>{"tap"});

    r.seen.clear();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    dragTo(&view, QPoint(103, 100));
    EXPECT_TRUE(r.seen.empty()); // 3 points is not yet a drag
    dragTo(&view, QPoint(104, 100));
    ASSERT_EQ(r.seen, std::vector<std::string>{"start"});
    EXPECT_DOUBLE_EQ(r.starts.back().x(), 104.0 / 400);
    // Playback disabling the view mid-drag ends the drag exactly once.
    view.setTrackingEnabled(false);
    view.setTrackingEnabled(false);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"start", "end"}));
    EXPECT_FALSE(view.hidesCursor());
}

TEST(DragTrackingView, PositionsAreNormalisedToThePictureAndLandAlikeOnAnotherDisplay) {
    const QSize video(1920, 1080);
    // A 16:9 picture in a 4:3 view: a point over the bar above it lies above 0.
    const auto aboveBars = laserNormalizedPoint(QPointF(200, 10), video, QRectF(0, 0, 400, 300));
    ASSERT_TRUE(aboveBars);
    EXPECT_LT(aboveBars->y(), 0);
    // The same normalised point drawn on a wider display sits at the same place of its picture.
    const QRectF small = laserPictureRect(video, QRectF(0, 0, 400, 300));
    const QRectF wide = laserPictureRect(video, QRectF(0, 0, 1920, 1200));
    const QPointF onWide(wide.left() + aboveBars->x() * wide.width(), wide.top() + aboveBars->y() * wide.height());
    EXPECT_NEAR((onWide.y() - wide.top()) / wide.height(), (10 - small.top()) / small.height(), 1e-9);
    EXPECT_LT(onWide.y(), wide.top());
    // Without a picture size the whole view is the picture; a view of no size gives nothing.
    EXPECT_EQ(laserNormalizedPoint(QPointF(100, 150), QSize(), QRectF(0, 0, 400, 300)), QPointF(0.25, 0.5));
    EXPECT_FALSE(laserNormalizedPoint(QPointF(1, 1), video, QRectF()));
}

// ---- The laser overlay ----

TEST(LaserPointerOverlayView, APlayingPictureLetsClicksThroughAndWipesTheLaser) {
    QWidget host;
    host.resize(400, 300);
    auto* below = new QWidget(&host);
    below->setGeometry(host.rect());
    auto* laser = new LaserPointerOverlayView(&host);
    laser->setGeometry(host.rect());
    host.show();
    laser->setVideoPaused(true);
    EXPECT_EQ(host.childAt(200, 150), laser->tracker());
    QTest::mousePress(laser->tracker(), Qt::LeftButton, {}, QPoint(100, 100));
    dragTo(laser->tracker(), QPoint(150, 120));
    EXPECT_TRUE(laser->state().isDrawing.get());
    QTest::mouseRelease(laser->tracker(), Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_EQ(laser->state().fadingStrokes->size(), 1u);

    laser->setVideoPaused(false);
    EXPECT_EQ(host.childAt(200, 150), below);
    EXPECT_TRUE(laser->state().fadingStrokes->empty());
    EXPECT_FALSE(laser->state().isFadeTimerRunning());
}

TEST(LaserPointerOverlayView, TwoOverlaysOfOneStateDrawTheSameStroke) {
    LaserPointerState shared;
    LaserPointerOverlayView presenter, audience;
    presenter.setSharedState(&shared);
    audience.setSharedState(&shared);
    presenter.resize(400, 300);
    presenter.show();
    presenter.setVideoPaused(true);
    QTest::mousePress(presenter.tracker(), Qt::LeftButton, {}, QPoint(100, 100));
    dragTo(presenter.tracker(), QPoint(200, 100));
    EXPECT_EQ(&audience.state(), &shared);
    EXPECT_EQ(shared.activeStroke.get()->points.size(), 2u);
    // A stroke being drawn paints on the audience picture too.
    QImage picture(800, 600, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintLaser(painter, shared, SettingsManager::shared(), QSize(), QRectF(0, 0, 800, 600), shared.now());
    painter.end();
    EXPECT_GT(qAlpha(picture.pixel(300, 200)), 0); // halfway along, scaled to the larger picture
    QTest::mouseRelease(presenter.tracker(), Qt::LeftButton, {}, QPoint(200, 100));
}

// The stroke being drawn, kept between paints and grown by its new points, shows what drawing it
// whole shows; a new stroke starts from nothing.
TEST(LaserPointerOverlayView, AStrokeKeptBetweenPaintsLooksDrawnWhole) {
    const QRectF bounds(0, 0, 640, 360);
    const auto paint = [&](const LaserPointerState& laser, LaserStrokeLayers* layers) {
        QImage picture(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(40, 60, 40));
        QPainter painter(&picture);
        paintLaser(painter, laser, SettingsManager::shared(), QSize(1920, 1080), bounds, laser.now(), layers);
        return picture;
    };
    LaserPointerState laser;
    laser.now = [] { return 100.0; }; // the released stroke fades no further meanwhile
    LaserStrokeLayers layers;
    constexpr int kPoints = 60, kEdgePixelsPerJoint = 12;
    for (const double row : {0.3, 0.7}) {
        laser.beginStroke({0.1, row});
        for (int i = 1; i < kPoints; ++i) {
            laser.continueStroke({0.1 + 0.013 * i, row + 0.15 * std::sin(i / 6.0)});
            const QImage kept = paint(laser, &layers);
            if (i <= 4) {
                // The first stretch, too, shows its colour and glow, not the white core alone.
                EXPECT_EQ(test::pixelsDifferingBy(kept, paint(laser, nullptr), 96), 0) << row << " after " << i;
            }
        }
        const QImage kept = paint(laser, &layers), whole = paint(laser, nullptr);
        // Drawn whole, the stroke leaves out points within a quarter pixel of its line; edge pixels
        // round their blending differently, and where pieces meet blend their coverage once more:
        // a few differ by more than a little, none by much.
        EXPECT_EQ(test::pixelsDifferingBy(kept, whole, 96), 0) << row;
        EXPECT_LE(test::pixelsDifferingBy(kept, whole, 24), kPoints * kEdgePixelsPerJoint) << row;
        laser.endStroke();
    }
    laser.clear();
}

// ---- The settings panel ----

TEST(LaserPointerSettingsPanel, ShowsThePresetAndDurationAndWritesThemBack) {
    QTemporaryDir dir;
    SettingsManager settings(std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat));
    LaserPointerSettingsPanel panel(settings);
    EXPECT_EQ(panel.selectedPreset(), QStringLiteral("classicRed"));
    EXPECT_EQ(panel.durationText(), QStringLiteral("0.8s"));
    panel.choose(QStringLiteral("whiteHot"));
    EXPECT_EQ(panel.selectedPreset(), QStringLiteral("whiteHot"));
    EXPECT_EQ(settings.laserDotColor().toUpper(), QStringLiteral("FFFFFF"));
    panel.slider()->setValue(panel.slider()->maximum());
    EXPECT_EQ(panel.durationText(), QStringLiteral("3.0s"));
    EXPECT_DOUBLE_EQ(settings.laserTrailDuration(), 3.0);
    panel.slider()->setValue(panel.slider()->minimum());
    EXPECT_EQ(panel.durationText(), QStringLiteral("0.5s"));
    settings.setLaserPointerPreset(QStringLiteral("noSuchPreset"));
    EXPECT_TRUE(panel.selectedPreset().isEmpty());
}

TEST(LaserPointerSettingsPanel, ALaserButtonOpensItAsAPopoverThatHoldsTheScreenKeysUntilItCloses) {
    QWidget window;
    OpenDialogs dialogs;
    OpenDialogs::attach(&window, &dialogs);
    auto* button = new LaserSettingsButton(&window);
    button->setGeometry(100, 40, 60, 24);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    button->click();
    QPointer<LaserPointerSettingsPanel> open = qobject_cast<LaserPointerSettingsPanel*>(button->popover());
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(open->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(open->width(), LaserPointerSettingsPanel::kPanelWidth);
    EXPECT_GE(open->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y()); // under the button
    EXPECT_EQ(dialogs.size(), 1);

    button->click(); // the second click closes it
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open);
    EXPECT_TRUE(dialogs.isEmpty());
}

} // namespace
} // namespace vantorel
