// The renderer's picture of every kind of drawing, compared pixel by pixel with pictures it made
// before (renders/<kind>.png). Each picture holds the kind in its styles, at two opacities,
// moved and turned by keyframes, over a striped "video" the lenses enlarge. Set
// VANTOREL_WRITE_RENDERS=1 to write the pictures anew after a change meant to alter them.
#include "../base/AnnotationTestSupport.h"

#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/DrawingSpriteCache.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "testing/SourceTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <tuple>

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace vantorel {
namespace {
namespace reference_renders {

using Drawings = std::vector<std::unique_ptr<Annotation>>;

// Drawing coordinates 0…640 × 0…360, drawn at half size.
constexpr QSize kPicture(320, 180);
constexpr double kClockMs = 700;
constexpr double kReferenceSecondsOfFrame = 800000000.3;

AnnotationCommon look(int i, double width = 4, double opacity = 1) {
    return {"00000000-0000-4000-8000-00000000000" + std::to_string(i), "Drawing", "angle_0",
            QColor::fromHsv((i * 67) % 360, 220, 250), width, opacity, 0, 0};
}

// Moves, turns, grows and fades the drawing about its pivot; at the test's clock it lies
// between the second and third keyframes.
void keyframe(Annotation& a) {
    const QPointF c = DrawingGeometry::anchorPoint(a).value_or(QPointF(320, 180));
    a.keyframes = {Keyframe{"k1", 0, {c, 1, 0, 1, std::nullopt}},
                   Keyframe{"k2", 500, {c + QPointF(30, -20), 1.15, 12, 0.8, std::nullopt}},
                   Keyframe{"k3", 1200, {c + QPointF(-10, 25), 0.9, -8, 0.6, std::nullopt}}};
}

CourtCalibration measuringCalibration() {
    CourtCalibration calibration;
    calibration.frameStartMs = 0;
    calibration.frameMs = 1e9;
    calibration.matrix = {0.05, 0, 0, 0, 0.05, 0, 0, 0, 1};
    return calibration;
}

// Three of the kind: solid, then the kind's second style keyframed, then its third (or the
// first again) faded and wider.
Drawings drawingsOf(AnnotationKind kind) {
    Drawings out;
    const auto styled = [](std::unique_ptr<Annotation> a, int variant) {
        const auto styles = a->supportedStrokeStyles();
        if (!styles.empty()) a->strokeStyle = styles[std::min<size_t>(variant, styles.size() - 1)];
        if (variant == 1) keyframe(*a);
        return a;
    };
    for (int v = 0; v < 3; ++v) {
        const QPointF o(30 + 200 * v, 60 + 40 * v);
        const AnnotationCommon c = look(v + 1, v == 2 ? 7 : 4, v == 2 ? 0.6 : 1);
        std::unique_ptr<Annotation> a;
        switch (kind) {
        case AnnotationKind::arrow:
            a = std::make_unique<ArrowAnnotation>(c, o, o + QPointF(150, 90), v == 2 ? EndCapStyle::square : EndCapStyle::rounded);
            break;
        case AnnotationKind::circle: a = std::make_unique<CircleAnnotation>(c, o + QPointF(60, 60), 50 + 10 * v); break;
        case AnnotationKind::rectangle:
            a = std::make_unique<RectangleAnnotation>(c, RectangleAnnotation::cornersFrom(o, o + QPointF(140, 100)));
            break;
        case AnnotationKind::curve: {
            const QPointF e = o + QPointF(160, 60);
            auto curve = std::make_unique<CurveAnnotation>(
                c, o, e, CurveAnnotation::defaultControlPoint(o, e),
                v == 1 ? std::optional<QPointF>(o + QPointF(120, -60)) : std::nullopt, v != 0, true);
            if (v == 2) {
                curve->startTimeMs = 0; // half drawn on at the clock
                curve->endTimeMs = 1400;
            }
            a = std::move(curve);
            break;
        }
        case AnnotationKind::freehand: {
            std::vector<QPointF> stroke;
            for (int k = 0; k < 50; ++k) stroke.push_back(o + QPointF(k * 3, 40 + 30 * std::sin(k / 5.0)));
            a = std::make_unique<FreehandAnnotation>(c, stroke);
            break;
        }
        case AnnotationKind::polygon:
            a = std::make_unique<PolygonAnnotation>(
                c, std::vector<QPointF>{o, o + QPointF(150, 20), o + QPointF(110, 130), o + QPointF(20, 90)}, v != 1,
                0.25);
            break;
        case AnnotationKind::grid:
            a = std::make_unique<GridAnnotation>(c, RectangleAnnotation::cornersFrom(o, o + QPointF(160, 110)),
                                                 static_cast<GridAnnotation::GridType>(v));
            break;
        case AnnotationKind::text:
            a = std::make_unique<TextAnnotation>(c, o, v == 1 ? "Close out\nand box" : "Screen " + std::to_string(v), 20 + 6 * v);
            break;
        case AnnotationKind::highlight: a = std::make_unique<HighlightAnnotation>(c, o + QPointF(60, 100), 40 + 10 * v); break;
        case AnnotationKind::ruler: {
            auto ruler = std::make_unique<RulerAnnotation>(c, o, o + QPointF(170, 70));
            if (v != 0) ruler->setCalibration(measuringCalibration());
            a = std::move(ruler);
            break;
        }
        case AnnotationKind::lineOfSight:
            a = std::make_unique<LineOfSightAnnotation>(c, o, o + QPointF(160, 50), 0.5 + 0.3 * v);
            break;
        case AnnotationKind::spotlight:
            if (v == 2) continue; // two dim the picture enough
            a = std::make_unique<SpotlightAnnotation>(c, o + QPointF(80, 60), 60);
            break;
        case AnnotationKind::magnifier:
            if (v == 2) continue;
            a = std::make_unique<MagnifierAnnotation>(c, o + QPointF(80, 80), 60, 1.5 + v);
            break;
        case AnnotationKind::playerIcon:
            a = std::make_unique<PlayerIconAnnotation>(c, RectangleAnnotation::cornersFrom(o, o + QPointF(130, 52)),
                                                       v == 1 ? "" : std::to_string(7 + v),
                                                       v == 1 ? FloorMarkerShape::hexagon : FloorMarkerShape::ring,
                                                       static_cast<FloorMarkerSpin>(v + 1));
            break;
        case AnnotationKind::playerLink: {
            auto link = std::make_unique<PlayerLinkAnnotation>(
                c,
                std::vector<PlayerLinkAnnotation::LinkNode>{{o + QPointF(0, 40), "1"}, {o + QPointF(150, 60), "2"},
                                                            {o + QPointF(70, 170), ""}},
                90, v != 0, 0.2, v == 1 ? FloorMarkerShape::ring : FloorMarkerShape::hexagon,
                v == 2 ? FloorMarkerSpin::fast : FloorMarkerSpin::off);
            if (v == 2) link->setCalibration(measuringCalibration());
            a = std::move(link);
            break;
        }
        case AnnotationKind::playerMove: {
            auto move = std::make_unique<PlayerMoveAnnotation>(
                c, std::vector<QPointF>{o + QPointF(0, 40), o + QPointF(80, 0), o + QPointF(150, 90)}, 1000 + 400 * v,
                std::nullopt);
            if (v == 1) move->setCalibration(measuringCalibration());
            a = std::move(move);
            break;
        }
        }
        out.push_back(styled(std::move(a), v));
    }
    return out;
}

// A striped picture covering the drawing space, for the lenses and the background.
QImage stripedVideo() {
    QImage video(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    video.fill(QColor(70, 110, 60));
    QPainter p(&video);
    for (int x = 0; x < 1920; x += 24) p.fillRect(x, 0, 8, 1080, QColor(200, 190, 120));
    for (int y = 0; y < 1080; y += 40) p.fillRect(0, y, 1920, 3, QColor(30, 40, 160));
    return video;
}

QImage rendered(AnnotationKind kind, DrawingSpriteCache* sprites = nullptr, const Drawings* given = nullptr) {
    static const QImage video = stripedVideo();
    const FrameImageLensSource lens(video);
    QImage picture(kPicture, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.drawImage(QRect(QPoint(0, 0), kPicture), video, QRect(0, 0, 640, 360));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(0.5, 0.5);
    const DrawingFrame frame{static_cast<int64_t>(kClockMs), Date::fromReferenceSeconds(kReferenceSecondsOfFrame), true,
                             std::nullopt, {}};
    const Drawings made = given ? Drawings() : drawingsOf(kind);
    for (const auto& drawing : given ? *given : made)
        PlaylistDrawingBurnIn::draw(*drawing, painter, frame, nullptr, &lens, QSizeF(1920, 1080), sprites);
    painter.end();
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The frame at `clockMs`, `seconds` past the reference instant (the markers' phases).
DrawingFrame frameOf(double clockMs, double seconds = 0) {
    return {static_cast<int64_t>(clockMs), Date::fromReferenceSeconds(kReferenceSecondsOfFrame + seconds), true, std::nullopt, {}};
}

// The drawings as `frame` shows them over a plain picture, at `scale` of the drawing space.
QImage onPlainPicture(const std::vector<const Annotation*>& drawings, const DrawingFrame& frame,
                      DrawingSpriteCache* sprites = nullptr, double scale = 0.5) {
    QImage picture(kPicture, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(70, 110, 60));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    for (const Annotation* drawing : drawings)
        PlaylistDrawingBurnIn::draw(*drawing, painter, frame, nullptr, nullptr, QSizeF(1920, 1080), sprites);
    painter.end();
    return picture;
}

std::vector<const Annotation*> pointers(const Drawings& drawings) {
    std::vector<const Annotation*> out;
    for (const auto& drawing : drawings) out.push_back(drawing.get());
    return out;
}

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// An edge pixel: one of its neighbours differs from it clearly in the reference.
bool onEdge(const QImage& reference, int x, int y) {
    const QRgb here = reference.pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= reference.width() || ny >= reference.height()) continue;
            if (channelDifference(here, reference.pixel(nx, ny)) > 24) return true;
        }
    return false;
}

std::filesystem::path rendersFolder() { return test::sourceRoot() / "tests/app/engines/annotation/kinds/renders"; }

class RendererReference : public ::testing::TestWithParam<AnnotationKind> {};

TEST_P(RendererReference, PictureMatchesTheStoredOneBarEdgeRounding) {
    const AnnotationKind kind = GetParam();
    const QImage picture = rendered(kind);
    const QString file = QString::fromStdString((rendersFolder() / (std::string(typeName(kind)) + ".png")).string());
    if (std::getenv("VANTOREL_WRITE_RENDERS")) {
        QDir().mkpath(QString::fromStdString(rendersFolder().string()));
        ASSERT_TRUE(picture.save(file)) << file.toStdString();
        GTEST_SKIP() << "wrote " << file.toStdString();
    }
    QImage reference(file);
    ASSERT_FALSE(reference.isNull()) << "no stored picture " << file.toStdString();
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), picture.size());

    // Anti-aliased edges may round differently; away from edges the pixels are the same, and
    // edge pixels that differ much stay few.
    int inside = 0, edges = 0, worstInside = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int d = channelDifference(picture.pixel(x, y), reference.pixel(x, y));
            if (d <= 3) continue;
            if (onEdge(reference, x, y)) {
                if (d > 24) ++edges;
            } else if (d > 6) {
                ++inside;
                worstInside = std::max(worstInside, d);
            }
        }
    const bool same = inside == 0 && edges <= picture.width() * picture.height() / 200;
    if (!same) {
        const QString saved = QDir::temp().filePath(QString("vantorel-render-%1.png").arg(typeName(kind).data()));
        picture.save(saved);
        ADD_FAILURE() << typeName(kind) << ": " << inside << " pixels differ away from edges (worst by " << worstInside
                      << "), " << edges << " edge pixels differ much; the picture drawn is in " << saved.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RendererReference,
                         ::testing::Values(AnnotationKind::arrow, AnnotationKind::circle, AnnotationKind::rectangle,
                                           AnnotationKind::curve, AnnotationKind::freehand, AnnotationKind::polygon,
                                           AnnotationKind::grid, AnnotationKind::text, AnnotationKind::highlight,
                                           AnnotationKind::ruler, AnnotationKind::lineOfSight, AnnotationKind::spotlight,
                                           AnnotationKind::magnifier, AnnotationKind::playerIcon,
                                           AnnotationKind::playerLink, AnnotationKind::playerMove),
                         [](const auto& info) { return std::string(typeName(info.param)); });

int worstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) worst = std::max(worst, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    return worst;
}

// Kept pictures are blended once where drawing anew blends each shape: the rounding differs by
// a unit or two, nothing more.
constexpr int kPictureRounding = 3;

// A frame drawn with kept pictures shows what drawing anew shows: the first frame draws each
// drawing, the second keeps the pictures of those that stayed the same, the third puts them down.
TEST(RendererReferenceSprites, KeptPicturesOfEveryKindShowWhatDrawingAnewShows) {
    for (int k = 0; k <= static_cast<int>(AnnotationKind::playerMove); ++k) {
        const auto kind = static_cast<AnnotationKind>(k);
        const QImage direct = rendered(kind);
        DrawingSpriteCache sprites;
        const Drawings drawings = drawingsOf(kind);
        for (int frame = 1; frame <= 3; ++frame)
            EXPECT_LE(worstDifference(rendered(kind, &sprites, &drawings), direct), kPictureRounding)
                << typeName(kind) << ", frame " << frame;
        // The markers all turn; every other kind has a still picture at the clock (a link's
        // without its pulsing lead, a curve's as drawn on by then).
        const bool moving = kind == AnnotationKind::playerIcon;
        EXPECT_EQ(sprites.pictureCount() > 0, !moving) << typeName(kind);
    }
}

// A drawing leaves the painter as it found it however it is drawn: anew, into its kept picture,
// put down from it, keyframed, or (a link) around its lead, so that the next drawing is drawn
// with the painter's own pen, brush, transform and opacity.
TEST(RendererReferenceSprites, EveryDrawingLeavesThePainterAsItFoundIt) {
    QImage picture(kPicture, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(0.5, 0.5);
    painter.setOpacity(0.75);
    painter.setPen(QPen(QColor(1, 2, 3), 9, Qt::DotLine));
    painter.setBrush(QColor(4, 5, 6));
    const auto state = [&] {
        return std::tuple(painter.worldTransform(), painter.opacity(), painter.pen(), painter.brush(), painter.font(),
                          painter.renderHints(), painter.hasClipping(), painter.compositionMode());
    };
    const auto before = state();
    for (int k = 0; k <= static_cast<int>(AnnotationKind::playerMove); ++k) {
        const auto kind = static_cast<AnnotationKind>(k);
        const Drawings drawings = drawingsOf(kind);
        DrawingSpriteCache sprites;
        for (int frame = 0; frame < 4; ++frame)
            for (const auto& drawing : drawings) {
                PlaylistDrawingBurnIn::draw(*drawing, painter, frameOf(kClockMs), nullptr, nullptr, QSizeF(1920, 1080),
                                            frame == 0 ? nullptr : &sprites);
                EXPECT_TRUE(state() == before) << typeName(kind) << " " << drawing->id() << ", frame " << frame;
            }
        if (kind != AnnotationKind::playerIcon) EXPECT_GT(sprites.pictureCount(), 0u) << typeName(kind);
    }
}

// Whatever changes a drawing's look between frames shows at once: its data, the time where it
// moves by itself or by keyframes, and the view's scale; going back shows the first picture again.
TEST(RendererReferenceSprites, AChangeBetweenFramesNeverShowsAKeptPicture) {
    auto arrow = std::make_unique<ArrowAnnotation>(look(1), QPointF(40, 60), QPointF(300, 200), EndCapStyle::rounded);
    auto curve = std::make_unique<CurveAnnotation>(look(2), QPointF(320, 80), QPointF(600, 300),
                                                   CurveAnnotation::defaultControlPoint({320, 80}, {600, 300}),
                                                   std::nullopt, true, true);
    curve->startTimeMs = 0;
    curve->endTimeMs = 1400; // drawn on over time
    auto text = std::make_unique<TextAnnotation>(look(3), QPointF(60, 260), "Help side", 24);
    keyframe(*text);
    ArrowAnnotation& a = *arrow;
    Drawings drawings;
    drawings.push_back(std::move(arrow));
    drawings.push_back(std::move(curve));
    drawings.push_back(std::move(text));

    double clock = kClockMs, scale = 0.5;
    const auto frameAt = [&](DrawingSpriteCache* sprites) { return onPlainPicture(pointers(drawings), frameOf(clock), sprites, scale); };
    DrawingSpriteCache sprites;
    const auto settle = [&] { // three frames alike: the pictures are kept and put down
        for (int i = 0; i < 3; ++i) frameAt(&sprites);
    };
    settle();
    const QImage first = frameAt(nullptr);
    ASSERT_GE(sprites.pictureCount(), 3u);

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"colour", [&] { a.color = QColor(20, 40, 240); }},
        {"end point", [&] { a.endPoint = QPointF(340, 120); }},
        {"width", [&] { a.strokeWidth = 9; }},
        {"time", [&] { clock = 1000; }},
        {"view scale", [&] { scale = 0.6; }},
    };
    for (const auto& [what, change] : changes) {
        const QImage before = frameAt(nullptr);
        change();
        const QImage expected = frameAt(nullptr);
        EXPECT_NE(expected, before) << what;
        for (int frame = 1; frame <= 3; ++frame)
            EXPECT_LE(worstDifference(frameAt(&sprites), expected), kPictureRounding) << what << ", frame " << frame;
    }
    a.color = look(1).color;
    a.endPoint = QPointF(300, 200);
    a.strokeWidth = 4;
    clock = kClockMs;
    scale = 0.5;
    EXPECT_LE(worstDifference(frameAt(&sprites), first), kPictureRounding);
}

// Drawings of two kinds whose stored data read alike (a ring and a box on the same corners, a
// highlight and a spotlight on the same centre) each show their own picture, never the other's.
TEST(RendererReferenceSprites, KindsAlikeInTheirDataNeverShareAPicture) {
    const auto twin = [](int i) {
        AnnotationCommon c = look(1);
        c.id = "00000000-0000-4000-8000-00000000010" + std::to_string(i);
        return c;
    };
    const std::vector<QPointF> corners = RectangleAnnotation::cornersFrom({60, 60}, {260, 200});
    std::vector<std::pair<const char*, Drawings>> pairs(2);
    pairs[0].first = "circle and rectangle";
    pairs[0].second.push_back(std::make_unique<CircleAnnotation>(twin(0), corners));
    pairs[0].second.push_back(std::make_unique<RectangleAnnotation>(twin(1), corners));
    pairs[1].first = "highlight and spotlight";
    pairs[1].second.push_back(std::make_unique<HighlightAnnotation>(twin(2), QPointF(300, 200), 80));
    pairs[1].second.push_back(std::make_unique<SpotlightAnnotation>(twin(3), QPointF(300, 200), 80));
    for (const auto& [what, drawings] : pairs) {
        const QImage expected = onPlainPicture(pointers(drawings), frameOf(kClockMs));
        DrawingSpriteCache sprites;
        for (int frame = 1; frame <= 3; ++frame)
            EXPECT_LE(worstDifference(onPlainPicture(pointers(drawings), frameOf(kClockMs), &sprites), expected),
                      kPictureRounding)
                << what << ", frame " << frame;
        EXPECT_EQ(sprites.pictureCount(), 2u) << what;
    }
}

// A drawing that moves by itself is one picture before its span and one after it, kept and put
// down there, and drawn anew at every frame between: a run, a curve drawn on, and a run on its
// cut-out frame that goes on past the drawing's own end.
TEST(RendererReferenceSprites, AMoveOrDrawOnIsKeptOnlyWhereItStandsStill) {
    auto run = std::make_unique<PlayerMoveAnnotation>(look(1, 4, 0.8), std::vector<QPointF>{{40, 60}, {200, 40}, {320, 200}},
                                                      1000, std::nullopt);
    run->startTimeMs = 1000;
    auto curve = std::make_unique<CurveAnnotation>(look(2), QPointF(320, 80), QPointF(600, 300),
                                                   CurveAnnotation::defaultControlPoint({320, 80}, {600, 300}),
                                                   std::nullopt, true, true);
    curve->startTimeMs = 1000;
    curve->endTimeMs = 2000;
    PlayerCutoutSource source;
    source.frameMs = 1000;
    auto onCutoutFrame = std::make_unique<PlayerMoveAnnotation>(
        look(3, 5), std::vector<QPointF>{{60, 300}, {300, 260}, {600, 320}}, 1000, source);
    onCutoutFrame->startTimeMs = 1000;
    onCutoutFrame->endTimeMs = 1300; // its span ends here; the run goes on to 2000
    ASSERT_TRUE(onCutoutFrame->startsOnCutoutFrame());
    std::vector<std::unique_ptr<Annotation>> drawings;
    drawings.push_back(std::move(run));
    drawings.push_back(std::move(curve));
    drawings.push_back(std::move(onCutoutFrame));

    for (const auto& drawing : drawings) {
        const auto frameAt = [&](double clock, DrawingSpriteCache* sprites) {
            return onPlainPicture({drawing.get()}, frameOf(clock), sprites);
        };
        DrawingSpriteCache sprites;
        QImage previous;
        const struct {
            double from;
            bool still;
        } stretches[] = {{0, true}, {1100, false}, {1400, false}, {2000, true}, {5000, true}};
        for (const auto& [from, still] : stretches) {
            const size_t madeBefore = sprites.made();
            for (int frame = 0; frame < 4; ++frame) {
                const double clock = from + 50 * frame;
                const QImage direct = frameAt(clock, nullptr);
                EXPECT_LE(worstDifference(frameAt(clock, &sprites), direct), kPictureRounding)
                    << drawing->id() << " at " << clock;
                if (!still && frame > 0) EXPECT_NE(direct, previous) << drawing->id() << " moves at " << clock;
                previous = direct;
            }
            // Still, it is pictured on its second frame; moving, never.
            EXPECT_EQ(sprites.made() - madeBefore, still && from != 5000 ? 1u : 0u) << drawing->id() << " from " << from;
        }
    }
}

// A still closed link keeps two pictures, of what lies beneath its pulsing lead (node 0, drawn
// after the links) and of the nodes above it, and draws the lead anew between them: each frame
// shows the lead at its own phase, under the markers that overlap it.
TEST(RendererReferenceSprites, AStillClosedLinkShowsItsLeadPulsingBetweenItsKeptPictures) {
    PlayerLinkAnnotation link(look(1, 5, 0.8),
                              {{{200, 180}, "1"}, {{290, 200}, "2"}, {{240, 260}, ""}}, 150, true, 0.3,
                              FloorMarkerShape::hexagon, FloorMarkerSpin::off);
    const auto frameAt = [&](double seconds, DrawingSpriteCache* sprites) { return onPlainPicture({&link}, frameOf(0, seconds), sprites); };
    DrawingSpriteCache sprites;
    QImage previous;
    for (int frame = 0; frame < 8; ++frame) {
        const double seconds = 0.09 * frame;
        const QImage direct = frameAt(seconds, nullptr);
        EXPECT_LE(worstDifference(frameAt(seconds, &sprites), direct), kPictureRounding) << "frame " << frame;
        if (frame > 0) EXPECT_NE(direct, previous) << "the lead pulses, frame " << frame;
        previous = direct;
    }
    EXPECT_EQ(sprites.pictureCount(), 2u);
}

// A kept picture is put down with the painter's own pixels for a picture drawn at a whole pixel:
// a drawing that is itself such a picture, with clear holes and rows of every length, over any
// pixels, shows exactly the same put down as drawn.
TEST(RendererReferenceSprites, APictureKeptAndPutDownShowsExactlyThePaintersPixels) {
    std::mt19937 random(11);
    const auto premultiplied = [&](bool holes) {
        const int a = holes && random() % 3 == 0 ? 0 : static_cast<int>(random() % 256);
        const auto channel = [&] { return static_cast<int>(random() % (a + 1)); };
        return qRgba(channel(), channel(), channel(), a);
    };
    QImage drawing(77, 41, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x) drawing.setPixel(x, y, premultiplied(true));
    QImage under(kPicture, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < under.height(); ++y)
        for (int x = 0; x < under.width(); ++x) under.setPixel(x, y, premultiplied(false));
    const auto frame = [&](DrawingSpriteCache* sprites) {
        QImage picture = under;
        QPainter painter(&picture);
        const auto paint = [&](QPainter& p) { p.drawImage(QPoint(31, 17), drawing); };
        if (sprites) sprites->draw(painter, "drawing", "key", QRectF(31, 17, 77, 41), paint);
        else paint(painter);
        painter.end();
        return picture;
    };
    const QImage expected = frame(nullptr);
    DrawingSpriteCache sprites;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frame(&sprites) == expected) << "frame " << i;
    EXPECT_EQ(sprites.pictureCount(), 1u);
}

// A scene whose still drawings outgrow the budget keeps the pictures it has and draws the rest
// anew, instead of making pictures that push each other out every frame.
TEST(RendererReferenceSprites, AFullCacheKeepsItsPicturesAndDrawsTheRestAnew) {
    const Drawings drawings = drawingsOf(AnnotationKind::rectangle);
    DrawingSpriteCache roomy;
    const QImage direct = rendered(AnnotationKind::rectangle, nullptr, &drawings);
    for (int frame = 0; frame < 3; ++frame) rendered(AnnotationKind::rectangle, &roomy, &drawings);
    ASSERT_EQ(roomy.pictureCount(), drawings.size());

    DrawingSpriteCache tight(roomy.bytes() - 1); // room for all pictures but one
    for (int frame = 0; frame < 3; ++frame) rendered(AnnotationKind::rectangle, &tight, &drawings);
    const size_t made = tight.made();
    EXPECT_EQ(tight.pictureCount(), drawings.size() - 1);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_LE(worstDifference(rendered(AnnotationKind::rectangle, &tight, &drawings), direct), kPictureRounding);
    EXPECT_EQ(tight.made(), made) << "no picture made once the cache is full of pictures in use";
}

// A picture let go to make room is never put down again: its drawing, back after the picture
// of another took its place, shows what drawing anew shows.
TEST(RendererReferenceSprites, APictureLetGoForRoomIsNeverPutDownAgain) {
    const Drawings drawings = drawingsOf(AnnotationKind::rectangle);
    Annotation& kept = *drawings[0];
    Annotation& other = *drawings[2];
    const auto frameOfOne = [&](Annotation& a, DrawingSpriteCache* sprites) { return onPlainPicture({&a}, frameOf(kClockMs), sprites); };
    DrawingSpriteCache roomy;
    for (int frame = 0; frame < 3; ++frame) frameOfOne(other, &roomy);
    DrawingSpriteCache sprites(roomy.bytes() + 64); // room for one picture of either
    for (int frame = 0; frame < 3; ++frame) frameOfOne(kept, &sprites);
    ASSERT_EQ(sprites.pictureCount(), 1u);
    // The other, long enough for the first picture to be let go, then in a new colour: pictured
    // in its place.
    for (int frame = 0; frame < 6; ++frame) frameOfOne(other, &sprites);
    other.color = QColor(20, 40, 240);
    for (int frame = 0; frame < 2; ++frame) frameOfOne(other, &sprites);
    ASSERT_EQ(sprites.made(), 2u);
    ASSERT_EQ(sprites.pictureCount(), 1u);
    const QImage direct = frameOfOne(kept, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_LE(worstDifference(frameOfOne(kept, &sprites), direct), kPictureRounding) << "frame " << frame;
}

// A still marker's layer is drawn once and kept: every change to the drawing or to where the
// painter puts it must show, and undoing the changes gives back the first picture.
TEST(RendererReferenceLayers, AStillMarkerDrawnAgainShowsEachChangeAndNoStaleLayer) {
    PlayerIconAnnotation icon(look(1), RectangleAnnotation::cornersFrom({100, 100}, {260, 164}), "7",
                              FloorMarkerShape::ring, FloorMarkerSpin::off);
    double scale = 0.5;
    const auto draw = [&] { return onPlainPicture({&icon}, frameOf(0), nullptr, scale); };
    const QImage first = draw();
    EXPECT_EQ(draw(), first);

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"colour", [&] { icon.color = QColor(20, 40, 240); }},
        {"width", [&] { icon.strokeWidth = 9; }},
        {"shape", [&] { icon.setMarkerShape(FloorMarkerShape::hexagon); }},
        {"place", [&] { icon.corners = RectangleAnnotation::cornersFrom({140, 120}, {300, 184}); }},
        {"view scale", [&] { scale = 0.6; }},
    };
    QImage previous = first;
    for (const auto& [what, change] : changes) {
        change();
        const QImage changed = draw();
        EXPECT_NE(changed, previous) << what;
        previous = changed;
    }
    icon.color = look(1).color;
    icon.strokeWidth = 4;
    icon.setMarkerShape(FloorMarkerShape::ring);
    icon.corners = RectangleAnnotation::cornersFrom({100, 100}, {260, 164});
    scale = 0.5;
    EXPECT_EQ(draw(), first);
}

// A marker moved by its keyframes every frame shows a new layer each time: the frame shows it as
// ever but keeps none, so the store keeps room for the layers of still drawings; once the
// drawing stands still its layer is kept.
TEST(RendererReferenceLayers, AMovingMarkerKeepsNoLayerUntilItStandsStill) {
    PlayerIconAnnotation icon(look(1), RectangleAnnotation::cornersFrom({100, 100}, {260, 164}), "7",
                              FloorMarkerShape::ring, FloorMarkerSpin::off);
    keyframe(icon);
    const auto frameAt = [&](double clock, DrawingSpriteCache* sprites) { return onPlainPicture({&icon}, frameOf(clock), sprites); };
    std::vector<QImage> expected;
    for (int frame = 0; frame < 5; ++frame) expected.push_back(frameAt(300 + 40 * frame, nullptr));
    DrawingSpriteCache sprites;
    frameAt(260, &sprites); // the first frame knows nothing of a move
    FloorMarkerPictures::forget();
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(frameAt(300 + 40 * frame, &sprites) == expected[frame]) << "frame " << frame;
    EXPECT_EQ(FloorMarkerPictures::count(), 0u);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_LE(worstDifference(frameAt(460, &sprites), expected[4]), kPictureRounding) << "still, frame " << frame;
    EXPECT_GE(FloorMarkerPictures::count(), 1u);
    FloorMarkerPictures::forget();
}

// Outlines are kept from frame to frame in the drawing's own coordinates: a drawing edited, or
// moved, turned and grown by its keyframes, shows what a thread that kept nothing draws.
TEST(RendererReferenceOutlines, AnEditedOrMovedDrawingNeverShowsAnOutlineKeptBefore) {
    auto arrow = std::make_unique<ArrowAnnotation>(look(1), QPointF(40, 60), QPointF(300, 200), EndCapStyle::rounded);
    auto rectangle = std::make_unique<RectangleAnnotation>(look(2), RectangleAnnotation::cornersFrom({360, 40}, {560, 160}));
    auto curve = std::make_unique<CurveAnnotation>(look(3), QPointF(60, 250), QPointF(330, 330),
                                                   CurveAnnotation::defaultControlPoint({60, 250}, {330, 330}),
                                                   std::nullopt, true, true);
    auto polygon = std::make_unique<PolygonAnnotation>(
        look(4), std::vector<QPointF>{{380, 220}, {600, 240}, {520, 340}}, true, 0.25);
    keyframe(*polygon);
    ArrowAnnotation& a = *arrow;
    RectangleAnnotation& r = *rectangle;
    CurveAnnotation& c = *curve;
    PolygonAnnotation& p = *polygon;
    Drawings drawings;
    drawings.push_back(std::move(arrow));
    drawings.push_back(std::move(rectangle));
    drawings.push_back(std::move(curve));
    drawings.push_back(std::move(polygon));

    double clock = kClockMs;
    const auto frame = [&] { return onPlainPicture(pointers(drawings), frameOf(clock)); };
    const auto onAFreshThread = [&] {
        QImage picture;
        std::thread([&] { picture = frame(); }).join();
        return picture;
    };

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"end point", [&] { a.endPoint = QPointF(310, 140); }},
        {"corner", [&] { r.corners[2] += QPointF(25, 30); }},
        {"width", [&] { c.strokeWidth = 9; }},
        {"style", [&] { c.strokeStyle = AnnotationStrokeStyle::dashed; }},
        {"vertex", [&] { p.vertices[1] = QPointF(590, 300); }},
        {"keyframe moved", [&] { p.keyframes[1].properties.position += QPointF(17.3, -9.1); }},
        {"keyframe turned and grown", [&] {
             p.keyframes[1].properties.rotation = 35;
             p.keyframes[1].properties.scale = 1.4;
         }},
        {"retimed", [&] { clock = 1100; }},
    };
    QImage previous = frame();
    for (const auto& [what, change] : changes) {
        change();
        const QImage kept = frame();
        EXPECT_TRUE(kept != previous) << what << " shows";
        EXPECT_TRUE(kept == onAFreshThread()) << what << " looks as drawn with nothing kept";
        previous = kept;
    }
}

} // namespace reference_renders
} // namespace
} // namespace vantorel
