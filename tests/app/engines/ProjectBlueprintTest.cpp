/*
 * Exercises the blueprint that is in force for a project: how it is chosen and remembered, created
 * by default, edited, imported and handed to the tagging engine. Each window object is built over
 * the same settings file, in-memory library and engine, so a second one sees what the first left
 * behind. Library changes made behind a window's back reach it through a posted notice, and only
 * once events are processed. Switches on the library make saving or updating fail, to show what
 * stays in force then.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QSettings>
#include <fstream>

#include "MemoryBlueprintStore.h"
#include "engines/blueprints/BlueprintFile.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "testing/ManualScheduler.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

Blueprint namedBlueprint(std::string id, std::string name, bool isDefault = false) {
    Blueprint b;
    b.id = std::move(id);
    b.name = std::move(name);
    b.isDefault = isDefault;
    return b;
}

// Holds what outlives a single window: settings, library and engine. Tests change `lib` directly
// to play the part of another window.
struct ProjectBlueprintTest : ::testing::Test {
    test::TempDir dir;
    // Built from `dir`, so it has to be declared after it: members are initialised in order of
    // declaration.
    std::shared_ptr<QSettings> settings =
        std::make_shared<QSettings>(QString::fromStdString((dir / "settings.ini").string()), QSettings::IniFormat);
    std::shared_ptr<test::MemoryBlueprintLibrary> lib = std::make_shared<test::MemoryBlueprintLibrary>();
    MomentBehaviorEngine engine{std::make_shared<test::ManualScheduler>()};

    // Each call gives a fresh window over the shared state, which is how the tests imitate a
    // second window or a restart.
    std::unique_ptr<ProjectBlueprint> make() {
        return std::make_unique<ProjectBlueprint>(ProjectBlueprintChoices(settings), &engine, test::memoryStore(lib));
    }
    // Has to run after a post and before the counters are read, since the notice is handled by the
    // event loop.
    static void deliverNotifications() { QCoreApplication::processEvents(); }
};

TEST_F(ProjectBlueprintTest, ChoiceIsRememberedPerProjectAndFallsBackToTheDefault) {
    lib->blueprints = {namedBlueprint("A", "Alpha", true), namedBlueprint("B", "Beta")};
    auto window = make();
    window->attach("p1");
    EXPECT_EQ(window->blueprint()->id, "A");
    window->choose("B");
    EXPECT_EQ(window->blueprint()->id, "B");
    EXPECT_EQ(engine.currentBlueprint()->id, "B");

    // A new window for the same project can know of B only through the stored choice, because A is
    // the default.
    auto second = make();
    second->attach("p1");
    EXPECT_EQ(second->blueprint()->id, "B");

    lib->blueprints.pop_back(); // B deleted elsewhere
    // With B gone the default takes over for display, yet the stored choice still names B. Falling
    // back is not a choice and must not be written as one.
    auto third = make();
    third->attach("p1");
    EXPECT_EQ(third->blueprint()->id, "A");
    EXPECT_EQ(third->chosenId(), "A");
    EXPECT_EQ(ProjectBlueprintChoices(settings).chosenBlueprintId("p1"), "B"); // not rewritten
}

TEST_F(ProjectBlueprintTest, WithoutDefaultTheFirstIsInForce) {
    lib->blueprints = {namedBlueprint("Z", "Zulu"), namedBlueprint("Y", "Yankee")};
    auto window = make();
    // Without a project there is no stored choice, and neither blueprint is the default. Y wins
    // although Z was put into the library first, so "first" does not mean the order of storing.
    window->detach();
    EXPECT_EQ(window->blueprint()->id, "Y");
    EXPECT_EQ(ProjectBlueprint::resolvedBlueprintId(std::nullopt, {}), std::nullopt);
}

TEST_F(ProjectBlueprintTest, EnsureCreatesTheBasketballDefaultOnce) {
    auto window = make();
    EXPECT_TRUE(window->ensureBlueprintExists("Basketball"));
    ASSERT_EQ(lib->blueprints.size(), 1u);
    EXPECT_EQ(lib->blueprints[0].name, "Basketball Default");
    EXPECT_EQ(lib->blueprints[0].moments.size(), 11u);
    EXPECT_EQ(lib->blueprints[0].layers.size(), 10u);
    EXPECT_TRUE(lib->blueprints[0].isDefault);
    // The second call finds a blueprint and reports success without adding another, so it can be
    // repeated freely.
    EXPECT_TRUE(window->ensureBlueprintExists("Basketball"));
    EXPECT_EQ(lib->blueprints.size(), 1u);
    EXPECT_EQ(window->blueprint()->name, "Basketball Default");
}

TEST_F(ProjectBlueprintTest, UnsavableDefaultIsStillInForceAndGivenToTheEngine) {
    lib->failSave = true;
    auto window = make();
    // False says that the default could not be stored, not that there is none: the window, its
    // picker and the engine all go on with the unsaved one.
    EXPECT_FALSE(window->ensureBlueprintExists("Soccer"));
    ASSERT_TRUE(window->blueprint());
    EXPECT_EQ(window->blueprint()->name, "Soccer Default");
    EXPECT_EQ(engine.currentBlueprint()->id, window->blueprint()->id);
    EXPECT_EQ(window->pickerBlueprints().size(), 1u);

    auto button = window->blueprint()->moments[0];
    button.color = "000000";
    // The library holds no such blueprint, so the edit succeeds on the copy in memory and the
    // engine gets the new colour.
    EXPECT_TRUE(window->saveMomentButton(button)); // held in memory
    EXPECT_EQ(engine.currentBlueprint()->moments[0].color, "000000");
}

TEST_F(ProjectBlueprintTest, ChangesElsewhereRepublishWhatChanged) {
    lib->blueprints = {namedBlueprint("A", "Alpha", true)};
    auto window = make();
    window->detach();
    int libraryChanged = 0, blueprintChanged = 0;
    QObject::connect(window.get(), &ProjectBlueprint::libraryChanged, [&] { ++libraryChanged; });
    QObject::connect(window.get(), &ProjectBlueprint::blueprintChanged, [&] { ++blueprintChanged; });

    // The content changes but the list of blueprints looks the same, so only the blueprint signal
    // is due. Renaming it further down alters the list as well.
    lib->blueprints[0].moments.push_back(MomentButton{});
    BlueprintChangeNotifier::post();
    deliverNotifications();
    EXPECT_EQ(libraryChanged, 0);
    EXPECT_EQ(blueprintChanged, 1);
    EXPECT_EQ(window->blueprint()->moments.size(), 1u);

    lib->blueprints[0].name = "Renamed";
    BlueprintChangeNotifier::post();
    deliverNotifications();
    EXPECT_EQ(libraryChanged, 1);
}

TEST_F(ProjectBlueprintTest, ImportsGetFreshIdsAndFreeNames) {
    lib->blueprints = {namedBlueprint("A", "Basketball Default", true)};
    // Same id, same name and also marked default, so the import has to resolve all three clashes
    // with the blueprint already there.
    auto file = namedBlueprint("A", "Basketball Default", true);
    MomentButton m;
    m.id = "m";
    m.name = m.category = "Press";
    m.color = "ffffff";
    m.x = 400;
    m.y = 300;
    file.moments = {m};
    const auto path = dir / "b.json";
    ASSERT_TRUE(BlueprintFile::write(file, path));

    auto window = make();
    window->attach("p");
    // The import becomes the choice of the attached project at once, while the button keeps its
    // stored position. On the second import the name with "(Imported)" is taken too, so a number
    // starting at 2 is added.
    const auto first = window->importBlueprint(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Basketball Default (Imported)");
    EXPECT_NE(first->id, "A");
    EXPECT_FALSE(first->isDefault);
    EXPECT_EQ(first->moments[0].x, 400);
    EXPECT_EQ(window->blueprint()->id, first->id);
    EXPECT_EQ(ProjectBlueprintChoices(settings).chosenBlueprintId("p"), first->id);
    EXPECT_EQ(window->importBlueprint(path)->name, "Basketball Default (Imported) 2");
}

TEST_F(ProjectBlueprintTest, ImportFailuresChangeNothing) {
    auto window = make();
    const auto bad = dir / "bad.json";
    // Readable JSON without a blueprint in it is reported the same way as a file that does not
    // exist.
    std::ofstream(bad) << "{}";
    EXPECT_EQ(window->importBlueprint(bad).error().kind, ProjectBlueprint::ImportFailure::Kind::notABlueprint);
    EXPECT_EQ(window->importBlueprint(dir / "missing.json").error().kind,
              ProjectBlueprint::ImportFailure::Kind::notABlueprint);

    auto looping = namedBlueprint("L", "Loop");
    MomentButton a;
    a.id = "a";
    a.name = a.category = "A";
    // A button that starts itself is the shortest possible loop.
    a.activationTrigger = MomentEventTrigger::onMomentStart("a");
    looping.moments = {a};
    const auto loopFile = dir / "loop.json";
    ASSERT_TRUE(BlueprintFile::write(looping, loopFile));
    EXPECT_EQ(window->importBlueprint(loopFile).error().kind, ProjectBlueprint::ImportFailure::Kind::startsInALoop);

    auto crowded = namedBlueprint("C", "Crowded");
    // One more than the limit, which gives the 2001 named in the reason; the message carries the
    // actual count.
    crowded.layers.resize(BlueprintFile::kMaxImportedButtons + 1, LayerButton{"l", "Made", "C", "ffffff"});
    const auto crowdedFile = dir / "crowded.json";
    ASSERT_TRUE(BlueprintFile::write(crowded, crowdedFile));
    const auto refused = window->importBlueprint(crowdedFile);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, ProjectBlueprint::ImportFailure::Kind::tooLarge);
    EXPECT_THAT(refused.error().reason, ::testing::HasSubstr("2001 buttons"));

    // The path exists and has the right ending, but it is a directory and cannot be read as a
    // blueprint.
    std::filesystem::create_directory(dir / "folder.json");
    EXPECT_EQ(window->importBlueprint(dir / "folder.json").error().kind,
              ProjectBlueprint::ImportFailure::Kind::notABlueprint);

    // The file itself is good here, so only storing it can fail. The library must still be empty
    // after all of the attempts.
    lib->failSave = true;
    const auto good = dir / "good.json";
    ASSERT_TRUE(BlueprintFile::write(namedBlueprint("G", "Good"), good));
    EXPECT_EQ(window->importBlueprint(good).error().kind, ProjectBlueprint::ImportFailure::Kind::notSaved);
    EXPECT_TRUE(lib->blueprints.empty());
}

TEST_F(ProjectBlueprintTest, ButtonEditsPlaceNewButtonsAndRefuseLoops) {
    lib->blueprints = {namedBlueprint("A", "Alpha", true)};
    auto window = make();
    window->detach();
    MomentButton b;
    b.id = "b";
    b.name = b.category = "B";
    // The button comes without a position and is given the first free place, 165 by 120. The next
    // one brings its own, which is kept.
    EXPECT_TRUE(window->saveMomentButton(b));
    EXPECT_EQ(lib->blueprints[0].moments.at(0).x, 165);
    EXPECT_EQ(lib->blueprints[0].moments.at(0).y, 120);

    MomentButton c = b;
    c.id = "c";
    c.x = 900;
    c.y = 800;
    EXPECT_TRUE(window->saveMomentButton(c));
    EXPECT_EQ(lib->blueprints[0].moments.at(1).x, 900);

    LayerButton l;
    l.id = "l";
    l.layerType = "Made";
    EXPECT_TRUE(window->saveLayerButton(l));
    EXPECT_EQ(lib->blueprints[0].layers.at(0).y, 880); // the row below the lowest moment (820 + 40), centred

    // The order of saving matters: c to b alone is no loop and is accepted. The link from b back
    // to c would close the circle, so that second save is refused.
    c.activationLinks = std::vector<std::string>{"b"};
    b.activationLinks = std::vector<std::string>{"c"};
    EXPECT_TRUE(window->saveMomentButton(c));
    EXPECT_FALSE(window->saveMomentButton(b));

    EXPECT_TRUE(window->deleteMomentButton(c));
    EXPECT_EQ(lib->blueprints[0].moments.size(), 1u);
    // From here the library refuses updates. The delete reports false and the window still shows
    // the button, so screen and library do not drift apart.
    lib->failUpdate = true;
    EXPECT_FALSE(window->deleteMomentButton(b));
    EXPECT_EQ(window->blueprint()->moments.size(), 1u);
}

TEST_F(ProjectBlueprintTest, HotkeysListMomentsBeforeLayersAndSkipButtonsWithout) {
    auto b = namedBlueprint("A", "Alpha", true);
    MomentButton m1, m2;
    m1.name = "One";
    m1.hotkey = "1";
    m2.name = "Two";
    LayerButton l;
    l.layerType = "Made";
    l.hotkey = "M";
    // Layers are assigned before moments to show that the listing order does not depend on it. The
    // moment without a hotkey is left out, and a layer is listed under its type.
    b.layers = {l};
    b.moments = {m1, m2};
    lib->blueprints = {b};
    auto window = make();
    window->detach();
    EXPECT_THAT(window->hotkeyBindings(),
                ElementsAre(ProjectBlueprint::HotkeyBinding{"One", "1"}, ProjectBlueprint::HotkeyBinding{"Made", "M"}));
    // With an empty library nothing is in force after the reload, so no key may stay bound.
    lib->blueprints.clear();
    window->reload();
    EXPECT_TRUE(window->hotkeyBindings().empty());
}

TEST(ProjectBlueprintNaming, UniqueNamesAndCategoryColours) {
    // The bare name counts as the first, so numbering begins at 2; that is taken as well, which
    // leaves 3.
    EXPECT_EQ(ProjectBlueprint::uniqueName("New Blueprint", {"New Blueprint", "New Blueprint 2"}), "New Blueprint 3");
    EXPECT_EQ(ProjectBlueprint::uniqueName("Free", {"Other"}), "Free");
    Blueprint b;
    MomentButton x, y;
    x.category = y.category = "Offense";
    x.color = "5ADC8C";
    y.color = "2979FF";
    b.moments = {x, y};
    // When two buttons share a category, the later one in the list gives the colour.
    EXPECT_EQ(ProjectBlueprint::categoryColorMap(b).at("Offense"), "2979FF");
    EXPECT_TRUE(ProjectBlueprint::categoryColorMap(std::nullopt).empty());
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// Attaching to an empty library leaves nothing in force. Creating the default afterwards has to
// reach the engine without a second attach.
TEST_F(ProjectBlueprintTest, NewProjectTagsWithTheBasketballDefaultThroughTheEngine) {
    auto window = make();
    window->attach("project");
    ASSERT_TRUE(window->ensureBlueprintExists("Basketball"));
    ASSERT_TRUE(engine.currentBlueprint());
    EXPECT_EQ(engine.currentBlueprint()->name, "Basketball Default");

    // The live capture screen presses by name; every callback of a plain press stays silent.
    int calls = 0;
    engine.handleMomentActivation(
        std::string("Free Throw"), std::nullopt, "game", 1000,
        [&](const std::string&, std::optional<int64_t>) { ++calls; }, [&](const MomentButton&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(window->hotkeyBindings().front(), (ProjectBlueprint::HotkeyBinding{"Half Court Offence", "Q"}));
}

} // namespace
} // namespace vantorel
