// The drawings' own fills and strokes against the painter's, pixel by pixel: the same picture but
// for the rounding of edge coverage, and exactly the painter's where it is left to the painter.
#include "engines/annotation/CoverageFill.h"
#include "engines/annotation/FlatOutlines.h"
#include "engines/annotation/Hairline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QtMath>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

struct Difference {
    int worst = 0;
    int over3 = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int c = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.worst = std::max(d.worst, c);
            if (c > 3) ++d.over3;
        }
    return d;
}

using Draw = std::function<void(QPainter&, bool ours)>;

QImage picture(const Draw& draw, bool ours) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(70, 110, 60, 160)); // half transparent: blending onto what is there shows
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, ours);
    return image;
}

void stroke(QPainter& p, bool ours, const QPainterPath& path, const QPen& pen) {
    ours ? strokeShape(p, path, pen) : p.strokePath(path, pen);
}
void fill(QPainter& p, bool ours, const QPainterPath& path, const QColor& colour) {
    ours ? fillShape(p, path, colour) : p.fillPath(path, colour);
}

QPainterPath rect(QRectF r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}

QPainterPath ellipseIn(QRectF r) {
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

TEST(CoverageFill, ShapesLookAsThePainterDrawsThemBarEdgeRounding) {
    const QPen round(QColor(220, 40, 40, 230), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen flat(QColor(255, 255, 255, 90), 9, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QPainterPath twoSquares = rect({60, 40, 200, 200});
    twoSquares.addRect(QRectF(120, 100, 200, 170)); // overlapping, drawn the same way round
    QPainterPath curve(QPointF(-30, 250));
    curve.cubicTo(100, -80, 260, 420, 430, 60); // leaves the picture on both sides
    const QPainterPath ellipse = ellipseIn({150, -60, 120, 420}); // past the top and bottom

    const std::vector<std::pair<std::string, Draw>> cases = {
        {"turned and grown rectangle",
         [&](QPainter& p, bool ours) {
             p.translate(200, 150);
             p.rotate(12);
             p.scale(1.15, 1.15);
             p.translate(-200, -150);
             stroke(p, ours, rect({90, 60, 220, 180}), round);
         }},
        {"upright rectangle at half size", [&](QPainter& p, bool ours) {
             p.scale(0.5, 0.5);
             stroke(p, ours, rect({100, 80, 600, 400}), flat);
         }},
        {"tall ellipse at the painter's opacity", [&](QPainter& p, bool ours) {
             p.setOpacity(0.55);
             fill(p, ours, ellipse, QColor(30, 200, 90, 180));
         }},
        {"curve leaving the picture", [&](QPainter& p, bool ours) { stroke(p, ours, curve, round); }},
        {"overlap, odd-even leaves a hole", [&](QPainter& p, bool ours) { fill(p, ours, twoSquares, QColor(240, 200, 0)); }},
        {"overlap, winding fills it", [&](QPainter& p, bool ours) {
             QPainterPath winding = twoSquares;
             winding.setFillRule(Qt::WindingFill);
             fill(p, ours, winding, QColor(240, 200, 0, 200));
         }},
        {"dashed ring within the picture", [&](QPainter& p, bool ours) {
             QPen dashed(QColor(200, 50, 50), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
             dashed.setDashPattern({5, 3});
             dashed.setDashOffset(1.3);
             p.rotate(4);
             stroke(p, ours, ellipseIn({80, 60, 260, 110}), dashed);
         }},
        {"wide band within a ring", [&](QPainter& p, bool ours) {
             const QPainterPath ring = ellipseIn({60, 80, 280, 110});
             const QPen band(Qt::white, 22, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
             if (ours && strokeWithin(p, ring, band, ring, false)) return;
             p.setClipPath(ring, Qt::IntersectClip);
             p.strokePath(ring, band);
         }},
        {"clearing within a turned ring", [&](QPainter& p, bool ours) {
             p.rotate(6);
             const QPainterPath ring = ellipseIn({60, 60, 280, 110});
             const QPen cut(Qt::black, 12, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
             if (ours && strokeWithin(p, ring, cut, ring, true)) return;
             p.setClipPath(ring, Qt::IntersectClip);
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             p.strokePath(ring, cut);
         }},
        {"fading beam, turned, at the painter's opacity", [&](QPainter& p, bool ours) {
             p.rotate(-8);
             p.setOpacity(0.7);
             QLinearGradient shade(QPointF(200, 0), QPointF(200, 260));
             shade.setColorAt(0, QColor(250, 200, 20, 0));
             shade.setColorAt(0.5, QColor(250, 200, 20, 80));
             shade.setColorAt(1, QColor(250, 200, 20, 130));
             QPainterPath beam(QPointF(170, 0));
             beam.lineTo(230, 0);
             beam.lineTo(300, 260);
             beam.lineTo(100, 260);
             beam.closeSubpath();
             ours ? fillShape(p, beam, shade) : p.fillPath(beam, shade);
         }},
        {"small rings and dots, the last ones over the right side", [&](QPainter& p, bool ours) {
             // Their edges cross a row within a cell or into the next, the commonest parts.
             const QPen thin(QColor(20, 20, 240, 210), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
             for (int i = 0; i < 12; ++i) {
                 const QPointF centre(310 + 8.37 * i, 40 + 0.29 * i);
                 stroke(p, ours, ellipseIn({centre.x() - 2.6, centre.y() - 2.2, 5.2, 4.4}), thin);
                 fill(p, ours, ellipseIn({centre.x() - 1.3, centre.y() + 11.7, 2.6, 2.6}), QColor(250, 250, 250, 200));
             }
         }},
        {"opaque fill", [&](QPainter& p, bool ours) {
             p.rotate(-20);
             fill(p, ours, rect({-40, 120, 260, 200}), QColor(10, 20, 250));
         }},
    };
    for (const auto& [what, draw] : cases) {
        const QImage painter = picture(draw, false), ours = picture(draw, true);
        ASSERT_NE(painter, picture([](QPainter&, bool) {}, false)) << what << " draws something";
        const Difference d = compare(painter, ours);
        EXPECT_LE(d.worst, 24) << what; // a tight curve turned may round a tenth of a pixel apart
        EXPECT_LE(d.over3, 30) << what << ": pixels differing by more than rounding";
    }
}

// A row's edges are swept as stretches of cells a few apart and runs between them: bars and slits
// at every distance apart, upright and slanted, long rows of them close together, must look as
// the painter draws them, one shape after another over the same cells.
TEST(CoverageFill, EdgesAtAnyDistanceApartLookAsThePainterDrawsThem) {
    // Bars of four widths from `left` on, 1 … 24 pixels apart and a few about a word of cells
    // apart, then forty bars a pixel or two apart.
    const auto bars = [](double left, double slant) {
        QPainterPath path;
        double x = left;
        const auto bar = [&](double width) {
            QPainterPath one(QPointF(x, 4.3));
            one.lineTo(x + width, 4.3);
            one.lineTo(x + width + slant, 55.6);
            one.lineTo(x + slant, 55.6);
            one.closeSubpath();
            path.addPath(one);
        };
        std::vector<double> gaps;
        for (int g = 1; g <= 24; ++g) gaps.push_back(g + 0.37);
        for (const double g : {31.8, 47.2, 56.5, 57.1, 63.9, 64.4, 65.6}) gaps.push_back(g);
        for (int k = 0; k < 40; ++k) gaps.push_back(1.15 + (k % 3) * 0.6);
        for (size_t k = 0; k < gaps.size(); ++k) {
            bar(0.6 + (k % 4) * 0.55);
            x += 0.6 + (k % 4) * 0.55 + gaps[k];
        }
        return path;
    };
    const QPainterPath upright = bars(3.2, 0), slanted = bars(1.7, 6.4);
    QPainterPath slits = rect({0.6, 2.2, 1500, 56}); // odd-even: the bars cut out of a wider one
    slits.addPath(slanted);
    QPainterPath overlapping = upright; // winding: the bars over a band of their own
    overlapping.addPath(rect({2.4, 20.5, 1400, 8.2}));
    overlapping.setFillRule(Qt::WindingFill);

    // Rows two pixels high, each a stretch of 42 … 49 cells, then 9 or 13 untouched and a bar,
    // from every place within a byte of cells: the stretch's end lies near the last of the cells
    // one word of bits holds from its first.
    QPainterPath bands;
    int band = 0;
    for (int length = 42; length <= 49; ++length)
        for (const double gap : {9.3, 12.6})
            for (int offset = 0; offset < 8; ++offset, ++band) {
                const double top = 60.3 + 2 * band, left = 2.4 + offset;
                for (double x = left; x < left + length - 1; x += 2) bands.addRect(QRectF(x, top, 0.7, 1.4));
                bands.addRect(QRectF(left + length + gap, top, 1.3, 1.4));
            }

    const std::vector<std::pair<std::string, Draw>> cases = {
        {"upright bars", [&](QPainter& p, bool ours) { fill(p, ours, upright, QColor(240, 30, 20)); }},
        {"stretches ending near a word's last cell", [&](QPainter& p, bool ours) { fill(p, ours, bands, QColor(240, 30, 20)); }},
        {"slanted bars, translucent", [&](QPainter& p, bool ours) { fill(p, ours, slanted, QColor(20, 120, 250, 140)); }},
        {"slits", [&](QPainter& p, bool ours) { fill(p, ours, slits, QColor(250, 250, 250)); }},
        {"bars over a band, winding", [&](QPainter& p, bool ours) { fill(p, ours, overlapping, QColor(200, 200, 40, 200)); }},
        {"outlines of the bars", [&](QPainter& p, bool ours) { stroke(p, ours, slanted, QPen(QColor(30, 230, 90, 220), 1.7)); }},
        {"one over another, moved", [&](QPainter& p, bool ours) {
             fill(p, ours, slits, QColor(250, 250, 250));
             p.translate(0.45, 0.3);
             fill(p, ours, slanted, QColor(20, 120, 250, 140));
         }},
    };
    for (const auto& [what, draw] : cases) {
        const auto drawn = [&](bool ours) {
            QImage image(1500, 60 + 2 * band, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(70, 110, 60, 160));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter, ours);
            return image;
        };
        // A cell missed or left over from the shape before is off by far more than rounding,
        // which two shapes over each other may take to four.
        const Difference d = compare(drawn(false), drawn(true));
        EXPECT_LE(d.worst, 4) << what;
        EXPECT_LE(d.over3, 2) << what;
    }
}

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

TEST(CoverageFill, WhatItDoesNotDrawThePainterDrawsExactly) {
    const QPen pen(QColor(220, 40, 40, 230), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen dashed = pen;
    dashed.setDashPattern({2.5, 1.8});
    const QPainterPath tall = rect({100, 20, 200, 260});

    const std::vector<std::pair<std::string, Draw>> cases = {
        {"dashed pen leaving the picture", [&](QPainter& p, bool ours) { stroke(p, ours, rect({100, 20, 200, 300}), dashed); }},
        {"clipped painter", [&](QPainter& p, bool ours) {
             p.setClipRect(QRect(0, 0, 200, 300));
             stroke(p, ours, tall, pen);
         }},
        {"clearing", [&](QPainter& p, bool ours) {
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             stroke(p, ours, tall, pen);
         }},
        {"shape placed far off the picture", [&](QPainter& p, bool ours) {
             p.translate(4e9, -3e9);
             stroke(p, ours, tall, pen);
             fill(p, ours, tall, Qt::red);
         }},
        {"thin dashed pen", [&](QPainter& p, bool ours) {
             QPen thin(QColor(255, 255, 255, 90), 0.6, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
             thin.setDashPattern({6, 4});
             stroke(p, ours, tall, thin);
         }},
        {"thin cosmetic pen", [&](QPainter& p, bool ours) {
             QPen thin(QColor(255, 255, 255, 90), 0.7);
             thin.setCosmetic(true);
             p.scale(0.5, 0.5);
             stroke(p, ours, tall, thin);
         }},
        {"thin pen, clipped", [&](QPainter& p, bool ours) {
             p.setClipRect(QRect(0, 0, 200, 300));
             stroke(p, ours, ellipseIn({100.3, 20.6, 200, 260}), QPen(Qt::white, 0.6));
         }},
        {"thin pen, stretched one way", [&](QPainter& p, bool ours) {
             p.scale(0.6, 1.3); // more than a pixel across level lines, less across upright ones
             stroke(p, ours, ellipseIn({60.3, 10.6, 200, 200}), QPen(Qt::white, 1));
         }},
        {"thin pen leaving the picture", [&](QPainter& p, bool ours) {
             stroke(p, ours, ellipseIn({-20.3, 40.6, 200, 300}), QPen(QColor(200, 50, 50, 160), 0.8));
         }},
        {"gradient over the shape's box", [&](QPainter& p, bool ours) {
             QLinearGradient boxed(0, 0, 1, 0);
             boxed.setCoordinateMode(QGradient::ObjectBoundingMode);
             boxed.setColorAt(0, Qt::red);
             boxed.setColorAt(1, Qt::blue);
             ours ? fillShape(p, tall, boxed) : p.fillPath(tall, boxed);
         }},
    };
    for (const auto& [what, draw] : cases) EXPECT_EQ(picture(draw, true), picture(draw, false)) << what;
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

// A gradient's pixels are worked out only where a shape covers them: each must be the one the
// painter gives when it fills the whole picture with the brush, however the brush is placed.
TEST(CoverageFill, AGradientsPixelsAreThePaintersWhereverTheyAreWorkedOut) {
    QLinearGradient beam(QPointF(200, 0), QPointF(200, 260));
    beam.setColorAt(0, QColor(250, 200, 20, 0));
    beam.setColorAt(0.5, QColor(250, 200, 20, 80));
    beam.setColorAt(1, QColor(30, 90, 250, 230));
    QLinearGradient slanted(QPointF(-30, 40), QPointF(310, 170));
    slanted.setColorAt(0, Qt::red);
    slanted.setColorAt(0.4, QColor(0, 255, 0, 128));
    slanted.setColorAt(1, Qt::blue);
    struct Case {
        const char* what;
        QLinearGradient gradient;
        QTransform placement;
        double opacity;
    };
    const std::vector<Case> cases = {
        {"upright", beam, QTransform::fromTranslate(-13, -7), 1},
        {"upright at half size", beam, QTransform().scale(0.5, 0.5).translate(-31.7, 9.2), 0.7},
        {"turned and grown", beam, QTransform().translate(120, 60).rotate(9.5).scale(1.1, 1.1).translate(-150, -80), 0.8},
        {"halved and turned back", beam, QTransform().scale(0.5, 0.5).rotate(-6).translate(-40.3, 12.7), 0.55},
        {"slanted", slanted, QTransform().rotate(31).translate(10, -90), 1},
    };
    const QSize size(230, 190);
    for (const Case& c : cases) {
        QBrush brush(c.gradient);
        brush.setTransform(c.placement);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&painted);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setOpacity(c.opacity);
            p.fillRect(QRect(QPoint(0, 0), size), brush);
        }
        LinearGradientShade shade;
        ASSERT_TRUE(shade.setUp(QBrush(c.gradient), c.placement, c.opacity, size)) << c.what;
        int differing = 0;
        std::vector<uint> row(size.width());
        for (int y = 0; y < size.height(); ++y) {
            const int from = (y * 37) % 50; // from somewhere within the row, as a shape's run starts
            shade.row(row.data(), from, y, size.width() - from);
            for (int x = from; x < size.width(); ++x)
                differing += row[x - from] != reinterpret_cast<const uint*>(painted.constScanLine(y))[x];
        }
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// The colour table a gradient's pixels are taken from is the painter's, entry for entry, for
// every kind of stops: a row stepping one entry a pixel reads all of it.
TEST(CoverageFill, AGradientsColoursAreThePaintersForEveryKindOfStops) {
    using Stops = std::vector<std::pair<double, QColor>>;
    const QColor clear(250, 200, 20, 0), faint(250, 200, 20, 80), blue(30, 90, 250, 230);
    struct Case {
        const char* what;
        Stops stops;
        double opacity;
        bool components = false; // the components interpolated, not the premultiplied colours
    };
    const std::vector<Case> cases = {
        {"a beam's three stops", {{0, clear}, {0.5, faint}, {1, blue}}, 1},
        {"a beam's three stops at the painter's opacity", {{0, clear}, {0.5, faint}, {1, blue}}, 0.3337},
        {"two stops within the ends", {{0.13, faint}, {0.71, blue}}, 0.62},
        {"two stops, components interpolated", {{0, QColor(255, 0, 0, 20)}, {1, QColor(0, 255, 0, 240)}}, 0.9, true},
        {"many stops, some at one place", {{0, blue}, {0.2, faint}, {0.2, Qt::red}, {0.5004, clear}, {0.5005, Qt::white}, {0.9, faint}}, 0.77},
        {"a stop on an entry's middle", {{0, Qt::black}, {0.5 / 1024, faint}, {1000.5 / 1024, blue}, {1, Qt::white}}, 1},
        {"stops past the middle, components interpolated", {{0.6, faint}, {0.8, blue}, {0.95, QColor(0, 0, 0, 3)}}, 0.5, true},
        {"one stop", {{0.4, blue}}, 0.81},
        {"no stops: black to white", {}, 1},
    };
    const QSize size(1024, 2);
    for (const Case& c : cases) {
        QLinearGradient gradient(QPointF(0.5, 0), QPointF(1023.49, 0));
        for (const auto& [at, colour] : c.stops) gradient.setColorAt(at, colour);
        if (c.components) gradient.setInterpolationMode(QGradient::ComponentInterpolation);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&painted);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setOpacity(c.opacity);
            p.fillRect(painted.rect(), gradient);
        }
        LinearGradientShade shade;
        ASSERT_TRUE(shade.setUp(QBrush(gradient), QTransform(), c.opacity, size)) << c.what;
        std::vector<uint> row(size.width());
        shade.row(row.data(), 0, 1, size.width());
        int differing = 0;
        for (int x = 0; x < size.width(); ++x) differing += row[x] != reinterpret_cast<const uint*>(painted.constScanLine(1))[x];
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// Where a gradient's shape covers the picture wholly, each row is the shade's row put over what
// is there: rows of one colour laid as one, turned rows worked out as they are put down.
TEST(CoverageFill, AGradientCoveringThePicturePutsDownTheShadesRows) {
    QLinearGradient beam(QPointF(200, 0), QPointF(200, 260));
    beam.setColorAt(0, QColor(250, 200, 20, 0));
    beam.setColorAt(0.5, QColor(250, 200, 20, 80));
    beam.setColorAt(1, QColor(30, 90, 250, 255)); // opaque rows at the foot: those are laid, not blended
    struct Case {
        const char* what;
        QTransform placement;
        double opacity;
    };
    const Case cases[] = {
        {"upright", QTransform::fromTranslate(3.3, -2.6), 1},
        {"upright at half size, at the painter's opacity", QTransform().scale(0.5, 0.5).translate(31.7, 9.2), 0.7},
        {"upright, stretched", QTransform().scale(1.1, 1.3), 0.55},
        {"turned and grown", QTransform().translate(120, 60).rotate(9.5).scale(1.1, 1.1).translate(-150, -80), 0.8},
    };
    const QRectF beyond(-700, -700, 2000, 1800); // past every side of the picture, however placed
    for (const Case& c : cases) {
        const auto draw = [&](PixelLoops loops) {
            usePixelLoops(loops);
            return picture([&](QPainter& p, bool) {
                p.setTransform(c.placement);
                p.setOpacity(c.opacity);
                fillShape(p, rect(beyond), beam);
            }, true);
        };
        QImage expected = picture([](QPainter&, bool) {}, false);
        LinearGradientShade shade;
        ASSERT_TRUE(shade.setUp(QBrush(beam), c.placement, c.opacity, expected.size())) << c.what;
        std::vector<uint> row(size_t(expected.width()));
        usePixelLoops(PixelLoops::scalar);
        for (int y = 0; y < expected.height(); ++y) {
            shade.row(row.data(), 0, y, expected.width());
            blendPixels(reinterpret_cast<uint*>(expected.scanLine(y)), row.data(), expected.width());
        }
        for (const PixelLoops loops : {PixelLoops::scalar, PixelLoops::sse2, PixelLoops::widest})
            EXPECT_TRUE(draw(loops) == expected) << c.what << ", loops " << static_cast<int>(loops);
    }
    usePixelLoops(PixelLoops::widest);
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

// Kept pictures are put down by blendPixels: the pixels must be those of the painter drawing the
// picture at a whole pixel, over a picture that is itself half clear.
TEST(CoverageFill, PixelsPutDownAsThePainterPutsAPicture) {
    QImage source(203, 7, QImage::Format_ARGB32_Premultiplied);
    uint seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0xff; };
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = y == 0 ? 255 : y == 1 ? 0 : static_cast<int>(next());
            source.setPixel(x, y, qPremultiply(qRgba(next(), next(), next(), alpha)));
        }
    QImage expected(220, 20, QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor(70, 110, 60, 160));
    QImage ours = expected;
    QPainter(&expected).drawImage(QPoint(9, 5), source);
    for (int y = 0; y < source.height(); ++y)
        blendPixels(reinterpret_cast<uint*>(ours.scanLine(y + 5)) + 9, reinterpret_cast<const uint*>(source.constScanLine(y)),
                    source.width());
    EXPECT_TRUE(ours == expected);
}

// The pixel loops built for each processor must put down what one pixel at a time puts down,
// bit for bit: across the ends of their vectors (pictures and rows of every width up to two
// vectors and more), at the picture's sides, and where overlapping edges sum past one and two.
TEST(CoverageFill, EveryPixelLoopPutsDownTheSamePixels) {
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    const auto square = [](double x, double y, double side) { return rect({x, y, side, side}); };
    const auto turned = [](QPainterPath path, double degrees, QPointF about) {
        return QTransform().translate(about.x(), about.y()).rotate(degrees).translate(-about.x(), -about.y()).map(path);
    };
    QPainterPath thrice = square(1.3, 2.6, 9.2); // the same way round thrice: sums of two and three
    thrice.addPath(square(3.7, 1.1, 10.4));
    thrice.addPath(square(2.2, 4.3, 7.7));
    QPainterPath thriceWinding = thrice;
    thriceWinding.setFillRule(Qt::WindingFill);
    QPainterPath star(QPointF(0.4, 3.3)); // a line of sight's dashes and a freehand's crossings
    for (int i = 1; i <= 12; ++i) star.lineTo((i * 7 % 19) + 0.3 * i, (i * 11 % 17) + 0.2 * i);
    QPainterPath comb; // slanted bars 1 … 22 pixels apart: stretches and runs in one row
    for (int k = 0, x = 0; k < 12; x += 2 * k + 1, ++k) comb.addPath(turned(rect({1.3 + x, 1.4, 0.8 + 0.1 * k, 16.2}), 9, {0, 9}));
    QPainterPath beam(QPointF(0.3, -1)); // a highlight's: rows of two short edges and a run between
    beam.lineTo(62.6, -1);
    beam.lineTo(69.2, 19.5);
    beam.lineTo(-6.7, 19.5);
    beam.closeSubpath();
    const QPen thin(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen wide(Qt::black, 5.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);

    struct Case {
        std::string what;
        QPainterPath path;
        const QPen* pen = nullptr;
        double degrees = 0;
        bool shaded = false;  // a gradient's pixels in place of one colour
        bool upright = false; // a gradient of one colour a row
        double fall = 12;     // the gradient's fall over its 30 pixels across: the longer, the fewer entries a pixel
    };
    const std::vector<Case> cases = {
        {"odd-even sums past one and two", thrice},
        {"winding sums past one", thriceWinding},
        {"crossing polygon", star},
        {"crossing polygon, winding, turned", [&] { QPainterPath p = star; p.setFillRule(Qt::WindingFill); return p; }(), nullptr, 33},
        {"thin stroke", star, &thin},
        {"wide stroke, turned", star, &wide, -17},
        {"cut by every side", ellipseIn({-6.5, -4.2, 60, 50})},
        {"wider than a narrow row", turned(rect({-3.4, 2.2, 110, 9.5}), 4, {20, 7})},
        {"upright edges on whole and half pixels", rect({1, 0.5, 13.5, 11})},
        {"bars at every distance apart", comb},
        {"bars at every distance apart, stroked", comb, &thin},
        {"shaded, bars at every distance apart", comb, nullptr, 0, true},
        {"shaded, odd-even sums past one and two", thrice, nullptr, 0, true},
        {"shaded, cut by every side, turned", ellipseIn({-6.5, -4.2, 60, 50}), nullptr, 21, true},
        {"shaded, wider than a narrow row", turned(rect({-3.4, 2.2, 110, 9.5}), 4, {20, 7}), nullptr, 0, true},
        {"shaded upright, cut by every side", ellipseIn({-6.5, -4.2, 60, 50}), nullptr, 0, true, true},
        {"shaded upright, wider than a narrow row", turned(rect({-3.4, 2.2, 110, 9.5}), 4, {20, 7}), nullptr, 0, true, true},
        // Rows stepping one and a half entries a pixel, and a third of one, as turned beams do.
        {"shaded, one and a half entries a pixel, bars", comb, nullptr, 0, true, false, 140},
        {"shaded, one and a half entries a pixel, cut by every side", ellipseIn({-6.5, -4.2, 60, 50}), nullptr, 0, true, false, 140},
        {"shaded, a third of an entry a pixel, bars", comb, nullptr, 0, true, false, 300},
        {"shaded, a third of an entry a pixel, turned", turned(rect({-3.4, 2.2, 110, 9.5}), 4, {20, 7}), nullptr, -3, true, false, 300},
        {"shaded, a third of an entry a pixel, a beam", beam, nullptr, 2, true, false, 300},
        {"shaded, a third of an entry a pixel, a beam turned the other way", beam, nullptr, -6, true, false, 300},
        {"shaded, one and a half entries a pixel, a beam", beam, nullptr, 2, true, false, 140},
    };
    const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 24, 25, 31, 33, 47, 70, 101};
    const QColor colours[] = {QColor(240, 30, 20), QColor(20, 120, 250, 140)};
    for (const Case& c : cases)
        for (const int width : widths)
            for (const QColor& colour : colours) {
                const auto draw = [&](PixelLoops loops) {
                    usePixelLoops(loops);
                    QImage image(width, 19, QImage::Format_ARGB32_Premultiplied);
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < width; ++x) image.setPixel(x, y, qPremultiply(qRgba(x * 37, y * 53, 200, (x * 29 + y * 71) % 256)));
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.translate(0.35 * width - 6, 0); // across the picture as it widens
                    painter.rotate(c.degrees);
                    QLinearGradient shade(0, 0, c.upright ? 0 : 30, c.upright ? 19 : c.fall);
                    shade.setColorAt(0, colour);
                    shade.setColorAt(1, QColor(250, 220, 40, 90));
                    if (c.pen)
                        strokeShape(painter, c.path, QPen(colour, c.pen->widthF(), Qt::SolidLine, c.pen->capStyle(), c.pen->joinStyle()));
                    else
                        fillShape(painter, c.path, c.shaded ? QBrush(shade) : QBrush(colour));
                    return image;
                };
                const QImage reference = draw(PixelLoops::scalar);
                EXPECT_TRUE(draw(PixelLoops::sse2) == reference) << c.what << ", SSE2, " << width << " wide";
                EXPECT_TRUE(draw(PixelLoops::avx2) == reference) << c.what << ", AVX2, " << width << " wide";
                EXPECT_TRUE(draw(PixelLoops::widest) == reference) << c.what << ", widest, " << width << " wide";
            }

    // Kept pictures put down over every count of pixels, from every start.
    std::vector<uint> source(40), target(40);
    for (size_t i = 0; i < source.size(); ++i) {
        const bool opaque = i % 3 == 0 || (i >= 13 && i < 30); // and a stretch of opaque ones
        source[i] = qPremultiply(qRgba(i * 41, i * 13, i * 7, opaque ? 255 : i % 3 == 1 ? 0 : i * 23 % 256));
        target[i] = qPremultiply(qRgba(i * 17, 200 - i, i * 5, i * 61 % 256));
    }
    for (int start = 0; start < 8; ++start)
        for (int count = 0; count + start <= 34; ++count) {
            std::vector<uint> expected = target;
            usePixelLoops(PixelLoops::scalar);
            blendPixels(expected.data() + 3, source.data() + start, count);
            for (const PixelLoops loops : {PixelLoops::sse2, PixelLoops::avx2, PixelLoops::widest}) {
                std::vector<uint> ours = target;
                usePixelLoops(loops);
                blendPixels(ours.data() + 3, source.data() + start, count);
                EXPECT_EQ(ours, expected) << count << " pixels from " << start;
            }
        }

    // Layers put down at an opacity, leaving their pixels or taking them (clearing them), over
    // every count from every start: clear stretches of a layer are passed over.
    std::vector<uint> layer = source;
    for (size_t i = 20; i < 31; ++i) layer[i] = 0;
    for (const bool taking : {false, true})
        for (int start = 0; start < 8; ++start)
            for (int count = 0; count + start <= 34; ++count) {
                std::vector<uint> expected = target, expectedLayer = layer;
                usePixelLoops(PixelLoops::scalar);
                const auto put = [&](std::vector<uint>& onto, std::vector<uint>& from) {
                    if (taking) blendPixelsFadedTaking(onto.data() + 3, from.data() + start, count, 151);
                    else blendPixelsFaded(onto.data() + 3, from.data() + start, count, 151);
                };
                put(expected, expectedLayer);
                for (const PixelLoops loops : {PixelLoops::sse2, PixelLoops::avx2, PixelLoops::widest}) {
                    std::vector<uint> ours = target, ourLayer = layer;
                    usePixelLoops(loops);
                    put(ours, ourLayer);
                    EXPECT_EQ(ours, expected) << count << " pixels from " << start << (taking ? ", taking" : "");
                    EXPECT_EQ(ourLayer, expectedLayer) << count << " pixels from " << start << (taking ? ", taking" : "");
                }
            }

    // A colour put over long runs that are mostly flat, as the frame's darkening puts it: runs of
    // two colours in stretches of every length about the loops' blocks, from every start and
    // every place in a cache line, and single pixels of another colour in them.
    const uint colour = qPremultiply(qRgba(0, 0, 0, 102));
    const uint flats[] = {0, qPremultiply(qRgba(90, 120, 60, 200))}, single = qPremultiply(qRgba(200, 40, 90, 77));
    for (const int stretch : {1, 5, 8, 9, 24, 31, 32, 33, 40, 64, 65, 200})
        for (int start = 0; start < 40; ++start) {
            alignas(64) std::array<uint, 300> run;
            for (size_t i = 0; i < run.size(); ++i) run[i] = (i + start) % 97 == 0 ? single : flats[(i + start) / stretch % 2];
            const int at = start % 16;
            alignas(64) std::array<uint, 300> expected = run;
            usePixelLoops(PixelLoops::scalar);
            blendSolid(expected.data() + at, 283, colour);
            for (const PixelLoops loops : {PixelLoops::sse2, PixelLoops::avx2, PixelLoops::widest}) {
                alignas(64) std::array<uint, 300> ours = run;
                usePixelLoops(loops);
                blendSolidOverFlat(ours.data() + at, 283, colour);
                EXPECT_EQ(ours, expected) << "stretches of " << stretch << " from " << start;
            }
        }
}

// The area of a convex polygon within pixel (x, y): the polygon cut by each of the pixel's sides.
double areaInPixel(std::vector<QPointF> polygon, int x, int y) {
    const auto cut = [&](auto distance) { // distance inside the side, negative outside
        std::vector<QPointF> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const QPointF p = polygon[i], q = polygon[(i + 1) % polygon.size()];
            const double dp = distance(p), dq = distance(q);
            if (dp >= 0) kept.push_back(p);
            if ((dp >= 0) != (dq >= 0)) kept.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        polygon = kept;
    };
    cut([&](QPointF p) { return p.x() - x; });
    cut([&](QPointF p) { return x + 1 - p.x(); });
    cut([&](QPointF p) { return p.y() - y; });
    cut([&](QPointF p) { return y + 1 - p.y(); });
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const QPointF p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        twice += p.x() * q.y() - q.x() * p.y();
    }
    return std::abs(twice) / 2;
}

// Whether each pixel of `image`, squares `square` pixels wide holding `shapes` in order, `across`
// a row, is white at the area of it its shape covers: exactly where a pixel is wholly in or out,
// one step either way at an edge.
::testing::AssertionResult coversItsArea(const QImage& image, const std::vector<std::vector<QPointF>>& shapes, int square,
                                         int across) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double area = areaInPixel(shapes[size_t(y / square * across + x / square)], x, y);
            const int expected = static_cast<int>(area * 255 + 0.5), ours = qAlpha(image.pixel(x, y));
            const int allowed = area < 1e-4 || area > 1 - 1e-4 ? 0 : 1;
            if (std::abs(ours - expected) > allowed)
                return ::testing::AssertionFailure() << ours << " at " << x << ", " << y << " for " << expected;
        }
    return ::testing::AssertionSuccess();
}

// Each pixel of a shape takes the shape's area in it, rounded, whatever its edges' slopes: edges
// within a cell a row and across several, short ones of a row or two and long ones of many,
// either way round, cut by the picture's sides; and the pixels no edge crosses exactly. Shapes
// follow one another through the same buffer, as a frame's do.
TEST(CoverageFill, EachPixelTakesTheShapesAreaInItAtEverySlope) {
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    std::mt19937 random(38);
    const auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    const auto pick = [&](std::initializer_list<double> values) { return values.begin()[random() % values.size()]; };
    for (const PixelLoops loops : {PixelLoops::widest, PixelLoops::scalar}) {
        usePixelLoops(loops);
        for (int shape = 0; shape < 400; ++shape) {
            // A slanted band: its sides move `slope` cells a row over `rows` rows.
            const double rows = pick({0.2, 0.7, 1, 1.6, 2.5, 7.3, 19.5}) * uniform(1, 1.3);
            const double slope = pick({0, 0.13, 0.5, 0.97, 1, 1.4, 2, 2.7, 3.5, 5.5, 9}) * uniform(1, 1.05) * (random() % 2 ? 1 : -1);
            const double width = pick({0.15, 0.6, 1.3, 4});
            const QPointF at(uniform(-4, 44), uniform(-4, 34));
            std::vector<QPointF> corners = {at, at + QPointF(width, 0), at + QPointF(width + slope * rows, rows), at + QPointF(slope * rows, rows)};
            if (shape % 3 == 0) { // turned, so that no side is level
                const QTransform turn = QTransform().translate(at.x(), at.y()).rotate(uniform(-180, 180)).translate(-at.x(), -at.y());
                for (QPointF& corner : corners) corner = turn.map(corner);
            }
            if (shape % 2) std::reverse(corners.begin(), corners.end());
            QPainterPath path;
            path.addPolygon(QPolygonF(QList<QPointF>(corners.begin(), corners.end())));
            path.closeSubpath();
            QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                fillShape(painter, path, QColor(Qt::white));
            }
            const QRectF bounds = QPolygonF(QList<QPointF>(corners.begin(), corners.end())).boundingRect();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const bool apart = x + 1 < bounds.left() || x > bounds.right() || y + 1 < bounds.top() || y > bounds.bottom();
                    const double area = apart ? 0 : areaInPixel(corners, x, y);
                    const int expected = static_cast<int>(area * 255 + 0.5), ours = qAlpha(image.pixel(x, y));
                    // Rounding may take a crossed pixel a unit either way; no more.
                    const int allowed = area < 1e-4 || area > 1 - 1e-4 ? 0 : 1;
                    if (std::abs(ours - expected) > allowed)
                        FAIL() << "band " << shape << " of " << rows << " rows, " << slope << " a row: " << ours << " at " << x << ", "
                               << y << " for " << expected;
                }
        }
    }
}

// A path of many small shapes, each within a square of its own, so that each pixel takes the
// area of one: their edges, of every slope and length, level and upright ones, and ones cut by
// the picture's sides, follow one another in any order and number, as a stroke's outline and
// text's do, and each shape's pixels take its own area whatever edges come before and after.
TEST(CoverageFill, EachPixelOfAPathOfManyShapesTakesItsShapesArea) {
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    constexpr int kSquare = 13, kAcross = 6, kDown = 5;
    std::mt19937 random(91);
    const auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    for (const PixelLoops loops : {PixelLoops::widest, PixelLoops::scalar}) {
        usePixelLoops(loops);
        for (int picture = 0; picture < 60; ++picture) {
            QPainterPath path;
            std::vector<std::vector<QPointF>> shapes;
            for (int square = 0; square < kAcross * kDown; ++square) {
                // A convex shape of 3 to 6 corners round a centre, squeezed and turned, or an
                // upright rectangle; one in a square at the picture's sides may cross them.
                const int column = square % kAcross, row = square / kAcross;
                const double out = random() % 2 ? uniform(3, 8) : 0;
                const QPointF centre((column + 0.5) * kSquare + (column == 0 ? -out : column == kAcross - 1 ? out : 0),
                                     (row + 0.5) * kSquare + (row == 0 ? -out : row == kDown - 1 ? out : 0));
                std::vector<QPointF> corners;
                if (random() % 5 == 0) {
                    const double w = uniform(0.3, 5.9), h = uniform(0.3, 5.9);
                    const QPointF at = centre + QPointF(std::round(uniform(-0.5, 0.5) * 4) / 4, uniform(-0.5, 0.5));
                    corners = {at + QPointF(-w, -h), at + QPointF(w, -h), at + QPointF(w, h), at + QPointF(-w, h)};
                } else {
                    const int n = 3 + int(random() % 4);
                    const double squeeze = std::pow(10, uniform(-1.2, 0)), turn = uniform(0, 2 * M_PI), size = uniform(0.2, 6.2);
                    for (int k = 0; k < n; ++k) {
                        const double a = 2 * M_PI * k / n, x = std::cos(a) * size, y = std::sin(a) * size * squeeze;
                        corners.push_back(centre + QPointF(x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)));
                    }
                }
                if (random() % 2) std::reverse(corners.begin(), corners.end());
                path.addPolygon(QPolygonF(QList<QPointF>(corners.begin(), corners.end())));
                path.closeSubpath();
                shapes.push_back(corners);
            }
            QImage image(kAcross * kSquare, kDown * kSquare, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                fillShape(painter, path, QColor(Qt::white));
            }
            ASSERT_TRUE(coversItsArea(image, shapes, kSquare, kAcross)) << "picture " << picture;
        }
    }
}

// A subpath is closed back to its first point whatever its last one: on the first point itself
// (the edge back has no length), beside it in a row or a column (an upright or level edge back,
// a side of the shape), a hair off it, or anywhere. Each pixel takes the area of its shape, one
// shape after another in one path.
TEST(CoverageFill, EachSubpathClosesBackToItsFirstPointWhereverItEnds) {
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    constexpr int kSquare = 14, kAcross = 6, kDown = 5;
    enum class End { onFirst, besideInAColumn, besideInARow, aHairOff, open };
    std::mt19937 random(57);
    const auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    for (const PixelLoops loops : {PixelLoops::widest, PixelLoops::scalar}) {
        usePixelLoops(loops);
        for (int picture = 0; picture < 40; ++picture) {
            QPainterPath path;
            std::vector<std::vector<QPointF>> shapes;
            for (int square = 0; square < kAcross * kDown; ++square) {
                const auto end = static_cast<End>(square % 5);
                const QPointF centre((square % kAcross + 0.5) * kSquare, (square / kAcross + 0.5) * kSquare);
                const double l = -uniform(0.2, 6), r = uniform(0.2, 6), t = -uniform(0.2, 6), b = uniform(0.2, 6);
                const double in = uniform(0, 0.9);
                // A trapezoid whose last corner lies in the first one's column (or its row) and
                // the others leaning in; convex either way round.
                std::vector<QPointF> corners = end == End::besideInARow
                                                   ? std::vector<QPointF>{{l, t}, {l * in, b}, {r * in, b}, {r, t}}
                                                   : std::vector<QPointF>{{l, t}, {r, t * in}, {r, b * in}, {l, b}};
                // Mirrored, the other way round, the last corner still in the first one's column or row.
                const double mirror = random() % 2 ? -1 : 1;
                for (QPointF& p : corners) p = centre + QPointF(mirror * p.x(), p.y());
                path.moveTo(corners[0]);
                for (size_t k = 1; k < corners.size(); ++k) path.lineTo(corners[k]);
                if (end == End::onFirst) path.lineTo(corners[0]);
                if (end == End::aHairOff) path.lineTo(std::nextafter(corners[0].x(), 1e9), corners[0].y());
                shapes.push_back(corners);
            }
            QImage image(kAcross * kSquare, kDown * kSquare, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(0.5 * uniform(-1, 1), 0.5 * uniform(-1, 1));
                const QTransform placement = painter.transform();
                for (auto& shape : shapes)
                    for (QPointF& p : shape) p = placement.map(p);
                fillShape(painter, path, QColor(Qt::white));
            }
            ASSERT_TRUE(coversItsArea(image, shapes, kSquare, kAcross)) << "picture " << picture;
        }
    }
}

// A frame keeps and drops outlines by the hundred: each one handed back must be that of the path
// asked for, after more were kept than the budget holds and the oldest were dropped.
TEST(CoverageFill, AKeptOutlineIsAlwaysThatOfThePathAskedFor) {
    const auto polygon = [](int i) {
        QPainterPath path(QPointF(i, 0));
        for (int k = 1; k < 700; ++k) path.lineTo(i + k * 0.5, (k * 37 + i) % 101);
        return path;
    };
    for (const int step : {1, 7, 1}) // all anew, then some kept and some dropped, then again
        for (int i = 0; i < 900; i += step) {
            const QPainterPath path = polygon(i);
            const QPolygonF points = path.toSubpathPolygons().front();
            const std::vector<QPointF> expected(points.begin(), points.end());
            ASSERT_EQ(flatOutline(path, nullptr, 1).points, expected) << i;
        }
}

// An outline is kept for every value it depends on: after the outline of a path and pen is kept,
// the same path with one value changed, by as little as a bit, is handed its own outline, the one
// worked out with nothing kept.
TEST(CoverageFill, AKeptOutlineIsNeverThatOfAPathOrPenOneValueApart) {
    QPainterPath zigzag(QPointF(10, 10)); // sharp turns: the miter limit cuts some joins
    for (int k = 1; k < 9; ++k) zigzag.lineTo(10 + 6 * k, k % 2 ? 60 : 10 + k);
    QPen pen(Qt::black, 5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(3);
    QPen dashed = pen;
    dashed.setDashPattern({4, 2});
    const auto changed = [](QPen p, const std::function<void(QPen&)>& change) {
        change(p);
        return p;
    };
    // The same coordinates, element for element, with a curve at the start or further on.
    const auto curvedFrom = [&](int first) {
        QPainterPath path(zigzag.elementAt(0));
        for (int i = 1; i < zigzag.elementCount(); ++i)
            if (i == first) {
                path.cubicTo(zigzag.elementAt(i), zigzag.elementAt(i + 1), zigzag.elementAt(i + 2));
                i += 2;
            } else {
                path.lineTo(zigzag.elementAt(i));
            }
        return path;
    };
    const QPainterPath curved = curvedFrom(1);
    QPainterPath moved = zigzag;
    moved.setElementPositionAt(4, std::nextafter(zigzag.elementAt(4).x, 100.0), zigzag.elementAt(4).y);
    QPainterPath winding = zigzag;
    winding.setFillRule(Qt::WindingFill);
    struct Case {
        std::string what;
        QPainterPath path, keptPath; // the path asked for, and the one kept before it
        std::optional<QPen> pen, kept;
        double scale = 2, keptScale = 2;
    };
    const Case cases[] = {
        {"width a bit wider", zigzag, zigzag, changed(pen, [](QPen& p) { p.setWidthF(std::nextafter(5.0, 6.0)); }), pen},
        {"cap", zigzag, zigzag, changed(pen, [](QPen& p) { p.setCapStyle(Qt::SquareCap); }), pen},
        {"join", zigzag, zigzag, changed(pen, [](QPen& p) { p.setJoinStyle(Qt::BevelJoin); }), pen},
        {"miter limit", zigzag, zigzag, changed(pen, [](QPen& p) { p.setMiterLimit(1.5); }), pen},
        {"style", zigzag, zigzag, changed(pen, [](QPen& p) { p.setStyle(Qt::DotLine); }), changed(pen, [](QPen& p) { p.setStyle(Qt::DashLine); })},
        {"dash offset", zigzag, zigzag, changed(dashed, [](QPen& p) { p.setDashOffset(1); }), dashed},
        {"dash pattern", zigzag, zigzag, changed(dashed, [](QPen& p) { p.setDashPattern({4, 3}); }), dashed},
        {"dashes along a curve, a bit larger", curved, curved, dashed, dashed, 2, std::nextafter(2.0, 3.0)},
        {"curve at the quarter octave above", curved, curved, pen, pen, std::nextafter(2.0, 3.0), 2},
        {"the elements' types", curvedFrom(5), curved, pen, pen},
        {"an element moved a bit", moved, zigzag, pen, pen},
        {"fill rule", winding, zigzag, std::nullopt, std::nullopt},
        {"filled, not stroked", zigzag, zigzag, std::nullopt, pen},
    };
    for (const Case& c : cases) {
        const auto outline = [&](const QPainterPath& path, const std::optional<QPen>& p, double scale) {
            return flatOutline(path, p ? &*p : nullptr, scale);
        };
        FlatOutline fresh;
        std::thread([&] { fresh = outline(c.path, c.pen, c.scale); }).join();
        outline(c.keptPath, c.kept, c.keptScale);
        const FlatOutline& asked = outline(c.path, c.pen, c.scale);
        EXPECT_EQ(asked.points, fresh.points) << c.what;
        EXPECT_EQ(asked.ends, fresh.ends) << c.what;
        EXPECT_EQ(asked.winding, fresh.winding) << c.what;
    }
}

// Curves are flattened at the scale rounded up to a quarter octave, as log2 and exp2 give it,
// right at each quarter and a bit either side of it, far from 1 as near.
TEST(CoverageFill, CurvesAreFlattenedAtTheQuarterOctaveAtOrAboveTheScale) {
    const QPainterPath ring = ellipseIn({-3, -2, 9, 7});
    for (int k = -60; k <= 60; ++k)
        for (const int bits : {-2, -1, 0, 1, 2}) {
            double scale = std::exp2(k / 4.0);
            for (int i = 0; i < std::abs(bits); ++i) scale = std::nextafter(scale, bits > 0 ? 1e9 : 0.0);
            const double f = 2 * std::exp2(std::ceil(std::log2(scale) * 4) / 4); // twice as fine as QPainterPath's own
            std::vector<QPointF> expected;
            const QPolygonF flat = ring.toSubpathPolygons(QTransform::fromScale(f, f)).front();
            for (const QPointF& p : flat) expected.emplace_back(p.x() / f, p.y() / f);
            ASSERT_EQ(flatOutline(ring, nullptr, scale).points, expected) << k << "/4 octaves, " << bits << " bits off";
        }
}

// The painter's stroke of points from … to of a route, with round caps and joins.
QPainterPath roundStroke(const std::vector<QPointF>& route, size_t from, size_t to, double width) {
    QPainterPath path(route[from]);
    for (size_t i = from + 1; i <= to; ++i) path.lineTo(route[i]);
    QPainterPathStroker stroker(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    stroker.setCurveThreshold(1 / width);
    return stroker.createStroke(path);
}

// Routes as players run them: smooth curves, sharp turns, doubling back, straight runs, points
// repeated; and a loop that ends where it began.
std::vector<QPointF> aRoute(std::mt19937& random, int kind, size_t count) {
    if (kind == 4) {
        std::vector<QPointF> loop;
        for (size_t i = 0; i < count; ++i) {
            const double a = 6.283185307179586 * double(i) / double(count - 1);
            loop.emplace_back(400 + 60 * std::cos(a), 300 + 40 * std::sin(a));
        }
        loop.back() = loop.front();
        return loop;
    }
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<QPointF> route{{400, 300}};
    double heading = unit(random) * 6.3;
    for (size_t i = 1; i < count; ++i) {
        heading += kind == 0 ? 0.2 * (unit(random) - 0.5) : kind == 1 ? 3.2 * (unit(random) - 0.5) : kind == 2 ? 3.1 : 0;
        const double length = kind == 3 ? 8 : 2 + 20 * unit(random);
        route.push_back(route.back() + length * QPointF(std::cos(heading), std::sin(heading)));
        if (kind == 1 && i % 5 == 0) route.push_back(route.back());
    }
    return route;
}

// The outline of the painter's stroke of a whole line, flattened as finely as the painter
// flattens at `scale`, a power of two.
std::vector<QPointF> wholeOutline(const std::vector<QPointF>& line, double width, double scale) {
    const double f = 2 * scale; // twice as fine as QPainterPath's own
    std::vector<QPointF> points;
    for (const QPolygonF& flat : roundStroke(line, 0, line.size() - 1, width).toSubpathPolygons(QTransform::fromScale(f, f)))
        for (const QPointF& p : flat) points.emplace_back(p.x() / f, p.y() / f);
    return points;
}

QPainterPath polylineThrough(const std::vector<QPointF>& line) {
    QPainterPath path(line.front());
    for (size_t i = 1; i < line.size(); ++i) path.lineTo(line[i]);
    return path;
}

// A long line stroked with round caps and joins is joined from the kept outline of its first
// points and an outline of the rest: point for point the outline of the painter's stroke of the
// whole, for every kind of route, width and scale, whether its first points were kept or not.
TEST(CoverageFill, AJoinedOutlineIsThatOfThePaintersStrokeOfTheWholeLine) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        const std::vector<QPointF> route = aRoute(random, round % 5, 6 + round % 30);
        const double width = 0.5 + 12 * unit(random), scale = round % 3 == 0 ? 2 : 1;
        const QPen pen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // Once with its first points' outline kept by a shorter line before, once without.
        for (const size_t before : {route.size() - 1, route.size()}) {
            const std::vector<QPointF> shorter(route.begin(), route.begin() + long(before));
            if (shorter.size() >= 2) flatOutline(polylineThrough(shorter), &pen, scale);
            ASSERT_EQ(flatOutline(polylineThrough(route), &pen, scale).points, wholeOutline(route, width, scale))
                << "round " << round << ", " << route.size() << " points";
        }
    }
}

// A line that grows a point at a time and whose end moves, as a player's run is drawn, has at
// each step the outline of the painter's stroke of the whole line.
TEST(CoverageFill, AGrowingLinesOutlineIsItsWholeStrokesAtEveryStep) {
    std::mt19937 random(5);
    const std::vector<QPointF> route = aRoute(random, 0, 40);
    const double width = 4;
    const QPen pen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (size_t last = 1; last < route.size(); ++last)
        for (const double along : {0.3, 1.0}) {
            std::vector<QPointF> line(route.begin(), route.begin() + long(last) + 1);
            line.back() = route[last - 1] + along * (route[last] - route[last - 1]);
            ASSERT_EQ(flatOutline(polylineThrough(line), &pen, 1).points, wholeOutline(line, width, 1))
                << last << " points, " << along << " along";
        }
}

// A drawing that grows or shrinks by its keyframes is drawn from the outline kept at its other
// scale wherever that outline is the same, and never where it is not: along a curve the dashes
// move with the scale (the curve flattens longer as it grows, a little even within a quarter
// octave), round caps and joins flatten finer, and an edited path has an outline of its own.
// Each picture must be the one drawn with nothing kept, on a thread of its own.
TEST(CoverageFill, AnOutlineKeptAtOneScaleIsDrawnAtAnotherOnlyWhereItIsTheSame) {
    QPen roundDashes(QColor(200, 50, 50, 220), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    roundDashes.setDashPattern({5, 3});
    roundDashes.setDashOffset(1.3);
    QPen flatDashes(QColor(250, 250, 250, 200), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    flatDashes.setDashPattern({6, 4});
    const QPen roundJoins(QColor(20, 20, 240, 210), 4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    QPainterPath zigzag(QPointF(12, 20));
    for (int k = 1; k < 8; ++k) zigzag.lineTo(12 + 18 * k, k % 2 ? 100 : 20);
    QPainterPath edited = zigzag;
    edited.setElementPositionAt(3, 66, 60);
    struct Case {
        std::string what;
        QPainterPath kept, drawn;
        QPen pen;
        double keptAt = 0.4; // the painter draws pens narrower than a pixel
    };
    const Case cases[] = {
        {"dashed ring grown a little", ellipseIn({10, 10, 120, 90}), ellipseIn({10, 10, 120, 90}), roundDashes, 2.4},
        {"flat dashes along straight edges", zigzag, zigzag, flatDashes},
        {"round dashes along straight edges", zigzag, zigzag, roundDashes},
        {"round joins along straight edges", zigzag, zigzag, roundJoins},
        {"edited path, round dashes", zigzag, edited, roundDashes, 2.8},
        {"edited path, flat dashes", zigzag, edited, flatDashes, 2.8},
    };
    for (const Case& c : cases) {
        const auto at = [&](double scale, const QPainterPath& path) -> Draw {
            return [&c, scale, path](QPainter& p, bool ours) {
                p.scale(scale, scale);
                stroke(p, ours, path, c.pen);
            };
        };
        QImage fresh;
        std::thread([&] { fresh = picture(at(2.8, c.drawn), true); }).join();
        picture(at(c.keptAt, c.kept), true);
        EXPECT_EQ(picture(at(2.8, c.drawn), true), fresh) << c.what;
        // And the painter's but for rounding: the outline is flattened as finely as the scale needs.
        EXPECT_LE(compare(picture(at(2.8, c.drawn), false), fresh).worst, 24) << c.what;
    }
}

// A drawing fading by its keyframes is drawn at a painter opacity between 256ths: its solid
// fills and strokes take the painter's colour there to the unit, as the painter cuts the opacity
// short (rounded, half of these came out a unit off), and so does a darkening of the frame.
// The last pixels of a row may be put down with whole loads and stores where the row has room
// for them: never past the picture's memory (the sanitizer build catches any reach past it), and
// leaving what lies past the shape as it was.
TEST(CoverageFill, ShapesAtThePicturesLastPixelReachNothingPastIt) {
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    // A thin ring's rows cross it twice in a few cells each, a wide one's in more.
    const QPen rings[] = {QPen(QColor(20, 120, 250, 140), 4.5), QPen(QColor(20, 120, 250, 140), 1.6)};
    // Cut by the right side and the bottom, or by the bottom alone with its right side a little
    // within the picture's: rows end at every distance from the picture's last pixel, narrow rows
    // and wide ones, filled and stroked.
    for (const double radius : {6.3, 11.7, 40.2})
        for (const int width : {9, 16, 23, 40, 57})
            for (const double left : {1.3, 2.05})
                for (const QPen* stroked : {static_cast<const QPen*>(nullptr), &rings[0], &rings[1]}) {
                    const auto draw = [&](PixelLoops loops) {
                        usePixelLoops(loops);
                        // Pixels of their own, exactly the picture's size, as the sanitizer sees them.
                        std::vector<uint> pixels(size_t(width) * 21);
                        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = qPremultiply(qRgba(i * 37, i * 53, 200, i * 29 % 256));
                        {
                            QImage image(reinterpret_cast<uchar*>(pixels.data()), width, 21, width * 4, QImage::Format_ARGB32_Premultiplied);
                            QPainter painter(&image);
                            painter.setRenderHint(QPainter::Antialiasing);
                            const QPainterPath round = ellipseIn({width - radius * left, 21 - radius * 1.1, 2 * radius, 2 * radius});
                            stroked ? strokeShape(painter, round, *stroked) : fillShape(painter, round, QColor(240, 30, 20, 200));
                        }
                        return pixels;
                    };
                    const std::vector<uint> reference = draw(PixelLoops::scalar);
                    for (const PixelLoops loops : {PixelLoops::sse2, PixelLoops::avx2, PixelLoops::widest})
                        EXPECT_EQ(draw(loops), reference) << radius << " round, " << width << " wide, " << left << " across"
                                                          << (stroked ? ", stroked " + std::to_string(stroked->widthF()) : "");
                }
}

TEST(CoverageFill, SolidFillsAtAnyPainterOpacityTakeThePaintersColour) {
    const QPen pen(QColor(30, 160, 230), 12, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QPainterPath line(QPointF(20, 50));
    line.lineTo(380, 50);
    for (int k = 0; k < 256; k += 5) {
        const double opacity = (k + 0.6) / 256;
        const auto draw = [&](QPainter& p, bool ours) {
            p.setOpacity(opacity);
            fill(p, ours, rect({20, 100, 360, 150}), QColor(200, 100, 50, 230));
            stroke(p, ours, line, pen);
        };
        const QImage mine = picture(draw, true), painters = picture(draw, false);
        for (const QPoint inside : {QPoint(200, 175), QPoint(200, 50)})
            EXPECT_EQ(mine.pixel(inside), painters.pixel(inside)) << "opacity " << opacity << " at " << inside.y();
    }
    for (const double opacity : {0.3 + 0.6 / 256, 0.71}) {
        QImage mine(7, 1, QImage::Format_ARGB32_Premultiplied), painters = mine;
        mine.fill(QColor(70, 110, 60, 160));
        painters.fill(QColor(70, 110, 60, 160));
        auto* row = reinterpret_cast<uint*>(mine.scanLine(0));
        blendSolid(row, 7, painterSolid(QColor(0, 0, 0), opacity));
        QPainter p(&painters);
        p.setOpacity(opacity);
        p.fillRect(painters.rect(), Qt::black);
        p.end();
        EXPECT_TRUE(mine == painters) << opacity;
    }
}

} // namespace
} // namespace vantorel
