/*
 * Checks how a window's blueprint, tagging engine, moment clipboard and blueprint editor model
 * react as the window opens, switches and leaves analyses. Each test builds a lobby context with
 * window(), moves it with show(), which creates the project's database on first use and adopts it,
 * and then leaves or deregisters it. Blueprints live in DatabaseManager::shared() and the
 * clipboard is one shared object, so both outlast a test and the fixture empties them to keep
 * tests apart. Blueprint choices go to a settings file in the test's temporary folder.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "window/ProjectContext.h"
#include "window/WindowEnvironment.h"
#include "ProjectTestSupport.h"
#include "support/Uuid.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::FakeNavigation;
using test::TempDir;
using ::testing::ElementsAre;

Blueprint named(std::string name, bool isDefault = false) {
    Blueprint b;
    b.id = newUuidString();
    b.name = std::move(name);
    b.createdAt = Date::now();
    b.isDefault = isDefault;
    return b;
}

// Windows over real project databases, sharing the real application-wide blueprint library.
struct WindowBlueprints : ::testing::Test {
    TempDir root;
    // Held by the fixture so a test can build a second ProjectBlueprintChoices over the same file
    // and read what the window's own one saved.
    std::shared_ptr<QSettings> settings =
        std::make_shared<QSettings>(QString::fromStdString((root / "settings.ini").string()), QSettings::IniFormat);

    void SetUp() override {
        emptyLibrary();
        MomentClipboard::shared().clear();
    }
    void TearDown() override { emptyLibrary(); }

    // Behind every window's back: nobody is told.
    static void emptyLibrary() {
        for (const auto& b : DatabaseManager::shared().getBlueprints())
            (void)DatabaseManager::shared().deleteBlueprint(b.id);
    }
    std::unique_ptr<ProjectContext> window() {
        return std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::make_unique<FakeNavigation>(),
                                                nullptr, nullptr, std::nullopt, ProjectBlueprintChoices(settings));
    }
    void show(ProjectContext& context, const std::string& projectId) {
        const fs::path path = root / (projectId + ".db");
        if (!fs::exists(path)) test::makeAnalysisDatabase(path);
        context.adopt(projectId, path.string(), std::nullopt);
    }
};

TEST_F(WindowBlueprints, AdoptingAttachesTheProjectsBlueprintAndLeavingDetachesIt) {
    auto context = window();
    ProjectBlueprint& blueprint = context->projectBlueprint();
    const MomentBehaviorEngine& engine = context->behaviorEngine();
    EXPECT_EQ(WindowEnvironment::of(*context).windowBlueprint, &blueprint);
    EXPECT_EQ(blueprint.projectId(), std::nullopt);

    show(*context, "P1");
    EXPECT_EQ(blueprint.projectId(), "P1");
    EXPECT_EQ(blueprint.blueprint(), std::nullopt);
    // The library is empty here, so the call makes a default named after its argument:
    // "Basketball" gives "Basketball Default".
    ASSERT_TRUE(blueprint.ensureBlueprintExists("Basketball"));
    const auto stored = DatabaseManager::shared().getBlueprints();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Basketball Default");
    EXPECT_TRUE(stored[0].isDefault);
    EXPECT_EQ(blueprint.blueprint()->id, stored[0].id);
    EXPECT_EQ(engine.currentBlueprint()->id, stored[0].id);

    // Each analysis of the window brings its own choice back.
    const auto zone = context->blueprintStore().save(named("Zone"));
    ASSERT_TRUE(zone);
    // The choice is kept per project: P1 now maps to Zone, while P2 has none and falls back to the
    // library's default.
    blueprint.choose(zone->id);
    show(*context, "P2");
    EXPECT_EQ(blueprint.projectId(), "P2");
    EXPECT_EQ(blueprint.blueprint()->name, "Basketball Default");
    EXPECT_EQ(engine.currentBlueprint()->name, "Basketball Default");
    show(*context, "P1");
    EXPECT_EQ(blueprint.blueprint()->name, "Zone");
    EXPECT_EQ(engine.currentBlueprint()->name, "Zone");

    context->leaveProject();
    EXPECT_EQ(blueprint.projectId(), std::nullopt);
    // Without a project the default is the chosen one, yet the saved choice for P1 stays Zone, as
    // the settings read below shows.
    EXPECT_EQ(blueprint.chosenId(), stored[0].id);
    EXPECT_EQ(engine.currentBlueprint()->name, "Basketball Default");
    EXPECT_EQ(ProjectBlueprintChoices(settings).chosenBlueprintId("P1"), zone->id);

    // The engine never keeps tagging with the blueprint of an analysis the window has left.
    show(*context, "P1");
    // Deleted without notice while P1 is still shown, so leaving has to find out for itself that
    // not even a default remains.
    emptyLibrary();
    context->leaveProject();
    EXPECT_EQ(blueprint.blueprint(), std::nullopt);
    EXPECT_EQ(engine.currentBlueprint(), std::nullopt);
}

TEST_F(WindowBlueprints, OpeningLeavingOrClosingCancelsPendingAutomaticDurations) {
    // Saved as the default, so a project without a choice of its own resolves to it and the engine
    // can find "Press" there.
    Blueprint timed = named("Timed", true);
    MomentButton press;
    press.id = newUuidString();
    press.name = press.category = "Press";
    press.durationType = MomentDurationType::autoDuration;
    press.autoDurationSeconds = 10;
    timed.moments = {press};
    ASSERT_TRUE(DatabaseManager::shared().saveBlueprint(timed));

    auto context = window();
    MomentBehaviorEngine& engine = context->behaviorEngine();
    int ended = 0;
    // Each turn starts by showing P1 again, which brings the window back from P2 after the first
    // step and from the lobby after the second.
    struct Step {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"opening another project", [&] { show(*context, "P2"); }},
        {"leaving the project", [&] { context->leaveProject(); }},
        {"closing the window", [&] { ProjectContext::deregister("P1", nullptr); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        show(*context, "P1");
        // Found by name only in the blueprint the window's blueprint handed the engine.
        engine.handleMomentActivation(
            "Press", std::nullopt, "G", 5000, [&](const std::string&, std::optional<int64_t>) { ++ended; },
            [](const MomentButton&) {});
        // Exactly one id also shows that nothing is left over from the previous turn.
        EXPECT_THAT(engine.pendingAutoDurationButtonIds(), ElementsAre(press.id));
        step.run();
        EXPECT_TRUE(engine.pendingAutoDurationButtonIds().empty());
    }
    // Cancelling drops the pending end; it does not run the callback early.
    EXPECT_EQ(ended, 0);
}

TEST_F(WindowBlueprints, TheMomentClipboardEmptiesWhenAWindowOpensAProjectAndWhenTheLastOneCloses) {
    MomentClipboard& clipboard = MomentClipboard::shared();
    Moment moment;
    moment.id = "M1";
    moment.gameId = "G";
    auto first = window();
    auto second = window();

    clipboard.copy({moment}, "G");
    show(*first, "A");
    EXPECT_TRUE(clipboard.moments().empty());
    // After a cut the source ids and the source game are checked as well, so nothing left on the
    // clipboard points back into the earlier analysis.
    clipboard.cut({moment}, "G");
    show(*second, "B");
    EXPECT_TRUE(clipboard.moments().empty());
    EXPECT_TRUE(clipboard.sourceMomentIds().empty());
    EXPECT_EQ(clipboard.sourceGameId(), std::nullopt);

    // Copied for pasting into another window's analysis: one window leaving does not lose it.
    clipboard.copy({moment}, "G");
    second->leaveProject();
    // The first window still shows A, which keeps the copy alive; once A is deregistered no window
    // has a project.
    EXPECT_EQ(clipboard.moments().size(), 1u);
    ProjectContext::deregister("A", nullptr);
    EXPECT_TRUE(clipboard.moments().empty());
}

TEST_F(WindowBlueprints, TheEditorModelWorksOnTheWindowsAnalysisUntilItChanges) {
    auto context = window();
    BlueprintEditorViewModel& lobbyModel = context->blueprintEditorModel();
    EXPECT_FALSE(lobbyModel.holdsAnalysis());
    EXPECT_EQ(&context->blueprintEditorModel(), &lobbyModel);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching lobbyModel, which dangles after the next show().
    QPointer<BlueprintEditorViewModel> previous(&lobbyModel);

    show(*context, "P1");
    EXPECT_TRUE(previous.isNull());
    BlueprintEditorViewModel& model = context->blueprintEditorModel();
    EXPECT_TRUE(model.holdsAnalysis());

    // A first blueprint from the analysis's categories, through the window's store, reaches the
    // window's blueprint.
    ASSERT_TRUE(context->database().createCategory("Press", "5adc8c"));
    // The library is empty, so loading creates the first blueprint, with one button for each
    // category of the analysis.
    model.loadBlueprints();
    const auto stored = DatabaseManager::shared().getBlueprints();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Default Blueprint");
    std::vector<std::string> categories, buttons;
    for (const auto& c : context->database().getCategories()) categories.push_back(c.name);
    for (const auto& m : stored[0].moments) buttons.push_back(m.name);
    EXPECT_THAT(categories, ::testing::Contains("Press"));
    // Compares order as well as names, so the buttons must follow the categories as
    // getCategories() returns them.
    EXPECT_EQ(buttons, categories);
    // Lets queued notices run, in case the store's change reaches the window's blueprint through
    // the event loop.
    QCoreApplication::processEvents();
    ASSERT_TRUE(context->projectBlueprint().blueprint());
    EXPECT_EQ(context->projectBlueprint().blueprint()->id, stored[0].id);

    previous = &model;
    context->leaveProject();
    EXPECT_TRUE(previous.isNull());
    EXPECT_FALSE(context->blueprintEditorModel().holdsAnalysis());
}

} // namespace
} // namespace vantorel
