// A gradient's pixels and colour table as the painter gives them, wherever they are worked out.
#include "engines/annotation/raster/CoverageFill.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "CoverageTestSupport.h"

namespace vantorel {
namespace {

using testing::picture;
using testing::rect;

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

} // namespace
} // namespace vantorel
