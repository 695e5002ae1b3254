// Edges into cells and cells into coverage: each pixel takes its shape's area, and the outlines
// the edges come from are those of the path and pen asked for, as finely flattened as the painter's.
#include "engines/annotation/raster/CoverageFill.h"
#include "engines/annotation/raster/FlatOutlines.h"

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

#include "CoverageTestSupport.h"

namespace vantorel {
namespace {

using testing::compare;
using testing::Draw;
using testing::ellipseIn;
using testing::fill;
using testing::picture;
using testing::stroke;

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

} // namespace
} // namespace vantorel
