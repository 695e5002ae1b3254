// What a player link covers when drawn: every pixel it paints lies within its drawn bounds, and its
// layers drawn in turn give the whole link.
#include "../base/AnnotationTestSupport.h"

#include "engines/annotation/kinds/PlayerLinkAnnotation.h"

#include <functional>

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using Node = PlayerLinkAnnotation::LinkNode;

// The smallest rectangle holding every pixel that is not clear.
QRect paintedRect(const QImage& image) {
    QRect painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) painted |= QRect(x, y, 1, 1);
    return painted;
}

TEST(PlayerLinkBounds, EverythingALinkDrawsLiesWithinItsDrawnBounds) {
    struct Case {
        const char* what;
        std::vector<Node> nodes;
        bool closed = false;
        double closing = 1;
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
        std::vector<QPointF> points;
        for (const Node& node : c.nodes) points.push_back(node.position);
        QImage picture = testing::canvas(900, 650);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            link.draw(painter, points, 0.3, 0.61, c.closing);
        }
        const QRect painted = paintedRect(picture);
        ASSERT_FALSE(painted.isEmpty()) << c.what;
        const QRect bounds = link.drawnBounds(points, c.closing < 1).toAlignedRect().adjusted(-1, -1, 1, 1);
        EXPECT_TRUE(bounds.contains(painted)) << c.what << ": painted " << painted.x() << "," << painted.y() << " "
                                              << painted.width() << "x" << painted.height() << " beyond " << bounds.x()
                                              << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    }
    PlayerLinkAnnotation alone(testing::common(), {{{200, 200}, "1"}}, 150, false, 0, FloorMarkerShape::ring,
                               FloorMarkerSpin::off);
    EXPECT_TRUE(alone.drawnBounds({{200, 200}}).isNull()) << "a link of one node draws nothing";
}

// The renderer keeps pictures of what lies beneath and above a still link's pulsing lead and draws
// the lead between them: drawn in turn, the three layers give the whole link pixel for pixel, with
// the markers of neighbouring nodes overlapping the lead's so that any change of order shows.
TEST(PlayerLinkLayers, BeneathLeadAndAboveDrawnInTurnGiveTheWholeLink) {
    struct Case {
        const char* what;
        std::vector<Node> nodes;
        bool closed;
        double closing = 1;
        FloorMarkerSpin spin = FloorMarkerSpin::off;
    };
    const std::vector<Case> cases = {
        {"closed, the lead first", {{{300, 250}, "1"}, {{380, 270}, "2"}, {{330, 330}, ""}}, true},
        {"open, the lead last", {{{300, 250}, "1"}, {{380, 270}, "2"}, {{330, 300}, "3"}}, false},
        {"closed of two nodes, the lead last", {{{300, 250}, "1"}, {{380, 270}, "2"}}, true},
        {"closed and closing, with the flourish", {{{300, 250}, "1"}, {{380, 270}, ""}, {{330, 330}, "3"}}, true, 0.4},
        {"closed, every marker turning", {{{300, 250}, "1"}, {{380, 270}, "2"}, {{330, 330}, ""}}, true, 1,
         FloorMarkerSpin::fast},
    };
    using Part = PlayerLinkAnnotation::Part;
    for (const Case& c : cases) {
        PlayerLinkAnnotation link(testing::common(QColor(240, 200, 30), 5, 0.8), c.nodes, 150, c.closed, 0.3,
                                  FloorMarkerShape::hexagon, c.spin);
        std::vector<QPointF> points;
        for (const Node& node : c.nodes) points.push_back(node.position);
        const auto drawn = [&](const std::vector<Part>& parts) {
            QImage picture = testing::canvas(700, 500);
            picture.fill(QColor(70, 110, 60));
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            for (const Part part : parts) link.draw(painter, points, 0.3, 0.61, c.closing, part);
            return picture;
        };
        const QImage whole = drawn({Part::whole});
        EXPECT_TRUE(drawn({Part::beneathLead, Part::lead, Part::aboveLead}) == whole) << c.what;
        EXPECT_FALSE(drawn({Part::beneathLead, Part::aboveLead, Part::lead}) == whole)
            << c.what << ": the lead's marker is covered by what lies above it";
    }
}

} // namespace
} // namespace vantorel
