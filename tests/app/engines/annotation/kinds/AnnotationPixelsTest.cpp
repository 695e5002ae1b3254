// What drawings put on the picture, checked pixel by pixel on small offscreen images.
#include "../base/AnnotationTestSupport.h"

#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "support/Uuid.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using testing::alphaAt;
using testing::canvas;
using testing::common;
using testing::drawn;

constexpr double kPi = std::numbers::pi;

// The angle is in radians. As y grows downwards in a picture, a growing angle turns clockwise on
// screen.
QPointF along(QPointF from, double angle, double length) { return from + length * QPointF(std::cos(angle), std::sin(angle)); }

TEST(AnnotationPixels, ArrowHeadHasTwelveLongArmsAtThirtyDegreesAndStaysSolidOnADashedShaft) {
    ArrowAnnotation arrow(common(Qt::red, 4), {20, 100}, {220, 100}, EndCapStyle::rounded);
    arrow.strokeStyle = AnnotationStrokeStyle::dashed;
    const QImage image = drawn(arrow);

    // Arms leave the tip backwards, 30° either side of the shaft.
    for (const double side : {-1.0, 1.0}) {
        // The shaft points right, so backwards is 180° and the arms lie at 150° and 210°. At 6
        // along the 210° arm the point is (214.8, 97), three above the shaft; the other arm
        // mirrors it below.
        const double angle = kPi + side * kPi / 6;
        for (const double d : {3.0, 6.0, 9.0, 11.0}) {
            const QPointF p = along({220, 100}, angle, d);
            EXPECT_GT(alphaAt(image, p.x(), p.y()), 200) << "arm " << side << " at " << d;
        }
        // The stroke is 4 wide, so its round end adds 2 to the arm's 12. The further 2.5 clears
        // the antialiased edge.
        const QPointF beyond = along({220, 100}, angle, 12 + 2 + 2.5); // past the arm's round end
        EXPECT_EQ(alphaAt(image, beyond.x(), beyond.y()), 0) << "arm " << side << " is 12 long";
    }
    // The shaft's first dash is 10 long with round ends 2 deep, then a 7.2 gap; off the solid
    // white highlight down the middle the gap is empty.
    EXPECT_GT(alphaAt(image, 25, 98.5), 200);
    // The first dash runs from 20 to 30 and its round end to 32. The next starts at 37.2, its
    // round end at 35.2. Only 32 to 35.2 is empty, and pixel 33 lies inside it.
    EXPECT_EQ(alphaAt(image, 33.6, 98.5), 0);
    EXPECT_GT(alphaAt(image, 42, 98.5), 200);
    // The same x on the shaft's middle line is painted, because the highlight is not dashed. That
    // is why the checks above read at 98.5.
    EXPECT_GT(alphaAt(image, 33.6, 100), 0);
}

TEST(AnnotationPixels, FamilyDashesFollowTheWidthWithALowerBoundOfTwo) {
    struct Case {
        double width, on, off;
    };
    // A dash is 2.5 widths and a gap 1.8 widths, neither below 2. Width 4 gives 10 and 7.2, while
    // width 0.5 would give 1.25 and 0.9 and so gets 2 and 2. At 1.2 both are just above the bound.
    for (const Case c : {Case{4, 10, 7.2}, Case{0.5, 2, 2}, Case{10, 25, 18}, Case{1.2, 3, 2.16}}) {
        EXPECT_DOUBLE_EQ(FamilyStroke::dashOn(c.width), c.on) << c.width;
        EXPECT_DOUBLE_EQ(FamilyStroke::dashOff(c.width), c.off) << c.width;
        // Qt counts dashes in pen widths: the pen's pattern times its width is the drawn length.
        const QPen pen = FamilyStroke::forStyle(AnnotationStrokeStyle::dashed, Qt::red, c.width);
        // Stops here on any other size, as the next lines index both entries.
        ASSERT_EQ(pen.dashPattern().size(), 2);
        EXPECT_NEAR(pen.dashPattern()[0] * c.width, c.on, 1e-9);
        EXPECT_NEAR(pen.dashPattern()[1] * c.width, c.off, 1e-9);
        // Qt measures a miter from the join point in pen widths, so the pen holds half of
        // kMiterLimit. Passing the constant unhalved would let sharp corners reach twice as far.
        EXPECT_DOUBLE_EQ(pen.miterLimit() * 2, FamilyStroke::kMiterLimit);
    }
    // A flat cap stops exactly at the end point, so a shaded stroke gains no length from its
    // width.
    EXPECT_EQ(FamilyStroke::forStyle(AnnotationStrokeStyle::shaded, Qt::red, 4).capStyle(), Qt::FlatCap);
    EXPECT_EQ(FamilyStroke::forStyle(AnnotationStrokeStyle::shaded, Qt::red, 4).joinStyle(), Qt::MiterJoin);
}

// polyline must give the same path as Qt's own lineTo, including which points that skips: one
// equal to the point before it within Qt's tolerance, and one that is not finite or is too large.
TEST(AnnotationPixels, PolylinesAreThePathsLineToMakesWhateverThePoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<QPointF>> cases = {
        {{10, 10}, {60, 20}, {110, 90}, {40, 150}, {20, 60}, {90, 30}},
        {{10, 10}, {60, 20}, {60, 20}, {40, 150}, {20, 60}, {90, 30}},            // a point on the one before
        {{10, 10}, {60, 20}, {60 + 1e-13, 20}, {40, 150}, {20, 60}, {90, 30}},    // as good as on it
        {{10, 10}, {60, 20}, {nan, 50}, {40, 150}, {20, 60}, {90, 30}},           // unusable
        {{10, 10}, {60, 20}, {1e130, 50}, {40, 150}, {20, 60}, {90, 30}},
        {{nan, 10}, {60, 20}, {110, 90}, {40, 150}, {20, 60}, {90, 30}},
        {{10, 10}, {150, 20}, {80, 140}},                                         // few
        {{10, 10}, {150, 20}, {80, 140}, {10, 10}},
        {{10, 10}, {150, 20}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const std::vector<QPointF>& points = cases[c];
        // The first point goes through the constructor, which does not refuse NaN as lineTo does.
        // That is why a case beginning with NaN has NaN in its path.
        QPainterPath expected(points.front());
        for (size_t i = 1; i < points.size(); ++i) expected.lineTo(points[i]);
        const QPainterPath path = FamilyStroke::polyline(points);
        // Must hold before the loop, which uses one index for both paths.
        ASSERT_EQ(path.elementCount(), expected.elementCount()) << c;
        for (int i = 0; i < path.elementCount(); ++i) {
            EXPECT_EQ(path.elementAt(i).type, expected.elementAt(i).type) << c << " " << i;
            // Bits are compared because NaN never equals itself, so an ordinary comparison would
            // fail in the case that starts with NaN. It also allows no rounding difference between
            // the two paths.
            EXPECT_EQ(std::bit_cast<uint64_t>(path.elementAt(i).x), std::bit_cast<uint64_t>(expected.elementAt(i).x)) << c << " " << i;
            EXPECT_EQ(std::bit_cast<uint64_t>(path.elementAt(i).y), std::bit_cast<uint64_t>(expected.elementAt(i).y)) << c << " " << i;
        }
        const QRectF bounds = path.controlPointRect(), expectedBounds = expected.controlPointRect();
        EXPECT_EQ(std::memcmp(&bounds, &expectedBounds, sizeof(QRectF)), 0) << c; // NaN where a point is
    }
}

TEST(AnnotationPixels, ShadedClosedShapesFillAtThirtyFivePercentOfTheirOpacityWithoutOutline) {
    CircleAnnotation circle(common(Qt::red, 6, 0.8), QPointF(150, 150), 80);
    circle.strokeStyle = AnnotationStrokeStyle::shaded;
    const QImage image = drawn(circle);
    // The fill takes 0.35 of the drawing's 0.8 opacity, which is 0.28, or an alpha of about 71.
    EXPECT_NEAR(alphaAt(image, 150, 150), 0.28 * 255, 2);
    // The rim's top is at y = 70. A 6 wide outline would cover 67 to 73, so these two rows, one on
    // either side of the rim, would both show it.
    EXPECT_NEAR(alphaAt(image, 150, 72), 0.28 * 255, 2); // just inside the rim: no darker outline
    EXPECT_EQ(alphaAt(image, 150, 68), 0);               // where an outline would reach outside

    // The corners are given from top right to bottom left, so this also checks that cornersFrom
    // takes them in that order. The shape must fill 100 to 300 across and 50 to 200 down.
    RectangleAnnotation rectangle(common(Qt::red, 6, 1), RectangleAnnotation::cornersFrom({300, 50}, {100, 200}));
    rectangle.strokeStyle = AnnotationStrokeStyle::shaded;
    const QImage rect = drawn(rectangle);
    EXPECT_NEAR(alphaAt(rect, 200, 120), 0.35 * 255, 2);
    // Two above the top edge at 50, where a 6 wide outline would reach up to 47.
    EXPECT_EQ(alphaAt(rect, 200, 48), 0);
}

TEST(AnnotationPixels, RulerTicksEveryFiftyUnitsLongEveryFifth) {
    RulerAnnotation ruler(common(Qt::blue, 2), {100, 100}, {220, 100});
    const QImage image = drawn(ruler);
    // Ticks stand at x = 100, 150 and 200. A long one reaches from 92 to 108, so y = 93 tells long
    // from short, while y = 97 hits both and still misses the ruler's own line at 99 to 101.
    EXPECT_GT(alphaAt(image, 100, 93), 100);  // tick 0, long (8 each side)
    EXPECT_EQ(alphaAt(image, 150, 93), 0);    // tick at 50, short
    EXPECT_GT(alphaAt(image, 150, 97), 100);
    EXPECT_GT(alphaAt(image, 200, 97), 100);  // tick at 100
    // Only multiples of 50 get a tick, so the end at 120 has none and the last one is at 100.
    EXPECT_EQ(alphaAt(image, 219.5, 97), 0);  // none at the end of a 120-long ruler
    EXPECT_EQ(alphaAt(image, 175, 97), 0);
}

TEST(AnnotationPixels, SpotlightDimsOnlyOutsideItsCircleAndTwoDimTwice) {
    // The picture starts opaque white, so a dimmed pixel's red value shows directly how much light
    // is left. The drawings go onto one image in turn, each dimming what the earlier ones left.
    const auto render = [](std::vector<const Annotation*> drawings) {
        QImage image = canvas(400, 300, Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawingFrame frame{1000, Date::now(), true, std::nullopt, {}};
        for (const Annotation* d : drawings) PlaylistDrawingBurnIn::draw(*d, painter, frame, nullptr, nullptr, {400, 300});
        return image;
    };
    SpotlightAnnotation left(common(Qt::green, 2, 0.7), {100, 150}, 50);
    SpotlightAnnotation right(common(Qt::green, 2, 0.7), {300, 150}, 50);
    const QImage one = render({&left});
    EXPECT_EQ(qRed(one.pixel(100, 150)), 255);
    // This point is more than 50 from both centres. At opacity 0.7 there remains 0.3 of 255, about
    // 77.
    EXPECT_NEAR(qRed(one.pixel(200, 30)), 0.3 * 255, 2);
    const QImage two = render({&left, &right});
    // The second dimming takes 0.7 of what is left: 0.3 × 0.3 = 0.09, about 23 of 255.
    EXPECT_NEAR(qRed(two.pixel(200, 30)), 0.09 * 255, 2); // dimmed 0.91 in all
    EXPECT_NEAR(qRed(two.pixel(100, 150)), 0.3 * 255, 2); // each circle is dimmed by the other
}

// Two tests below go through this list, so a kind that is not added here goes unchecked by them.
// Positions must stay within 400 × 300, the size of the canvas the visibility test draws on.
std::vector<std::unique_ptr<Annotation>> oneOfEachKind() {
    std::vector<std::unique_ptr<Annotation>> all;
    all.push_back(std::make_unique<ArrowAnnotation>(common(), QPointF(20, 20), QPointF(200, 120), EndCapStyle::rounded));
    all.push_back(std::make_unique<CircleAnnotation>(common(), QPointF(100, 100), 40));
    all.push_back(std::make_unique<RectangleAnnotation>(common(), RectangleAnnotation::cornersFrom({30, 30}, {200, 150})));
    all.push_back(std::make_unique<CurveAnnotation>(common(), QPointF(20, 200), QPointF(300, 200), QPointF(160, 50),
                                                    std::nullopt, true, true));
    all.push_back(std::make_unique<FreehandAnnotation>(common(), std::vector<QPointF>{{10, 10}, {50, 80}, {120, 40}}));
    all.push_back(std::make_unique<PolygonAnnotation>(common(), std::vector<QPointF>{{50, 50}, {250, 60}, {150, 250}}, true, 0.2));
    all.push_back(std::make_unique<GridAnnotation>(common(), RectangleAnnotation::cornersFrom({40, 40}, {240, 240}),
                                                   GridAnnotation::GridType::grid3x3));
    all.push_back(std::make_unique<TextAnnotation>(common(), QPointF(40, 40), "Box out", 24));
    all.push_back(std::make_unique<HighlightAnnotation>(common(), QPointF(200, 200), 60));
    all.push_back(std::make_unique<RulerAnnotation>(common(), QPointF(20, 250), QPointF(300, 250)));
    all.push_back(std::make_unique<LineOfSightAnnotation>(common(), QPointF(50, 150), QPointF(300, 150), 1.2));
    all.push_back(std::make_unique<SpotlightAnnotation>(common(), QPointF(200, 150), 60));
    all.push_back(std::make_unique<MagnifierAnnotation>(common(), QPointF(200, 150), 60, 2));
    all.push_back(std::make_unique<PlayerIconAnnotation>(common(), RectangleAnnotation::cornersFrom({100, 100}, {250, 160}),
                                                         "23", FloorMarkerShape::ring, FloorMarkerSpin::slow));
    all.push_back(std::make_unique<PlayerLinkAnnotation>(
        common(), std::vector<PlayerLinkAnnotation::LinkNode>{{{60, 200}, "1"}, {{300, 200}, "2"}, {{180, 80}, ""}}, 80,
        true, 0.3, FloorMarkerShape::hexagon, FloorMarkerSpin::off));
    all.push_back(std::make_unique<PlayerMoveAnnotation>(common(), std::vector<QPointF>{{50, 250}, {150, 150}, {300, 200}},
                                                         1500, std::nullopt));
    return all;
}

TEST(AnnotationPixels, EveryKindDrawsWhenVisibleAndNothingAtAllWhenHidden) {
    // The picture the lens source is made from, for drawings that show part of the frame. It is
    // declared before the lens and so outlives it.
    const QImage frameImage = canvas(1920, 1080, Qt::darkGreen);
    const FrameImageLensSource lens(frameImage);
    for (auto& drawing : oneOfEachKind()) {
        // Captures the drawing by reference, so the second call sees isVisible changed. Each call
        // starts on a new clear canvas; otherwise paint from the visible render would fail the
        // hidden check.
        const auto render = [&] {
            QImage image = canvas();
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            DrawingFrame frame{5000, Date::now(), true, std::nullopt, {}};
            PlaylistDrawingBurnIn::draw(*drawing, painter, frame, nullptr, &lens, {400, 300});
            return image;
        };
        EXPECT_FALSE(testing::isEmpty(render())) << typeName(drawing->kind());
        drawing->isVisible = false;
        EXPECT_TRUE(testing::isEmpty(render())) << typeName(drawing->kind());
    }
}

TEST(AnnotationPixels, KeyframeOpacityAndPositionMoveTheWholeDrawing) {
    RectangleAnnotation box(common(Qt::red, 4, 1), RectangleAnnotation::cornersFrom({50, 50}, {150, 150}));
    box.strokeStyle = AnnotationStrokeStyle::shaded;
    const auto render = [&](bool animate) {
        QImage image = canvas();
        QPainter painter(&image);
        DrawingFrame frame{1000, Date::now(), animate, std::nullopt, {}};
        PlaylistDrawingBurnIn::draw(box, painter, frame, nullptr, nullptr, {400, 300});
        return image;
    };
    // Measured, not computed, so the checks below depend only on what the keyframe changes and not
    // on the fill's own strength.
    const int full = alphaAt(render(true), 100, 100);

    // The keyframe lies at the frame's own time, and its position is the box's centre, so nothing
    // moves and only the opacity is halved. With a full alpha of about 89 the expected value is
    // 44.5, hence the division by 2.0.
    box.keyframes = {Keyframe{newUuidString(), 1000, {QPointF(100, 100), 1, 0, 0.5, std::nullopt}}};
    EXPECT_NEAR(alphaAt(render(true), 100, 100), full / 2.0, 2);
    EXPECT_EQ(alphaAt(render(false), 100, 100), full); // animation off: keyframes ignored

    // Position places the centre: going from 100 to 200 shifts the box by 100, from 50–150 to
    // 150–250. So x = 60 is now clear, and 160 and 245 lie just inside the new edges. Opacity is
    // back at 1, so the alpha must be full again.
    box.keyframes.front().properties = {QPointF(200, 100), 1, 0, 1, std::nullopt};
    const QImage moved = render(true);
    EXPECT_EQ(alphaAt(moved, 60, 100), 0);
    EXPECT_EQ(alphaAt(moved, 160, 100), full);
    EXPECT_EQ(alphaAt(moved, 245, 100), full);
}

TEST(AnnotationPixels, RendersAtFullAndHalfSizeAgreeAfterScaling) {
    const auto render = [](int width, int height) {
        QImage image = canvas(width, height, Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Both sizes use the same 1920 × 1080 drawing coordinates, so only the number of pixels
        // differs between the renders.
        painter.scale(width / 1920.0, height / 1080.0);
        // A fixed date, unlike the current time used above, so the two renders cannot differ
        // because time passed between them.
        DrawingFrame frame{5000, Date::fromReferenceSeconds(1000), true, std::nullopt, {}};
        for (auto& drawing : oneOfEachKind()) {
            if (drawing->kind() == AnnotationKind::text) continue; // text is checked on its own below
            // Undone after each drawing. Without it the spreading scale would multiply from one
            // drawing to the next and push the later ones off the picture.
            painter.save();
            // Takes the fixtures' 400 × 300 area to 1600 × 1050, still inside the drawing space.
            painter.scale(4, 3.5); // spread the small fixtures over the picture
            PlaylistDrawingBurnIn::draw(*drawing, painter, frame, nullptr, nullptr, {double(width), double(height)});
            painter.restore();
        }
        return image;
    };
    const QImage full = render(1920, 1080).scaled(960, 540, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage half = render(960, 540);
    double total = 0;
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 960; ++x) {
            const QRgb a = full.pixel(x, y), b = half.pixel(x, y);
            // Differences are added without sign, so a pixel too bright in one place cannot make
            // up for one too dark in another.
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // Dividing by pixels and by three channels gives the mean difference per channel on a scale of
    // 255. A drawing misplaced or scaled wrongly at one size raises it over its whole area, not
    // just along its edges.
    EXPECT_LT(total / (960.0 * 540 * 3), 6.0); // antialiasing differs only at the edges
}

TEST(AnnotationPixels, CaptionsMeasureTheSameAtEverySize) {
    TextAnnotation caption(common(Qt::white, 0, 0.5), {20, 20}, "Help side\nrotate", 24);
    const QSizeF size = caption.measuredSize();
    // One line of size 24 would not be expected to exceed 36, so this shows that the line break
    // counts in the height.
    EXPECT_GT(size.height(), 24 * 1.5); // two lines, one box
    // A single run of letters has no space to wrap at, yet the width must still stay within 800.
    caption.text = std::string(200, 'w');
    EXPECT_LE(caption.measuredSize().width(), 800.0);
    caption.text.clear();
    const QImage empty = drawn(caption);
    // A caption with its text cleared still paints a box, from 12 to 28 both ways, so it stays
    // visible. Pixel 20 is inside, and pixel 10, checked next, is outside.
    EXPECT_NEAR(alphaAt(empty, 20, 20), 0.3 * 255, 2);
    EXPECT_EQ(alphaAt(empty, 10, 20), 0); // box still 16 × 16 from position − 8
}

} // namespace
} // namespace vantorel
