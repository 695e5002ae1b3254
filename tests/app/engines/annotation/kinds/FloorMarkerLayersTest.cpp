// The pictures of floor markers kept for drawing again: a turning marker keeps one per look it
// shows, and a kept picture is what drawing the marker anew at its phase gives.
#include "engines/annotation/kinds/FloorMarker.h"

#include "engines/annotation/raster/CoverageFill.h"
#include "engines/annotation/raster/LitPixels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

constexpr QSize kPicture(200, 100);
const QRectF kBox(20, 20, 150, 60);
constexpr double kStroke = 4;
const QColor kColour(230, 180, 20);
constexpr double kStep = 1.0 / kFloorMarkerPhaseSteps;

QImage blank(QSize size = kPicture) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Through the callers' way, from a kept picture where there is one.
QImage layered(FloorMarkerShape shape, double phase, bool animated = true) {
    QImage picture = blank();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawFloorMarkerLayer(painter, kBox, kStroke, shape, animated, kColour, phase, 1);
    return picture;
}

// The marker drawn anew at exactly `phase`, on a layer of its own put down over the picture.
QImage drawnAnew(FloorMarkerShape shape, double phase) {
    QImage layer = blank();
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        drawFloorMarker(painter, floorMarkerLayout(shape, kBox, kStroke), shape, true, kColour, phase);
    }
    QImage picture = blank();
    QPainter(&picture).drawImage(0, 0, layer);
    return picture;
}

int worstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Drawing the same shapes at phases a whole look apart rounds a coverage level differently here
// and there, nothing more.
constexpr int kRounding = 3;

struct Look {
    FloorMarkerShape shape;
    int alike; // steps after which the marker looks alike again
};
const Look kLooks[] = {{FloorMarkerShape::ring, kFloorMarkerPhaseSteps / 8},
                       {FloorMarkerShape::hexagon, kFloorMarkerPhaseSteps / 6}};

// A picture kept for one phase stands for every phase that rounds to the same step or lies whole
// looks away: each time it shows what drawing the marker anew at that phase shows.
TEST(FloorMarkerLayers, AKeptPictureShowsWhatDrawingAnewAtItsPhaseShows) {
    for (const Look& look : kLooks)
        for (const int step : {0, 7, 61, 133, 250, 401, 479}) {
            FloorMarkerPictures::forget();
            layered(look.shape, (step % look.alike) * kStep); // kept for the first look of the step
            ASSERT_EQ(FloorMarkerPictures::count(), 1u);
            const QImage kept = layered(look.shape, (step + 0.3) * kStep);
            EXPECT_EQ(FloorMarkerPictures::count(), 1u) << "step " << step << " draws the kept picture";
            EXPECT_LE(worstDifference(kept, drawnAnew(look.shape, step * kStep)), kRounding)
                << toString(look.shape) << ", step " << step;
        }
}

// A layer, drawn anew or kept, is put down as the painter puts down the picture at the drawing's
// opacity: at opacities on and about the painter's 256ths, over a picture half clear, and partly
// off the picture.
TEST(FloorMarkerLayers, ALayerIsPutDownAsThePainterPutsDownAPicture) {
    struct Case {
        const char* what;
        double painterOpacity;
        double opacity;
        QPointF by;
    };
    const std::vector<Case> cases = {
        {"opaque", 1, 1, {}},
        {"just below one", 1, 0.999, {}},
        {"on a 256th", 0.5, 0.5, {}},
        {"just below a 256th", 1, 63.99 / 256, {}},
        {"faint", 1, 1.5 / 256, {}},
        {"a drawing's opacity times a keyframe's", 0.8, 0.7, {}},
        {"over the left and top sides", 0.8, 0.9, {-60, -35}},
        {"over the right and bottom sides", 1, 1, {95, 55}},
    };
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    for (const PixelLoops loops : {PixelLoops::scalar, PixelLoops::sse2, PixelLoops::widest}) {
        for (const Case& c : cases) {
            usePixelLoops(loops);
            const auto put = [&](bool byThePainter) {
                QImage picture(kPicture, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        picture.setPixel(x, y, qPremultiply(qRgba(x * 7, y * 13, 90, x < 100 ? 0 : (x * 29 + y * 71) % 256)));
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setOpacity(c.painterOpacity);
                // A clip, even of the whole picture, leaves the putting down to the painter.
                if (byThePainter) painter.setClipRect(picture.rect());
                drawFloorMarkerLayer(painter, kBox.translated(c.by), kStroke, FloorMarkerShape::ring, true, kColour, 0.1, c.opacity);
                return picture;
            };
            FloorMarkerPictures::forget();
            const QImage anew = put(false), kept = put(false), byThePainter = put(true);
            EXPECT_TRUE(anew == byThePainter) << c.what << ", drawn anew, pixel loops " << static_cast<int>(loops);
            EXPECT_TRUE(kept == byThePainter) << c.what << ", kept, pixel loops " << static_cast<int>(loops);
        }
    }
}

// A marker's layer shows exactly what drawing the marker in its place on the picture shows,
// wherever the box lies on the drawing and however the painter turns, grows or shrinks it.
TEST(FloorMarkerLayers, ALayerShowsTheMarkerDrawnInItsPlace) {
    struct Case {
        const char* what;
        FloorMarkerShape shape;
        bool animated;
        QRectF box;
        double turn, scale;
    };
    const std::vector<Case> cases = {
        {"upright", FloorMarkerShape::ring, true, kBox, 0, 1},
        {"far down the drawing, turned", FloorMarkerShape::ring, true, {1713.37, 941.21, 150, 60}, 9.3, 1.07},
        {"at half size", FloorMarkerShape::hexagon, true, {1200.5, 700.25, 150, 60}, 0, 0.5},
        {"small and grown", FloorMarkerShape::hexagon, true, {333.3, 77.7, 41.9, 17.3}, -14, 2.3},
        {"a ring without dashes", FloorMarkerShape::ring, false, {960.1, 540.9, 97.5, 41}, 4, 0.9},
    };
    const int step = 37;
    const double phase = static_cast<double>(step) / kFloorMarkerPhaseSteps;
    for (const Case& c : cases) {
        const auto placed = [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(100, 50);
            painter.rotate(c.turn);
            painter.scale(c.scale, c.scale);
            painter.translate(-c.box.center());
        };
        FloorMarkerPictures::forget();
        QImage layered = blank();
        {
            QPainter painter(&layered);
            placed(painter);
            drawFloorMarkerLayer(painter, c.box, kStroke, c.shape, c.animated, kColour, phase, 1);
        }
        QImage inPlace = blank();
        {
            QPainter painter(&inPlace);
            placed(painter);
            drawFloorMarker(painter, floorMarkerLayout(c.shape, c.box, kStroke), c.shape, c.animated, kColour,
                            c.animated ? phase : 0);
        }
        EXPECT_TRUE(layered == inPlace) << c.what << ", off by up to " << worstDifference(layered, inPlace);
    }
    FloorMarkerPictures::forget();
}

// The layers a thread draws anew one after another share one picture: each shows what it shows
// drawn first on a thread of its own, after markers that reached past the picture's sides, were
// put down by the painter, vanished at no opacity, or were larger or smaller.
TEST(FloorMarkerLayers, LayersDrawnOneAfterAnotherShowWhatEachShowsAlone) {
    struct Case {
        const char* what;
        QRectF box;
        double turn, scale, opacity;
        bool clipped;
    };
    const std::vector<Case> cases = {
        {"larger than the rest", {15.6, 12.2, 170, 70}, 21, 1.05, 0.9, false},
        {"over the right and bottom sides", {90.4, 50.7, 160, 64}, 8, 1.3, 0.8, false},
        {"small within", {30.2, 30.9, 60, 24}, 0, 1, 1, false},
        {"put down by the painter", {20.5, 20.5, 150, 60}, -5, 1, 0.7, true},
        {"vanishing", {10.1, 15.3, 170, 70}, 3, 1.1, 0.001, false},
        {"turned", {25.6, 18.2, 150, 60}, 21, 1.05, 0.9, false},
        {"over the left and top sides", {-40.3, -20.8, 150, 60}, 0, 1, 1, false},
        {"at half size", {40.7, 35.1, 150, 60}, 0, 0.5, 0.6, false},
    };
    const auto draw = [](const Case& c) {
        QImage picture(kPicture, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qPremultiply(qRgba(x, y * 2, 90, (x * 29 + y * 71) % 256)));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        if (c.clipped) painter.setClipRect(picture.rect());
        painter.translate(c.box.center());
        painter.rotate(c.turn);
        painter.scale(c.scale, c.scale);
        painter.translate(-c.box.center());
        const FloorMarkerLayersUnkept moving(true);
        drawFloorMarkerLayer(painter, c.box, kStroke, FloorMarkerShape::ring, true, kColour, 0.1, c.opacity);
        return picture;
    };
    struct Loops {
        ~Loops() { usePixelLoops(PixelLoops::widest); }
    } restore;
    for (const PixelLoops loops : {PixelLoops::scalar, PixelLoops::widest}) {
        usePixelLoops(loops);
        std::vector<QImage> alone;
        for (const Case& c : cases) std::thread([&] { alone.push_back(draw(c)); }).join();
        std::thread([&] {
            for (size_t i = 0; i < cases.size(); ++i)
                EXPECT_TRUE(draw(cases[i]) == alone[i]) << cases[i].what << ", pixel loops " << static_cast<int>(loops);
        }).join();
    }
}

// A kept picture holds its lit pixels in runs that start and end on lit pixels, take in gaps of
// up to 16 clear pixels and end before longer ones, and give the picture back whole: over rows
// whose stretches and gaps fall on and about the lengths the runs are found in, and over sparse
// and dense pictures of widths on and off those lengths.
TEST(FloorMarkerLayers, AKeptPictureHoldsItsLitPixelsInRunsThatJoinShortGaps) {
    struct Case {
        const char* what;
        int width;
        std::vector<std::pair<int, int>> lit; // stretches of row 0 (from, length)
        size_t runs;                           // runs of row 0
    };
    const std::vector<Case> cases = {
        {"a gap of 16 joins", 100, {{3, 5}, {24, 2}}, 1},
        {"a gap of 17 parts", 100, {{3, 5}, {25, 2}}, 2},
        {"lit at both ends", 70, {{0, 1}, {69, 1}}, 2},
        {"one pixel wide", 1, {{0, 1}}, 1},
        {"lit across a word", 130, {{60, 10}, {127, 3}}, 2},
        {"a short gap before the end", 33, {{0, 16}, {31, 2}}, 1},
        {"clear", 45, {}, 0},
    };
    std::mt19937 random(11);
    const auto randomPixel = [&] {
        const uint alpha = 1 + random() % 255;
        return qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), int(alpha)));
    };
    std::vector<std::pair<std::string, QImage>> pictures;
    for (const Case& c : cases) {
        QImage image = blank(QSize(c.width + 5, 3));
        for (const auto& [from, length] : c.lit)
            for (int x = from; x < from + length; ++x) image.setPixel(x, 0, randomPixel());
        image.setPixel(c.width + 2, 0, randomPixel()); // past the size kept
        pictures.emplace_back(c.what, image);
    }
    for (int i = 0; i < 60; ++i) {
        QImage image = blank(QSize(1 + int(random() % 300), 1 + int(random() % 30)));
        const int gap = 1 + int(random() % 40);
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(random() % 20); x < image.width(); x += 1 + int(random() % gap)) image.setPixel(x, y, randomPixel());
        pictures.emplace_back("random " + std::to_string(i), image);
    }
    for (size_t p = 0; p < pictures.size(); ++p) {
        const auto& [what, image] = pictures[p];
        const QSize size = p < cases.size() ? QSize(cases[p].width, image.height()) : image.size();
        const LitPixels lit = LitPixels::of(image, size);
        EXPECT_EQ(lit.image(), image.copy(QRect(QPoint(0, 0), size))) << what;
        if (p < cases.size())
            EXPECT_EQ(std::count_if(lit.runs.begin(), lit.runs.end(), [](const auto& run) { return run.y == 0; }),
                      qsizetype(cases[p].runs))
                << what;
        const LitPixels::Run* last = nullptr;
        lit.forEachRun([&](const LitPixels::Run& run, const QRgb* from) {
            ASSERT_GT(run.length, 0) << what;
            EXPECT_NE(from[0], 0u) << what << ", a run starts lit";
            EXPECT_NE(from[run.length - 1], 0u) << what << ", a run ends lit";
            int clear = 0;
            for (int i = 0; i < run.length; ++i) {
                clear = from[i] == 0 ? clear + 1 : 0;
                EXPECT_LE(clear, 16) << what << ", row " << run.y;
            }
            if (last && last->y == run.y) EXPECT_GT(run.x - (last->x + last->length), 16) << what << ", row " << run.y;
            if (last) EXPECT_TRUE(last->y < run.y || last->x < run.x) << what << ", runs in order";
            last = &run;
        });
    }
}

// Each step shows: the picture of one step is never that of the next, nor of a step half a look
// away.
TEST(FloorMarkerLayers, NeighbouringStepsShowApart) {
    FloorMarkerPictures::forget();
    for (const Look& look : kLooks)
        for (const int step : {0, 13, look.alike - 1}) {
            const QImage here = layered(look.shape, step * kStep);
            EXPECT_NE(here, layered(look.shape, (step + 1) * kStep)) << toString(look.shape) << ", step " << step;
            EXPECT_GT(worstDifference(here, layered(look.shape, (step + look.alike / 2) * kStep)), 40)
                << toString(look.shape) << ", step " << step;
        }
}

// A whole turn keeps one picture per look: 60 for a dashed ring, 80 for a hexagon, one for a
// ring without dashes, which looks alike at every phase.
TEST(FloorMarkerLayers, AWholeTurnKeepsOnePicturePerLook) {
    const auto turn = [](FloorMarkerShape shape, bool animated) {
        FloorMarkerPictures::forget();
        for (int i = 0; i < 3 * kFloorMarkerPhaseSteps; ++i) layered(shape, i * kStep / 3, animated);
        return FloorMarkerPictures::count();
    };
    EXPECT_EQ(turn(FloorMarkerShape::ring, true), 60u);
    EXPECT_EQ(turn(FloorMarkerShape::hexagon, true), 80u);
    EXPECT_EQ(turn(FloorMarkerShape::ring, false), 1u);
}

// A marker placed by values that differ only in the sign of a zero is placed alike: the picture
// kept for the one is found for the other, in its box and in the painter's transform, among the
// pictures of many other looks.
TEST(FloorMarkerLayers, ZerosOfEitherSignFindOnePicture) {
    constexpr int kOthers = 70;
    const auto draw = [](const QTransform& world, const QRectF& box, double phase) {
        QImage picture = blank();
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWorldTransform(world);
        drawFloorMarkerLayer(painter, box, kStroke, FloorMarkerShape::hexagon, true, kColour, phase, 1);
    };
    const auto keptAfter = [&](const QTransform& first, const QTransform& second, const QRectF& other) {
        FloorMarkerPictures::forget();
        for (int step = 1; step <= kOthers; ++step) draw(first, QRectF(0, 0, 150, 60), step * kStep);
        draw(first, QRectF(0, 0, 150, 60), 0);
        draw(second, other, 0);
        return FloorMarkerPictures::count() - kOthers;
    };
    const QTransform shifted(1, 0, 0, 1, 20, 20), negativeZero(1, -0.0, 0, 1, 20, 20);
    EXPECT_EQ(keptAfter(shifted, negativeZero, QRectF(0, 0, 150, 60)), 1u) << "the transform's";
    EXPECT_EQ(keptAfter(shifted, shifted, QRectF(0, -0.0, 150, 60)), 1u) << "the box's";
    EXPECT_EQ(keptAfter(shifted, QTransform(1, 0, 0, 1, 21, 20), QRectF(0, 0, 150, 60)), 2u) << "placed apart";
    FloorMarkerPictures::forget();
}

// Pictures of markers drawn on several threads at once are those drawn on one.
TEST(FloorMarkerLayers, ThreadsDrawingAtOnceShareTheKeptPictures) {
    std::vector<QImage> expected;
    for (int step = 0; step < 40; ++step) expected.push_back(layered(FloorMarkerShape::hexagon, step * 2 * kStep));
    FloorMarkerPictures::forget();
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (int step = 0; step < 40; ++step)
                    if (layered(FloorMarkerShape::hexagon, step * 2 * kStep) != expected[step]) ++wrong[t];
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(FloorMarkerPictures::count(), 40u);
}

// A full store keeps the pictures it has and draws the rest anew each time; pictures unused for
// two seconds go, those in use stay.
TEST(FloorMarkerLayers, AFullStoreKeepsWhatItHasAndUnusedPicturesGo) {
    FloorMarkerPictures::forget();
    // The store's time moves only when the test moves it, however long the drawing takes.
    auto now = std::chrono::steady_clock::now();
    FloorMarkerPictures::setClock([&now] { return now; });
    const struct SteadyAgain {
        ~SteadyAgain() { FloorMarkerPictures::setClock(nullptr); }
    } steadyAgain;
    const QSize big(1700, 720);
    const QRectF box(10, 10, 1650, 680); // its ring's pixels take about 2 MB: some fit in 32 MB
    const auto draw = [&](int step) {
        QImage picture = blank(big);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        drawFloorMarkerLayer(painter, box, kStroke, FloorMarkerShape::ring, true, kColour, step * kStep, 1);
        return picture;
    };
    // Steps are drawn until one is not kept; the pictures kept are then drawn again.
    std::vector<QImage> first;
    while (first.empty() || FloorMarkerPictures::count() == first.size()) first.push_back(draw(static_cast<int>(first.size())));
    const size_t kept = FloorMarkerPictures::count();
    EXPECT_GT(kept, 1u);
    EXPECT_LE(FloorMarkerPictures::bytes(), 32 * 1024 * 1024);
    EXPECT_GT(FloorMarkerPictures::bytes(), 32 * 1024 * 1024 - 2 * FloorMarkerPictures::bytes() / qsizetype(kept))
        << "a full store holds all it has room for";
    for (size_t step = 0; step < first.size(); ++step) EXPECT_EQ(draw(static_cast<int>(step)), first[step]) << "step " << step;
    EXPECT_EQ(FloorMarkerPictures::count(), kept) << "the first pictures stay, the later ones are drawn anew";

    now += std::chrono::milliseconds(1200);
    draw(0);
    now += std::chrono::milliseconds(1100);
    EXPECT_EQ(FloorMarkerPictures::count(), 1u) << "only the picture used a second ago stays";
    now += std::chrono::milliseconds(900);
    EXPECT_EQ(FloorMarkerPictures::count(), 1u) << "a picture used two seconds ago stays";
    now += std::chrono::milliseconds(250); // the store looks again a quarter of a second later
    EXPECT_EQ(FloorMarkerPictures::count(), 0u) << "and goes once it is older";
    FloorMarkerPictures::forget();
}

// A moving drawing's layers are drawn anew each frame and never shown again: while they are not to
// be kept, they are drawn and shown as ever and the store keeps none of them.
TEST(FloorMarkerLayers, LayersNotToBeKeptShowAsEverAndStayOutOfTheStore) {
    FloorMarkerPictures::forget();
    const QImage kept = layered(FloorMarkerShape::ring, 0.2);
    FloorMarkerPictures::forget();
    QImage unkept;
    {
        const FloorMarkerLayersUnkept moving(true);
        unkept = layered(FloorMarkerShape::ring, 0.2);
    }
    EXPECT_TRUE(unkept == kept);
    EXPECT_EQ(FloorMarkerPictures::count(), 0u);
    {
        const FloorMarkerLayersUnkept still(false);
        layered(FloorMarkerShape::ring, 0.2);
    }
    EXPECT_EQ(FloorMarkerPictures::count(), 1u);
    FloorMarkerPictures::forget();
}

} // namespace
} // namespace vantorel
