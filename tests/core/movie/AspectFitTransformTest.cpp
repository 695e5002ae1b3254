/*
 * Pins the matrices that aspectFitTransform returns for landscape, portrait and empty tracks,
 * given the track's own transform, its size and the target size.
 */
#include <gtest/gtest.h>

#include "movie/AffineTransform.h"

using namespace vantorel;

namespace {

void expectNear(const AffineTransform& actual, const AffineTransform& expected) {
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.c, expected.c, 1e-9);
    EXPECT_NEAR(actual.d, expected.d, 1e-9);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-9);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-9);
}

} // namespace

TEST(AspectFitTransform, FitsAndCentresWithOneScale) {
    expectNear(aspectFitTransform({}, {1920, 1080}, {1920, 1080}), AffineTransform{});
    // The tighter side sets the scale, 1280 / 1920 = 2/3. The height becomes 720, and half of the
    // spare 560 is 280.
    expectNear(aspectFitTransform({}, {1920, 1080}, {1280, 1280}), AffineTransform{2.0 / 3, 0, 0, 2.0 / 3, 0, 280});
}

TEST(AspectFitTransform, TurnsAPortraitTrackUprightFirst) {
    // A quarter turn as recorded by a phone held upright: (x, y) -> (1080 - y, x).
    const AffineTransform quarterTurn{0, 1, -1, 0, 1080, 0};
    const AffineTransform fitted = aspectFitTransform(quarterTurn, {1920, 1080}, {1920, 1080});
    // Turned, the picture is 1080 by 1920, so the scale is 1080 / 1920 = 0.5625. The x offset is
    // the turn's own 1080 scaled to 607.5 plus the margin (1920 - 607.5) / 2 = 656.25.
    expectNear(fitted, AffineTransform{0, 0.5625, -0.5625, 0, 607.5 + 656.25, 0});
    // The frame's corners land inside the centred 607.5 × 1080 band.
    const auto map = [&](double x, double y) {
        return std::pair{fitted.a * x + fitted.c * y + fitted.tx, fitted.b * x + fitted.d * y + fitted.ty};
    };
    EXPECT_NEAR(map(0, 1080).first, 656.25, 1e-9);
    EXPECT_NEAR(map(1920, 0).second, 1080, 1e-9);
}

TEST(AspectFitTransform, AnEmptyTrackKeepsItsTransform) {
    const AffineTransform preferred{1, 0, 0, 1, 5, 6};
    // A zero side gives no ratio to scale by, so the transform must come back exactly.
    EXPECT_EQ(aspectFitTransform(preferred, {0, 1080}, {1920, 1080}), preferred);
    EXPECT_EQ(aspectFitTransform(preferred, {1920, 0}, {1920, 1080}), preferred);
}
