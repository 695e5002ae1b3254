/*
 * Drives an annotation manager through the edits a user can make and checks the drawings, the
 * defaults and the undo stack afterwards. Tests typically set the manager's time or tool, create a
 * drawing, select it by id, call an edit and read the result back. Current time, tool, defaults
 * and selection are shared state on the manager, so they must be set before the call that depends
 * on them. Several tests compare undo stack sizes around an edit, because a refused or empty edit
 * must leave no step. After undo or redo, drawings are read through the manager's list again
 * instead of through older pointers.
 */
#include "AnnotationManagerFixture.h"

#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "geometry/ShapeRecognizer.h"
#include "services/Tips.h"

#include <QSettings>

#include <cmath>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The cast is unchecked, so the caller must know the concrete kind and pass a non-null pointer. A
// wrong T is undefined behaviour, not a failed test.
template <typename T>
T& as(const AnnotationPtr& a) {
    return static_cast<T&>(*a);
}

// The index and point stay at their zero values, since these tests pass the drag target to
// dragHandle separately.
ResizeHandle handle(ResizeHandle::Kind kind) { return {kind, 0, QPointF()}; }

// The tolerance absorbs floating-point rounding, for instance from rotating an offset by 90
// degrees, where an exact comparison could fail.
void expectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

} // namespace

// The first manager keeps the values it started with. Settings changed afterwards are checked
// through a second manager, and the unparsable colour "zz" comes out as black there. The tolerance
// of 33.333 ms equals one frame at 30 frames per second.
TEST_F(AnnotationManagerTest, ANewManagerStartsFromTheBuiltInDefaults) {
    EXPECT_EQ(m().strokeWidth, 4);
    EXPECT_EQ(m().opacity, 0.7);
    EXPECT_EQ(m().selectedColor, QColor(0x29, 0x79, 0xff));
    EXPECT_EQ(m().annotationDurationSeconds, 5);
    EXPECT_EQ(m().holdSecondsDefault, 2);
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    EXPECT_NEAR(m().keyframeToleranceMs, 33.333, 0.001);
    settings_->setDefaultStrokeWidth(9);
    settings_->setDefaultAnnotationColor("zz");
    auto configured = makeManager();
    EXPECT_EQ(configured->strokeWidth, 9);
    EXPECT_EQ(configured->selectedColor, QColor(Qt::black));
}

// Choosing the active tool again without a lock returns to select, while choosing it again with a
// lock keeps it. Choosing select drops the lock even when the lock argument is true. The hint must
// still be eligible after the unlocked picks, so that its loss can be put down to the lock.
TEST_F(AnnotationManagerTest, PickingTheSameToolPutsItDownUnlessLockedAndALockRetiresItsHint) {
    using T = AnnotationToolType;
    QSettings settings;
    m().chooseTool(T::arrow, false);
    EXPECT_EQ(m().currentTool(), T::arrow);
    m().chooseTool(T::arrow, false);
    EXPECT_EQ(m().currentTool(), T::select);
    EXPECT_FALSE(m().toolLocked);
    EXPECT_TRUE(Tips::isEligible(Tip::toolLock, settings, 0));
    m().chooseTool(T::circle, true);
    m().chooseTool(T::circle, true);
    EXPECT_EQ(m().currentTool(), T::circle);
    EXPECT_TRUE(m().toolLocked);
    EXPECT_FALSE(Tips::isEligible(Tip::toolLock, settings, 0));
    m().chooseTool(T::select, true);
    EXPECT_EQ(m().currentTool(), T::select);
    EXPECT_FALSE(m().toolLocked);
}

// The expected values depend on the manager's time of 12000 ms and on the three circles added
// first. Drawings that are created but not added leave the list, and so the numbering, unchanged.
TEST_F(AnnotationManagerTest, ToolsMakeTheirDrawingsFromADrag) {
    m().setCurrentTimeMs(12000);
    m().setCurrentTool(AnnotationToolType::circle);
    for (int i = 0; i < 3; ++i) m().addAnnotation(m().createAnnotation("a", {0, 0}, {1, 1}));

    m().setCurrentTool(AnnotationToolType::circle);
    auto circle = m().createAnnotation("a", {100, 100}, {130, 140});
    // The number is the size of the list plus one, here 3 + 1.
    EXPECT_EQ(circle->name, "Circle 4");
    // The drag runs from the centre to the rim. The offset (30, 40) gives a radius of 50, so the
    // box spans 50 to 150 on both axes.
    EXPECT_EQ(as<CircleAnnotation>(circle).corners, (std::vector<QPointF>{{50, 50}, {150, 50}, {150, 150}, {50, 150}}));
    EXPECT_EQ(circle->startTimeMs, 12000);
    // The end is the start plus the default duration, 12000 + 5 * 1000.
    EXPECT_EQ(circle->endTimeMs, 17000);

    m().setCurrentTool(AnnotationToolType::rectangle);
    // The drag goes from bottom right to top left, yet the corners are stored from the top left
    // onwards: top left, top right, bottom right, bottom left. The handle tests below index
    // corners by this order.
    EXPECT_EQ(as<RectangleAnnotation>(m().createAnnotation("a", {300, 200}, {100, 50})).corners,
              (std::vector<QPointF>{{100, 50}, {300, 50}, {300, 200}, {100, 200}}));

    m().setCurrentTool(AnnotationToolType::curve);
    // The control point starts 30 away from the chord's midpoint, so a fresh curve is visibly
    // bent.
    EXPECT_EQ(as<CurveAnnotation>(m().createAnnotation("a", {0, 0}, {100, 0})).controlPoint1, QPointF(50, 30));

    m().setCurrentTool(AnnotationToolType::text);
    // Text ignores the manager's default stroke width of 4.
    EXPECT_EQ(m().createAnnotation("a", {0, 0}, {0, 0})->strokeWidth, 0);

    m().setCurrentTool(AnnotationToolType::highlight);
    // The highlight tool makes the spotlight kind and the spotlight tool makes the highlight kind,
    // so tool and kind must not be matched by name. A drag of zero length still yields a radius of
    // 50.
    auto dimming = m().createAnnotation("a", {5, 5}, {5, 5});
    EXPECT_EQ(dimming->kind(), AnnotationKind::spotlight);
    EXPECT_EQ(dimming->color, QColor(Qt::white));
    EXPECT_EQ(dimming->strokeWidth, 2);
    EXPECT_EQ(as<SpotlightAnnotation>(dimming).radius, 50);
    m().setCurrentTool(AnnotationToolType::spotlight);
    auto beam = m().createAnnotation("a", {5, 5}, {5, 5});
    EXPECT_EQ(beam->kind(), AnnotationKind::highlight);
    // The name follows the tool, not the kind, and the number counts all drawings in the list, not
    // just those of this kind: three circles plus one.
    EXPECT_EQ(beam->name, "Spotlight 4");

    m().setCurrentTool(AnnotationToolType::playerIcon);
    // An icon is centred on the point: 150 by 60 around (200, 200) starts at (125, 170).
    EXPECT_EQ(DrawingGeometry::bounds(*m().createAnnotation("a", {200, 200}, {200, 200})), QRectF(125, 170, 150, 60));

    // Fractions of a millisecond are dropped: 12000 + 1.5 ends at 12001. A duration of zero stores
    // an end of 0 instead of 12000, which stands for an open end.
    m().annotationDurationSeconds = 0.0015;
    EXPECT_EQ(m().createAnnotation("a", {0, 0}, {1, 1})->endTimeMs, 12001);
    m().annotationDurationSeconds = 0;
    EXPECT_EQ(m().createAnnotation("a", {0, 0}, {1, 1})->endTimeMs, 0);

    // The player link and select tools make nothing from a drag, so callers of createAnnotation
    // must expect a null pointer.
    m().setCurrentTool(AnnotationToolType::playerLink);
    EXPECT_FALSE(m().createAnnotation("a", {0, 0}, {1, 1}));
    m().setCurrentTool(AnnotationToolType::select);
    EXPECT_FALSE(m().createAnnotation("a", {0, 0}, {1, 1}));
    m().setCurrentTool(AnnotationToolType::arrow);
    EXPECT_FALSE(m().createAnnotation("a", {0, 0}, {NAN, 1})); // a point with no stored form
}

// Recognised shapes take the same names and corner order as dragged ones, but also receive the
// default hold and the game id. A shape of kind none gives null.
TEST_F(AnnotationManagerTest, RecognisedShapesBecomeCleanDrawingsWithTheDefaultHoldAndGame) {
    m().setCurrentTimeMs(12000);
    // Four arrows fill the list, so the circle becomes number 5 although it is the first circle.
    for (int i = 0; i < 4; ++i) draw(AnnotationToolType::arrow, {0, 0}, {1, 0});
    RecognizedShape circle;
    circle.kind = RecognizedShape::Kind::circle;
    circle.center = {100, 100};
    circle.radius = 30;
    auto made = m().annotation(circle, "a", std::string("G1"));
    EXPECT_EQ(made->name, "Circle 5");
    EXPECT_EQ(as<CircleAnnotation>(made).corners, (std::vector<QPointF>{{70, 70}, {130, 70}, {130, 130}, {70, 130}}));
    // The default hold of 2 seconds is stored in milliseconds.
    EXPECT_EQ(made->holdMs, 2000);
    EXPECT_EQ(made->gameId, "G1");
    RecognizedShape rectangle;
    rectangle.kind = RecognizedShape::Kind::rectangle;
    // These points begin at the top right. The result must begin at the top left, or corner
    // indices would mean different corners for drawn and recognised rectangles.
    rectangle.points = {{200, 50}, {200, 150}, {100, 150}, {100, 50}};
    EXPECT_EQ(as<RectangleAnnotation>(m().makeAnnotation(rectangle, "a")).corners,
              (std::vector<QPointF>{{100, 50}, {200, 50}, {200, 150}, {100, 150}}));
    // A negative default is stored as a hold of 0, not as a negative time.
    m().holdSecondsDefault = -1;
    EXPECT_EQ(m().annotation(circle, "a", std::nullopt)->holdMs, 0);
    EXPECT_FALSE(m().makeAnnotation(RecognizedShape::none(), "a"));
}

// Covers three helpers: reading properties between two keyframes, moving a drawing's stored
// geometry, and correcting keyframe positions when the pivot moves.
TEST_F(AnnotationManagerTest, KeyframesInterpolateAndMovesKeepTheirPictures) {
    auto arrow = draw(AnnotationToolType::arrow, {0, 0}, {0, 0});
    const std::vector<Keyframe> keyframes = {{"A", 0, {{100, 0}, 1, 0, 1, std::nullopt}},
                                             {"B", 1000, {{200, 0}, 1, 0, 0.5, std::nullopt}}};
    // Halfway between the keyframes gives the mean of each value: x = (100 + 200) / 2 and opacity
    // = (1 + 0.5) / 2.
    const auto state = m().animatedProperties(*arrow, keyframes, 500);
    expectNear(state.position, {150, 0});
    EXPECT_DOUBLE_EQ(state.opacity, 0.75);

    auto curve = std::make_shared<CurveAnnotation>(AnnotationCommon{"C", "", "a", Qt::red, 1, 1, 0, 0}, QPointF(0, 0),
                                                   QPointF(10, 0), QPointF(5, 5), std::nullopt, false, true);
    // The start and the control point move by the same offset, so the shape is kept, and an absent
    // second control point must stay absent.
    AnnotationManager::translate(*curve, 5, -5);
    EXPECT_EQ(curve->startPoint, QPointF(5, -5));
    EXPECT_EQ(curve->controlPoint1, QPointF(10, 0));
    EXPECT_FALSE(curve->controlPoint2);

    auto link = std::make_shared<PlayerLinkAnnotation>(
        AnnotationCommon{"L", "", "a", Qt::red, 1, 1, 0, 0},
        std::vector<PlayerLinkAnnotation::LinkNode>{{{0, 0}, ""}, {{50, 0}, ""}}, 150, false, 0, FloorMarkerShape::ring,
        FloorMarkerSpin::off);
    link->keyframes = {{"K", 0, {{7, 7}, 1, 0, 1, std::vector<QPointF>{{1, 1}, {2, 2}}}}};
    // The nodes and the player positions inside keyframes move together. The keyframe's own
    // position stays at (7, 7), so translate does not shift every coordinate a keyframe holds.
    AnnotationManager::translate(*link, 10, 0);
    EXPECT_EQ(link->nodes[1].position, QPointF(60, 0));
    EXPECT_EQ(link->keyframes[0].properties.players->front(), QPointF(11, 1));
    EXPECT_EQ(link->keyframes[0].properties.position, QPointF(7, 7));

    // The pivot offset is passed through the keyframe's scale and rotation before it is added:
    // (10, 0) doubled is (20, 0), and turned by 90 degrees it is (0, 20). Adding the raw offset
    // would make a scaled or rotated drawing jump.
    const auto shifted = AnnotationManager::shiftKeyframes({{"K", 0, {{0, 0}, 2, 90, 1, std::nullopt}}}, {10, 0});
    expectNear(shifted[0].properties.position, {0, 20});
    EXPECT_EQ(shifted[0].id, "K");
}

// dragHandle acts on the selected drawing, so each block selects its drawing before dragging. The
// targets include extreme points to reach the limits of each kind.
TEST_F(AnnotationManagerTest, HandleDragsReshapeEachKind) {
    m().setCurrentTool(AnnotationToolType::rectangle);
    auto rectangle = m().createAnnotation("a", {0, 0}, {100, 100});
    m().addAnnotation(rectangle);
    m().setSelectedAnnotationId(rectangle->id());
    m().dragHandle(handle(ResizeHandle::Kind::bottomLeft), {-10, 120});
    // Just the dragged corner follows the pointer. Its neighbour stays at (100, 100), so the shape
    // may become an uneven quadrilateral.
    EXPECT_EQ(as<RectangleAnnotation>(rectangle).corners[3], QPointF(-10, 120));
    EXPECT_EQ(as<RectangleAnnotation>(rectangle).corners[2], QPointF(100, 100));

    auto sight = draw(AnnotationToolType::lineOfSight, {0, 0}, {100, 0});
    m().setSelectedAnnotationId(sight->id());
    // The spread is twice the angle between the sight's axis and the pointer. (100, 100) lies at
    // 45 degrees and gives 90. (-100, 1) would give nearly 360 degrees and is held at 180, and a
    // pointer on the axis is held at 0.1 radians.
    for (auto [to, spread] : std::vector<std::pair<QPointF, double>>{{{100, 100}, M_PI / 2}, {{-100, 1}, M_PI}, {{100, 0}, 0.1}}) {
        m().dragHandle(handle(ResizeHandle::Kind::spreadLeft), to);
        EXPECT_NEAR(as<LineOfSightAnnotation>(sight).spreadAngle, spread, 0.02);
    }

    auto spot = draw(AnnotationToolType::highlight, {50, 50}, {150, 50});
    m().setSelectedAnnotationId(spot->id());
    // The pointer lies on the centre, where the distance is 0, so the radius stops at its minimum
    // of 20.
    m().dragHandle(handle(ResizeHandle::Kind::none), {50, 50});
    EXPECT_EQ(as<SpotlightAnnotation>(spot).radius, 20);

    auto text = draw(AnnotationToolType::text, {0, 0}, {0, 0});
    m().setSelectedAnnotationId(text->id());
    // The two drags reach both ends of the font size range, 10 and 200.
    m().dragHandle(handle(ResizeHandle::Kind::bottomRight), {30, 0});
    EXPECT_EQ(as<TextAnnotation>(text).fontSize, 10);
    m().dragHandle(handle(ResizeHandle::Kind::bottomRight), {2000, 0});
    EXPECT_EQ(as<TextAnnotation>(text).fontSize, 200);

    m().setCurrentTool(AnnotationToolType::pen);
    // The pen takes its points from currentDrawingPoints and not from the two drag points, which
    // are left empty below. The points must be set before createAnnotation.
    m().currentDrawingPoints = {{10, 10}, {110, 60}, {60, 35}};
    auto pen = m().createAnnotation("a", {}, {});
    m().addAnnotation(pen);
    m().setSelectedAnnotationId(pen->id());
    m().dragHandle(handle(ResizeHandle::Kind::bottomRight), {60, 35});
    // The box shrinks from 100 by 50 to 50 by 25 with its top left fixed, so offsets from (10, 10)
    // are halved: (60, 35) becomes (10 + 25, 10 + 12.5).
    EXPECT_EQ(as<FreehandAnnotation>(pen).points, (std::vector<QPointF>{{10, 10}, {60, 35}, {35, 22.5}}));

    // A keyframed drawing whose pivot moves keeps its keyframes where they were drawn.
    m().setCurrentTool(AnnotationToolType::rectangle);
    auto moved = m().createAnnotation("a", {90, 90}, {110, 110}); // pivot (100, 100)
    moved->keyframes = {{"K", 0, {{100, 100}, 2, 90, 1, std::nullopt}}};
    m().addAnnotation(moved);
    m().setSelectedAnnotationId(moved->id());
    m().animateKeyframes = false;
    m().dragHandle(handle(ResizeHandle::Kind::topRight), {130, 90}); // pivot moves by (10, 0)
    // The pivot is the centre of the bounds, which grow to x 90 to 130, so it moves to (110, 100).
    // With scale 2 and rotation 90 the offset (10, 0) becomes (0, 20), which is added to (100,
    // 100).
    expectNear(moved->keyframes[0].properties.position, {100, 120});

    // Without an open edit every call is a step; with one, none.
    const auto steps = m().undoStack().size();
    m().beginEdit();
    for (int i = 0; i < 5; ++i) m().dragHandle(handle(ResizeHandle::Kind::topLeft), {80.0 - i, 80});
    EXPECT_EQ(m().undoStack().size(), steps);
    m().endEdit();
    // The five drags become one step when the edit closes. The minimum allows for a stack that is
    // already at its limit of 20, where adding a step drops the oldest.
    EXPECT_EQ(m().undoStack().size(), std::min<size_t>(steps + 1, 20));
}

// A lock refuses deletion without leaving a step, but visibility can still be toggled on a locked
// drawing.
TEST_F(AnnotationManagerTest, ListEditsRespectLocksAndTakeOneStepEach) {
    auto a = draw(AnnotationToolType::arrow, {0, 0}, {10, 0});
    a->isLocked = true;
    const auto steps = m().undoStack().size();
    m().deleteAnnotation(*a);
    EXPECT_EQ(m().annotations().size(), 1u);
    EXPECT_EQ(m().undoStack().size(), steps);
    m().toggleVisibility(*a);
    m().toggleVisibility(*a);
    EXPECT_TRUE(a->isVisible);
    EXPECT_EQ(m().undoStack().size(), steps + 2);
    // Unlocks the arrow, since the moves below are meant to take effect.
    m().toggleLock(*a);

    m().setSelectedAnnotationId(a->id());
    m().beginEdit();
    m().moveSelected(5, 0);
    m().moveSelected(5, 0);
    m().endEdit();
    EXPECT_EQ(as<ArrowAnnotation>(a).startPoint, QPointF(10, 0));
    // Two visibility toggles, the unlock and the drag make four steps. The two moves count once
    // because they share an open edit.
    EXPECT_EQ(m().undoStack().size(), steps + 4);
    // An offset that is not a number must be ignored, as adding it would destroy the coordinates
    // for good.
    m().moveSelected(NAN, 0);
    EXPECT_EQ(as<ArrowAnnotation>(a).startPoint, QPointF(10, 0));

    // A keyframed drawing records where it is dragged to instead of moving its geometry.
    a->keyframes = {{"K", 0, AnnotationProperties::neutral({15, 0})}};
    m().setCurrentTimeMs(500);
    m().moveSelected(0, 30);
    EXPECT_EQ(as<ArrowAnnotation>(a).startPoint, QPointF(10, 0));
    ASSERT_EQ(a->keyframes.size(), 2u);
    EXPECT_EQ(a->keyframes[1].timestamp, 500);
    // The drag starts from the position shown at 500 ms, (15, 0), and adds (0, 30). As 500 is well
    // outside the keyframe tolerance around 0, a second keyframe is made instead of the first
    // being replaced.
    EXPECT_EQ(a->keyframes[1].properties.position, QPointF(15, 30));
}

// The original is locked and hidden to show that a copy takes over neither state. The later parts
// reuse the copy, which must belong to the same game as the lender.
TEST_F(AnnotationManagerTest, DuplicatesGamesAndBorrowedCalibrations) {
    auto a = draw(AnnotationToolType::ruler, {0, 0}, {100, 0});
    a->keyframes = {{"K", 0, AnnotationProperties::neutral({50, 0})}};
    a->isLocked = true;
    a->isVisible = false;
    m().duplicateAnnotation(*a);
    ASSERT_EQ(m().annotations().size(), 2u);
    const auto copy = m().annotations().back();
    EXPECT_EQ(copy->name, a->name + " Copy");
    EXPECT_FALSE(copy->isLocked);
    EXPECT_TRUE(copy->isVisible);
    // A copy is offset by (20, 20) so it does not cover its original. Its keyframes need the same
    // offset, otherwise the copy would be shown on top of the original.
    EXPECT_EQ(as<RulerAnnotation>(copy).startPoint, QPointF(20, 20));
    EXPECT_EQ(copy->keyframes[0].properties.position, QPointF(70, 20));
    EXPECT_EQ(m().selectedAnnotationId(), copy->id());

    m().assignGameId("G1", copy->id());
    // A drawing that already has a game keeps it, so the second assignment has no effect.
    m().assignGameId("G2", copy->id());
    EXPECT_EQ(copy->gameId, "G1");

    auto lender = draw(AnnotationToolType::ruler, {0, 50}, {100, 50});
    lender->gameId = "G1";
    static_cast<RulerAnnotation&>(*lender).setCalibration(CourtCalibration{"nba", 10000, 33.3, {}, {}});
    // The calibration is valid on the frame it was measured on, from 1 ms before its start up to 1
    // ms before its end: 9999 up to 10032.3. So 10032 is inside and 10033 is outside.
    for (auto [t, lends] : std::vector<std::pair<int64_t, bool>>{{9998, false}, {9999, true}, {10032, true}, {10033, false}})
        EXPECT_EQ(m().borrowedCalibration(*copy, *lender, t).has_value(), lends) << t;
    // The time would fit, but a ruler does not borrow from itself.
    EXPECT_FALSE(m().borrowedCalibration(*lender, *lender, 10000));
}

TEST_F(AnnotationManagerTest, StyleEditsCoalescePerDrawingAndPropertyAndSkipLockedDrawings) {
    double clock = 1000;
    // The manager reads the clock variable at each call, so assigning to it moves the time on
    // without waiting.
    m().now = [&] { return Date::fromReferenceSeconds(clock); };
    auto a = draw(AnnotationToolType::arrow, {0, 0}, {10, 0});
    m().setActiveStrokeWidth(7); // nothing selected: only the default
    EXPECT_EQ(m().strokeWidth, 7);
    EXPECT_EQ(a->strokeWidth, 4);
    m().setSelectedAnnotationId(a->id());
    const auto steps = m().undoStack().size();
    // The gaps are 1, 1.2 and 1.3 seconds. All four changes to the same property of the same
    // drawing merge into one step, although they span 3.5 seconds.
    for (double at : {0.0, 1.0, 2.2, 3.5}) {
        clock = 1000 + at;
        m().setActiveStrokeWidth(5 + at);
    }
    EXPECT_EQ(m().undoStack().size(), steps + 1);
    m().setActiveOpacity(0.2);
    m().setActiveStrokeWidth(3);
    // The clock has not moved, yet both edits add a step. Opacity is another property, and the
    // width change after it does not merge back into the earlier width step.
    EXPECT_EQ(m().undoStack().size(), steps + 3);
    m().undo(DrawingHost::annotationTab);
    m().undo(DrawingHost::annotationTab);
    m().undo(DrawingHost::annotationTab);
    // Undoing all three steps brings back the width the arrow was drawn with. It is read through
    // the list because undo may have put another object in place of the one held in a.
    EXPECT_EQ(m().annotations()[0]->strokeWidth, 4);

    m().setSelectedAnnotationId(m().annotations()[0]->id());
    m().annotations()[0]->isLocked = true;
    // With a locked selection the default still changes, but the drawing stays as it is and no
    // redraw is requested.
    const int redraws = m().redrawTrigger();
    m().setActiveOpacity(0.1);
    EXPECT_EQ(m().opacity, 0.1);
    EXPECT_EQ(m().annotations()[0]->opacity, 0.7);
    EXPECT_EQ(m().redrawTrigger(), redraws);
    // The default is still 3 from the last valid width: undo restored the drawing but not the
    // default, and a value that is not a number is ignored.
    m().setActiveStrokeWidth(NAN);
    EXPECT_EQ(m().strokeWidth, 3);
}

// Arrow and circle are both present so that each selection can be checked against the other.
// Writing with a circle selected changes the default alone, and the arrow keeps its own cap.
TEST_F(AnnotationManagerTest, TheEndCapIsTheSelectedArrowsElseTheDefaultAndOnlyArrowsTakeIt) {
    auto arrow = draw(AnnotationToolType::arrow, {0, 0}, {10, 0});
    auto circle = draw(AnnotationToolType::circle, {0, 0}, {10, 10});
    EXPECT_EQ(m().activeEndCapStyle(), EndCapStyle::rounded); // nothing selected: the default
    m().setSelectedAnnotationId(circle->id());
    m().setActiveEndCapStyle(EndCapStyle::square);
    EXPECT_EQ(m().endCapStyle, EndCapStyle::square);
    EXPECT_EQ(m().activeEndCapStyle(), EndCapStyle::square); // a circle reads the default
    EXPECT_EQ(as<ArrowAnnotation>(arrow).endCapStyle, EndCapStyle::rounded);
    m().setSelectedAnnotationId(arrow->id());
    // The arrow's own cap wins over the default, which is square by now.
    EXPECT_EQ(m().activeEndCapStyle(), EndCapStyle::rounded);
    const auto steps = m().undoStack().size();
    m().setActiveEndCapStyle(EndCapStyle::square);
    EXPECT_EQ(as<ArrowAnnotation>(m().existingAnnotation(arrow)).endCapStyle, EndCapStyle::square);
    EXPECT_EQ(m().activeEndCapStyle(), EndCapStyle::square);
    EXPECT_EQ(m().undoStack().size(), steps + 1);
}

// The lookup goes by id, which a clone shares with its source. Callers holding an outdated copy
// thus reach the live object, and get their own pointer back, or null for null, when the list has
// no match.
TEST_F(AnnotationManagerTest, TheExistingDrawingOfAnIdIsTheListsElseTheGivenOne) {
    auto arrow = draw(AnnotationToolType::arrow, {0, 0}, {10, 0});
    const AnnotationPtr copy = arrow->clone();
    EXPECT_EQ(m().existingAnnotation(copy), m().annotations()[0]); // the list's object, not the copy
    m().deleteAnnotation(*arrow);
    ASSERT_TRUE(m().annotations().empty());
    EXPECT_EQ(m().existingAnnotation(copy), copy); // gone: the given drawing itself
    EXPECT_EQ(m().existingAnnotation(nullptr), nullptr);
}

// Getters fall back to fixed values when the selected kind lacks the property: text has no zoom or
// run time, so they report 2 and 1.5.
TEST_F(AnnotationManagerTest, PopoverValuesReadFixedValuesAndWriteThroughStyleEdits) {
    auto text = draw(AnnotationToolType::text, {0, 0}, {0, 0});
    m().setSelectedAnnotationId(text->id());
    EXPECT_EQ(m().selectedZoomFactor(), 2);
    EXPECT_EQ(m().selectedRunSeconds(), 1.5);
    // Text made of blanks alone never becomes the content, and "Text" stands instead. Blanks
    // around real characters are kept.
    m().setSelectedText(" \n ");
    EXPECT_EQ(as<TextAnnotation>(text).text, "Text");
    m().setSelectedText(" Go ");
    EXPECT_EQ(as<TextAnnotation>(text).text, " Go ");

    auto icon = draw(AnnotationToolType::playerIcon, {0, 0}, {0, 0});
    m().setSelectedAnnotationId(icon->id());
    // A player number is cut to its first three characters.
    m().setSelectedPlayerNumber("1234");
    EXPECT_EQ(m().selectedPlayerNumber(), "123");

    auto lens = draw(AnnotationToolType::magnifier, {0, 0}, {0, 0});
    m().setSelectedAnnotationId(lens->id());
    // A zoom below 1 is raised to 1, so the lens cannot shrink the picture.
    m().setSelectedZoomFactor(0.5);
    EXPECT_EQ(m().selectedZoomFactor(), 1);

    // A move is built from clicks, not from a drag: two route points and then a commit. The commit
    // leaves the new move selected, which is why no selection call follows.
    m().setCurrentTool(AnnotationToolType::playerMove);
    const DrawingPlace place{DrawingHost::annotationTab, {"a", std::nullopt}};
    m().addRoutePoint({0, 0}, place);
    m().addRoutePoint({100, 0}, place);
    m().commitPendingClicks(false);
    // Run times are limited to 0.5 to 4 seconds, and values between pass unchanged. The expected
    // value is in seconds too, despite the name ms.
    for (auto [seconds, ms] : std::vector<std::pair<double, double>>{{0.2, 0.5}, {9, 4}, {1.25, 1.25}}) {
        m().setSelectedRunSeconds(seconds);
        EXPECT_EQ(m().selectedRunSeconds(), ms);
    }
}

// With 25 drawings and a limit of 20 steps, the five oldest steps are dropped, so undoing
// everything still leaves five drawings. Redoing a creation selects the drawing, and undoing it
// clears the selection.
TEST_F(AnnotationManagerTest, UndoKeepsTwentyStepsAndRedoSelectsARecreatedDrawing) {
    for (int i = 0; i < 25; ++i) draw(AnnotationToolType::arrow, {0, 0}, {10.0 + i, 0});
    int undone = 0;
    while (!m().undoStack().empty()) {
        m().undo(DrawingHost::annotationTab);
        ++undone;
    }
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(m().annotations().size(), 5u);
    m().redo(DrawingHost::annotationTab);
    EXPECT_EQ(m().annotations().size(), 6u);
    EXPECT_EQ(m().selectedAnnotationId(), m().annotations().back()->id());
    m().undo(DrawingHost::annotationTab);
    EXPECT_FALSE(m().selectedAnnotationId());

    // A gesture that changes nothing leaves no step; a new change empties the redo stack.
    const auto steps = m().undoStack().size();
    m().beginEdit();
    m().endEdit();
    EXPECT_EQ(m().undoStack().size(), steps);
    // The undo above left entries to redo, so an empty redo stack here shows that the new drawing
    // cleared it.
    draw(AnnotationToolType::arrow, {0, 0}, {1, 1});
    EXPECT_TRUE(m().redoStack().empty());
}

// Each step taken on one drawing among many is undone and redone back to the exact rows of every
// drawing, also when the edit is still open at the undo and after the restored drawing is edited.
TEST_F(AnnotationManagerTest, UndoAndRedoRestoreEveryDrawingExactlyAfterEditsOfOneAmongMany) {
    // Eight tools over 40 drawings give five of each, spread over two angles, so a mistake that
    // touches a neighbour of another kind or angle shows up in the rows.
    const AnnotationToolType tools[] = {AnnotationToolType::arrow,  AnnotationToolType::circle,
                                        AnnotationToolType::curve,  AnnotationToolType::text,
                                        AnnotationToolType::ruler,  AnnotationToolType::grid2,
                                        AnnotationToolType::magnifier, AnnotationToolType::playerIcon};
    for (int i = 0; i < 40; ++i) {
        m().setCurrentTimeMs(1000 * i);
        draw(tools[i % std::size(tools)], {10.0 * i, 20}, {10.0 * i + 60, 90}, "angle_" + std::to_string(i % 2));
    }
    // The id is kept instead of a pointer, because it still finds the drawing after undo or redo
    // has replaced objects. Index 17 is a circle on angle_1 that starts at 17000 ms.
    const std::string target = m().annotations()[17]->id();
    m().assignGameId("game-1", target);
    m().setKeyframe(target, 17000, {300, 200});
    // The 40 drawings have filled the history. Clearing it makes the stack hold just the steps
    // below, so its size can be compared with their number.
    m().clearHistory();
    m().setSelectedAnnotationId(target);

    // states[k] holds the rows of the whole list after k steps, with states[0] as the start.
    // Comparing rows checks values and does not depend on which objects the list holds.
    std::vector<std::vector<AnnotationRow>> states{m().encodeAnnotations(m().annotations())};
    // The lock comes last because a locked drawing would refuse style edits such as the stroke
    // style. The drawing is looked up inside the step, when it runs.
    const std::vector<std::function<void()>> steps = {
        [&] { // a drag: one step however many moves
            m().beginEdit();
            for (int i = 0; i < 5; ++i) m().moveSelected(3, -2);
            m().endEdit();
        },
        [&] { m().applyColor(QColor(255, 0, 0)); },
        [&] { m().setActiveStrokeStyle(AnnotationStrokeStyle::dashed); },
        [&] { m().setKeyframe(target, 18000, {320, 180}); },
        [&] { m().setTimeRange(target, 16500, 21000); },
        [&] { m().toggleLock(*m().annotations()[17]); },
    };
    for (const auto& step : steps) {
        // Each reading of the time is 5 seconds later than the one before, starting from the real
        // time, so that neighbouring edits stay separate steps.
        m().now = [t = Date::now()]() mutable { return t = t.addingSeconds(5); }; // no coalescing
        step();
        states.push_back(m().encodeAnnotations(m().annotations()));
        // A step without effect would make two neighbouring states equal, and the undo checks
        // below could then pass without proving anything.
        ASSERT_NE(states.back(), states[states.size() - 2]) << "step " << states.size() - 1 << " changed nothing";
    }
    ASSERT_EQ(m().undoStack().size(), steps.size());

    // The comparison happens before the decrement, so k runs from 5 down to 0 and the unsigned
    // counter is never used after wrapping.
    for (size_t k = steps.size(); k-- > 0;) {
        m().undo(DrawingHost::annotationTab);
        EXPECT_EQ(m().encodeAnnotations(m().annotations()), states[k]) << "undo to state " << k;
    }
    // The game was assigned before the history was cleared, so it must survive undoing every step.
    EXPECT_EQ(m().annotations()[17]->gameId, std::optional<std::string>("game-1"));
    for (size_t k = 1; k <= steps.size(); ++k) {
        m().redo(DrawingHost::annotationTab);
        EXPECT_EQ(m().encodeAnnotations(m().annotations()), states[k]) << "redo to state " << k;
    }

    // The restored drawings are the list's own: editing one leaves the stored states as they were.
    m().toggleLock(*m().annotations()[17]);
    m().undo(DrawingHost::annotationTab);
    EXPECT_EQ(m().encodeAnnotations(m().annotations()), states.back());
    m().undo(DrawingHost::annotationTab);
    // There are seven states for six steps, so this index is 5, the rows just before the lock
    // step.
    EXPECT_EQ(m().encodeAnnotations(m().annotations()), states[steps.size() - 1]);

    // An edit still open at the undo becomes its own step and is undone; redo brings it back.
    const auto before = m().encodeAnnotations(m().annotations());
    // Drawing 30 was not touched by the earlier steps, so this also covers a change of target
    // between steps.
    m().setSelectedAnnotationId(m().annotations()[30]->id());
    m().beginEdit();
    m().moveSelected(40, 0);
    const auto moved = m().encodeAnnotations(m().annotations());
    m().undo(DrawingHost::annotationTab);
    EXPECT_EQ(m().encodeAnnotations(m().annotations()), before);
    m().redo(DrawingHost::annotationTab);
    EXPECT_EQ(m().encodeAnnotations(m().annotations()), moved);
}

// The drawings lie far apart, except for the two overlapping rectangles, so each pick has one
// clear answer. The counts near the end rely on exactly five drawings having been made.
TEST_F(AnnotationManagerTest, PicksFollowTolerancesStackingAndKeyframes) {
    auto arrow = draw(AnnotationToolType::arrow, {0, 0}, {200, 0});
    // The reach around an arrow is 20, with the limit itself excluded: 19.9 hits and 20 misses.
    EXPECT_EQ(m().annotation(QPointF(100, 19.9), "angle_0", std::nullopt), arrow);
    EXPECT_FALSE(m().annotation(QPointF(100, 20), "angle_0", std::nullopt));

    auto low = draw(AnnotationToolType::rectangle, {300, 300}, {500, 500});
    auto high = draw(AnnotationToolType::rectangle, {350, 350}, {550, 550});
    // The point lies inside both rectangles and far from their edges, so interiors count, and the
    // drawing added later wins.
    EXPECT_EQ(m().annotation(QPointF(400, 400), "angle_0", std::nullopt), high);

    auto dimmer = draw(AnnotationToolType::highlight, {1000, 500}, {1100, 500});
    // The centre of the dimming circle does not pick it, which leaves things inside the lit area
    // reachable. At 90 of its radius of 100 the point is close enough to the rim.
    EXPECT_FALSE(m().annotation(QPointF(1000, 500), "angle_0", std::nullopt));
    EXPECT_EQ(m().annotation(QPointF(1090, 500), "angle_0", std::nullopt), dimmer);

    auto game = draw(AnnotationToolType::circle, {1500, 900}, {1550, 900});
    game->gameId = "G1";
    // Drawings without a game belong to every game: four plus the one of G1 make 5, while G2 sees
    // just the four. Without a game filter all five are returned.
    EXPECT_EQ(m().annotations("angle_0", std::string("G1")).size(), 5u);
    EXPECT_EQ(m().annotations("angle_0", std::string("G2")).size(), 4u);
    EXPECT_EQ(m().annotations("angle_0", std::nullopt).size(), 5u);

    // Shown 600 to the right by its keyframes: picked there, not where its geometry lies.
    arrow->keyframes = {{"K", 0, AnnotationProperties::neutral({700, 0})}};
    EXPECT_FALSE(m().annotation(QPointF(100, 5), "angle_0", std::nullopt));
    EXPECT_EQ(m().annotation(QPointF(700, 5), "angle_0", std::nullopt), arrow);
}

// The clip is 10000 ms long and the drawing starts out as 4000 to 6000. Shifting keeps its length
// and moves its keyframes by the same amount.
TEST_F(AnnotationManagerTest, TimeRangesSlideWithTheirKeyframesWithinTheClip) {
    m().setCurrentTimeMs(4000);
    m().annotationDurationSeconds = 2;
    auto a = draw(AnnotationToolType::arrow, {0, 0}, {10, 0});
    a->keyframes = {{"K", 4500, AnnotationProperties::neutral({5, 0})}};
    const auto steps = m().undoStack().size();
    // Setting the range it already has must leave no step.
    m().setTimeRange(a->id(), 4000, 6000);
    EXPECT_EQ(m().undoStack().size(), steps);
    // A shift of 5000 would end at 11000, past the clip, so it is cut to 4000. The keyframe moves
    // by that reduced amount, from 4500 to 8500.
    m().shiftTimeRange(a->id(), 5000, 10000);
    EXPECT_EQ(a->startTimeMs, 8000);
    EXPECT_EQ(a->endTimeMs, 10000);
    EXPECT_EQ(a->keyframes[0].timestamp, 8500);
    // Going back by 9000 from 8000 would start below zero, so the shift is cut to 8000 and the
    // length of 2000 is kept.
    m().shiftTimeRange(a->id(), -9000, 10000);
    EXPECT_EQ(a->startTimeMs, 0);
    EXPECT_EQ(a->endTimeMs, 2000);

    // An end of 0 means open, so it is not shifted. Just the start is limited: 3000 + 9000 stops
    // at 10000.
    m().setTimeRange(a->id(), 3000, 0);
    m().shiftTimeRange(a->id(), 9000, 10000);
    EXPECT_EQ(a->startTimeMs, 10000);
    EXPECT_EQ(a->endTimeMs, 0);

    m().setSelectedAnnotationId(a->id());
    m().setTimeRange(a->id(), 1500, 4000);
    EXPECT_EQ(m().selectedLifetimeSeconds(), 2.5);
    // A negative lifetime counts as 0, which sets both the default duration and the drawing's end
    // to the open value.
    m().setSelectedLifetimeSeconds(-2);
    EXPECT_EQ(m().annotationDurationSeconds, 0);
    EXPECT_EQ(a->endTimeMs, 0);
}

// Recording at 5000 alone would leave nothing to move from, so a neutral keyframe with the arrow's
// midpoint is added at its start. The later calls build on these two keyframes, so their order
// matters.
TEST_F(AnnotationManagerTest, RecordingKeyframesAddsABaseReplacesWithinAFrameAndWidensTheRange) {
    m().setCurrentTimeMs(2000);
    m().annotationDurationSeconds = 6; // 2000 … 8000
    auto a = draw(AnnotationToolType::arrow, {0, 0}, {100, 0});
    m().setKeyframe(a->id(), 5000, {300, 0});
    ASSERT_EQ(a->keyframes.size(), 2u);
    EXPECT_EQ(a->keyframes[0].timestamp, 2000);
    EXPECT_EQ(a->keyframes[0].properties, AnnotationProperties::neutral({50, 0}));
    a->keyframes[1].properties.scale = 3;
    // 5020 is 20 ms from 5000 and within the tolerance of 33.333, so the keyframe is replaced. It
    // takes the new time and position but keeps its scale.
    m().setKeyframe(a->id(), 5020, {310, 0});
    ASSERT_EQ(a->keyframes.size(), 2u);
    EXPECT_EQ(a->keyframes[1].timestamp, 5020);
    EXPECT_EQ(a->keyframes[1].properties.scale, 3);
    // 5060 is 40 ms from 5020, beyond the tolerance, so a third keyframe appears.
    m().setKeyframe(a->id(), 5060, {320, 0});
    EXPECT_EQ(a->keyframes.size(), 3u);
    m().setKeyframe(a->id(), 9000.4, {320, 0});
    // The keyframe lies past the end of 8000. The end is a whole number of milliseconds, so it is
    // rounded up to 9001 to keep 9000.4 inside the range.
    EXPECT_EQ(a->endTimeMs, 9001);

    m().setSelectedAnnotationId(a->id());
    m().setCurrentTimeMs(5040);
    // At 5040 the keyframes at 5020 and 5060 are both 20 ms away and count as the current
    // position, so the search skips them in either direction. Otherwise stepping could get stuck
    // on the keyframe just reached.
    EXPECT_EQ(m().neighbourKeyframeTime(true), 9000.4);
    EXPECT_EQ(m().neighbourKeyframeTime(false), 2000);

    const auto steps = m().undoStack().size();
    // No keyframe lies near 7000, so nothing is removed and no step is made.
    m().removeKeyframe(a->id(), 7000);
    EXPECT_EQ(m().undoStack().size(), steps);
    m().moveKeyframe(a->id(), 5020, 5070); // drops the one at 5060
    EXPECT_EQ(DrawingGeometry::sortedTimestamps(a->keyframes), (std::vector<double>{2000, 5070, 9000.4}));
}
