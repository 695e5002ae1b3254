#include <gtest/gtest.h>

#include <QImage>

#include "ui/Symbols.h"

namespace vantorel {
namespace {

// A symbol the theme does not know leaves its button blank, so every control symbol must draw.
TEST(Symbols, EveryTransportSymbolDrawsInTheColourAsked) {
    const char* symbols[] = {"play.fill",           "pause.fill",          "backward.fill",
                             "forward.fill",        "backward.frame.fill", "forward.frame.fill",
                             "gobackward.5",        "goforward.5",         "forward.end",
                             "arrow.counterclockwise", "speaker.fill",     "speaker.wave.1.fill",
                             "speaker.wave.2.fill", "speaker.wave.3.fill", "speaker.slash.fill",
                             "arrow.up.left.and.arrow.down.right", "record.circle.fill", "stop.circle.fill",
                             "scope.fill",          "slider.horizontal.3", "text.badge.plus",
                             // the analysis window's header actions
                             "house", "square.and.arrow.down", "square.and.arrow.up", "gearshape",
                             // the settings window's tabs and VelView's "Add Video"
                             "paintpalette", "speedometer", "keyboard", "plus.circle.fill",
                             // the video placeholders of the tagging screen and VelView
                             "film", "video.slash",
                             // live capture: its camera placeholder, camera rows and settings cards
                             "video.slash.fill", "camera.fill", "video.badge.checkmark", "doc.badge.gearshape",
                             "rectangle.on.rectangle.angled", "arrow.triangle.swap", "sportscourt.fill",
                             // the roster's sidebar button, import and empty states; the blueprint sidebar's menus
                             "sidebar.left", "doc.badge.arrow.up", "person.3", "person.badge.plus", "folder.badge.plus",
                             "arrow.left.circle", "arrow.right.circle",
                             // VelView's overlay button, the arrow tool and the "Development" purpose
                             "rectangle.on.rectangle", "arrow.up.right",
                             // the shape-recognition hint
                             "lightbulb.max.fill",
                             // the playlist filter sheet, clip rows and menus
                             "line.3.horizontal.decrease.circle.fill", "person.2.fill", "basketball.fill", "bolt.fill",
                             "shield.fill", "arrow.uturn.backward.circle.fill", "wand.and.stars", "cursorarrow.rays",
                             "exclamationmark.circle.fill", "text.quote", "text.badge.checkmark", "play", "book"};
    const QColor colour(250, 240, 10);
    for (const char* symbol : symbols) {
        SCOPED_TRACE(symbol);
        const QImage image = Symbols::tinted(QString::fromLatin1(symbol), 24, colour).toImage();
        ASSERT_FALSE(image.isNull());
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 128) continue; // edges keep the colour only up to rounding
                ++drawn;
                EXPECT_NEAR(pixel.red(), colour.red(), 2);
                EXPECT_NEAR(pixel.green(), colour.green(), 2);
                EXPECT_NEAR(pixel.blue(), colour.blue(), 2);
            }
        EXPECT_GT(drawn, 0);
        EXPECT_FALSE(Symbols::tintedIcon(QString::fromLatin1(symbol), colour).isNull());
    }
}

// A theme's full-colour icon tinted in one colour is a blob (a grey disc for a team): the large
// symbols of empty states must come from line icons.
TEST(Symbols, EmptyStateSymbolsKeepTheirShapeWhenTinted) {
    for (const char* symbol : {"person.3", "person.badge.plus", "video.slash.fill", "scissors"}) {
        SCOPED_TRACE(symbol);
        const QImage image = Symbols::tinted(QString::fromLatin1(symbol), 48, Qt::white).toImage();
        ASSERT_FALSE(image.isNull());
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += image.pixelColor(x, y).alpha() >= 128;
        EXPECT_GT(drawn, 0);
        EXPECT_LT(drawn, image.width() * image.height() / 2) << "drawn as a filled blob";
    }
}

// The arrow tool's symbol is a line from the lower left to the upper right: the corners off that
// diagonal stay empty (a chart or a box would fill them).
TEST(Symbols, TheArrowSymbolRunsFromLowerLeftToUpperRight) {
    const QImage image = Symbols::tinted(QStringLiteral("arrow.up.right"), 24, Qt::black).toImage();
    ASSERT_FALSE(image.isNull());
    const auto inkIn = [&](int x0, int y0) {
        int ink = 0;
        for (int y = y0; y < y0 + 8; ++y)
            for (int x = x0; x < x0 + 8; ++x) ink += image.pixelColor(x, y).alpha() >= 128;
        return ink;
    };
    EXPECT_GT(inkIn(16, 0), 0) << "upper right";
    EXPECT_GT(inkIn(0, 16), 0) << "lower left";
    EXPECT_EQ(inkIn(0, 0), 0) << "upper left";
    EXPECT_EQ(inkIn(16, 16), 0) << "lower right";
}

TEST(Symbols, AnUnknownSymbolHasNoShape) {
    EXPECT_TRUE(Symbols::tinted(QStringLiteral("no.such.symbol"), 24, Qt::white).isNull());
    EXPECT_TRUE(Symbols::tintedIcon(QStringLiteral("no.such.symbol"), Qt::white).isNull());
}

} // namespace
} // namespace vantorel
