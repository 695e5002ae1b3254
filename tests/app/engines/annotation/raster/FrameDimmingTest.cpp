// The darkening round a spotlight or a lens against the painter's fill of the same odd-even path:
// the painter's own pixels away from the hole's edge, its pixels but for edge rounding on it.
#include "engines/annotation/raster/FrameDimming.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace vantorel {
namespace {
namespace frame_dimming {

// Half-transparent noise: every channel value shows how it is rounded.
QImage noise(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(3);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = int(random() % 256);
            row[x] = qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), a));
        }
    }
    return image;
}

// Stretches of one colour, as a clear or once darkened frame has, changing at every offset and
// broken by single pixels of another.
QImage stretches(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb colours[] = {0, 0xff5a783c, 0x4d3c0309, 0x66000000};
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = x == (y * 5) % size.width() ? 0x80402010 : colours[(x / (7 + y % 11 * 9) + y) % 4];
    }
    return image;
}

struct Case {
    std::string what;
    QSize size;
    QTransform placement;
    double painterOpacity;
    QColor colour;
    QPainterPath hole; // in the painter's coordinates
};

QPainterPath circle(QPointF c, double r) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

const QRectF kArea(-200, -200, 2320, 1480);

QImage dimmed(const Case& c, bool ours, bool* drawn = nullptr, QImage (*picture)(QSize) = noise) {
    QImage image = picture(c.size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(c.placement);
    painter.setOpacity(c.painterOpacity);
    if (ours) {
        const bool done = fillAroundHole(painter, kArea, c.hole, c.colour);
        if (drawn) *drawn = done;
    } else {
        QPainterPath path;
        path.addRect(kArea);
        path.addPath(c.hole);
        path.setFillRule(Qt::OddEvenFill);
        painter.fillPath(path, c.colour);
    }
    return image;
}

int difference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                     std::abs(qAlpha(p) - qAlpha(q))});
}

TEST(FrameDimming, DarkensAsThePainterFillsTheAreaWithTheHoleCutOut) {
    const QColor dim(0, 0, 0, 102);
    const std::vector<Case> cases = {
        {"hole inside, full size", {333, 201}, {}, 1, dim, circle({150.3, 90.6}, 60)},
        {"half size, faded by the painter", {331, 187}, QTransform::fromScale(0.5, 0.5), 0.62, QColor(0, 0, 0, 180),
         circle({300, 170}, 117.4)},
        {"hole past the top left corner", {257, 199}, {}, 1, dim, circle({10, -5}, 70)},
        {"hole past the right side", {257, 199}, QTransform::fromTranslate(0.25, 0.5), 1, dim, circle({250, 120}, 44)},
        {"hole wholly off the picture", {129, 75}, {}, 1, dim, circle({500, 30}, 40)},
        {"no hole", {130, 77}, {}, 0.8, dim, QPainterPath()},
        {"opaque black", {211, 97}, {}, 1, QColor(0, 0, 0), circle({100, 50}, 30)},
        {"a colour, not black", {211, 97}, {}, 0.9, QColor(200, 40, 90, 77), circle({100, 50}, 30)},
        {"moved ellipse", {301, 203}, QTransform::fromScale(0.75, 0.75),
         1, dim, QTransform().translate(180, 120).rotate(25).scale(1.2, 0.7).map(circle({0, 0}, 90))},
    };
    for (const auto picture : {noise, stretches}) {
        for (const Case& c : cases) {
            bool drawn = false;
            const QImage ours = dimmed(c, true, &drawn, picture), painter = dimmed(c, false, nullptr, picture);
            ASSERT_TRUE(drawn) << c.what;
            // Pixels a pixel and a half or more from the hole's outline are the painter's exactly.
            const QPainterPath hole = c.placement.map(c.hole);
            QPainterPathStroker rim;
            rim.setWidth(3);
            const QPainterPath edge = rim.createStroke(hole);
            int worst = 0, over3 = 0;
            for (int y = 0; y < c.size.height(); ++y)
                for (int x = 0; x < c.size.width(); ++x) {
                    const int d = difference(ours.pixel(x, y), painter.pixel(x, y));
                    if (!edge.intersects(QRectF(x, y, 1, 1))) {
                        ASSERT_EQ(d, 0) << c.what << " at " << x << "," << y;
                        continue;
                    }
                    worst = std::max(worst, d);
                    if (d > 3) ++over3;
                }
            EXPECT_LE(worst, 24) << c.what;
            EXPECT_LE(over3, 30) << c.what;
        }
    }
}

// The hole's coverage is kept for the lens drawn next in the same circle: a hole moved by a
// fraction of a pixel, within the same pixels, must be covered anew.
TEST(FrameDimming, AHoleMovedWithinItsPixelsIsCoveredAnew) {
    const QColor dim(0, 0, 0, 140);
    const Case first{"first", {200, 160}, {}, 1, dim, circle({100.2, 80.1}, 50)};
    const Case moved{"moved", {200, 160}, {}, 1, dim, circle({100.5, 80.4}, 50)};
    dimmed(first, true);
    const QImage ours = dimmed(moved, true), painter = dimmed(moved, false);
    int worst = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) worst = std::max(worst, difference(ours.pixel(x, y), painter.pixel(x, y)));
    EXPECT_LE(worst, 8);
}

// Coverages are kept for the holes darkened lately: holes coming back in turn, among holes a
// fraction of a pixel off them and the same hole on a picture that cuts its box short, each
// darken exactly as a hole covered for the first time (on a thread of its own, nothing kept).
TEST(FrameDimming, HolesDarkenedInTurnEachShowTheirOwnCoverage) {
    const QColor dim(0, 0, 0, 140);
    std::vector<Case> cases{{"cut short", {90, 160}, {}, 1, dim, circle({60.2, 80.1}, 50)}};
    for (int i = 0; i < 6; ++i)
        cases.push_back({"hole " + std::to_string(i), {200, 160}, {}, 1, dim, circle({60.2 + 0.3 * (i % 3), 80.1 + 0.3 * (i / 3)}, 50)});
    QPainterPath overlapping = circle({100, 80}, 50);
    overlapping.addEllipse(QPointF(120, 80), 50, 50);
    cases.push_back({"overlapping, odd-even", {200, 160}, {}, 1, dim, overlapping});
    overlapping.setFillRule(Qt::WindingFill);
    cases.push_back({"overlapping, winding", {200, 160}, {}, 1, dim, overlapping});
    std::vector<QImage> fresh(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) std::thread([&] { fresh[i] = dimmed(cases[i], true, nullptr, stretches); }).join();
    std::thread([&] {
        std::mt19937 random(5);
        std::vector<size_t> order(cases.size());
        for (int round = 0; round < 6; ++round) {
            for (size_t i = 0; i < order.size(); ++i) order[i] = i % (round < 3 ? 4 : order.size());
            if (round == 0) std::swap(order[1], order[3]); // the hole cut short, others, then the same hole whole
            else std::shuffle(order.begin(), order.end(), random);
            for (const size_t i : order)
                EXPECT_EQ(dimmed(cases[i], true, nullptr, stretches), fresh[i]) << cases[i].what << ", round " << round;
        }
    }).join();
}

TEST(FrameDimming, LeavesToThePainterWhatItCannotFillAndDrawsNothing) {
    const QPainterPath hole = circle({100, 80}, 40);
    const std::vector<std::pair<std::string, std::function<void(QPainter&)>>> cases = {
        {"turned", [](QPainter& p) { p.rotate(5); }},
        {"clipped", [](QPainter& p) { p.setClipRect(0, 0, 100, 100); }},
        {"another blend", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"area short of the picture", [](QPainter& p) { p.scale(0.05, 0.05); }},
        {"no anti-aliasing", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); }},
    };
    for (const auto& [what, set] : cases) {
        QImage image = noise({200, 160});
        const QImage before = image;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        set(painter);
        EXPECT_FALSE(fillAroundHole(painter, kArea, hole, QColor(0, 0, 0, 100))) << what;
        painter.end();
        EXPECT_EQ(image, before) << what;
    }
    QImage opaque(200, 160, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(fillAroundHole(painter, kArea, hole, QColor(0, 0, 0, 100))) << "a picture without alpha";
}

} // namespace frame_dimming
} // namespace
} // namespace vantorel
