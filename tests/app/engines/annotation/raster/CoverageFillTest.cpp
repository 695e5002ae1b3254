// The drawings' own fills and strokes against the painter's, pixel by pixel: the same picture but
// for the rounding of edge coverage, and exactly the painter's where it is left to the painter.
#include "engines/annotation/raster/CoverageFill.h"

#include <string>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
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
