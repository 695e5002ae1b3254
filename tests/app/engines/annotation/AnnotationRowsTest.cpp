/*
 * Checks how drawings are written to the project database and read back, and how their data text
 * is formed. Two helpers build lists of drawings, one of each kind and then the same kinds plus
 * difficult values. The first four tests go through the fixture's manager: a save read by a second
 * manager, one row looked at column by column, then hand-written rows decoded singly and as a
 * batch. The last two leave the database aside and hold three forms from AnnotationDataText
 * against each other: the JSON object's dump is the measure for the text, and the text is the
 * measure for the key.
 */
#include "AnnotationManagerFixture.h"

#include "engines/annotation/AnnotationDataText.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "support/Uuid.h"
#include "ui/HexColor.h"

#include <bit>
#include <cstring>

using namespace vantorel;
using namespace vantorel::testing;
using nlohmann::json;

namespace {

// Named apart from AnnotationTestSupport's common(), which a batch may put beside it.
AnnotationCommon rowCommon(const std::string& name) {
    // Each call makes a new id, so the lists from two everyKind() calls share none. Width and
    // opacity are fractions, which a column or reader that kept whole numbers would spoil.
    return {newUuidString(), name, "angle_2", QColor(10, 200, 30), 3.5, 0.6, 1200, 4800};
}

// The matrix is the identity, row by row. The round-trip test calls this again for its expected
// value, so it must return equal contents each time.
CourtCalibration calibration() {
    return {"fiba", 10000, 33.3, {{"corner", 1, 2, 0, 0}}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

// One drawing of every kind, each with a field of its own set away from its default.
std::vector<AnnotationPtr> everyKind() {
    // The order is part of the contract: the round-trip test takes index 9 as the ruler and the
    // last entry as the player move. Add a new kind between the ruler and the move, or change
    // those lookups too.
    std::vector<AnnotationPtr> all;
    all.push_back(std::make_shared<ArrowAnnotation>(rowCommon("My arrow"), QPointF(1, 2), QPointF(3.25, 4),
                                                    EndCapStyle::square));
    all.push_back(std::make_shared<CircleAnnotation>(rowCommon("C"), QPointF(50, 50), 20));
    all.push_back(std::make_shared<RectangleAnnotation>(
        rowCommon("R"), std::vector<QPointF>{{0, 0}, {10, 1}, {10, 10}, {0, 11}}));
    all.push_back(std::make_shared<CurveAnnotation>(rowCommon("Cu"), QPointF(0, 0), QPointF(100, 0), QPointF(50, 30),
                                                    QPointF(60, -20), true, false));
    all.push_back(std::make_shared<FreehandAnnotation>(rowCommon("F"), std::vector<QPointF>{{1, 1}, {2, 3}, {5, 8}}));
    all.push_back(std::make_shared<PolygonAnnotation>(rowCommon("P"), std::vector<QPointF>{{0, 0}, {5, 0}, {5, 5}}, false,
                                                      0.45));
    all.push_back(std::make_shared<GridAnnotation>(rowCommon("G"), std::vector<QPointF>{{0, 0}, {9, 0}, {9, 9}, {0, 9}},
                                                   GridAnnotation::GridType::grid4x4));
    // Quotes and a line break inside the text must be escaped, because the drawing's own fields
    // travel as JSON text within the row.
    all.push_back(std::make_shared<TextAnnotation>(rowCommon("T"), QPointF(7, 8), "Say \"go\"\nnow", 31));
    all.push_back(std::make_shared<HighlightAnnotation>(rowCommon("H"), QPointF(300, 200), 75));
    auto ruler = std::make_shared<RulerAnnotation>(rowCommon("Ru"), QPointF(0, 0), QPointF(300, 0));
    ruler->setCalibration(calibration());
    all.push_back(ruler);
    all.push_back(std::make_shared<LineOfSightAnnotation>(rowCommon("L"), QPointF(0, 0), QPointF(40, 40), 0.9));
    all.push_back(std::make_shared<SpotlightAnnotation>(rowCommon("S"), QPointF(100, 100), 60));
    all.push_back(std::make_shared<MagnifierAnnotation>(rowCommon("M"), QPointF(400, 400), 90, 3.5));
    all.push_back(std::make_shared<PlayerIconAnnotation>(rowCommon("I"),
                                                         std::vector<QPointF>{{0, 0}, {150, 0}, {150, 60}, {0, 60}},
                                                         "23", FloorMarkerShape::hexagon, FloorMarkerSpin::fast));
    auto link = std::make_shared<PlayerLinkAnnotation>(
        rowCommon("Li"), std::vector<PlayerLinkAnnotation::LinkNode>{{{0, 0}, "PG"}, {{100, 0}, ""}, {{50, 80}, "C"}},
        120, true, 0.3, FloorMarkerShape::hexagon, FloorMarkerSpin::slow);
    // The first keyframe carries three node positions, one for each node of the link, and the
    // second carries none, so both states of the optional list are covered.
    link->keyframes = {{"8E0E8F0C-6D0B-4C36-9A55-7C4E1D1E0001", 1200, {{50, 30}, 1.5, 10, 0.8, std::vector<QPointF>{{0, 0}, {110, 0}, {55, 85}}}},
                       {"8E0E8F0C-6D0B-4C36-9A55-7C4E1D1E0002", 3000, {{60, 30}, 1, 0, 1, std::nullopt}}};
    link->setCalibration(calibration());
    all.push_back(link);
    PlayerCutoutSource cutout;
    // All six numbers differ, so two coordinates swapped on the way through would show when the
    // cut-outs are compared.
    cutout.frameMs = 1200;
    cutout.seedX = 5;
    cutout.seedY = 6;
    cutout.feetX = 7;
    cutout.feetY = 8;
    cutout.frameDurationMs = 40;
    all.push_back(std::make_shared<PlayerMoveAnnotation>(rowCommon("Mv"), std::vector<QPointF>{{0, 0}, {10, 10}, {30, 5}},
                                                         1800, cutout));
    // These fields are not among the constructor arguments. Only the circle is locked and only the
    // grid is hidden, so both values of each flag pass through the database in one list, and a
    // reader that ignored a flag would be caught.
    for (const auto& a : all) {
        a->holdMs = 750;
        a->gameId = "G1";
        a->strokeStyle = AnnotationStrokeStyle::dashed;
        a->isLocked = a->kind() == AnnotationKind::circle;
        a->isVisible = a->kind() != AnnotationKind::grid;
    }
    return all;
}

} // namespace

// The reader is a second manager, so what it returns comes from the database and not from the
// drawings the first one still holds. The save has to succeed before the load means anything,
// hence the assertion on it.
TEST_F(AnnotationManagerTest, EveryKindRoundTripsThroughTheProjectDatabaseWithAllItsFields) {
    const auto originals = everyKind();
    m().setAnnotations(originals);
    ASSERT_TRUE(m().saveAnnotations(projectId_));
    auto reader = makeManager();
    reader->loadAnnotations(projectId_);
    // The loop below indexes both lists by the same i, so a different count must stop the test
    // here. It also relies on loading in saved order.
    ASSERT_EQ(reader->annotations().size(), originals.size());
    for (size_t i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(std::string(typeName(originals[i]->kind())));
        const auto& read = *reader->annotations()[i];
        EXPECT_EQ(read.kind(), originals[i]->kind());
        // Comparing encoded rows spares an equality check for each kind. A field that encoding
        // dropped would be absent on both sides, so the name, game and keyframes, and after the
        // loop the cut-out and calibration, are compared directly as well.
        EXPECT_EQ(*reader->encodeAnnotation(read), *m().encodeAnnotation(*originals[i]));
        EXPECT_EQ(read.name, originals[i]->name);
        EXPECT_EQ(read.gameId, originals[i]->gameId);
        EXPECT_EQ(read.keyframes, originals[i]->keyframes);
    }
    const auto& move = static_cast<const PlayerMoveAnnotation&>(*reader->annotations().back());
    EXPECT_EQ(move.cutout, static_cast<const PlayerMoveAnnotation&>(*originals.back()).cutout);
    EXPECT_EQ(reader->annotations()[9]->measurable()->calibration(), calibration());
    // Rows saved now must hold their hold time in the present form, so loading them may not raise
    // the legacy flag.
    EXPECT_FALSE(reader->sawLegacyHold());
}

// Width 4 and opacity 1 are whole numbers on purpose, since the row must still store them as
// floating point. The colour is half transparent to show what becomes of alpha.
TEST_F(AnnotationManagerTest, AnArrowsRowHasSortedCompactDataHexColourAndRealWidths) {
    auto arrow = std::make_shared<ArrowAnnotation>(
        AnnotationCommon{newUuidString(), "A", "angle_0", QColor::fromRgbF(1, 0, 0, 0.5), 4, 1, 0, 0}, QPointF(0, 0),
        QPointF(10, 0), EndCapStyle::rounded);
    const auto row = *m().encodeAnnotation(*arrow);
    const std::string data = row["data"];
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. "_shared" leads because the underscore sorts before lower-case letters in byte order.
    EXPECT_EQ(data.rfind(R"({"_shared":{)", 0), 0u) << data;
    const auto endCap = data.find("\"endCapStyle\""), endPoint = data.find("\"endPoint\""),
               startPoint = data.find("\"startPoint\"");
    // Sorting is by byte: after the common "end", the C of endCapStyle (0x43) comes before the P
    // of endPoint (0x50), and startPoint follows both.
    EXPECT_LT(endCap, endPoint);
    EXPECT_LT(endPoint, startPoint);
    // No value in this drawing has a space in it, the name being just "A", so a single space
    // anywhere would come from the formatting.
    EXPECT_EQ(data.find(' '), std::string::npos);
    EXPECT_EQ(row["color"], "#FF0000");
    // The row's colour must agree with HexColor for byte colours, HSV, fractions near a rounding
    // edge and an invalid colour. Where HexColor gives no string, the row falls back to white.
    for (const QColor colour : {QColor(10, 200, 30), QColor::fromHsvF(0.3, 0.7, 0.2, 0.4), QColor::fromRgbF(0.5, 0.502, 0.998),
                                QColor()}) {
        arrow->color = colour;
        EXPECT_EQ((*m().encodeAnnotation(*arrow))["color"],
                  HexColor::hexString(colour).value_or(QStringLiteral("#FFFFFF")).toStdString());
    }
    // The row was encoded before the loop recoloured the arrow, so the checks below still concern
    // the half-transparent red.
    arrow->color = QColor::fromRgbF(1, 0, 0, 0.5);
    EXPECT_TRUE(row["strokeWidth"].is_number_float());
    EXPECT_TRUE(row["opacity"].is_number_float());
    EXPECT_FALSE(row.contains("keyframes"));

    std::set<std::string> taken;
    const auto read = m().annotation(row, taken);
    ASSERT_TRUE(read);
    // "#FF0000" has no place for alpha, so the 0.5 is not recovered and the colour comes back
    // opaque.
    EXPECT_EQ(read->color, QColor(255, 0, 0));
}

// Each case pairs a type with its data text and says whether a drawing comes out. Some gaps are
// filled with defaults and others refuse the row, and the cases fix which is which: a freehand
// with an empty point list reads, while one with no list at all does not.
TEST_F(AnnotationManagerTest, OlderAndMalformedDataReadByTheirRules) {
    struct Case {
        const char* type;
        const char* data;
        bool reads;
        std::function<void(const Annotation&)> check = {};
    };
    // Makes one check usable for the four kinds with corners; the cast that succeeds picks the
    // comparison. The expected points are captured by value because the returned lambda outlives
    // this call's parameter.
    const auto corners = [](std::vector<QPointF> expected) {
        return [expected](const Annotation& a) {
            if (const auto* c = dynamic_cast<const CircleAnnotation*>(&a)) EXPECT_EQ(c->corners, expected);
            if (const auto* r = dynamic_cast<const RectangleAnnotation*>(&a)) EXPECT_EQ(r->corners, expected);
            if (const auto* g = dynamic_cast<const GridAnnotation*>(&a)) EXPECT_EQ(g->corners, expected);
            if (const auto* i = dynamic_cast<const PlayerIconAnnotation*>(&a)) EXPECT_EQ(i->corners, expected);
        };
    };
    // Older shapes are turned into four corners, clockwise on screen from the top left. A centre
    // of (100, 50) with radius 10 gives x from 90 to 110 and y from 40 to 60, and a rectangle
    // dragged from (30, 40) back to (10, 20) is put in order first. An icon spans half its size
    // each way, 25 for 50, or 40 when none is stored. Three corners, or a fourth without y, refuse
    // the row. A move needs more than one path point, and its run of 1200.9 is cut to 1200.
    const std::vector<Case> cases = {
        {"circle", R"({"center":{"x":100,"y":50},"radius":10})", true, corners({{90, 40}, {110, 40}, {110, 60}, {90, 60}})},
        {"circle", R"({"corners":[{"x":1,"y":1},{"x":2,"y":2},{"x":3,"y":3}]})", false},
        {"circle", R"({"corners":[{"x":1,"y":1},{"x":2,"y":2},{"x":3,"y":3},{"x":4}]})", false},
        {"rectangle", R"({"startPoint":{"x":30,"y":40},"endPoint":{"x":10,"y":20}})", true,
         corners({{10, 20}, {30, 20}, {30, 40}, {10, 40}})},
        {"grid", R"({"gridType":"grid5x5","origin":{"x":0,"y":0},"size":{"width":4,"height":2}})", true,
         [](const Annotation& a) {
             // An unknown grid type falls back to grid3x3, whereas the next case, with no grid
             // type at all, is refused. Index 2 is the corner opposite the origin, here the origin
             // plus the size.
             EXPECT_EQ(static_cast<const GridAnnotation&>(a).gridType, GridAnnotation::GridType::grid3x3);
             EXPECT_EQ(static_cast<const GridAnnotation&>(a).corners[2], QPointF(4, 2));
         }},
        {"grid", R"({"corners":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1}]})", false},
        {"arrow", R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1}})", false},
        {"arrow", R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"endCapStyle":"square"})", true,
         [](const Annotation& a) { EXPECT_EQ(static_cast<const ArrowAnnotation&>(a).endCapStyle, EndCapStyle::rounded); }},
        {"Arrow", R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"endCapStyle":"Square"})", false},
        {"freehand", R"({"points":[]})", true},
        {"freehand", R"({})", false},
        {"playerLink", R"({"nodes":[{"position":{"x":0,"y":0}},{"label":"a"},{"label":"b"}]})", false},
        {"playerLink", R"({"nodes":[{"position":{"x":0,"y":0}},{"position":{"x":5,"y":0},"label":"b"}]})", true,
         [](const Annotation& a) {
             // The first node has no label and is still accepted, because its position is there.
             // Size, closing and fill are missing from the data, so the values below are the
             // reader's defaults.
             const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
             EXPECT_EQ(link.iconSize, 32);
             EXPECT_FALSE(link.isClosed);
             EXPECT_EQ(link.fillOpacity, 0);
             EXPECT_EQ(link.nodes[1].label, "b");
         }},
        {"playerIcon", R"({"position":{"x":0,"y":0},"iconSize":50})", true, corners({{-25, -25}, {25, -25}, {25, 25}, {-25, 25}})},
        {"playerIcon", R"({"position":{"x":0,"y":0}})", true, corners({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}})},
        {"magnifier", R"({"position":{"x":0,"y":0},"zoomFactor":0})", true,
         [](const Annotation& a) {
             // A zoom of 0 is replaced by 2, not kept. With no size stored the lens reaches 80
             // from its centre, which puts the first corner at (-80, -80).
             EXPECT_EQ(static_cast<const MagnifierAnnotation&>(a).zoomFactor, 2);
             EXPECT_EQ(static_cast<const MagnifierAnnotation&>(a).corners[0], QPointF(-80, -80));
         }},
        {"playerMove", R"({"pathPoints":[{"x":0,"y":0}]})", false},
        {"playerMove", R"({"pathPoints":[{"x":0,"y":0},{"x":9,"y":9}],"runMs":1200.9})", true,
         [](const Annotation& a) { EXPECT_EQ(static_cast<const PlayerMoveAnnotation&>(a).runMs(), 1200); }},
        {"spotlight", R"({"center":{"x":0,"y":0},"radius":5})", true,
         [](const Annotation& a) { EXPECT_EQ(a.name, "Highlight"); }},
        {"highlight", R"({"center":{"x":0,"y":0},"radius":5})", true,
         [](const Annotation& a) { EXPECT_EQ(a.name, "Spotlight"); }},
        {"text", R"({"position":{"x":0,"y":0}})", true,
         [](const Annotation& a) {
             EXPECT_EQ(static_cast<const TextAnnotation&>(a).text, "Text");
             EXPECT_EQ(static_cast<const TextAnnotation&>(a).fontSize, 24);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data);
        // The row has neither an id nor a name, so the drawing takes its kind's default name.
        // Those defaults are crossed for two kinds: type "spotlight" reads as "Highlight" and type
        // "highlight" as "Spotlight".
        json row{{"type", c.type}, {"angleId", "a"}, {"startTimeMs", 0}, {"endTimeMs", 0},
                 {"color", "#123456"}, {"strokeWidth", 2}, {"opacity", 1}, {"data", c.data}};
        std::set<std::string> taken;
        const auto a = m().annotation(row, taken);
        // A mismatch ends the whole test, so the cases after it do not run; the trace above names
        // the one that stopped it.
        ASSERT_EQ(a != nullptr, c.reads);
        // An empty std::function tests false, and calling one would throw, so cases without a
        // check stop at the line above.
        if (a && c.check) c.check(*a);
    }
}

TEST_F(AnnotationManagerTest, RowLevelRulesForIdsFlagsNamesAndKeyframes) {
    const auto base = [] {
        return json{{"type", "arrow"}, {"angleId", "a"}, {"startTimeMs", 0}, {"endTimeMs", 0}, {"color", "#123456"},
                    {"strokeWidth", 2.0}, {"opacity", 1.0},
                    {"data", R"({"_shared":{"name":"","holdMs":0},"startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"endCapStyle":"Rounded"})"}};
    };
    const std::string id = "0E5C7D9A-1111-4222-8333-944455556666";
    auto withId = base();
    withId["id"] = id;
    // The name inside "_shared" takes precedence over this column even when it is empty, which is
    // why the result below is "Arrow" and not "Row name".
    withId["name"] = "Row name";
    // The second keyframe has text for its timestamp. It alone is dropped, and neither the first
    // keyframe nor the row is lost with it.
    withId["keyframes"] = R"([{"timestamp":5,"position":{"x":1,"y":2},"scale":1,"rotation":0,"opacity":1}, {"timestamp":"x"}])";
    // The same id comes twice in one batch, followed by a row with none. The first holder keeps
    // the id; the repeat and the row without one each get their own.
    const auto read = m().decodeAnnotations({withId, withId, base()}, {});
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->id(), id);
    EXPECT_NE(read[1]->id(), id);
    EXPECT_NE(read[2]->id(), read[1]->id());
    EXPECT_EQ(read[0]->name, "Arrow"); // an empty stored name reads as the kind's
    ASSERT_EQ(read[0]->keyframes.size(), 1u);
    EXPECT_EQ(read[0]->keyframes[0].properties.position, QPointF(1, 2));
    EXPECT_TRUE(read[0]->isVisible);
    EXPECT_FALSE(read[0]->isLocked);
    // The second argument lists ids already in use, so here even the first row with this id must
    // be given another.
    EXPECT_EQ(m().decodeAnnotations({withId}, {id})[0]->id() == id, false);

    auto textWidth = base();
    textWidth["strokeWidth"] = "2";
    auto noOpacity = base();
    noOpacity.erase("opacity");
    // A width stored as text and a missing opacity each refuse the row. Refused rows are handed
    // back through the optional last argument, so the caller still has them.
    std::vector<AnnotationRow> unread;
    EXPECT_TRUE(m().decodeAnnotations({textWidth, noOpacity}, {}, &unread).empty());
    EXPECT_EQ(unread.size(), 2u);
}

namespace {

// Every kind, bare and in full, and drawings with awkward values of every sort.
std::vector<AnnotationPtr> awkwardDrawings() {
    std::vector<AnnotationPtr> drawings = everyKind();
    // The call builds new objects. Editing those already in the list would strip them as well,
    // since the list holds shared pointers.
    for (const auto& a : everyKind()) { // the same kinds bare: no game, keyframes or calibration
        a->gameId.reset();
        a->keyframes.clear();
        // measurable() is null for kinds that carry no calibration.
        if (MeasurableAnnotation* m = a->measurable()) m->setCalibration(std::nullopt);
        drawings.push_back(a);
    }
    struct Awkward {
        const char* what;
        std::function<void(Annotation&)> edit;
    };
    // Many of these edits cast to ArrowAnnotation without a check, so the loop below applies them
    // to arrows only. The numbers cover long fractions, negative zero, exponents, the smallest
    // positive double and NaN and infinity, which JSON can only write as null. The bytes that are
    // not UTF-8 make a strict dump throw, and so exercise the fallback in the reference.
    const Awkward awkward[] = {
        {"numbers", [](Annotation& a) { static_cast<ArrowAnnotation&>(a).startPoint = {0.1, 1.0 / 3}; }},
        {"negative zero, huge", [](Annotation& a) { static_cast<ArrowAnnotation&>(a).endPoint = {-0.0, 1e21}; }},
        {"tiny, long", [](Annotation& a) { static_cast<ArrowAnnotation&>(a).endPoint = {5e-324, 123456789012345678.0}; }},
        {"small exponent", [](Annotation& a) { static_cast<ArrowAnnotation&>(a).endPoint = {1e-7, -2.5e-5}; }},
        {"non-finite", [](Annotation& a) { static_cast<ArrowAnnotation&>(a).endPoint = {std::nan(""), INFINITY}; }},
        {"non-ASCII name", [](Annotation& a) { a.name = "Zoné «press» 🏀"; }},
        {"escapes", [](Annotation& a) { a.name = "tab\there \"q\" back\\slash \x01\x1f del\x7f"; }},
        {"bytes not UTF-8", [](Annotation& a) { a.name = "bad \xff\xfe end"; }},
        {"empty name and game", [](Annotation& a) { a.name.clear(), a.gameId = ""; }},
        {"hold extremes", [](Annotation& a) { a.holdMs = INT64_MIN; }},
        {"keyframe odd numbers",
         [](Annotation& a) { a.keyframes = {{"k\"1", 0.5, {{1e-9, -0.0}, 1e300, -720, 0, std::vector<QPointF>{}}}}; }},
    };
    for (const auto& [what, edit] : awkward) {
        auto a = std::make_shared<ArrowAnnotation>(rowCommon(what), QPointF(1, 2), QPointF(3, 4), EndCapStyle::rounded);
        edit(*a);
        drawings.push_back(a);
    }
    auto curve = std::make_shared<CurveAnnotation>(rowCommon("no second control"), QPointF(0, 0), QPointF(9, 9),
                                                   QPointF(4, 4), std::nullopt, false, true);
    drawings.push_back(curve);
    auto ruler = std::make_shared<RulerAnnotation>(rowCommon("unread"), QPointF(0, 0), QPointF(3, 0));
    // The keys are given out of order and 2.50 has a spare zero. The JSON object sorts its keys
    // and prints 2.5, and the directly written text has to do the same.
    ruler->keepUnreadCalibration(json::parse(R"({"z":[1,"x",null],"a":{"b":2.50}})"));
    drawings.push_back(ruler);
    auto bare = std::make_shared<PlayerMoveAnnotation>(rowCommon("no cut-out"),
                                                       std::vector<QPointF>{{0, 0}, {1, 1}}, -5, std::nullopt);
    drawings.push_back(bare);
    // Works on a copy, so the drawing already in the list keeps having no cut-out. The stored
    // frameMs is text where a number belongs.
    auto unreadCutout = std::make_shared<PlayerMoveAnnotation>(*bare);
    const json oddCutout = json::parse(R"({"frameMs":"soon","zeta":[true]})");
    unreadCutout->readStoredCutout(&oddCutout);
    drawings.push_back(unreadCutout);
    auto text = std::make_shared<TextAnnotation>(rowCommon("T"), QPointF(1, 1), "line\nline\r\u00e9\x02", 0.0);
    drawings.push_back(text);
    return drawings;
}

} // namespace

// The data text is written directly; the JSON object form, dumped as the save once did (strictly,
// then with bad bytes replaced), is the reference it must match byte for byte.
TEST(AnnotationDataTextTest, TheWrittenTextMatchesTheJsonObjectsDumpForEveryKindAndAwkwardValue) {
    // The second dump asks for the same compact layout as the first, so the two differ only in how
    // bad bytes are treated.
    const auto reference = [](const Annotation& a) {
        const json data = AnnotationDataText::object(a);
        try {
            return data.dump();
        } catch (const json::exception&) {
            return data.dump(-1, ' ', false, json::error_handler_t::replace);
        }
    };
    for (const auto& a : awkwardDrawings()) {
        SCOPED_TRACE(std::string(typeName(a->kind())) + " " + a->name);
        EXPECT_EQ(AnnotationDataText::text(*a), reference(*a));
        for (const Keyframe& k : a->keyframes)
            EXPECT_EQ(AnnotationDataText::keyframeText(k), AnnotationDataText::keyframeObject(k).dump());
    }
}

// The key form reads back to the text, each marked number printed as the text prints it: drawings
// alike in their keys are alike in their text, whatever bytes their numbers hold; and a key
// appended to others leaves them as they were.
TEST(AnnotationDataTextTest, TheKeyFormReadsBackToTheTextForEveryKindAndAwkwardValue) {
    // A byte of value 1 marks a number, and the double's raw bytes follow it. It cannot be
    // confused with text, since JSON escapes control characters: a \x01 in a name is written as
    // six plain characters.
    const auto readBack = [](const std::string& key) {
        std::string text;
        for (size_t i = 0; i < key.size(); ++i) {
            if (key[i] != '\x01') {
                text += key[i];
                continue;
            }
            double value = 0;
            // The last byte of the number lies at i + 8 and must be inside the key. The sentence
            // returned equals no drawing's text, so the comparison fails and says why.
            if (i + sizeof(value) >= key.size()) return std::string("a mark cut short");
            std::memcpy(&value, key.data() + i + 1, sizeof(value));
            text += json(value).dump();
            // Steps over the eight value bytes, and the loop's own increment over the mark.
            // Without this, a value byte that happened to be 1 would be taken for another mark.
            i += sizeof(value);
        }
        return text;
    };
    std::vector<AnnotationPtr> drawings = awkwardDrawings();
    // Numbers whose bytes hold brackets, commas or the mark itself.
    for (const uint64_t bytes : {0x5b5b5b5b5b5b5b5bULL, 0x3f017b2c7b2c5b01ULL})
        drawings.push_back(std::make_shared<ArrowAnnotation>(rowCommon("odd bytes"), QPointF(std::bit_cast<double>(bytes), 1),
                                                             QPointF(3, std::bit_cast<double>(bytes)), EndCapStyle::rounded));
    for (const auto& a : drawings) {
        SCOPED_TRACE(std::string(typeName(a->kind())) + " " + a->name);
        // Six bytes go in first, to show that appending leaves them alone; they are cut off again
        // before the key is read back.
        std::string key = "before";
        AnnotationDataText::appendKey(key, *a);
        ASSERT_EQ(key.substr(0, 6), "before");
        const std::string text = AnnotationDataText::text(*a);
        EXPECT_EQ(readBack(key.substr(6)), text);
        // find gives a huge value when nothing matches, so this demands at least one marked number
        // and fails if the key merely repeats the text.
        EXPECT_LT(key.find('\x01'), key.size()) << "numbers unprinted";
    }
}
