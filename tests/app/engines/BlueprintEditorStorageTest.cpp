/*
 * Runs BlueprintEditorStorage against an actual project database in a temporary folder. One test
 * reaches it through BlueprintEditorViewModel to create, reuse and delete a category; the other
 * calls it directly to save, load, damage and delete the draft file. The fixture must open the
 * project connection before a test body runs and close it afterwards, and it does both on the
 * DatabaseManager queue.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "MemoryBlueprintStore.h"
#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintEditorStorage.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "testing/ManualScheduler.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

// A real project database in a temporary folder.
struct BlueprintEditorStorageTest : ::testing::Test {
    test::TempDir dir;
    // Initialised from dir, so it has to stay declared after it. Destruction runs the other way,
    // so the manager goes before the folder.
    std::filesystem::path file = dir / "project.db";
    std::optional<DatabaseManager> manager;

    void SetUp() override {
        manager.emplace(file.string());
        const auto opened = DatabaseManager::queue().sync(
            [&] { return DatabaseManager::openProjectConnectionInternal(file.string(), DatabaseManager::OpenMode::create); });
        ASSERT_TRUE(opened) << opened.error().message();
    }
    void TearDown() override {
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file.string()); });
    }
};

TEST_F(BlueprintEditorStorageTest, CategoriesResolveAndDeleteAgainstTheAnalysis) {
    auto storage = std::make_shared<BlueprintEditorStorage>(*manager);
    auto lib = std::make_shared<test::MemoryBlueprintLibrary>();
    Blueprint b;
    b.id = "A";
    b.name = "Alpha";
    b.isDefault = true;
    lib->blueprints = {b};
    BlueprintEditorViewModel model(storage, true, std::nullopt, test::memoryStore(lib),
                                   std::make_shared<test::ManualScheduler>());
    model.setToastHook([](const EngineToast&) {});
    model.loadBlueprints();
    const auto before = storage->getCategories().size(); // a new analysis has its starter categories

    const auto created = model.resolveCategory("  Press ", "123456");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->first, "Press");
    // A name differing only in case finds the existing row, whose spelling and colour win over the
    // ones passed in.
    const auto reused = model.resolveCategory("PRESS", "ffffff");
    EXPECT_EQ(*reused, (std::pair<std::string, std::string>{"Press", "123456"}));
    ASSERT_EQ(storage->getCategories().size(), before + 1);

    model.refreshCategoryLists();
    EXPECT_TRUE(model.state().availableMomentCategories.contains("Press"));
    // The lower-case name still matches Press, and the row may go because no blueprint button uses
    // it.
    model.deleteCategoryRowIfUnused("press");
    EXPECT_EQ(storage->getCategories().size(), before);
    EXPECT_FALSE(model.state().categoryColors.contains("Press"));
}

TEST_F(BlueprintEditorStorageTest, DraftFileLivesBesideTheDatabase) {
    BlueprintEditorStorage storage(*manager);
    EXPECT_FALSE(storage.loadDraftBlueprint());
    Blueprint draft;
    draft.id = "D";
    draft.name = "Draft";
    storage.saveDraftBlueprint(draft);
    EXPECT_EQ(storage.draftPath(), dir / "blueprint_draft.json");
    EXPECT_EQ(storage.loadDraftBlueprint()->name, "Draft");
    // The temporary stream truncates the file and closes it at the end of this statement, so the
    // load below reads the damaged text.
    std::ofstream(storage.draftPath()) << "not a blueprint";
    EXPECT_FALSE(storage.loadDraftBlueprint());
    storage.deleteDraftBlueprint();
    EXPECT_FALSE(std::filesystem::exists(storage.draftPath()));
    storage.deleteDraftBlueprint(); // a missing file is fine
}

} // namespace
} // namespace vantorel
