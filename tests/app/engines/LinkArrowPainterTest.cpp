/*
 * Checks where link lines between tagging buttons start and end, and what the painter then draws.
 * The first test compares computed end points; the others paint on a transparent canvas and probe
 * single pixels. Each painter sits in an inner block so that it has finished before the image is
 * read.
 */
#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>

#include "engines/tagging/LinkArrowPainter.h"

namespace vantorel {
namespace {

QImage arrowCanvas() {
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The canvas starts fully transparent, so a nonzero alpha means that something was painted there.
bool inked(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 0; }

TEST(LinkArrowPainter, LinesStartAndEndAtTheButtonEdges) {
    struct Case {
        const char* label;
        QPointF from, to;
        QPointF start, end;
    };
    // Without a given size a button reaches 65 to each side and 22 up and down: 100 + 65 = 165 and
    // 300 - 65 = 235. When the buttons overlap, a short line remains around the middle, here from
    // 120 to 130.
    const std::vector<Case> cases = {
        {"horizontal, far apart", {100, 100}, {300, 100}, {165, 100}, {235, 100}},
        {"vertical", {100, 100}, {100, 200}, {100, 122}, {100, 178}},
        {"overlapping, 50 apart", {100, 100}, {150, 100}, {120, 100}, {130, 100}},
    };
    for (const auto& c : cases) {
        const auto e = LinkArrowPainter::ends(c.from, std::nullopt, c.to, std::nullopt, 0);
        ASSERT_TRUE(e) << c.label;
        EXPECT_NEAR(e->start.x(), c.start.x(), 1e-9) << c.label;
        EXPECT_NEAR(e->start.y(), c.start.y(), 1e-9) << c.label;
        EXPECT_NEAR(e->end.x(), c.end.x(), 1e-9) << c.label;
        EXPECT_NEAR(e->end.y(), c.end.y(), 1e-9) << c.label;
    }
    // At 20 apart there is no room for a line, so no ends are returned.
    EXPECT_FALSE(LinkArrowPainter::ends({100, 100}, std::nullopt, {120, 100}, std::nullopt, 0));
    // The size is measured from the centre to the edge, so the start is 100 + 45 = 145.
    const auto shifted = LinkArrowPainter::ends({100, 100}, QSizeF(45, 18), {300, 100}, std::nullopt, 8);
    EXPECT_NEAR(shifted->start.x(), 145, 1e-9);
    EXPECT_NEAR(shifted->start.y(), 108, 1e-9); // offset along the normal (−u.y, u.x)
    EXPECT_NEAR(shifted->end.y(), 108, 1e-9);
}

TEST(LinkArrowPainter, ArrowIsDrawnBetweenTheEdgesWithItsHeadAtTheTarget) {
    auto image = arrowCanvas();
    {
        QPainter p(&image);
        LinkArrowPainter::drawLinkArrow(p, Qt::green, false, {100, 100}, std::nullopt, {400, 100}, std::nullopt, 2.5,
                                        0, 0);
    }
    EXPECT_TRUE(inked(image, 250, 100));
    EXPECT_FALSE(inked(image, 150, 100)); // under the source button
    EXPECT_FALSE(inked(image, 350, 100)); // under the target button
    EXPECT_TRUE(inked(image, 328, 104));  // the head's wide end
    EXPECT_FALSE(inked(image, 250, 106));
}

TEST(LinkArrowPainter, PositiveCurveBendsTowardsTheNormal) {
    auto image = arrowCanvas();
    {
        QPainter p(&image);
        LinkArrowPainter::drawLinkArrow(p, Qt::red, false, {100, 100}, std::nullopt, {400, 100}, std::nullopt, 2.5, 40,
                                        0);
    }
    // A curve of 40 moves the middle of the line by 20, from y 100 to 120. For a line going right
    // the normal points down the image, so the negative value ends up at 80.
    EXPECT_TRUE(inked(image, 250, 120));
    EXPECT_FALSE(inked(image, 250, 100));
    auto other = arrowCanvas();
    {
        QPainter p(&other);
        LinkArrowPainter::drawLinkArrow(p, Qt::red, false, {100, 100}, std::nullopt, {400, 100}, std::nullopt, 2.5, -40,
                                        0);
    }
    EXPECT_TRUE(inked(other, 250, 80));
}

TEST(LinkArrowPainter, DashedLinesHaveGapsAndExclusionsHaveTwoHeads) {
    auto image = arrowCanvas();
    {
        QPainter p(&image);
        LinkArrowPainter::drawExclusionLink(p, QColor("orange"), {100, 100}, std::nullopt, {400, 100}, std::nullopt, 2,
                                            0);
    }
    int gaps = 0;
    // Looks at 140 columns clear of both heads. A solid line would give no gaps and a missing one
    // 140, so the two limits rule out both.
    for (int x = 180; x < 320; ++x) gaps += inked(image, x, 100) ? 0 : 1;
    EXPECT_GT(gaps, 20);
    EXPECT_LT(gaps, 120);
    EXPECT_TRUE(inked(image, 326, 103)); // head at the end
    EXPECT_TRUE(inked(image, 174, 103)); // head at the start

    auto close = arrowCanvas();
    {
        QPainter p(&close);
        LinkArrowPainter::drawExclusionLink(p, Qt::black, {100, 100}, std::nullopt, {115, 100}, std::nullopt, 2, 0);
    }
    // At 15 apart not even the heads are drawn.
    for (int x = 90; x < 130; ++x) EXPECT_FALSE(inked(close, x, 100));
}

} // namespace
} // namespace vantorel
