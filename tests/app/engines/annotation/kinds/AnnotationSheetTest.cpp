// Paints every kind in every style it offers onto one picture for a person to look at. Writes the
// PNG only when VANTOREL_ANNOTATION_SHEET names a file; otherwise it just paints.
#include "../base/AnnotationTestSupport.h"

#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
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

#include <cstdlib>
#include <functional>
#include <memory>

#include <QLinearGradient>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

using testing::common;
using Make = std::function<std::unique_ptr<Annotation>()>;

// One place on the sheet. The title is painted as the caption and is also what the test matches to
// give "closing link" and the "move" cells a frame of their own, so renaming either changes how it
// is painted.
struct Cell {
    std::string title;
    // Builds a new drawing at each call. A std::function must be copyable, so the lambdas stored
    // here capture plain values and create the unique_ptr inside.
    Make make;
};

// An opaque backdrop of 1920 by 1080 with a line every 40 pixels, 48 upright and 27 level, so that
// see-through fills and the magnifier have something to show.
QImage courtPicture() {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient wood(0, 0, 1920, 1080);
    wood.setColorAt(0, QColor(170, 120, 70));
    wood.setColorAt(1, QColor(120, 80, 45));
    // A new QImage's pixels are uninitialised, so this fill has to cover the whole picture before
    // the half clear lines are blended over it.
    p.fillRect(image.rect(), wood);
    p.setPen(QPen(QColor(240, 240, 240, 160), 2));
    for (int x = 0; x < 1920; x += 40) p.drawLine(x, 0, x, 1080);
    for (int y = 0; y < 1080; y += 40) p.drawLine(0, y, 1920, y);
    return image;
}

// Wraps a constructor call as a Make. The arguments are copied into the lambda, which outlives the
// call to cells(). Their types are deduced, so callers spell out std::vector<QPointF>{...} and
// std::string(...): a bare brace list would not compile.
template <typename T, typename... Args>
Make styled(AnnotationStrokeStyle style, Args... args) {
    return [=] {
        auto drawing = std::make_unique<T>(args...);
        drawing->strokeStyle = style;
        return std::unique_ptr<Annotation>(std::move(drawing));
    };
}

// The order here is the order on the sheet, and coordinates are local to a place 240 wide and 216
// high. The styles give 10 + 10 + 4 cells, the rest 14, so 38 of the 40 places are taken; a 41st
// cell would land below the picture.
std::vector<Cell> cells() {
    using S = AnnotationStrokeStyle;
    const QColor blue("#2979ff"), yellow("#ffd600"), red("#ff1744");
    std::vector<Cell> all;
    for (const S style : {S::solid, S::dashed, S::shaded}) {
        const std::string name(toString(style));
        all.push_back({"arrow " + name, styled<ArrowAnnotation>(style, common(yellow, 5, 0.9), QPointF(30, 170), QPointF(200, 40), EndCapStyle::rounded)});
        all.push_back({"circle " + name, styled<CircleAnnotation>(style, common(blue, 5, 0.8), QPointF(120, 110), 70.0)});
        all.push_back({"rectangle " + name, styled<RectangleAnnotation>(style, common(red, 4, 0.9),
                                                                         std::vector<QPointF>{{30, 40}, {210, 60}, {200, 180}, {40, 170}})});
        all.push_back({"polygon " + name, styled<PolygonAnnotation>(style, common(blue, 4, 0.9),
                                                                     std::vector<QPointF>{{30, 60}, {180, 30}, {210, 170}, {90, 190}}, true, 0.2)});
        // Only the four kinds above get a shaded cell; the six below are made solid and dashed.
        if (style == S::shaded) continue;
        all.push_back({"curve " + name, styled<CurveAnnotation>(style, common(yellow, 5, 0.9), QPointF(20, 180), QPointF(220, 170),
                                                                 QPointF(120, 10), std::nullopt, true, true)});
        all.push_back({"freehand " + name, styled<FreehandAnnotation>(style, common(red, 5, 0.9),
                                                                       std::vector<QPointF>{{20, 150}, {60, 60}, {100, 140}, {150, 40}, {210, 160}})});
        all.push_back({"ruler " + name, styled<RulerAnnotation>(style, common(yellow, 3, 1), QPointF(20, 150), QPointF(220, 60))});
        all.push_back({"line of sight " + name, styled<LineOfSightAnnotation>(style, common(blue, 3, 0.9), QPointF(40, 150),
                                                                               QPointF(210, 60), 1.2)});
        all.push_back({"link " + name, [=] {
                           auto link = std::make_unique<PlayerLinkAnnotation>(
                               common(yellow, 3, 1),
                               std::vector<PlayerLinkAnnotation::LinkNode>{{{50, 170}, "1"}, {{190, 160}, "2"}, {{120, 60}, "3"}}, 70,
                               true, 0.25, FloorMarkerShape::ring, FloorMarkerSpin::off);
                           link->strokeStyle = style;
                           return std::unique_ptr<Annotation>(std::move(link));
                       }});
        // Written out because styled() sets the stroke style alone, and this drawing needs its
        // start time too. Starting at 0 with 1500 for the run, it stands half way at the 750 the
        // test puts on the clock.
        all.push_back({"move " + name, [=] {
                           auto move = std::make_unique<PlayerMoveAnnotation>(
                               common(red, 5, 1), std::vector<QPointF>{{60, 180}, {100, 90}, {200, 120}}, 1500, std::nullopt);
                           move->strokeStyle = style;
                           move->startTimeMs = 0;
                           return std::unique_ptr<Annotation>(std::move(move));
                       }});
    }
    // The corners form a trapezoid, 120 wide at the top and 210 at the bottom, so the cells of the
    // grid are seen in perspective rather than as plain squares.
    for (const auto type : {GridAnnotation::GridType::grid2x2, GridAnnotation::GridType::grid3x3, GridAnnotation::GridType::grid4x4})
        all.push_back({"grid " + std::string(GridAnnotation::toString(type)),
                       styled<GridAnnotation>(S::solid, common(Qt::white, 2, 0.9),
                                              std::vector<QPointF>{{60, 40}, {180, 40}, {225, 190}, {15, 190}}, type)});
    all.push_back({"text", styled<TextAnnotation>(S::solid, common(Qt::white, 0, 0.8), QPointF(20, 60),
                                                  std::string("Help side!\nRotate early"), 24.0)});
    // In this caption and the next the class name comes first and the tool's in brackets, and the
    // two are crossed: the tool called spotlight goes with HighlightAnnotation, and the other way
    // round.
    all.push_back({"highlight (spotlight tool)", styled<HighlightAnnotation>(S::solid, common(yellow, 3, 1), QPointF(120, 160), 60.0)});
    all.push_back({"spotlight (highlight tool)", styled<SpotlightAnnotation>(S::solid, common(Qt::white, 2, 0.6), QPointF(120, 110), 60.0)});
    all.push_back({"magnifier", styled<MagnifierAnnotation>(S::solid, common(Qt::white, 3, 1), QPointF(120, 110), 70.0, 2.5)});
    for (const auto shape : {FloorMarkerShape::ring, FloorMarkerShape::hexagon})
        for (const auto spin : {FloorMarkerSpin::off, FloorMarkerSpin::medium})
            all.push_back({"icon " + std::string(toString(shape)) + " spin " + std::string(toString(spin)),
                           styled<PlayerIconAnnotation>(S::solid, common(blue, 4, 1), RectangleAnnotation::cornersFrom({30, 80}, {210, 152}),
                                                        std::string("23"), shape, spin)});
    // The title must stay exactly this, since the test compares it whole before adding the
    // flourish; under another title the link would be painted without one.
    all.push_back({"closing link", [=] {
                       return std::unique_ptr<Annotation>(std::make_unique<PlayerLinkAnnotation>(
                           common(red, 3, 1), std::vector<PlayerLinkAnnotation::LinkNode>{{{50, 170}, ""}, {{190, 160}, ""}, {{120, 60}, ""}},
                           70, true, 0.3, FloorMarkerShape::hexagon, FloorMarkerSpin::slow));
                   }});
    all.push_back({"keyframed arrow", [=] {
                       auto arrow = std::make_unique<ArrowAnnotation>(common(yellow, 5, 1), QPointF(40, 110), QPointF(200, 110), EndCapStyle::square);
                       // The keyframe's 5000 equals the 5000 in the test's frame, so the two have
                       // to change together. Its point (120, 110) is the middle of the arrow,
                       // which runs from x 40 to x 200.
                       arrow->keyframes = {Keyframe{"k", 5000, {QPointF(120, 110), 0.8, 30, 0.6, std::nullopt}}};
                       return std::unique_ptr<Annotation>(std::move(arrow));
                   }});
    all.push_back({"measured ruler", [=] {
                       auto ruler = std::make_unique<RulerAnnotation>(common(Qt::white, 3, 1), QPointF(20, 150), QPointF(220, 80));
                       // Read as a three by three matrix, the last nine numbers scale both axes by
                       // 0.1: the ruler's span of 200 by 70 becomes 20 by 7, about 21.2 long. The
                       // rulers in the style loop are given no calibration.
                       ruler->setCalibration(CourtCalibration{"nba", 5000, 33.4, {}, {0.1, 0, 0, 0, 0.1, 0, 0, 0, 1}});
                       return std::unique_ptr<Annotation>(std::move(ruler));
                   }});
    return all;
}

TEST(AnnotationSheet, PaintsEveryKindAndStyle) {
    const QImage court = courtPicture();
    // Painting detaches this copy, so court stays bare both for the lens to read and for the
    // comparison at the end.
    QImage sheet = court;
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const FrameImageLensSource lens(court);
    constexpr int kColumns = 8;
    constexpr double kWidth = 240, kHeight = 1080.0 / 5;
    const auto all = cells();
    // Taken once, so that every frame shares one moment and the flourish is 0.3 seconds old
    // however long the cells before it took.
    const Date now = Date::now();
    for (size_t i = 0; i < all.size(); ++i) {
        const auto drawing = all[i].make();
        // Made afresh for each cell, so the flourish or clock set for one does not carry over to
        // the next.
        DrawingFrame frame{5000, now, true, std::nullopt, {}};
        // The flourish names its link by id, so it must be the id of the drawing made in this
        // pass.
        if (all[i].title == "closing link") frame.closing = ClosingLinkFlourish{drawing->id(), now.addingSeconds(-0.3)};
        if (all[i].title.starts_with("move")) frame.clockMs = 750; // half way through the run
        painter.save();
        // Integer division picks the row: cell 19 goes to column 3, row 2, at (720, 432). The
        // shift adds to the painter's transform, hence the save and restore around each cell, and
        // the clip is set after it because it is in the cell's own coordinates.
        painter.translate(static_cast<double>(i % kColumns) * kWidth, static_cast<double>(i / kColumns) * kHeight);
        painter.setClipRect(QRectF(0, 0, kWidth, kHeight));
        PlaylistDrawingBurnIn::draw(*drawing, painter, frame, nullptr, &lens, {1920, 1080});
        // Painted after the drawing so that the caption lies on top, 20 above the cell's lower
        // edge and inside the clip.
        painter.setPen(Qt::white);
        painter.drawText(QRectF(4, kHeight - 20, kWidth - 8, 18), Qt::AlignLeft, QString::fromStdString(all[i].title));
        painter.restore();
    }
    // Ends the painting before the sheet is compared and saved.
    painter.end();
    // The sheet began as a copy of the court, so equality would mean that nothing was painted.
    EXPECT_NE(sheet, court);
    if (const char* path = std::getenv("VANTOREL_ANNOTATION_SHEET")) {
        // No format is passed, so Qt picks it from the file name's suffix; a failed write fails
        // the test.
        EXPECT_TRUE(sheet.save(path));
    }
}

} // namespace
} // namespace vantorel
