/*
 * Checks what follows from a change of screen and from opening an analysis. A navigation announces
 * the screen, records the project screen it left, settles the clip focus and may stop playback.
 * Opening an analysis reads its games from a real database, makes the first one current and
 * changes the screen later, through the event loop, so those tests wait for or drain events before
 * they count signals. The project tests share the process's one ProjectManager, whose registry the
 * fixture empties afterwards.
 */
#include <gmock/gmock.h>

#include "database/DatabaseManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "project/ProjectManager.h"
#include "state/NavigationState.h"
#include "StateTestSupport.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using test::FakeAudienceDisplay;
using test::Observed;
using test::SignalCount;
using test::StillAnglePlayer;
using test::TempDir;

// Two calls with the same ids give equal focuses, which the tests rely on to tell an unchanged
// focus from a new one.
AnnotationClipFocus focusOn(const std::string& gameId, const std::string& clipId = "C1") {
    return AnnotationClipFocus{clipId, "Drive", gameId, 1000, 4000, std::nullopt, std::nullopt};
}

TEST(AppScreen, NamesRoundTripAndOnlyScreensAfterTheWizardAreProjectScreens) {
    // Goes over the list of screens, so a screen added to it without a name that converts in both
    // directions fails here.
    for (AppScreen screen : kAllAppScreens) EXPECT_EQ(appScreenFromString(toString(screen)), screen);
    EXPECT_EQ(appScreenFromString("nowhere"), std::nullopt);
    EXPECT_FALSE(isProjectScreen(AppScreen::home));
    EXPECT_FALSE(isProjectScreen(AppScreen::createAnalysisWizard));
    EXPECT_TRUE(isProjectScreen(AppScreen::velView));
    EXPECT_TRUE(isProjectScreen(AppScreen::liveCapture));
}

TEST(NavigationState, ANavigationAnnouncesOnceAndLogsOneLineEvenToTheSameScreen) {
    NavigationState navigation;
    Observed observed;
    std::vector<AppScreen> announced;
    QObject::connect(&navigation, &NavigationState::screenDidChange,
                     [&](AppScreen screen) { announced.push_back(screen); });
    navigation.navigate(AppScreen::playback);
    // Asking for the screen already shown is not skipped: listeners hear it again and a second
    // line is logged.
    navigation.navigate(AppScreen::playback);
    EXPECT_THAT(announced, ::testing::ElementsAre(AppScreen::playback, AppScreen::playback));
    EXPECT_EQ(observed.count("screen -> playback"), 2);
    EXPECT_EQ(navigation.currentScreen(), AppScreen::playback);
}

TEST(NavigationState, TheLastProjectScreenIsTheProjectScreenLeft) {
    struct Case {
        // The last project screen is the one left, not the one shown: after home, then playback,
        // it is still velView, the initial value. In the path notes, wizard, home, leaving notes
        // records notes, and leaving the wizard changes nothing because the wizard is not a
        // project screen.
        std::vector<AppScreen> path;
        AppScreen last;
    } cases[] = {
        {{AppScreen::playback}, AppScreen::velView}, // from home: unchanged
        {{AppScreen::playback, AppScreen::home}, AppScreen::playback},
        {{AppScreen::tagging, AppScreen::tagging}, AppScreen::tagging},
        {{AppScreen::notes, AppScreen::createAnalysisWizard, AppScreen::home}, AppScreen::notes},
    };
    for (const auto& c : cases) {
        NavigationState navigation;
        for (AppScreen screen : c.path) navigation.navigate(screen);
        EXPECT_EQ(navigation.lastProjectScreen(), c.last) << toString(c.path.back());
    }
}

TEST(NavigationState, AClipFocusCountsOnlyForTheAnnotationScreen) {
    NavigationState navigation;
    EXPECT_EQ(navigation.footageGameId(), std::nullopt); // no focus, no game
    SignalCount clipChanges(&navigation, &NavigationState::annotationClipChanged);

    navigation.navigate(AppScreen::annotation, focusOn("G1"));
    EXPECT_EQ(navigation.annotationClip(), focusOn("G1"));
    EXPECT_TRUE(navigation.arrivalPending());
    EXPECT_EQ(navigation.clipArrivals(), 1);
    // No project is open here, so this id can come from the clip focus alone.
    EXPECT_EQ(navigation.footageGameId(), "G1");

    // The same focus again: not reassigned, but it still arrives.
    navigation.setArrivalPending(false);
    navigation.navigate(AppScreen::annotation, focusOn("G1"));
    EXPECT_EQ(clipChanges.count, 1);
    EXPECT_TRUE(navigation.arrivalPending());
    EXPECT_EQ(navigation.clipArrivals(), 2);

    // A focus passed with another screen is dropped and the old one is cleared too: the change
    // count rises to 2 while the arrival count stays at 2.
    navigation.navigate(AppScreen::playback, focusOn("G2"));
    EXPECT_EQ(navigation.annotationClip(), std::nullopt);
    EXPECT_FALSE(navigation.arrivalPending());
    EXPECT_EQ(navigation.clipArrivals(), 2);
    EXPECT_EQ(clipChanges.count, 2);
}

TEST(NavigationState, ANavigationStopsPlaybackUnlessTheAudienceWatchesThisWindowsActiveAngle) {
    std::vector<StillAnglePlayer*> players;
    SyncedVideoPlayerManager manager([&] {
        auto player = std::make_unique<StillAnglePlayer>();
        players.push_back(player.get());
        return player;
    });
    std::vector<AngleAssetPtr> assets;
    for (int i = 0; i < 2; ++i) {
        auto asset = std::make_shared<AngleAsset>();
        asset->parts.push_back({"/footage/angle" + std::to_string(i) + ".mp4", 60});
        assets.push_back(asset);
    }
    bool loaded = false;
    manager.setupPlayers(assets, {}, "game", 0, [&] { loaded = true; });
    ASSERT_TRUE(test::waitUntil([&] { return loaded; }));

    FakeAudienceDisplay audience;
    NavigationState navigation;
    // The manager is declared before the navigation state that is given its address, so it is
    // destroyed after it.
    navigation.usePlayerManager(&manager);

    // A rate other than 1.0 makes the reset visible: it survives the first navigation, where the
    // audience watches the active player, and is back at 1.0 after the second, which stops
    // playback.
    manager.setPlaybackRate(1.5);
    manager.play();
    ASSERT_TRUE(manager.isPlaying());
    audience.shown = manager.player(manager.activePlayerIndex());
    navigation.navigate(AppScreen::notes);
    EXPECT_TRUE(manager.isPlaying());
    EXPECT_EQ(manager.playbackRate(), 1.5);

    audience.shown = manager.player(1); // another angle than the active one
    navigation.navigate(AppScreen::tagging);
    EXPECT_FALSE(manager.isPlaying());
    EXPECT_EQ(manager.playbackRate(), 1.0);
}

// Analyses created through the project manager in a temporary folder, with games in a real
// database.
struct OpenAnalysis : ::testing::Test {
    TempDir root;
    std::vector<std::string> created;

    // The ProjectManager outlives the test, so what was created is removed and the registry saved
    // empty, or later tests would find these analyses. Queued events are drained while the
    // fixture's members still exist.
    void TearDown() override {
        for (const auto& id : created) (void)ProjectManager::shared().removeProject(id);
        ProjectManager::shared().saveProjectRegistry({});
        test::drainEvents();
    }
    ProjectBundle analysis(const std::string& name) {
        auto bundle = ProjectManager::shared().createProject(name, "basketball", std::string("2026"), std::nullopt,
                                                             root.path());
        EXPECT_TRUE(bundle.has_value());
        created.push_back(bundle->projectId);
        return *bundle;
    }
    // Games are sorted by order first and by date within the same order; date is in seconds from
    // the reference date, so a larger one is later.
    static std::string game(DatabaseManager& database, const ProjectBundle& bundle, const std::string& name,
                            int64_t order, double date) {
        return database.createGame(bundle.projectId, name, order, Date::fromReferenceSeconds(date), GameVideoMode::angles).value();
    }
};

TEST_F(OpenAnalysis, AnUnknownIdToastsAndStaysWhereItWas) {
    NavigationState navigation;
    Observed observed;
    SignalCount changes(&navigation, &NavigationState::screenDidChange);
    navigation.openProject("0F2B5A49-6B3E-4C7F-9C1E-000000000000");
    // A screen change would come through the event loop, so without this drain a count of zero
    // would prove nothing.
    test::drainEvents();
    EXPECT_THAT(observed.toasts,
                ::testing::ElementsAre(QString::fromUtf8("Couldn't find that project — it may have been moved or renamed.")));
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(navigation.currentScreen(), AppScreen::home);
    EXPECT_EQ(navigation.currentProject().has_value(), false);
}

TEST_F(OpenAnalysis, OpeningReadsGamesInDisplayOrderThenDateAndMovesToTheFirstProjectScreenAfterwards) {
    const ProjectBundle bundle = analysis("Season Opener");
    DatabaseManager database(bundle.databasePath.string());
    // Inserted in the reverse of the expected order: "First day" and "Second day" share order 1
    // and are separated by the dates 100 and 200, and "Later" comes last by order 2 in spite of
    // its date, 100.
    const auto later = game(database, bundle, "Later", 2, 100);
    const auto secondDay = game(database, bundle, "Second day", 1, 200);
    const auto firstDay = game(database, bundle, "First day", 1, 100);

    NavigationState navigation;
    SignalCount changes(&navigation, &NavigationState::screenDidChange);
    navigation.openProject(bundle.projectId);
    ASSERT_TRUE(navigation.currentProject().has_value());
    EXPECT_EQ(navigation.currentProject()->name, "Season Opener");
    EXPECT_EQ(navigation.currentProject()->season, "2026");
    EXPECT_TRUE(navigation.currentProject()->thumbnail.isNull()); // empty thumbnails folder
    EXPECT_EQ(changes.count, 0);                                  // not before openProject returns
    ASSERT_EQ(navigation.projectGames().size(), 3u);
    EXPECT_EQ(navigation.projectGames()[0].id, firstDay);
    EXPECT_EQ(navigation.projectGames()[1].id, secondDay);
    EXPECT_EQ(navigation.projectGames()[2].id, later);
    EXPECT_EQ(navigation.currentGame()->id, firstDay);
    ASSERT_TRUE(test::waitUntil([&] { return changes.count == 1; }));
    EXPECT_EQ(navigation.currentScreen(), AppScreen::velView);
}

TEST_F(OpenAnalysis, TheCurrentGameIdFallsBackToTheGameShownFirstAndIsAbsentWithoutOne) {
    const ProjectBundle bundle = analysis("Fallback");
    DatabaseManager database(bundle.databasePath.string());

    NavigationState navigation;
    navigation.useDatabase(database);
    EXPECT_EQ(navigation.currentGameId(), std::nullopt); // no analysis open
    navigation.setCurrentProject(OpenedProject{bundle.projectId, bundle.name, bundle.sport, bundle.season, {}});
    EXPECT_EQ(navigation.currentGameId(), std::nullopt); // no game to land in

    // Inserted first, but shown last.
    game(database, bundle, "Second", 5, 100);
    const auto first = game(database, bundle, "First", 0, 300);
    // loadGamesForCurrentProject was not called, so the id is looked up in the database. "First"
    // wins with order 0 although its date, 300, is later than the 100 of "Second".
    EXPECT_EQ(navigation.currentGameId(), first);
}

TEST_F(OpenAnalysis, ReloadingKeepsTheCurrentGameAndSelectingSettlesTheFocus) {
    const ProjectBundle bundle = analysis("Selections");
    DatabaseManager database(bundle.databasePath.string());
    const auto a = game(database, bundle, "A", 0, 100);
    const auto b = game(database, bundle, "B", 1, 100);

    NavigationState navigation;
    navigation.useDatabase(database);
    navigation.setCurrentProject(OpenedProject{bundle.projectId, bundle.name, bundle.sport, bundle.season, {}});
    navigation.loadGamesForCurrentProject();
    EXPECT_EQ(navigation.currentGameId(), a);

    SignalCount gameChanges(&navigation, &NavigationState::currentGameChanged);
    navigation.selectGame(a);
    EXPECT_EQ(gameChanges.count, 0);
    // An id that is not among the project's games leaves the selection as it is and announces
    // nothing.
    navigation.selectGame(std::string("no such game"));
    EXPECT_EQ(gameChanges.count, 0);

    // The focus names a game that is neither A nor B; selecting B still clears it, so a clip of
    // another game does not stay behind.
    navigation.setAnnotationClip(focusOn("a third game"));
    navigation.selectGame(b);
    EXPECT_EQ(navigation.currentGameId(), b);
    EXPECT_EQ(navigation.annotationClip(), std::nullopt);

    navigation.loadGamesForCurrentProject(); // B is still there, though A comes first
    EXPECT_EQ(navigation.currentGameId(), b);
    EXPECT_TRUE(navigation.hasSeveralGames());

    Observed observed;
    navigation.clearProject();
    // Without a project the load logs a line and leaves no current game, rather than keeping B.
    navigation.loadGamesForCurrentProject();
    EXPECT_EQ(navigation.currentGame(), std::nullopt);
    EXPECT_EQ(observed.count("loadGamesForCurrentProject: No current project"), 1);
}

} // namespace
} // namespace vantorel
