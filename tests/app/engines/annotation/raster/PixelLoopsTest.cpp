// The pixel loops of every instruction set against one pixel at a time and against the painter.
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

using testing::ellipseIn;
using testing::picture;
using testing::rect;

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

} // namespace
} // namespace vantorel
