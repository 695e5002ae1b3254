/*
 * Checks where a tooltip is placed and when it appears and goes away. Placement is a plain
 * function of the control's rectangle, the tooltip's size and the screens. The presenter tests
 * follow an owner from show() through a pending dwell to a visible panel, moving a manual clock
 * instead of waiting. How long ago a tooltip was last up decides whether the next one waits, so
 * some tests let extra time pass first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "ui/TooltipPresenter.h"
#include "ManualUiClock.h"

namespace vantorel {
namespace {

const TooltipScreen kScreen{QRectF(0, 0, 1000, 800), QRectF(0, 30, 1000, 770)}; // a 30-point top bar

// The tooltip sits 6 points from the control and 8 inside the usable area. In the middle, x is 430
// - 50 = 380 and y is 320 + 6 = 326. Near the bottom, 796 + 20 would pass 800, so it goes above at
// 770 - 6 - 20 = 744. At the right edge x is held at 1000 - 8 - 100 = 892, and under the bar y is
// held at 30 + 8 = 38.
TEST(TooltipPlacement, CentredBelowThenKeptInsideTheUsableArea) {
    const QSizeF size(100, 20);
    struct Case {
        const char* name;
        QRectF anchor;
        QPointF origin;
    } cases[] = {
        {"middle", QRectF(400, 300, 60, 20), QPointF(380, 326)},
        {"near the bottom goes above", QRectF(400, 770, 60, 20), QPointF(380, 744)},
        {"near the left edge", QRectF(0, 300, 20, 20), QPointF(8, 326)},
        {"near the right edge", QRectF(980, 300, 20, 20), QPointF(892, 326)},
        {"under the top bar", QRectF(400, 0, 60, 10), QPointF(380, 38)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tooltipOrigin(c.anchor, size, {kScreen}, kScreen), c.origin);
    }
    // Wider than the usable area: starts 8 points from its left edge.
    EXPECT_EQ(tooltipOrigin(QRectF(400, 300, 60, 20), QSizeF(1200, 20), {kScreen}, kScreen).x(), 8);
    // Clamping that would cover the control moves the tooltip above it.
    const QPointF tall = tooltipOrigin(QRectF(400, 600, 60, 20), QSizeF(100, 300), {kScreen}, kScreen);
    // Below the control it would reach 626 + 300 = 926. Pushed up to fit, it would start near 492
    // and lie across the control at 600 to 620.
    EXPECT_FALSE(QRectF(tall, QSizeF(100, 300)).intersects(QRectF(400, 600, 60, 20)));
    // No screen at all: only centring and the overlap rule.
    EXPECT_EQ(tooltipOrigin(QRectF(400, 300, 60, 20), size, {}, std::nullopt), QPointF(380, 326));
}

// The presenter keeps the clock's address, so the clock is declared first and destroyed last.
// `built` counts how often the content is really made.
struct PresenterFixture {
    test::ManualUiClock clock;
    TooltipPresenter presenter{&clock};
    QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    int built = 0;
    TooltipPresenter::ContentBuilder content() {
        return [this] {
            ++built;
            return new QLabel("Tip");
        };
    }
    const QRectF anchor{100, 100, 40, 20};
};

TEST(TooltipPresenter, ShowsAfterTheDwellAndNotWhenLeftEarlier) {
    PresenterFixture f;
    f.presenter.show(f.a, f.content(), f.anchor);
    f.clock.advance(0.3);
    f.presenter.hide(f.a);
    f.clock.advance(1.0);
    EXPECT_EQ(f.presenter.shownOwner(), std::nullopt);
    EXPECT_FALSE(f.presenter.monitorsInstalled());

    // Lets any quiet time from the first round run out, so the second show() has to wait the full
    // dwell.
    f.clock.advance(2.0);
    f.presenter.show(f.a, f.content(), f.anchor);
    // The two steps bracket the dwell: nothing at 0.34 s, shown by 0.36 s.
    f.clock.advance(0.34);
    EXPECT_EQ(f.presenter.shownOwner(), std::nullopt);
    f.clock.advance(0.02);
    EXPECT_EQ(f.presenter.shownOwner(), f.a);
    EXPECT_TRUE(f.presenter.panel()->isVisible());
    EXPECT_GE(f.presenter.panel()->width(), 24);
    EXPECT_GE(f.presenter.panel()->height(), 18);
    // The panel must not become the active window, or hovering would take the keyboard focus from
    // the user's window.
    EXPECT_FALSE(f.presenter.panel()->isActiveWindow());
}

TEST(TooltipPresenter, NeighboursSwitchAtOnceUntilASecondOfQuiet) {
    PresenterFixture f;
    f.presenter.show(f.a, f.content(), f.anchor);
    f.clock.advance(0.4);
    f.presenter.hide(f.a); // leaving the first control, entering the second
    // The clock does not move between hide() and show(), so the second tooltip can only have
    // skipped the dwell.
    f.presenter.show(f.b, f.content(), f.anchor.translated(50, 0));
    EXPECT_EQ(f.presenter.shownOwner(), f.b);

    f.presenter.hide(f.b);
    // Exactly one second is enough to end the quick switching.
    f.clock.advance(1.0);
    f.presenter.show(f.a, f.content(), f.anchor);
    EXPECT_EQ(f.presenter.shownOwner(), std::nullopt) << "the dwell applies again";
    EXPECT_EQ(f.presenter.pendingOwner(), f.a);
}

TEST(TooltipPresenter, ShowingTheShownOwnerAgainRebuildsNothing) {
    PresenterFixture f;
    f.presenter.show(f.a, f.content(), f.anchor);
    f.clock.advance(0.4);
    const QPoint at = f.presenter.panel()->pos();
    // The new anchor is ignored while the same owner is showing, so repeated hover events cannot
    // make the tooltip jump or flicker.
    f.presenter.show(f.a, f.content(), f.anchor.translated(300, 300));
    EXPECT_EQ(f.built, 1);
    EXPECT_EQ(f.presenter.panel()->pos(), at);
}

TEST(TooltipPresenter, AClickOrAWindowMoveTakesItDown) {
    PresenterFixture f;
    // The presenter is never handed this window, so it has to notice moves and resizes of windows
    // it was not told about.
    QWidget window;
    window.resize(200, 200);
    window.show();
    f.presenter.show(f.a, f.content(), f.anchor);
    f.clock.advance(0.4);
    ASSERT_EQ(f.presenter.shownOwner(), f.a);
    window.move(window.pos() + QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.presenter.shownOwner(), std::nullopt);

    // Without this pause `b` would appear at once and there would be no pending tooltip to cancel.
    f.clock.advance(2.0);
    f.presenter.show(f.b, f.content(), f.anchor);
    window.resize(300, 300); // cancels a pending tooltip too
    QCoreApplication::processEvents();
    EXPECT_EQ(f.presenter.pendingOwner(), std::nullopt);
    // Running well past the dwell shows that the timer is really cancelled, not just that the
    // pending owner was cleared.
    f.clock.advance(1.0);
    EXPECT_EQ(f.presenter.shownOwner(), std::nullopt);
}

} // namespace
} // namespace vantorel
