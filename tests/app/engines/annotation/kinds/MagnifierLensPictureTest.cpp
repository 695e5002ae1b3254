// A magnifier's enlarged picture against the painter's: the picture drawn into its rectangle
// with smooth pixmap transforms through the lens's circle as the clip.
#include "engines/annotation/kinds/MagnifierAnnotation.h"

#include "engines/annotation/DrawingSources.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace vantorel {
namespace {
namespace lens_picture {

// A frame with sharp stripes, smooth shading and half-transparent noise: every way a sample can
// be placed or rounded shows.
QImage videoFrame(QSize size) {
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(5);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = (x / 7) % 3 == 0 ? 255 : int(random() % 256);
            row[x] = qPremultiply(qRgba((x * 3) % 256, (x / 24) % 2 ? 200 : 30, int(random() % 256), a));
        }
    }
    return frame;
}

QImage background(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(9);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256)));
    }
    return image;
}

struct Case {
    std::string what;
    double scale;     // drawing space to picture
    QPointF centre;   // of the lens, drawing space
    double radius;
    double zoom;
    QTransform moved; // the lens's keyframe placement
    bool opaqueFrame = false;
};

int difference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                     std::abs(qAlpha(p) - qAlpha(q))});
}

TEST(LensPicture, PutsDownThePaintersSamplesThroughTheCircle) {
    const QImage frame = videoFrame({1920, 1080});
    const FrameImageLensSource source(frame), opaqueSource(frame.convertToFormat(QImage::Format_RGB32));
    const std::vector<Case> cases = {
        {"full size, twice", 1, {400.3, 300.7}, 120, 2, {}},
        {"half size, one and a half", 0.5, {611, 333.2}, 60, 1.5, {}},
        {"half size, two and a half", 0.5, {1000.5, 500.25}, 60, 2.5, {}},
        {"full size, three and a half", 1, {700, 540}, 90, 3.5, {}},
        {"near the frame's corner", 1, {60, 40}, 100, 2, {}},
        {"moved and turned", 0.5, {800, 400}, 70, 2, QTransform().translate(830, 380).rotate(12).scale(1.1, 1.1).translate(-800, -400)},
        {"no enlargement", 1, {500.5, 400.5}, 80, 1, {}},
        // Where eight samples' neighbours stop fitting in eight pixels, and just short of it.
        {"enlarged a tenth", 1, {600.4, 450.2}, 90, 1.1, {}},
        {"enlarged 1.4 times", 1, {800.7, 300.1}, 100, 1.4, {}},
        {"opaque frame", 0.5, {900.2, 600.6}, 80, 2, {}, true},
    };
    for (const Case& c : cases) {
        const QSize size(qRound(1920 * c.scale), qRound(1080 * c.scale));
        QPainterPath lens;
        lens.addEllipse(c.centre, c.radius, c.radius);
        const QPainterPath circle = c.moved.map(lens);
        const auto content = (c.opaqueFrame ? opaqueSource : source).lensContent(circle.boundingRect(), c.zoom, QSizeF(size));
        ASSERT_TRUE(content) << c.what;
        QImage ours = background(size), painter = ours;
        {
            QPainter p(&ours);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(c.scale, c.scale);
            ASSERT_TRUE(drawLensPicture(p, circle, content->image, content->rect)) << c.what;
        }
        {
            QPainter p(&painter);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(c.scale, c.scale);
            p.setClipPath(circle, Qt::IntersectClip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(content->rect, content->image);
        }
        const QPainterPath placed = QTransform::fromScale(c.scale, c.scale).map(circle);
        QPainterPathStroker rim;
        rim.setWidth(3);
        const QPainterPath edge = rim.createStroke(placed);
        int worstInside = 0, worstEdge = 0, over3 = 0, inside = 0, differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int d = difference(ours.pixel(x, y), painter.pixel(x, y));
                if (edge.intersects(QRectF(x, y, 1, 1))) {
                    worstEdge = std::max(worstEdge, d);
                    if (d > 3) ++over3;
                } else {
                    worstInside = std::max(worstInside, d);
                    ++inside;
                    if (d) ++differing;
                }
            }
        // A span's texture steps start afresh where its coverage changes: where the circle's edge
        // rounds otherwise, a row's steps may round a unit apart.
        EXPECT_LE(worstInside, 1) << c.what;
        EXPECT_LE(differing, inside / 200) << c.what;
        EXPECT_LE(worstEdge, 24) << c.what;
        EXPECT_LE(over3, 30) << c.what;
    }
}

TEST(LensPicture, LeavesToThePainterWhatItSamplesOtherwiseAndDrawsNothing) {
    const QImage frame = videoFrame({1920, 1080});
    const FrameImageLensSource source(frame);
    QPainterPath lens;
    lens.addEllipse(QPointF(500, 400), 80, 80);
    const std::vector<std::tuple<std::string, double, std::function<void(QPainter&)>>> cases = {
        {"enlarged ninefold", 9, [](QPainter&) {}},
        {"reduced to a third", 1, [](QPainter& p) { p.scale(1.0 / 3, 1.0 / 3); }},
        {"turned", 2, [](QPainter& p) { p.rotate(3); }},
        {"mirrored", 2, [](QPainter& p) { p.scale(-1, 1); }},
        {"faded painter", 2, [](QPainter& p) { p.setOpacity(0.5); }},
        {"clipped painter", 2, [](QPainter& p) { p.setClipRect(0, 0, 600, 600); }},
    };
    for (const auto& [what, zoom, set] : cases) {
        const auto content = source.lensContent(lens.boundingRect(), zoom, QSizeF(1920, 1080));
        ASSERT_TRUE(content) << what;
        QImage picture = background({1000, 700});
        const QImage before = picture;
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        set(p);
        EXPECT_FALSE(drawLensPicture(p, lens, content->image, content->rect)) << what;
        p.end();
        EXPECT_EQ(picture, before) << what;
    }
}

} // namespace lens_picture
} // namespace
} // namespace vantorel
