// What a player link covers when drawn: every pixel it paints lies within its drawn bounds.
#include "AnnotationTestSupport.h"

#include "engines/annotation/PlayerLinkAnnotation.h"

#include <functional>

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using Node = PlayerLinkAnnotation::LinkNode;

// The smallest rectangle holding every pixel that is not clear.
QRect paintedRect(const QImage& image) {
    // A null rectangle united with another gives that other one, so the first painted pixel sets
    // the result and later ones widen it. A wholly clear image returns the null rectangle, which
    // the test recognises through isEmpty().
    QRect painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) painted |= QRect(x, y, 1, 1);
    return painted;
}

// Each case is drawn for real, and the rectangle of its painted pixels is then compared with what
// drawnBounds claims for the same points.
TEST(PlayerLinkBounds, EverythingALinkDrawsLiesWithinItsDrawnBounds) {
    struct Case {
        const char* what;
        std::vector<Node> nodes;
        bool closed = false;
        double closing = 1;
        // The default does nothing but is callable. An empty std::function would throw at the
        // style call for the cases that set no style.
        std::function<void(PlayerLinkAnnotation&)> style = [](PlayerLinkAnnotation&) {};
    };
    const std::vector<Case> cases = {
        {"open, plain", {{{200, 200}, ""}, {{420, 300}, ""}}},
        {"a label wider than its marker", {{{200, 200}, "Point guard 11"}, {{420, 300}, "W"}}},
        {"a small marker's label at the least size",
         {{{200, 200}, "12"}, {{320, 260}, ""}},
         false,
         1,
         [](PlayerLinkAnnotation& l) { l.iconSize = 24; }},
        {"wide dashed links between hexagons",
         {{{150, 400}, ""}, {{500, 180}, ""}, {{700, 420}, ""}},
         false,
         1,
         [](PlayerLinkAnnotation& l) {
             l.strokeWidth = 18;
             l.strokeStyle = AnnotationStrokeStyle::dashed;
             l.setMarkerShape(FloorMarkerShape::hexagon);
         }},
        {"closing, the flourish at its widest", {{{300, 250}, "1"}, {{600, 200}, ""}, {{500, 450}, ""}}, true, 0.99},
        {"closing hexagons, a wide stroke",
         {{{300, 250}, ""}, {{600, 200}, ""}, {{500, 450}, ""}},
         true,
         0.7,
         [](PlayerLinkAnnotation& l) {
             l.strokeWidth = 12;
             l.setMarkerShape(FloorMarkerShape::hexagon);
         }},
    };
    for (const Case& c : cases) {
        PlayerLinkAnnotation link(testing::common(QColor(240, 200, 30)), c.nodes, 150, c.closed, 0.3,
                                  FloorMarkerShape::ring, FloorMarkerSpin::off);
        c.style(link);
        // Both draw and drawnBounds take the node positions from outside, so one list is given to
        // both. With two different lists the comparison would mean nothing.
        std::vector<QPointF> points;
        for (const Node& node : c.nodes) points.push_back(node.position);
        // Room is left around the nodes, which reach 700 across and 450 down. Paint past the
        // picture's edge would be clipped and so never counted against the bounds.
        QImage picture = testing::canvas(900, 650);
        {
            // The inner scope ends the painter before the picture is read.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            link.draw(painter, points, 0.3, 0.61, c.closing);
        }
        const QRect painted = paintedRect(picture);
        ASSERT_FALSE(painted.isEmpty()) << c.what;
        // toAlignedRect rounds outwards to whole pixels, and one more pixel on each side allows
        // for antialiasing: a left edge at 187.6 becomes 187, then 186. The flag is true for the
        // cases with closing 0.99 and 0.7, and false where it is 1.
        const QRect bounds = link.drawnBounds(points, c.closing < 1).toAlignedRect().adjusted(-1, -1, 1, 1);
        EXPECT_TRUE(bounds.contains(painted)) << c.what << ": painted " << painted.x() << "," << painted.y() << " "
                                              << painted.width() << "x" << painted.height() << " beyond " << bounds.x()
                                              << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    }
    PlayerLinkAnnotation alone(testing::common(), {{{200, 200}, "1"}}, 150, false, 0, FloorMarkerShape::ring,
                               FloorMarkerSpin::off);
    EXPECT_TRUE(alone.drawnBounds({{200, 200}}).isNull()) << "a link of one node draws nothing";
}

} // namespace
} // namespace vantorel
