// The measuring calibration as the manager runs it with its own floor-landmark fit.
#include "AnnotationManagerFixture.h"

#include "court/Homography.h"
#include "engines/annotation/kinds/RulerAnnotation.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Checks calibration from court landmarks at two levels. The first test drives a bare session by
// hand and watches which landmark it asks for next as points are placed, skipped, undone or
// chosen. The second goes through the manager: it draws a ruler, clicks each landmark where a
// made-up camera shows it, and reads the ruler's ends back as court positions. Because the same
// camera places both the clicks and the ruler, the expected length is known exactly.
const DrawingPlace calibrationTab{DrawingHost::annotationTab, {"angle_0", std::nullopt}};

// Where a court point shows in a side camera's picture (drawing space).
QPointF onCamera(CourtPoint court) {
    const Homography::Matrix camera = {0, 14, 300, -9, 0, 700, 0, 0.002, 1};
    const auto p = *Homography::apply(camera, {court.x, court.y});
    return {p.x, p.y};
}

CourtCalibrationSession freshSession(CourtRules rules = CourtRules::nba) {
    CourtCalibrationSession s;
    s.rules = rules;
    return s;
}

} // namespace

TEST(CourtCalibrationSessionRules, TargetWalksTheCatalogueWithChoicesSkipsAndUndo) {
    auto s = freshSession();
    EXPECT_EQ(s.target()->id, "left.corner.near");
    s.skipTarget();
    EXPECT_EQ(s.target()->id, "left.corner.far");
    s.place(1, 1); // A
    s.place(2, 2); // B
    // The skipped near corner leaves no trace here: order lists placements only, oldest first.
    EXPECT_EQ(s.order, (std::vector<std::string>{"left.corner.far", "left.freeThrow.near"}));
    s.undoLastPlacement();
    EXPECT_EQ(s.target()->id, "left.freeThrow.near");
    EXPECT_FALSE(s.placed.contains("left.freeThrow.near"));
    s.place(3, 3);
    s.choose("left.corner.far"); // a placed landmark is asked for again
    EXPECT_EQ(s.target()->id, "left.corner.far");
    s.place(9, 9);
    // Placing a landmark again moves it to the end of the order, so an undo would then take back
    // this newest click.
    EXPECT_EQ(s.order.back(), "left.corner.far");
    EXPECT_EQ(s.placed.at("left.corner.far"), QPointF(9, 9));
    EXPECT_FALSE(s.chosen);
    s.choose("left.corner.near"); // choosing takes a skipped landmark back
    EXPECT_FALSE(s.skipped.contains("left.corner.near"));
    s.choose("nowhere");
    // An unknown id is ignored, and the earlier choice stands.
    EXPECT_EQ(s.chosen, "left.corner.near");

    // Setting the rules already in force keeps both placements; only a real change, as to ncaa
    // below, clears the session.
    s.setRules(CourtRules::nba);
    EXPECT_EQ(s.placed.size(), 2u);
    s.setRules(CourtRules::ncaa);
    EXPECT_TRUE(s.placed.empty() && s.order.empty() && s.skipped.empty() && !s.chosen);
    // Sixteen skips are enough to use up the ncaa landmarks, after which there is no target.
    for (int i = 0; i < 16; ++i) s.skipTarget();
    EXPECT_FALSE(s.target());
}

TEST_F(AnnotationManagerTest, TheInstalledFitMeasuresARulerInFeet) {
    auto ruler = draw(AnnotationToolType::ruler, onCamera({-15, 30}), onCamera({15, 30}));
    m().setSelectedAnnotationId(ruler->id());
    m().setCurrentTimeMs(1000);
    m().beginCalibration({1000, 33.3}, CourtRules::nba, DrawingHost::annotationTab);
    ASSERT_TRUE(m().calibrating());
    // A failed ASSERT inside this lambda ends only that click, not the test; the count of placed
    // points further down would then show it.
    const auto clickTarget = [&] {
        const auto target = m().calibrating()->target();
        ASSERT_TRUE(target);
        const QPointF at = onCamera(target->court);
        m().placeCalibrationPoint(calibrationTab, at.x(), at.y());
    };
    for (int i = 0; i < 5; ++i) clickTarget();
    m().finishCalibration(false); // five agreeing clicks cannot be cross-checked
    ASSERT_TRUE(m().calibrating());
    EXPECT_EQ(m().calibrating()->check(*m().calibrating()->calibration()).kind, CalibrationCheck::Kind::notChecked);
    m().skipCalibrationTarget(); // the far side of the half-court line is out of view
    for (int i = 0; i < 3; ++i) clickTarget();
    m().undoCalibrationPlacement();
    clickTarget();
    // Five clicks, three more, one undone and one made again: 5 + 3 - 1 + 1 = 8. The skipped
    // target adds none.
    ASSERT_EQ(m().calibrating()->placed.size(), 8u);
    m().finishCalibration(false);
    ASSERT_FALSE(m().calibrating());
    const auto& stored = ruler->measurable()->calibration();
    ASSERT_TRUE(stored);
    const auto from = stored->courtPosition(onCamera({-15, 30}).x(), onCamera({-15, 30}).y());
    const auto to = stored->courtPosition(onCamera({15, 30}).x(), onCamera({15, 30}).y());
    // The ends lie at x -15 and 15 with the same y of 30, hence 30 feet.
    EXPECT_NEAR(std::hypot(to->first - from->first, to->second - from->second), 30, 1e-6);
    EXPECT_EQ(m().selectedAnnotationId(), ruler->id());
    m().undo(DrawingHost::annotationTab);
    EXPECT_FALSE(m().annotations()[0]->measurable()->calibration());

    // The rule-set menu starts the clicks over.
    m().setSelectedAnnotationId(ruler->id());
    m().beginCalibration({1000, 33.3}, CourtRules::nba, DrawingHost::annotationTab);
    // One point is placed first, so that the empty check below proves the rule change dropped it.
    clickTarget();
    m().setCalibrationRules(CourtRules::fiba);
    EXPECT_TRUE(m().calibrating()->placed.empty());
    EXPECT_EQ(m().calibrating()->rules, CourtRules::fiba);
}
