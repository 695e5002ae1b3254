#include <gtest/gtest.h>

#include <thread>

#include <QPainter>

#include "engines/annotation/cutout/PlayerOutlineEdit.h"
#include "engines/annotation/cutout/VisionPlayerCutter.h"
#include "platform/vision/PersonSegmenter.h"

namespace vantorel {
namespace {

// People drawn as rectangles in frame pixels; the segmentation answers them in the working
// image's pixels, exactly.
class DrawnPeople : public PersonSegmenter {
public:
    std::vector<QRect> people_;
    mutable QRect lastWindowSeen;
    QRect window; // set by the test: which part of the frame the working image shows
    std::optional<PersonInstanceMap> instances(const QImage& image) const override {
        PersonInstanceMap map{image.width(), image.height(), std::vector<uint8_t>(size_t(image.width()) * image.height(), 0)};
        const double kx = double(image.width()) / window.width(), ky = double(image.height()) / window.height();
        bool any = false;
        for (size_t i = 0; i < people_.size(); ++i) {
            const QRect r = people_[i];
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QPointF f(window.x() + (x + 0.5) / kx, window.y() + (y + 0.5) / ky);
                    if (QRectF(r).contains(f)) map.labels[size_t(y) * image.width() + x] = uint8_t(i + 1), any = true;
                }
        }
        if (!any) return std::nullopt;
        return map;
    }
    std::optional<std::vector<uint8_t>> softMask(const QImage& image, const PersonInstanceMap& map,
                                                 const std::set<int>& chosen) const override {
        std::vector<uint8_t> m(size_t(image.width()) * image.height(), 0);
        for (size_t i = 0; i < m.size(); ++i) m[i] = chosen.contains(map.labels[i]) ? 255 : 0;
        return m;
    }
    // Standing people (frame pixels) for the floor depth, answered in the searched picture's pixels
    // as if it showed the whole frame.
    std::vector<QRect> standing;
    QSize frameSize;
    mutable QSize lastSearched;
    std::vector<QRectF> people(const QImage& image) const override {
        lastSearched = image.size();
        std::vector<QRectF> boxes;
        const double kx = double(image.width()) / frameSize.width(), ky = double(image.height()) / frameSize.height();
        for (const QRect& r : standing) boxes.emplace_back(r.x() * kx, r.y() * ky, r.width() * kx, r.height() * ky);
        return boxes;
    }
};

QImage cutterCourt(QSize size = QSize(1920, 1080)) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(180, 130, 80));
    return frame;
}

struct PlayerCutterFixture : ::testing::Test {
    std::shared_ptr<DrawnPeople> people = std::make_shared<DrawnPeople>();
    VisionPlayerCutter cutter{people};
    QImage frame = cutterCourt();
    // A seed cut: the segmentation is told which window it looks at.
    std::optional<PlayerCutout> cutterSeedCut(QPointF seed, std::optional<std::vector<QPointF>> loop = std::nullopt) {
        people->window = VisionPlayerCutter::seedWindow(seed, frame.size());
        return cutter.cutAroundSeed(seed, loop, FloorDepth{}, frame);
    }
};

TEST_F(PlayerCutterFixture, TheSeedTakesThePersonUnderItOrJustAbove) {
    people->people_ = {QRect(900, 400, 60, 200)};
    const auto cut = cutterSeedCut({930, 500});
    ASSERT_TRUE(cut);
    EXPECT_NEAR(cut->rect.left(), 900, 1);
    EXPECT_NEAR(cut->rect.bottom(), 600, 1);
    EXPECT_GE(cut->outline.size(), 24u);
    EXPECT_LE(cut->outline.size(), 600u);
    // A seed one working pixel below the player's feet takes the player above it.
    EXPECT_TRUE(cutterSeedCut({930, 600.3}));
    EXPECT_FALSE(cutterSeedCut({300, 900})); // empty floor
}

TEST_F(PlayerCutterFixture, WithoutALoopTheCutMustLookLikeOneStandingPlayer) {
    struct Case { QRect person; bool standing; };
    for (const Case& c : {Case{QRect(900, 400, 60, 200), true},   // tall and narrow
                          Case{QRect(850, 480, 200, 100), false}, // wider than tall
                          Case{QRect(940, 490, 10, 30), false},   // below 4 % of the height
                          Case{QRect(760, 300, 400, 420), false}}) { // wider than 70 % of the window
        people->people_ = {c.person};
        const QPointF seed = QRectF(c.person).center();
        EXPECT_EQ(cutterSeedCut(seed).has_value(), c.standing) << c.person.width() << "×" << c.person.height();
        const std::vector<QPointF> loop{c.person.topLeft() - QPoint(20, 20), c.person.topRight() + QPoint(20, -20),
                                        c.person.bottomRight() + QPoint(20, 20), c.person.bottomLeft() + QPoint(-20, 20)};
        EXPECT_TRUE(cutterSeedCut(seed, loop)) << "a loop skips the tests";
    }
}

TEST_F(PlayerCutterFixture, ALoopGivesThePersonsShapeOnlyWhenTheyFillAFifthOfIt) {
    const std::vector<QPointF> loop{{800, 300}, {1100, 300}, {1100, 700}, {800, 700}};
    people->window = *VisionPlayerCutter::loopWindow(loop, frame.size());
    people->people_ = {QRect(900, 400, 60, 200)}; // 12 000 of 120 000 pixels: a tenth
    const auto small = cutter.cutInsideOutline(loop, FloorDepth{}, frame);
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->rect.width(), 300, 2); // the loop's own shape
    people->people_ = {QRect(850, 350, 150, 300)}; // 45 000: more than a fifth
    const auto big = cutter.cutInsideOutline(loop, FloorDepth{}, frame);
    ASSERT_TRUE(big);
    EXPECT_NEAR(big->rect.width(), 150, 2); // the person's shape
    // A loop enclosing no area gives no cut.
    EXPECT_FALSE(cutter.cutInsideOutline({{10, 10}, {10.5, 10.2}}, FloorDepth{}, frame));
}

TEST_F(PlayerCutterFixture, TheFloorDepthComesFromThePeopleOfTheWholeFrameAtTwiceItsSize) {
    // Feet at 420, 700 and 1000, 120, 200 and 300 tall (reference units), the last found twice.
    const std::vector<PlayerSighting> seen{{420, 120}, {700, 200}, {1000, 300}};
    for (const QSize size : {QSize(1920, 1080), QSize(960, 540)}) {
        const double k = size.height() / 1080.0;
        people->frameSize = size;
        people->standing.clear();
        for (const double x : {200.0, 940.0, 1500.0, 1510.0}) {
            const PlayerSighting s = seen[std::min<size_t>(people->standing.size(), 2)];
            people->standing.push_back(QRectF(x * k, (s.feetY - s.height) * k, 40 * k, s.height * k).toRect());
        }
        EXPECT_EQ(cutter.estimateFloorDepth(cutterCourt(size)), FloorDepth::fit(seen, 1080)) << size.width();
        EXPECT_EQ(people->lastSearched, size * 2);
    }
}

TEST(PlayerCutter, SegmentingAroundASeedLabelsItsPeopleAsTheWholeMapDoes) {
    // GrabCut for real. The first two boxes overlap on a blue stripe that both would take; the
    // first box takes it. Around a seed on the second box's red stripe, the map must agree with the
    // whole map on every pixel of that person, so the first box is refined too; the figure apart is
    // not.
    QImage image(240, 200, QImage::Format_RGB32);
    image.fill(QColor(190, 140, 90));
    QPainter painter(&image);
    painter.fillRect(QRect(30, 40, 20, 120), QColor(200, 180, 20));
    painter.fillRect(QRect(60, 50, 20, 120), QColor(30, 30, 120));
    painter.fillRect(QRect(80, 50, 20, 120), QColor(150, 20, 20));
    painter.fillRect(QRect(180, 40, 30, 120), QColor(20, 110, 40));
    painter.end();
    const std::vector<QRect> boxes{QRect(20, 30, 60, 140), QRect(50, 40, 60, 140), QRect(170, 30, 50, 140)};
    const auto labelAt = [](const PersonInstanceMap& map, QPoint p) { return int(map.labels[size_t(p.y()) * map.width + p.x()]); };
    const auto whole = personMapFromBoxes(image, boxes);
    ASSERT_TRUE(whole);
    const QPoint seed(90, 150);
    ASSERT_EQ(labelAt(*whole, seed), 2);
    const auto around = personMapFromBoxes(image, boxes, {seed});
    ASSERT_TRUE(around);
    EXPECT_EQ(labelAt(*whole, QPoint(70, 100)), 1);
    EXPECT_EQ(labelAt(*around, QPoint(70, 100)), 1);
    ASSERT_EQ(around->labels.size(), whole->labels.size());
    int personPixels = 0, differing = 0, apart = 0;
    for (size_t i = 0; i < whole->labels.size(); ++i) {
        personPixels += whole->labels[i] == 2;
        differing += (whole->labels[i] == 2) != (around->labels[i] == 2);
        apart += around->labels[i] == 3;
    }
    EXPECT_GT(personPixels, 1000);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(apart, 0);
    EXPECT_FALSE(personMapFromBoxes(image, {QRect(0, 0, 3, 50)})) << "no usable box";
}

TEST(PlayerCutter, SeedWindowsStayInsideTheFrame) {
    EXPECT_EQ(VisionPlayerCutter::seedWindow({0, 0}, QSize(1920, 1080)), QRect(0, 0, 480, 540));
    EXPECT_EQ(VisionPlayerCutter::seedWindow({1920, 1080}, QSize(1920, 1080)), QRect(1440, 540, 480, 540));
    EXPECT_EQ(VisionPlayerCutter::seedWindow({960, 540}, QSize(1920, 1080)), QRect(720, 270, 480, 540));
}

TEST(PlayerCutter, AReCutRequestKeepsToTheBodyWhenTheSourceNeverSaid) {
    PlayerCutoutSource source;
    source.seedX = 10, source.seedY = 20;
    EXPECT_TRUE(PlayerCutRequest(source, std::nullopt, std::nullopt).keepingToTheBody);
    source.outlinePoints = std::vector<std::vector<double>>{};
    const PlayerCutRequest looped(source, std::vector<QPointF>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, std::nullopt);
    EXPECT_FALSE(looped.keepingToTheBody);
    EXPECT_EQ(looped.seed, QPointF(2, 2));
}

TEST(PlayerCutter, TheRealSegmenterCutsInsideALoopAroundADrawnFigure) {
    // OpenCV runs for real: its people detector does not take a drawn figure for a person, so
    // the loop itself becomes the cut, as it must when segmentation finds nobody.
    QImage frame = cutterCourt(QSize(640, 360));
    QPainter painter(&frame);
    painter.setBrush(Qt::darkBlue);
    painter.drawEllipse(QRectF(300, 100, 30, 30));
    painter.drawRect(QRectF(295, 130, 40, 100));
    painter.end();
    const VisionPlayerCutter cutter;
    const std::vector<QPointF> loop{{850, 250}, {1050, 250}, {1050, 750}, {850, 750}};
    const auto cut = cutter.cutInsideOutline(loop, std::nullopt, frame);
    ASSERT_TRUE(cut);
    EXPECT_NEAR(cut->rect.width(), 200, 8);
    ASSERT_TRUE(cut->depth);
    EXPECT_FALSE(cut->image.isNull());
    // Its soft mask of a given map is the map's person, softened at the edge.
    PersonInstanceMap map{4, 4, std::vector<uint8_t>(16, 0)};
    map.labels[5] = map.labels[6] = map.labels[9] = map.labels[10] = 1;
    const auto soft = PersonSegmenter::shared()->softMask(QImage(8, 8, QImage::Format_RGB32), map, {1});
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->size(), 64u);
    EXPECT_GT((*soft)[3 * 8 + 3], 128);
    EXPECT_LT((*soft)[0], 64);
}

// A figure the people detector takes for a person, `height` pixels tall with its head's top at (x, y).
void drawFigure(QPainter& painter, QPointF at, double height) {
    const double k = height / 226;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 120));
    painter.drawEllipse(QRectF(at.x() + 10 * k, at.y(), 30 * k, 34 * k));
    painter.drawRoundedRect(QRectF(at.x(), at.y() + 36 * k, 50 * k, 110 * k), 10 * k, 10 * k);
    painter.drawRect(QRectF(at.x() + 5 * k, at.y() + 146 * k, 15 * k, 80 * k));
    painter.drawRect(QRectF(at.x() + 30 * k, at.y() + 146 * k, 15 * k, 80 * k));
}

// Five players of 90 to 105 pixels on a 640 × 360 frame, taller the lower they stand: under the
// detector's 128-pixel window, so only a search at twice the frame's size finds them.
QImage shortPlayers() {
    QImage frame = cutterCourt(QSize(640, 360));
    QPainter painter(&frame);
    for (int i = 0; i < 5; ++i) drawFigure(painter, QPointF(30 + 120 * i, 20 + 50 * i), 90 + 5 * std::max(0, i - 1));
    painter.end();
    return frame;
}

TEST(PlayerCutter, FiguresShorterThanTheDetectorsWindowGiveTheFloorDepth) {
    const QImage frame = shortPlayers();
    ASSERT_TRUE(PersonSegmenter::shared()->people(frame).empty()) << "the figures must be shorter than the window";
    const FloorDepth depth = VisionPlayerCutter().estimateFloorDepth(frame);
    // A line rising with the feet, not the fallback of a frame where nobody was found; a player's
    // detected box is about 1.3 times the figure (reference units: three times frame pixels).
    EXPECT_GT(depth.slope, 0);
    EXPECT_GT(depth.intercept, 0);
    for (const double feet : {125.0, 180.0, 230.0, 280.0})
        EXPECT_NEAR(depth.size(3 * feet), 3 * 1.3 * 95, 3 * 15) << feet;
}

TEST(PlayerCutter, SearchesOnSeveralThreadsAtOnceFindWhatOneFindsAlone) {
    // Searches share the buffers kept between the levels of their pyramids.
    const QImage frame = shortPlayers();
    const QImage scaled = VisionPlayerCutter::workingImage(frame, frame.rect());
    const auto segmenter = PersonSegmenter::shared();
    const std::vector<QRectF> alone = segmenter->people(scaled);
    ASSERT_GE(alone.size(), 3u);
    std::vector<std::vector<QRectF>> together(4);
    std::vector<std::thread> threads;
    for (auto& found : together) threads.emplace_back([&] { found = segmenter->people(scaled); });
    for (auto& t : threads) t.join();
    for (const auto& found : together) EXPECT_EQ(found, alone);
}

// ---- Outline editing ----

std::vector<QPointF> outlineRing(int n) {
    std::vector<QPointF> p;
    for (int i = 0; i < n; ++i) p.emplace_back(100 + 50 * std::cos(i * 2 * M_PI / n), 100 + 50 * std::sin(i * 2 * M_PI / n));
    return p;
}

TEST(PlayerOutlineEdit, HandlesAndADragThatComesBack) {
    using Case = std::tuple<int, int, int>;
    for (auto [n, handles, step] : {Case{24, 12, 2}, Case{600, 40, 15}, Case{100, 29, 0}}) {
        const auto indices = PlayerOutlineEdit::handleIndices(outlineRing(n));
        EXPECT_EQ(int(indices.size()), handles) << n;
        if (step) EXPECT_EQ(indices[1] - indices[0], step);
    }
    const auto outline = outlineRing(24);
    EXPECT_EQ(PlayerOutlineEdit::handle(outline, outline[2] + QPointF(3, 3)), 2);
    EXPECT_FALSE(PlayerOutlineEdit::handle(outline, QPointF(100, 100)));

    PlayerOutlineEdit edit;
    edit.base = edit.outline = outline;
    edit.point = 0;
    edit.span = 2;
    edit.path = {outline[0]};
    edit.drag(outline[0] + QPointF(10, 0));
    EXPECT_EQ(edit.outline[23], outline[23] + QPointF(5, 0));
    EXPECT_EQ(edit.outline[1], outline[1] + QPointF(5, 0));
    EXPECT_EQ(edit.outline[22], outline[22]);
    EXPECT_EQ(edit.outline[2], outline[2]);
    edit.drag(outline[0]);
    EXPECT_EQ(edit.outline, outline);
    edit.toFrame = QTransform::fromScale(2, 2);
    EXPECT_EQ(edit.outlineInFrame()[0], outline[0] * 2);
}

} // namespace
} // namespace vantorel
