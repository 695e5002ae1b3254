// Strokes, and strokes within a clip's shape, against the painter's: its hairlines exactly, wider
// pens but for the rounding of edge coverage, and the kept clips always those asked for.
#include "engines/annotation/raster/CoverageFill.h"
#include "engines/annotation/raster/Hairline.h"

#include <cmath>
#include <thread>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>
#include <gtest/gtest.h>

#include "CoverageTestSupport.h"

namespace vantorel {
namespace {

using testing::compare;
using testing::Difference;
using testing::ellipseIn;
using testing::fill;
using testing::picture;
using testing::rect;
using testing::stroke;

// The clip a rim is cut within is kept from one stroke to the next: a ring moved by a fraction of
// a pixel, turned or drawn through another transform must not be cut within the last one.
TEST(CoverageFill, ACutWithinARingNeverUsesTheRingBefore) {
    const QPen band(Qt::white, 14, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QPen cut(Qt::black, 8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const auto rims = [&](QPainter& p, bool ours) {
        const auto within = [&](const QPainterPath& ring, const QPen& pen, bool clear) {
            if (ours && strokeWithin(p, ring, pen, ring, clear)) return;
            p.save();
            p.setClipPath(ring, Qt::IntersectClip);
            if (clear) p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.strokePath(ring, pen);
            p.restore();
        };
        const QPainterPath first = ellipseIn({60, 60, 260, 120});
        within(first, band, false);
        within(first, cut, true);
        within(ellipseIn({60.3, 60.2, 259.4, 119.6}), cut, true); // a little smaller, in the same pixels
        p.translate(0.3, 40);
        within(first, cut, true); // the same ring, placed otherwise
    };
    const Difference d = compare(picture(rims, false), picture(rims, true));
    EXPECT_LE(d.worst, 24);
    EXPECT_LE(d.over3, 30);
}

// A kept clip is that of the very ring asked for, made from nothing kept: not that of a ring the
// painter's own comparison of paths takes for it (a hair off, beside a point far away), and the
// same when the ring comes back after another.
TEST(CoverageFill, AKeptClipIsAlwaysThatOfTheRingAskedFor) {
    const QPen cut(Qt::black, 8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QPainterPath ring = ellipseIn({60, 60, 260, 120});
    ring.moveTo(1e10, 0); // the painter compares elements to within a share of the path's size
    QPainterPath near = ring;
    near.translate(0.005, 0);
    const QPainterPath other = ellipseIn({80, 50, 200, 150});
    // The last of the rings cut within, on a thread of its own.
    const auto cutWithin = [&](const std::vector<QPainterPath>& rings) {
        QImage last;
        std::thread([&] {
            for (const QPainterPath& r : rings)
                last = picture([&](QPainter& p, bool) { EXPECT_TRUE(strokeWithin(p, r, cut, r, true)); }, true);
        }).join();
        return last;
    };
    EXPECT_TRUE(cutWithin({ring, near}) == cutWithin({near}));
    EXPECT_TRUE(cutWithin({near, ring}) == cutWithin({ring}));
    EXPECT_TRUE(cutWithin({ring, other, ring}) == cutWithin({ring}));
}

// A clip made once the kept ones fill their room takes the room of one that went: a ring with a
// hole, made there after clips lit all over, is clear in its hole as one made from nothing kept.
TEST(CoverageFill, AClipMadeInTheRoomOfOneThatWentIsWhole) {
    const QPen band(QColor(220, 40, 40), 30, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QPainterPath line;
    line.moveTo(20, 150);
    line.lineTo(380, 150);
    QPainterPath holed = rect({-10, -10, 420, 320}); // as big as the clips before it
    holed.addPath(ellipseIn({120, 90, 160, 120}));
    holed.setFillRule(Qt::OddEvenFill);
    const auto across = [&](bool fillRoomFirst) {
        QImage last;
        std::thread([&] {
            // More lit clips than the kept room holds, each another.
            for (int i = 0; fillRoomFirst && i < 60; ++i) {
                const QPainterPath everywhere = rect({-10.0 - i * 0.01, -10, 420, 320});
                picture([&](QPainter& p, bool) { EXPECT_TRUE(strokeWithin(p, everywhere, band, everywhere, false)); }, true);
            }
            last = picture([&](QPainter& p, bool) { EXPECT_TRUE(strokeWithin(p, line, band, holed, false)); }, true);
        }).join();
        return last;
    };
    EXPECT_TRUE(across(true) == across(false));
}

// Pens at most a pixel wide are the painter's hairlines, pixel for pixel: lines at every angle and
// sub-pixel place, their ends and caps, joins, closed shapes, curves, the colour's alpha and the
// painter's opacity, under a painter turned, mirrored and scaled.
TEST(CoverageFill, ThinPensAreThePaintersHairlines) {
    QPainterPath fan; // lines at every angle, starting and ending anywhere within a pixel
    for (int k = 0; k < 48; ++k) {
        const double angle = qDegreesToRadians(7.5 * k + 0.3), from = 12 + 0.37 * k, to = 110 + 0.61 * k;
        const QPointF centre(200.13 + 0.07 * k, 150.29 - 0.05 * k), along(std::cos(angle), std::sin(angle));
        fan.moveTo(centre + from * along);
        fan.lineTo(centre + to * along);
    }
    QPainterPath zigzag(QPointF(30.4, 250.3)); // sharp and shallow joins
    for (int k = 1; k < 9; ++k) zigzag.lineTo(30.4 + 41.3 * k, k % 2 ? 40.7 + 9.1 * k : 250.3 - 3.3 * k);
    QPainterPath closed(QPointF(60.2, 40.9)); // closed, and closed by a line back: no caps either way
    closed.lineTo(330.6, 80.1);
    closed.lineTo(120.3, 270.4);
    closed.closeSubpath();
    closed.addRect(QRectF(150.7, 100.2, 80.5, 60.3));
    closed.moveTo(250.5, 200.5);
    closed.lineTo(350.2, 230.8);
    closed.lineTo(300.9, 280.1);
    closed.lineTo(250.5, 200.5);
    QPainterPath curves(QPointF(20.3, 280.2));
    curves.cubicTo(60, 5, 340, 295, 380.6, 20.1);
    curves.addEllipse(QRectF(90.4, 60.7, 210.5, 150.2));
    curves.moveTo(40.8, 30.1);
    curves.quadTo(200, 300, 370.2, 35.6);
    QPainterPath straight(QPointF(20.5, 100.3)); // boxes of no height and no width
    straight.lineTo(380.7, 100.3);
    QPainterPath upright(QPointF(220.6, 10.2));
    upright.lineTo(220.6, 290.9);

    const QTransform halved = QTransform().translate(200, 150).rotate(23).scale(0.5, 0.5).translate(-200, -150);
    const QTransform mirrored = QTransform().translate(390, 10).scale(-0.9, 0.9);
    struct Case {
        const char* what;
        const QPainterPath& path;
        double width; // in the path's units
        Qt::PenCapStyle cap;
        QColor colour;
        double opacity;
        QTransform placement;
    };
    const QColor shine(255, 255, 255, 89), red(230, 30, 40, 200);
    const Case cases[] = {
        {"fan, flat ends", fan, 1, Qt::FlatCap, Qt::white, 1, {}},
        {"fan, square caps", fan, 0.6, Qt::SquareCap, red, 0.7, {}},
        {"fan, round caps", fan, 0.3, Qt::RoundCap, shine, 1, {}},
        {"fan at half size, turned", fan, 1.2, Qt::RoundCap, shine, 0.8, halved},
        {"zigzag", zigzag, 0.75, Qt::SquareCap, QColor(20, 200, 240, 120), 0.6, {}},
        {"zigzag mirrored", zigzag, 1, Qt::FlatCap, red, 1, mirrored},
        {"closed shapes", closed, 0.9, Qt::RoundCap, red, 1, {}},
        {"closed shapes at half size, turned", closed, 1.6, Qt::SquareCap, shine, 1, halved},
        {"curves", curves, 0.5, Qt::RoundCap, Qt::white, 0.9, {}},
        {"curves at half size, turned", curves, 2, Qt::FlatCap, red, 1, halved},
        {"curves mirrored", curves, 0.4, Qt::SquareCap, shine, 1, mirrored},
        {"level line", straight, 0.8, Qt::SquareCap, red, 1, {}},
        {"upright line", upright, 0.7, Qt::FlatCap, shine, 1, {}},
    };
    for (const Case& c : cases) {
        const QPen pen(c.colour, c.width, Qt::SolidLine, c.cap, Qt::MiterJoin);
        const auto draw = [&](QPainter& p, bool ours) {
            p.setTransform(c.placement);
            p.setOpacity(c.opacity);
            stroke(p, ours, c.path, pen);
        };
        const QImage painter = picture(draw, false);
        const Difference d = compare(painter, picture(draw, true));
        EXPECT_EQ(d.worst, 0) << c.what;
        ASSERT_NE(painter, picture([](QPainter&, bool) {}, false)) << c.what << " draws something";
        picture([&](QPainter& p, bool) {
            p.setTransform(c.placement);
            EXPECT_TRUE(strokeHairline(p, c.path, pen)) << c.what << " is drawn as a hairline";
        }, true);
    }
}

// Where the shape a stroke is drawn within covers the whole stroke, the stroke's pixels are the
// plain stroke's, bit for bit; a clearing stroke takes off what the same stroke in opaque black
// darkens, and leaves the picture clearer by its coverage.
TEST(CoverageFill, AStrokeWithinAShapeCoveringItIsThePlainStroke) {
    const QPainterPath everywhere = rect({-50, -50, 500, 400});
    const QPainterPath ring = ellipseIn({60.3, 70.6, 270, 120});
    struct Case {
        const char* what;
        QPen pen;
        QTransform placement;
    };
    const std::vector<Case> cases = {
        {"opaque band", QPen(Qt::white, 22, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), QTransform()},
        {"translucent band, turned", QPen(QColor(200, 40, 30, 150), 9, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin),
         QTransform().rotate(7).translate(3.4, -8.1)},
        {"thin rim at half size", QPen(QColor(20, 90, 230, 240), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
         QTransform().scale(0.5, 0.5).translate(150.2, 90.7)},
    };
    for (const Case& c : cases) {
        const auto draw = [&](bool within, bool clear) {
            return picture([&](QPainter& p, bool) {
                p.setTransform(c.placement);
                if (within) ASSERT_TRUE(strokeWithin(p, ring, c.pen, everywhere, clear));
                else strokeShape(p, ring, clear ? QPen(Qt::black, c.pen.widthF(), Qt::SolidLine, c.pen.capStyle(), c.pen.joinStyle()) : c.pen);
            }, true);
        };
        EXPECT_TRUE(draw(true, false) == draw(false, false)) << c.what;
        const QImage cleared = draw(true, true), darkened = draw(false, true);
        int differing = 0;
        for (int y = 0; y < cleared.height(); ++y)
            for (int x = 0; x < cleared.width(); ++x) {
                const QRgb a = cleared.pixel(x, y), b = darkened.pixel(x, y);
                differing += qRed(a) != qRed(b) || qGreen(a) != qGreen(b) || qBlue(a) != qBlue(b) || qAlpha(a) > qAlpha(b);
            }
        EXPECT_EQ(differing, 0) << c.what;
        EXPECT_FALSE(cleared == draw(false, false)) << c.what << " clears something";
    }
}

// A stroke within a shape puts down, with each processor's pixel loops, what one pixel at a time
// puts down: where the clip's edge crosses the stroke's cells and the stretches between them,
// at the ends of vectors (pictures of every width up to two vectors and more) and at the sides.
TEST(CoverageFill, AStrokeWithinAShapeIsTheSameWithEveryPixelLoop) {
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    struct Case {
        const char* what;
        QPen pen;
        bool clear;
        double degrees;
    };
    const std::vector<Case> cases = {
        {"wide opaque band", QPen(Qt::white, 9, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), false, 0},
        {"translucent band, turned", QPen(QColor(200, 40, 30, 150), 5.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), false, 23},
        {"cut, turned", QPen(Qt::black, 4.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), true, -11},
        {"thin cut", QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), true, 0},
    };
    for (const Case& c : cases)
        for (const int width : {3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 70}) {
            const auto draw = [&](PixelLoops loops) {
                usePixelLoops(loops);
                QImage image(width, 23, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < width; ++x) image.setPixel(x, y, qPremultiply(qRgba(x * 37, y * 53, 200, (x * 29 + y * 71) % 256)));
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(width / 2.0, 11.3);
                painter.rotate(c.degrees);
                const QPainterPath ring = ellipseIn({-0.45 * width - 2.3, -7.6, 0.9 * width + 4.1, 15.2});
                EXPECT_TRUE(strokeWithin(painter, ring, c.pen, ring, c.clear));
                return image;
            };
            const QImage reference = draw(PixelLoops::scalar);
            EXPECT_TRUE(draw(PixelLoops::sse2) == reference) << c.what << ", SSE2, " << width << " wide";
            EXPECT_TRUE(draw(PixelLoops::widest) == reference) << c.what << ", widest, " << width << " wide";
        }
}

} // namespace
} // namespace vantorel
