// A held drawing over a real mpv player: the hold stops on the drawing's own frame, the drawing
// is shown while held and a player move's cut-out is drawn with it, for a start moved along the
// timeline by a body drag and for a start that is a frame's start rounded up to the millisecond.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "engines/annotation/AnnotationHoldTransport.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/cutout/PlayerCutting.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "platform/media/MediaPlayer.h"
#include "screens/annotation/AnnotationTimelineStrip.h"
#include "state/AnnotationHoldRuntime.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

constexpr double kHeldFrameMs = 1000.0 / 30;

bool holdWaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

// The index of the frame a time falls in.
int heldFrameOf(double ms) { return static_cast<int>(std::floor(ms / kHeldFrameMs + 1e-3)); }

// Cuts every frame into a small square: the picture is not what is checked here.
struct HeldSquareCutter final : PlayerCutting {
    std::optional<PlayerCutout> cutout(const PlayerCutRequest&, const QImage& frame) const override {
        if (frame.isNull()) return std::nullopt;
        PlayerCutout cut;
        cut.image = QImage(10, 10, QImage::Format_ARGB32);
        cut.image.fill(Qt::white);
        cut.rect = QRectF(100, 100, 10, 10);
        return cut;
    }
};

std::shared_ptr<PlayerMoveAnnotation> heldMoveCutAt(int64_t frameMs) {
    PlayerCutoutSource source;
    source.frameMs = frameMs;
    source.frameDurationMs = kHeldFrameMs;
    source.seedX = 105;
    source.seedY = 105;
    AnnotationCommon common{"00000000-0000-4000-8000-0000000000a1", "Move", "angle_0", Qt::yellow, 4, 1, frameMs,
                            frameMs + 1500};
    auto move = std::make_shared<PlayerMoveAnnotation>(common, std::vector<QPointF>{{105, 110}, {400, 300}}, 600, source);
    move->holdMs = 3000;
    return move;
}

// Drags the drawing's bar by `dx` points, grabbed at its middle.
void dragHeldBody(AnnotationTimelineStrip& strip, const Annotation& drawing, int dx) {
    AnnotationTimelineBody* body = strip.body();
    const AnnotationTimeMapping m = body->mapping();
    const double middle = (drawing.startTimeMs + drawing.endTimeMs) / 2.0;
    const QPoint from(AnnotationTimelineBody::kLabelWidth + static_cast<int>(m.x(middle)) + 1,
                      AnnotationTimelineBody::kRulerHeight + AnnotationTimelineBody::kRowHeight / 2);
    QTest::mousePress(body, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(body, from + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(body, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

TEST(AnnotationHoldOnFrame, AHeldMoveStopsOnItsOwnFrameAndIsDrawnWithItsCutout) {
    const auto clip = test::TestMedia::numberedClip(30, 6);
    AnnotationHoldRuntime::isProjectingToAudience = [] { return false; };
    struct Case {
        const char* name;
        int64_t cutFrameMs;
        int dragBy; // points along the timeline; 0: no drag
    };
    const Case cases[] = {
        // Grabbed anywhere in a frame and moved about half a second later.
        {"dragged", 1000, 61},
        // Frame 61 begins at 2033.3 ms and is named by its start rounded up; the player reads 2033.
        {"rounded up", 2034, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationManager manager{nullptr};
        const auto move = heldMoveCutAt(c.cutFrameMs);
        manager.setAnnotations({move});
        AnnotationTimelineStrip strip(manager);
        strip.resize(800, 210);
        strip.setSurface({"angle_0", std::nullopt});
        strip.setClip(6000, kHeldFrameMs);
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        if (c.dragBy != 0) {
            dragHeldBody(strip, *move, c.dragBy);
            ASSERT_GT(move->startTimeMs, c.cutFrameMs + 300);
        }
        const int64_t start = move->startTimeMs;
        // The start is where its frame begins, to the millisecond.
        const int frame = heldFrameOf(static_cast<double>(start) + 1);
        EXPECT_LE(std::abs(static_cast<double>(start) - frame * kHeldFrameMs), 1.0) << start;

        MediaPlayer player(MediaPlayer::Options{MediaPlayer::VideoOutput::discard, "null"});
        player.load(QString::fromStdString(clip.string()));
        ASSERT_TRUE(holdWaitFor([&] { return player.isLoaded(); }));
        AnnotationHoldRuntime runtime;
        runtime.cutter = std::make_shared<HeldSquareCutter>();
        runtime.configure(manager, AnnotationHoldTransport::overPlayer(player), {"angle_0", std::nullopt});
        player.seek(static_cast<double>(start - 700) / 1000);
        ASSERT_TRUE(holdWaitFor([&] { return std::abs(player.currentTime() * 1000 - (start - 700)) < 40; }));
        player.play();
        ASSERT_TRUE(holdWaitFor([&] { return runtime.hold.get() && runtime.hold.get()->hasLanded; }));
        QTest::qWait(150); // a few ticks on the landed frame

        ASSERT_TRUE(runtime.hold.get()) << "the hold ended on landing";
        EXPECT_EQ(runtime.hold.get()->frameMs, start);
        EXPECT_EQ(heldFrameOf(player.currentTime() * 1000), frame) << player.currentTime();
        const auto shown = manager.visibleAnnotations("angle_0", std::nullopt, manager.currentTimeMs());
        EXPECT_EQ(shown.size(), 1u) << "clock " << manager.currentTimeMs() << ", start " << start;
        // The held move asks for its cut-out and draws it once cut.
        HoldCutoutSource cutouts(runtime);
        EXPECT_TRUE(holdWaitFor([&] { return cutouts.cutout(*move, manager.currentTimeMs()) != nullptr; }, 10000));
        EXPECT_TRUE(runtime.hold.get()) << "the hold ended before its cut-out came";
        player.pause();
        runtime.reset();
    }
}

} // namespace
} // namespace vantorel
