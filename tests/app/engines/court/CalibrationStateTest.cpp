// A heatmap calibration run: frames, picks, the accuracy check, anchored ends and the anchors file.
#include <fstream>

#include <QSettings>

#include <gtest/gtest.h>

#include "court/Homography.h"
#include "engines/court/CalibrationState.h"
#include "engines/court/TeamLabelStore.h"
#include "services/AppLanguage.h"
#include "testing/TempDir.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// Where a heatmap landmark shows on a 1920 × 1080 frame of a side camera.
GeoPoint inPicture(const std::string& id) {
    // Row by row, a projective map from court to picture. Court point (0, 0) lands on (120, 200),
    // and the 0.01 makes the divisor grow with court y, which gives the perspective.
    const Homography::Matrix camera = {60, 8, 120, 0, 45, 200, 0, 0.01, 1};
    // The id must be one that lookup knows, since the result is dereferenced directly.
    return *Homography::apply(camera, HeatmapLandmark::lookup(id)->court);
}

// Each click goes exactly where the camera shows the landmark, so the points fit one homography
// without error. Placing a point moves on to the next target, and at least count targets must be
// left.
void placeTargets(CalibrationState& state, int count) {
    for (int i = 0; i < count; ++i) state.place(inPicture(state.targetLandmark()->id));
}

// Places these landmarks (in table order) where the camera shows them, skipping the others.
void placeLandmarks(CalibrationState& state, std::initializer_list<const char*> ids) {
    // Skipping only moves forward. An id that stands before the current target would not come up
    // again, and the targets would run out.
    for (const char* id : ids) {
        while (state.targetLandmark()->id != id) state.skipTarget();
        state.place(inPicture(id));
    }
}

// Seven landmarks spread over the floor, so that no six of them fit a wrong click exactly.
constexpr std::initializer_list<const char*> kSpread = {"corner_LN", "corner_LF", "corner_RN", "corner_RF",
                                                        "center",    "Lkey_ft_N", "Rkey_ft_F"};

// Builds a frame as if it had been saved in an earlier run. Picks and their order are filled
// together, as undo and re-picking work with both.
CalibrationState::Frame savedFrame(double time, std::initializer_list<const char*> ids) {
    auto f = CalibrationState::Frame::fresh(time);
    for (const char* id : ids) {
        f.picked[id] = inPicture(id);
        f.order.push_back(id);
    }
    f.saved = true;
    return f;
}

} // namespace

TEST(CalibrationStateRun, BuildsTheFrameListAndWalksTheLandmarks) {
    // The saved frames at 10, 20 and 30 come first and the new ones follow. Of the five candidates
    // 11.9 is dropped, while 40 and 40.5 both stay, giving 3 + 4 = 7 frames. Work starts at index
    // 3, the new frame at 22.
    const auto earlier = std::vector{savedFrame(10, {"corner_LN"}), savedFrame(20, {"corner_LF"}), savedFrame(30, {"center"})};
    CalibrationState state({11.9, 22.0, 40, 40.5, 60}, false, earlier);
    ASSERT_EQ(state.frames().size(), 7u) << "1.9 s from a frame is dropped, 2.0 kept, candidates not compared";
    EXPECT_EQ(state.frameIndex(), 3);
    EXPECT_EQ(CalibrationState({10.5}, true, earlier).frameIndex(), 2);

    EXPECT_EQ(state.targetLandmark()->id, "corner_LN");
    state.skipTarget();
    EXPECT_EQ(state.targetLandmark()->id, "corner_LF");
    EXPECT_EQ(state.dotStates().at("corner_LN"), CalibrationState::DotState::skipped);
    state.place({1, 1}); // A
    state.place({2, 2}); // B
    state.place({3, 3}); // C
    state.undo();
    EXPECT_EQ(state.targetLandmark()->id, "corner_RF") << "C is asked for again";
    state.place({4, 4});
    EXPECT_EQ(state.current().order, (std::vector<std::string>{"corner_LF", "corner_RN", "corner_RF"}));
    state.reselect("corner_LF");
    EXPECT_EQ(state.targetLandmark()->id, "corner_LF");
    state.place({5, 5});
    // Picking a landmark again moves it to the end of the order, so it now counts as the latest
    // point.
    EXPECT_EQ(state.current().order.back(), "corner_LF");
    // Three points are placed, and a frame needs four to be saved.
    EXPECT_EQ(state.saveButtonTitle(), QStringLiteral("Save frame (1 more point)"));
    EXPECT_EQ(state.saveFrame(), CalibrationState::SaveOutcome::notReady);

    // 61 and 59.5 are both within two seconds of the frame at 60, so only 100 is added. That frame
    // then blocks 100.5 in the next call.
    EXPECT_EQ(state.appendFrames({61, 59.5, 100}), 1);
    EXPECT_EQ(state.appendFrames({100.5}), 0);
    state.replaceCurrentTime(99); // the frame has points: it stays
    EXPECT_EQ(state.current().time, 22);
    // Fifteen skips are enough to use up the landmarks still open. After that there is no target,
    // and no dot may be drawn as one.
    for (int i = 0; i < 15; ++i) state.skipTarget();
    EXPECT_FALSE(state.targetLandmark());
    for (const auto& [id, dot] : state.dotStates()) EXPECT_NE(dot, CalibrationState::DotState::target) << id;
}

TEST(CalibrationStateRun, TheAccuracyCheckFlagsAMisplacedLandmarkUntilSaveAnyway) {
    CalibrationState state({5}, false, {});
    // Four points determine a homography exactly, so any four clicks would seem perfect. Saving is
    // allowed, but there is nothing to measure an error against.
    placeTargets(state, 4);
    EXPECT_EQ(state.saveButtonTitle(), QStringLiteral("Save frame"));
    EXPECT_FALSE(state.residualCheck()) << "the check needs five points";
    placeTargets(state, 2);
    ASSERT_TRUE(state.residualCheck());
    EXPECT_LT(state.residualCheck()->pixels, 1e-6);

    // A click 8.0 px off its mark is saved, 8.1 px flagged.
    const auto moved = [&](CalibrationState& s, double pixels) {
        // All seven points are first placed correctly, then the centre is picked again with a
        // vertical offset, so one known landmark is wrong by a known distance.
        placeLandmarks(s, kSpread);
        const GeoPoint at = s.current().picked.at("center");
        s.reselect("center");
        s.place({at.x, at.y + pixels});
    };
    CalibrationState eight({5, 50}, false, {});
    moved(eight, 8.0);
    ASSERT_TRUE(eight.residualCheck());
    EXPECT_EQ(eight.residualCheck()->landmarkName, "center");
    // The full 8.0 is reported, so the wrong click does not pull the fit it is measured against. A
    // least-squares fit through all seven points would spread the error and show less.
    EXPECT_NEAR(eight.residualCheck()->pixels, 8.0, 1e-6);
    EXPECT_EQ(eight.saveFrame(), CalibrationState::SaveOutcome::saved);

    CalibrationState off({5, 50}, false, {});
    moved(off, 8.1);
    // The first attempt only raises the flag and arms the button. The second saves the frame as it
    // stands and moves on to the one at 50.
    EXPECT_EQ(off.saveFrame(), CalibrationState::SaveOutcome::flagged);
    EXPECT_EQ(off.residualFlag()->landmarkName, "center");
    EXPECT_EQ(off.saveButtonTitle(), QStringLiteral("Save anyway"));
    EXPECT_EQ(off.saveFrame(), CalibrationState::SaveOutcome::saved);
    EXPECT_EQ(off.frameIndex(), 1);
    EXPECT_TRUE(off.frames()[0].saved);
    off.goBack();
    off.undo(); // any edit makes it unsaved and checks again
    EXPECT_FALSE(off.frames()[0].saved);
    EXPECT_FALSE(off.saveAnywayArmed());
}

TEST(CalibrationStateRun, EndsStartOverAndTheAnchorsFile) {
    // An end is anchored by where a frame's landmarks lie on average along the court. This one
    // averages (0 + 0 + 5.8 + 5.8) / 4 = 2.9, near the left end; the middle frame averages 14 and
    // anchors neither.
    const auto left = savedFrame(10, {"corner_LN", "corner_LF", "Lkey_ft_N", "Lkey_ft_F"});   // mean x 2.9
    const auto middle = savedFrame(20, {"half_N", "half_F", "center", "Lkey_ft_N", "Rkey_ft_N"}); // 14
    const auto right = savedFrame(30, {"corner_RN", "corner_RF", "Rkey_ft_N", "Rkey_ft_F"});
    CalibrationState one({}, false, {left, middle});
    EXPECT_EQ(one.endsStatusText(), QStringLiteral("Left end \u2713 \u00b7 Right end needed"));
    // The language is a stored setting that outlives this test, so it is removed and the
    // catalogues are loaded again afterwards. Otherwise later checks of English text would fail.
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    AppLanguage::reloadCatalogues();
    EXPECT_EQ(one.endsStatusText(), QStringLiteral("C\u00f4t\u00e9 gauche \u2713 \u00b7 C\u00f4t\u00e9 droit \u00e0 ancrer"));
    QSettings().remove(AppLanguage::kSettingKey);
    AppLanguage::reloadCatalogues();
    CalibrationState both({}, false, {left, middle, right});
    EXPECT_EQ(both.anchoredEnds().size(), 2u);

    // Starting over drops the two saved frames when there are new ones to work on, leaving 40, 50
    // and 60.
    CalibrationState again({40, 50, 60}, false, {left, right});
    placeTargets(again, 2);
    again.startOver();
    EXPECT_EQ(again.frames().size(), 3u);
    EXPECT_EQ(again.frameIndex(), 0);
    EXPECT_EQ(again.frames()[0].picked.size(), 2u) << "the new frames keep their points";
    // With no new frames there would be nothing left to calibrate, so the saved ones stay with
    // their times and only lose their points.
    CalibrationState only({}, false, {left, right});
    only.startOver();
    ASSERT_EQ(only.frames().size(), 2u);
    EXPECT_TRUE(only.frames()[0].picked.empty());
    EXPECT_EQ(only.frames()[1].time, 30);

    test::TempDir dir;
    const fs::path anchors = dir / "g.mp4.anchors.json";
    // The later frame is given first so that reading back in time order can be told from reading
    // in file order.
    CalibrationState written({}, false, {right, left});
    written.writeAnchors(anchors);
    const auto read = CalibrationState::loadFrames(anchors);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].time, 10) << "written in list order, read back sorted";
    EXPECT_EQ(read[1].picked, right.picked);
    EXPECT_TRUE(read[1].saved);
    EXPECT_TRUE(CalibrationState::loadFrames(dir / "missing.json").empty());
    // A failed write is thrown to the caller, unlike a missing file on reading, which just gives
    // no frames.
    EXPECT_THROW(written.writeAnchors(dir / "no-such-folder" / "a.json"), std::system_error);
}

TEST(TeamLabelStoreFile, NamesSurviveAndADamagedFileIsSetAside) {
    test::TempDir dir;
    const fs::path video = dir / "g.mp4";
    EXPECT_FALSE(TeamLabelStore::name("1e90ff", video));
    EXPECT_FALSE(TeamLabelStore::setName(" Eagles ", "1e90ff", video).writeError);
    // The colour need not be identical: #2a9aff differs from 1e90ff by 12 in red and 10 in green
    // and still finds the name. The leading hash is optional, and the spaces around Eagles were
    // trimmed on saving.
    EXPECT_EQ(TeamLabelStore::name("#2a9aff", video), "Eagles");

    // This is valid JSON, but the colour is a number instead of text, so the contents count as
    // damaged too.
    std::ofstream(TeamLabelStore::file(video)) << "[{\"hex\": 1}]";
    const auto outcome = TeamLabelStore::setName("Hawks", "000000", video);
    // The damaged file is kept under another name, and the new label goes into a fresh one.
    EXPECT_TRUE(outcome.setAsideDamaged);
    EXPECT_TRUE(fs::exists(fs::path(TeamLabelStore::file(video)).concat(".damaged")));
    EXPECT_EQ(TeamLabelStore::name("000000", video), "Hawks");

    // Without write permission on the folder no file can be created in it, so saving a name has to
    // report an error.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool readOnly = !std::ofstream(dir / "probe"); // root writes anyway
    if (readOnly) EXPECT_TRUE(TeamLabelStore::setName("Owls", "ffffff", video).writeError);
    // Permissions are given back before the temporary folder is cleaned up, as its files could not
    // be removed otherwise.
    fs::permissions(dir.path(), fs::perms::owner_all);
    // The name saved earlier must still be readable after the failed attempt.
    EXPECT_EQ(TeamLabelStore::name("000000", video), "Hawks");
}
