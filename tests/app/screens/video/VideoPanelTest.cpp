#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "screens/video/VideoOverlayView.h"
#include "screens/video/VideoPanel.h"
#include "ui/ScaledFont.h"

namespace vantorel {
namespace {

// A click on a tile makes its angle the active one, also through a laser that hands its taps on;
// an armed laser keeps the click for drawing.
TEST(VideoPanel, AClickActivatesTheTileUnlessTheLaserIsArmed) {
    const struct {
        const char* what;
        VelViewLaser laser;
        int clicks;
    } cases[] = {
        {"no laser", VelViewLaser::off, 1},
        {"laser on paused frames", VelViewLaser::onPausedFrames, 1},
        {"armed laser", VelViewLaser::armed, 0},
        {"on paused frames again", VelViewLaser::onPausedFrames, 1},
    };
    VideoPanel panel;
    int clicks = 0;
    panel.onClick = [&] { ++clicks; };
    panel.resize(320, 180);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel.setLaser(c.laser);
        clicks = 0;
        // Through the window, so that the press goes to whichever layer is on top there.
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier, panel.rect().center());
        EXPECT_EQ(clicks, c.clicks);
    }
}

// The overlay's moment line takes at most two lines and its notes three, the last cut short with
// an ellipsis: a long title never covers the picture.
TEST(VideoOverlay, LinesStopAtTheirLimitAndTheLastOneEndsInAnEllipsis) {
    const QFont font = scaledSystemFont(14, QFont::Bold);
    QString longText;
    for (int i = 0; i < 60; ++i) longText += QStringLiteral("Transition ");
    const struct {
        QString text;
        int maxLines;
        qsizetype lines;
        bool cut;
    } cases[] = {
        {QStringLiteral("Fast break"), 2, 1, false},
        {longText, 2, 2, true},
        {longText, 3, 3, true},
        {QString(), 2, 0, false},
    };
    for (const auto& c : cases) {
        const QStringList lines = VideoOverlayView::shownLines(c.text, font, 200, c.maxLines);
        EXPECT_EQ(lines.size(), c.lines) << c.maxLines;
        if (!lines.isEmpty()) {
            EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), c.cut);
            for (const QString& line : lines) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), 200.5);
        }
    }
    EXPECT_EQ(VideoOverlayView::shownLines(QStringLiteral("Fast break"), font, 200, 2).front(), "Fast break");

    // Painted: the bar over a white picture is as tall as its two lines and padding.
    VideoOverlayView overlay;
    Moment moment;
    moment.momentCategory = longText.toStdString();
    overlay.moment = moment;
    overlay.config.fields = {"moment"};
    overlay.config.position = OverlayConfig::OverlayPosition::top;
    QImage picture(400, 400, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        overlay.paint(p, QRectF(0, 0, 400, 400));
    }
    int barRows = 0;
    while (barRows < picture.height() && qGray(picture.pixel(2, barRows)) < 128) ++barRows;
    EXPECT_NEAR(barRows, 2 * 8 + 2 * QFontMetricsF(font).lineSpacing(), 2);
}

} // namespace
} // namespace vantorel
