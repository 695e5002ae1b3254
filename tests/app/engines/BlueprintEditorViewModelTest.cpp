#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <set>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>

#include "MemoryBlueprintStore.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "engines/blueprints/BlueprintFile.h"
#include "engines/blueprints/ButtonEditorForms.h"
#include "services/Tips.h"
#include "testing/ManualScheduler.h"
#include "testing/TempDir.h"
#include "testing/TopLevelWindows.h"
#include "ui/Alerts.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Key = BlueprintEditorViewModel::Key;
using Status = BlueprintEditorViewModel::SaveStatus::Kind;

// The analysis database as the editor sees it, in memory.
struct MemoryEditorDatabase : BlueprintEditorDatabase {
    // Public so that tests can seed rows before open() and inspect them afterwards without going
    // through the model.
    std::vector<MomentCategory> categories;
    std::map<std::string, std::vector<Moment>> moments;
    std::optional<Blueprint> draft;
    // The two switches make a call report failure before it touches the list, so a refused create
    // or delete leaves categories as they were.
    bool failCreate = false;
    bool failDelete = false;

    std::vector<MomentCategory> getCategories() override { return categories; }
    // The id is derived from the name, so Press becomes cat-Press. Duplicate names are not looked
    // for here; finding an existing category is left to the caller.
    std::expected<MomentCategory, DatabaseError> createCategory(const std::string& name,
                                                                const std::string& color) override {
        if (failCreate) return std::unexpected(DatabaseError::executionFailed("insert refused"));
        MomentCategory c{"cat-" + name, name, color, static_cast<int64_t>(categories.size() + 1), Date(), {}};
        categories.push_back(c);
        return c;
    }
    // Reports success even when no row has the id, as only failDelete makes it return false.
    bool deleteCategory(const std::string& id) override {
        if (failDelete) return false;
        std::erase_if(categories, [&](const MomentCategory& c) { return c.id == id; });
        return true;
    }
    // An unknown game id gives an empty list, because the map's operator[] inserts an empty entry
    // for it.
    std::vector<Moment> getMoments(const std::string& gameId) override { return moments[gameId]; }
    void saveDraftBlueprint(const Blueprint& b) override { draft = b; }
    std::optional<Blueprint> loadDraftBlueprint() override { return draft; }
    void deleteDraftBlueprint() override { draft.reset(); }
};

// Without x and y the button is in the blueprint but not on the canvas. The id doubles as the
// name, and the size is left unset, so canvas tests rely on the 130 by 40 fallback unless they set
// one.
MomentButton moment(std::string id, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt) {
    MomentButton b;
    b.id = id;
    b.name = id;
    b.category = "Offense";
    b.color = "ffffff";
    b.x = x;
    b.y = y;
    return b;
}

// The layer counterpart of moment(): the id doubles as layerType, which is the text that becomes a
// moment's name when a layer is converted.
LayerButton layer(std::string id, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt) {
    LayerButton b;
    b.id = id;
    b.layerType = id;
    b.category = "Result";
    b.color = "ffffff";
    b.x = x;
    b.y = y;
    return b;
}

Blueprint blueprint(std::string id, std::string name, bool isDefault = false) {
    Blueprint b;
    b.id = std::move(id);
    b.name = std::move(name);
    b.isDefault = isDefault;
    return b;
}

// The shared pointers are handed to the model in open() and kept here too, which lets a test act
// as another window or inspect what was saved.
struct EditorTest : ::testing::Test {
    std::shared_ptr<MemoryEditorDatabase> db = std::make_shared<MemoryEditorDatabase>();
    std::shared_ptr<test::MemoryBlueprintLibrary> lib = std::make_shared<test::MemoryBlueprintLibrary>();
    // Lets a test step through the save status timers with advance() instead of waiting.
    std::shared_ptr<test::ManualScheduler> clock = std::make_shared<test::ManualScheduler>();
    std::vector<EngineToast> toasts;
    std::unique_ptr<BlueprintEditorViewModel> model;

    // Builds a fresh model over the same library and database, so a second call acts like
    // reopening the editor. The toast hook is set before loading so that messages raised while
    // loading are collected too; earlier toasts are not cleared.
    void open(bool holdsAnalysis = true) {
        model = std::make_unique<BlueprintEditorViewModel>(db, holdsAnalysis, std::nullopt, test::memoryStore(lib), clock);
        model->setToastHook([this](const EngineToast& t) { toasts.push_back(t); });
        model->loadBlueprints();
        model->refreshCategoryLists();
    }
    // Changes the blueprint on screen and nothing else. A test that wants an undo step calls
    // pushUndoSnapshot() first, and one that wants the change in the library saves it afterwards.
    void editBlueprint(const std::function<void(Blueprint&)>& change) {
        model->edit([&](auto& s) { change(s.currentBlueprint); });
    }
    // Hands out a reference to the model's live state, so a reference taken through it sees later
    // edits. Use stored() for a copy that stays put.
    const auto& state() const { return model->state(); }
    // Returns a copy from the library, or a default Blueprint when the id is not there, so a
    // missing blueprint does not by itself fail a test.
    Blueprint stored(const std::string& id) const {
        for (const auto& b : lib->blueprints)
            if (b.id == id) return b;
        return {};
    }
};

using BlueprintEditorViewModelTest = EditorTest;

TEST_F(BlueprintEditorViewModelTest, UndoKeepsThirtySnapshots) {
    auto b = blueprint("A", "Alpha", true);
    b.moments = {moment("m", 100, 100)};
    lib->blueprints = {b};
    open();
    // Each snapshot holds x as it was before the edit, so the 31 pushes record 100 to 130. The
    // limit of 30 drops the oldest, 100, and leaves 101 to 130, while the screen ends at 131.
    for (int i = 1; i <= 31; ++i) {
        model->pushUndoSnapshot();
        editBlueprint([&](Blueprint& bp) { bp.moments[0].x = 100 + i; });
    }
    EXPECT_EQ(state().undoStack.size(), 30u);
    // Thirty of these calls step back to 101; the other ten find the stack empty and must change
    // nothing.
    for (int i = 0; i < 40; ++i) model->undo();
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 101); // the state before the first edit is gone
    EXPECT_EQ(stored("A").moments[0].x, 101);              // each undo saves
    model->redo();
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 102);
    // A new snapshot starts a new line of history, so the 29 steps that could still be redone are
    // discarded.
    model->pushUndoSnapshot();
    EXPECT_TRUE(state().redoStack.empty());
}

TEST_F(BlueprintEditorViewModelTest, UndoNeverChangesTheDefaultFlagAndAnEmptyStackDoesNotSave) {
    lib->blueprints = {blueprint("A", "Alpha", true), blueprint("B", "Beta")};
    open();
    model->pickBlueprint("B");
    model->pushUndoSnapshot();
    model->setDefaultBlueprint("B");
    EXPECT_TRUE(state().currentBlueprint.isDefault);
    // The snapshot was taken while B was not the default. Undo restores the rest of the blueprint
    // but keeps the present flag, as the default is a choice about the library and not an edit of
    // the canvas.
    model->undo();
    EXPECT_TRUE(state().currentBlueprint.isDefault);
    // The library's read count serves as the sign of a save: it must stay the same when undo has
    // nothing to restore.
    const int reads = lib->reads;
    model->undo();
    EXPECT_EQ(lib->reads, reads);
}

TEST_F(BlueprintEditorViewModelTest, KeysActOnlyWhenTheyApply) {
    auto b = blueprint("A", "Alpha", true);
    b.moments = {moment("placed", 100, 100), moment("waiting")};
    b.layers = {layer("l", 300, 300)};
    lib->blueprints = {b};
    open();
    // The return value tells whether the key was used, so a shortcut with nothing to act on is
    // left for others to handle.
    EXPECT_FALSE(model->handleKey({"C", false, Key::kCommand, {}})); // nothing selected
    // Select all takes placed buttons of both kinds and leaves out the waiting one, which has no
    // position. The letters are matched in either case: here a, below C.
    EXPECT_TRUE(model->handleKey({"a", false, Key::kCommand | Key::kOption, {}}));
    EXPECT_THAT(state().selectedIds, UnorderedElementsAre("placed", "l"));
    EXPECT_TRUE(model->handleKey({"C", false, Key::kCommand, {}}));
    EXPECT_EQ(state().clipboardMoments.size(), 1u);

    model->edit([](auto& s) { s.canvasZoom = 1.6; });
    // On a French keyboard the 0 key types à, so the reset shortcut has to be recognised by key
    // code and not by its text.
    EXPECT_TRUE(model->handleKey({"à", false, Key::kCommand, Key::kZeroKeyCode}));
    EXPECT_EQ(state().canvasZoom, 1.0);

    model->pushUndoSnapshot();
    // While a button editor is open, Command-Z belongs to its text fields. The model must decline
    // the key and leave its own undo stack alone.
    model->edit([](auto& s) { s.editingMoment = moment("x"); });
    EXPECT_FALSE(model->handleKey({"Z", false, Key::kCommand, {}}));
    EXPECT_EQ(state().undoStack.size(), 1u);
    model->edit([](auto& s) { s.editingMoment.reset(); });

    // The empty text with the second field set is the delete key. It takes the button off the
    // canvas by clearing its position; the button itself remains in the blueprint, and the change
    // is saved.
    EXPECT_TRUE(model->handleKey({"", true, 0, {}}));
    EXPECT_FALSE(stored("A").moments[0].x);
    EXPECT_TRUE(state().selectedIds.empty());
    // The first press emptied the selection, so the same key now has no target and is declined.
    EXPECT_FALSE(model->handleKey({"", true, 0, {}}));
}

// The selection handed on is the model's own set, which taking buttons off the canvas empties:
// each path must work on the ids it was given, not on the set it is clearing.
TEST_F(BlueprintEditorViewModelTest, DeleteOnASelectionTakesEverySelectedButtonOffTheCanvas) {
    // The order matters: the checks below refer to the entries by index, with 2 for deleteButtons
    // and 3 for deselect.
    const std::vector<std::function<void(BlueprintEditorViewModel&)>> ways = {
        [](BlueprintEditorViewModel& m) { EXPECT_TRUE(m.handleKey({"", true, 0, {}})); },
        [](BlueprintEditorViewModel& m) { m.removeFromCanvas(m.state().selectedIds); },
        [](BlueprintEditorViewModel& m) { m.deleteButtons(m.state().selectedIds); },
        [](BlueprintEditorViewModel& m) { m.deselect(m.state().selectedIds); },
    };
    for (size_t way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(way);
        auto b = blueprint("A", "Alpha", true);
        std::set<std::string> all;
        // Forty buttons of each kind make the set large enough that changing it while walking
        // through it would be likely to show. With kept, the blueprint has 41 moments.
        for (int i = 0; i < 40; ++i) {
            b.moments.push_back(moment("m" + std::to_string(i), 100 + 60 * i, 100));
            b.layers.push_back(layer("l" + std::to_string(i), 100 + 60 * i, 300));
            all.insert({"m" + std::to_string(i), "l" + std::to_string(i)});
        }
        b.moments.push_back(moment("kept", 100, 500));
        lib->blueprints = {b};
        open();
        model->edit([&](auto& s) {
            s.selectedIds = all;
            // Index 3 is m3, a member of the selection, so each way must also drop the single
            // selected moment along with the ids.
            s.selectedMoment = s.currentBlueprint.moments[3];
        });
        ways[way](*model);
        EXPECT_TRUE(state().selectedIds.empty());
        EXPECT_FALSE(state().selectedMoment.has_value());
        if (way == 3) continue; // deselecting alone leaves the canvas as it is
        const auto& current = state().currentBlueprint;
        // Only kept may still have a position. After deleteButtons it is the sole moment left, so
        // the same check holds for that way too.
        for (const auto& m : current.moments) EXPECT_EQ(m.x.has_value(), m.id == "kept") << m.id;
        for (const auto& l : current.layers) EXPECT_FALSE(l.x.has_value()) << l.id;
        // Deleting removes the 40 selected moments from 41 and leaves 1; taking them off the
        // canvas keeps all 41.
        EXPECT_EQ(stored("A").moments.size(), way == 2 ? 1u : 41u);
        model->undo();
        // A snapshot carries the selection as well as the buttons, so undo brings back both.
        EXPECT_EQ(state().selectedIds, all);
        EXPECT_EQ(stored("A").moments.size(), 41u);
        EXPECT_TRUE(stored("A").moments[0].x.has_value());
    }
}

TEST_F(BlueprintEditorViewModelTest, DuplicateAndPasteKeysCopyPlacedButtonsOnly) {
    auto b = blueprint("A", "Alpha", true);
    b.moments = {moment("placed", 100, 100), moment("waiting"), moment("halfway")};
    b.moments[2].x = 300; // without a y it is not on the canvas either
    lib->blueprints = {b};
    open();
    EXPECT_FALSE(model->handleKey({"V", false, Key::kCommand, {}})); // empty clipboard
    model->edit([](auto& s) { s.selectedIds = {"placed", "waiting", "halfway"}; });
    // Three buttons are selected but only placed has both coordinates, so duplicating adds one
    // copy: 3 + 1 = 4.
    EXPECT_TRUE(model->handleKey({"D", false, Key::kCommand, {}}));
    EXPECT_EQ(stored("A").moments.size(), 4u);
    // Selects the originals again, so that the clipboard holds placed at x 100 and not its
    // duplicate.
    model->edit([](auto& s) { s.selectedIds = {"placed", "halfway"}; });
    EXPECT_TRUE(model->handleKey({"C", false, Key::kCommand, {}}));
    EXPECT_TRUE(model->handleKey({"V", false, Key::kCommand, {}}));
    EXPECT_TRUE(model->handleKey({"V", false, Key::kCommand, {}}));
    // Binding to a member of the returned temporary keeps that whole copy alive for the test. It
    // is the library as it was after the second paste, and the undo below does not alter it.
    const auto& moments = stored("A").moments;
    ASSERT_EQ(moments.size(), 6u);
    EXPECT_EQ(moments[4].x, 130); // each paste is offset from the clipboard, not from the last paste
    EXPECT_EQ(moments[5].x, 130);
    // Each paste is an undo step of its own: undo goes from 6 to 5 and Shift-Command-Z returns to
    // 6. The lower-case z shows that Shift is read from the modifiers and not from the letter's
    // case.
    EXPECT_TRUE(model->handleKey({"Z", false, Key::kCommand, {}}));
    EXPECT_EQ(stored("A").moments.size(), 5u);
    EXPECT_TRUE(model->handleKey({"z", false, Key::kCommand | Key::kShift, {}}));
    EXPECT_EQ(stored("A").moments.size(), 6u);
}

TEST_F(BlueprintEditorViewModelTest, EmptyLibraryGetsAFirstBlueprintFromTheAnalysis) {
    // With an analysis open, the first blueprint is built from its categories, so Press turns up
    // as a moment button.
    db->categories = {{"c1", "Press", "112233", 1, Date(), {}}};
    open();
    ASSERT_EQ(lib->blueprints.size(), 1u);
    EXPECT_EQ(lib->blueprints[0].name, "Default Blueprint");
    EXPECT_EQ(lib->blueprints[0].moments.at(0).name, "Press");
    EXPECT_EQ(state().currentBlueprint.id, lib->blueprints[0].id);

    lib->blueprints.clear();
    // Without an analysis the database's categories are not used, even though Press is still in
    // them, and a basketball set is created instead.
    open(false);
    EXPECT_EQ(lib->blueprints.at(0).name, "Basketball Default");
}

TEST_F(BlueprintEditorViewModelTest, DraftIsShownAndCommittedOnSave) {
    // A waiting draft takes the place of the first blueprint that an empty library would otherwise
    // get, so nothing is written to the library on opening.
    db->draft = blueprint("D", "Draft");
    open();
    EXPECT_TRUE(state().isDraft);
    EXPECT_TRUE(lib->blueprints.empty());
    EXPECT_TRUE(model->hasUnsavedChanges());
    editBlueprint([](Blueprint& b) { b.moments.push_back(moment("m")); });
    // While a draft is on screen, an ordinary save goes to the draft in the database; it enters
    // the library only through saveBlueprint().
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(db->draft->moments.size(), 1u);

    lib->failSave = true;
    model->saveBlueprint();
    EXPECT_TRUE(state().isDraft); // kept for another attempt
    EXPECT_TRUE(db->draft);
    lib->failSave = false;
    // The draft may be deleted only after the library has accepted the blueprint; the failed
    // attempt above shows the other case. On success the blueprint keeps its id D and becomes the
    // picked one.
    model->saveBlueprint();
    EXPECT_FALSE(state().isDraft);
    EXPECT_FALSE(db->draft);
    EXPECT_EQ(stored("D").moments.size(), 1u);
    EXPECT_EQ(state().pickedBlueprintId, "D");
}

TEST_F(BlueprintEditorViewModelTest, RenamingToATakenNameGetsTheNextNumber) {
    lib->blueprints = {blueprint("A", "Alpha", true), blueprint("B", "Beta")};
    open();
    editBlueprint([](Blueprint& b) { b.name = "Beta"; });
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(stored("A").name, "Beta 2");
    // Saving again must not count the blueprint's own stored name as taken, or the number would
    // climb with each save.
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(stored("A").name, "Beta 2");
}

TEST_F(BlueprintEditorViewModelTest, SavesUseTheStoresQuickReadsWhenItHasThem) {
    lib->blueprints = {blueprint("A", "Alpha", true), blueprint("B", "Beta")};
    auto store = test::memoryStore(lib);
    int finds = 0;
    // Counts its calls and answers for a single blueprint without touching lib->reads. The library
    // pointer is captured by copy, so the hook does not depend on the fixture's member.
    store.find = [&, lib = lib](const std::string& id) -> std::optional<Blueprint> {
        ++finds;
        for (const auto& b : lib->blueprints)
            if (b.id == id) return b;
        return std::nullopt;
    };
    // Gives ids together with names, enough to find a clash while telling the blueprint's own name
    // from another's.
    store.names = [lib = lib] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : lib->blueprints) out.emplace_back(b.id, b.name);
        return out;
    };
    model = std::make_unique<BlueprintEditorViewModel>(db, true, std::nullopt, store, clock);
    model->setToastHook([this](const EngineToast& t) { toasts.push_back(t); });
    model->loadBlueprints();
    // Taken after loading, which reads the library itself, so that the comparison below covers the
    // save alone.
    const int reads = lib->reads;
    editBlueprint([](Blueprint& b) { b.name = "Beta"; });
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(stored("A").name, "Beta 2");
    EXPECT_EQ(lib->reads, reads);
    // One lookup is enough for a save, and together with names it replaces reading the whole
    // library.
    EXPECT_EQ(finds, 1);
    lib->blueprints.erase(lib->blueprints.begin()); // deleted elsewhere
    // The lookup now finds nothing for A, so the save must not write it back; the editor moves on
    // to B, the one that remains.
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(state().currentBlueprint.id, "B");
}

TEST_F(BlueprintEditorViewModelTest, SaveStatusClearsOnATimer) {
    lib->blueprints = {blueprint("A", "Alpha", true)};
    open();
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(state().saveStatus.kind, Status::success);
    clock->advance(1.5);
    model->persistCurrentBlueprint(std::nullopt, false);
    // At 1.5 + 0.6 = 2.1 seconds the first save's reset has run, although the second success is
    // only 0.6 seconds old. Resets are not cancelled by a later save.
    clock->advance(0.6); // the first save's reset clears the second's success early
    EXPECT_EQ(state().saveStatus.kind, Status::none);

    clock->advance(2); // let the second save's reset pass
    // The failure is raised only now, as a reset still pending from an earlier success could clear
    // it before its own time.
    lib->failUpdate = true;
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(state().saveStatus.kind, Status::failure);
    // A failure stays on show longer than a success: it is still there after 2.9 seconds and gone
    // at 3.1.
    clock->advance(2.9);
    EXPECT_EQ(state().saveStatus.kind, Status::failure);
    clock->advance(0.2);
    EXPECT_EQ(state().saveStatus.kind, Status::none);
}

TEST_F(BlueprintEditorViewModelTest, SavingAButtonLoopIsRefused) {
    lib->blueprints = {blueprint("A", "Alpha", true)};
    open();
    editBlueprint([](Blueprint& b) {
        auto x = moment("x");
        // The shortest loop there is: a button started by its own start.
        x.activationTrigger = MomentEventTrigger::onMomentStart("x");
        b.moments = {x};
    });
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(state().saveStatus.kind, Status::failure);
    // The refusal comes before the library is written, so the stored blueprint still has no
    // moments.
    EXPECT_TRUE(stored("A").moments.empty());
    EXPECT_EQ(state().currentBlueprint.moments.size(), 1u); // the edit stays on screen to be fixed
}

TEST_F(BlueprintEditorViewModelTest, BlueprintDeletedElsewhereWarnsAndShowsTheRemainingLibrary) {
    lib->blueprints = {blueprint("A", "Alpha", true), blueprint("B", "Beta")};
    open();
    model->pickBlueprint("B");
    editBlueprint([](Blueprint& b) { b.moments = {moment("mine", 100, 100)}; });
    lib->blueprints.pop_back(); // B deleted in another window
    // The save finds that B no longer exists. This counts as neither success nor failure: the
    // status stays clear, a warning is shown, the edit is given up and A takes its place on
    // screen.
    model->persistCurrentBlueprint(std::nullopt, false);

    EXPECT_EQ(state().saveStatus.kind, Status::none);
    EXPECT_EQ(state().currentBlueprint.id, "A");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].severity, DiagnosticSeverity::warning);
    EXPECT_EQ(lib->blueprints.size(), 1u); // nothing saved in B's place
}

TEST_F(BlueprintEditorViewModelTest, ReappearingMergesChangesMadeElsewhere) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m", 100, 100)};
    lib->blueprints = {a};
    open();
    editBlueprint([](Blueprint& b) { b.moments[0].x = 700; });
    // The other window changes the colour of the very moment whose x was edited here. Taking
    // either side's button whole would lose a change, so the merge has to work field by field.
    lib->blueprints[0].moments[0].color = "000000";
    lib->blueprints[0].name = "Renamed";
    model->refreshFromLibrary();
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 700);
    EXPECT_EQ(state().currentBlueprint.moments[0].color, "000000");
    EXPECT_EQ(state().currentBlueprint.name, "Renamed");
}

TEST_F(BlueprintEditorViewModelTest, DeleteCreateAndPick) {
    // The name new blueprints start from is already taken, which is why the first one created is
    // numbered 2 and the next 3.
    lib->blueprints = {blueprint("A", "New Blueprint", true)};
    open();
    model->deleteCurrentBlueprint(); // the last one stays
    EXPECT_EQ(lib->blueprints.size(), 1u);
    model->createNewBlueprint();
    EXPECT_EQ(state().currentBlueprint.name, "New Blueprint 2");
    EXPECT_EQ(state().pickedBlueprintId, state().currentBlueprint.id);
    model->createNewBlueprint();
    EXPECT_EQ(state().currentBlueprint.name, "New Blueprint 3");
    // Names the blueprint the analysis uses. Deleting the one on screen then falls back to A.
    model->edit([](auto& s) { s.analysisBlueprintId = "A"; });
    model->deleteCurrentBlueprint();
    EXPECT_EQ(state().currentBlueprint.id, "A");
    model->pickBlueprint("A");
    // Picking the blueprint that analysisBlueprintId already names clears the pick instead of
    // recording A as a separate choice.
    EXPECT_FALSE(state().pickedBlueprintId);

    lib->failSave = true;
    model->createNewBlueprint();
    // Stops the test here if no toast came, as back() must not be called on an empty vector.
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().key, "Failed to save blueprint");
}

TEST_F(BlueprintEditorViewModelTest, ImportAndExportTellTheUser) {
    test::TempDir dir;
    lib->blueprints = {blueprint("A", "Alpha", true)};
    open();
    const auto file = dir / "Alpha.vantorel-blueprint";
    EXPECT_TRUE(model->exportBlueprint(file));
    // The key is compared as text, curly quotes and placeholder included, so rewording the message
    // means changing this too.
    EXPECT_EQ(toasts.back().key, "Exported “%@”");
    EXPECT_TRUE(model->importBlueprint(file));
    // The original is still in the library, so the copy gets a suffix. Comparing the whole toast
    // also checks that its argument is the new name and not the one in the file.
    EXPECT_EQ(toasts.back(), (EngineToast{"Imported “%@”", {"Alpha (Imported)"}, DiagnosticSeverity::success}));
    EXPECT_EQ(state().currentBlueprint.name, "Alpha (Imported)");
    EXPECT_EQ(state().pickedBlueprintId, state().currentBlueprint.id);
    EXPECT_EQ(state().availableBlueprints.size(), 2u);

    // Well-formed JSON that is not a blueprint. It must be turned down with a message and leave
    // the library's two blueprints alone.
    std::ofstream(dir / "bad.json") << "[]";
    EXPECT_FALSE(model->importBlueprint(dir / "bad.json"));
    EXPECT_EQ(toasts.back().key, "Not a valid blueprint file");
    EXPECT_EQ(state().availableBlueprints.size(), 2u);

    auto crowded = blueprint("C", "Crowded");
    // One button over the limit. The toast's first argument is this count, 2001, and its third the
    // limit, 2000, so changing kMaxImportedButtons means changing the expected text.
    crowded.moments.resize(BlueprintFile::kMaxImportedButtons + 1, moment("m"));
    ASSERT_TRUE(BlueprintFile::write(crowded, dir / "crowded.json"));
    EXPECT_FALSE(model->importBlueprint(dir / "crowded.json"));
    EXPECT_EQ(toasts.back(), (EngineToast{"blueprint.tooLarge", {"2001", "0", "2000", "20000"}, DiagnosticSeverity::error}));
    EXPECT_EQ(state().availableBlueprints.size(), 2u);
    // The folder does not exist, so the file cannot be created and the export has to report an
    // error.
    EXPECT_FALSE(model->exportBlueprint(dir / "missing" / "x.vantorel-blueprint"));
    EXPECT_EQ(toasts.back().severity, DiagnosticSeverity::error);
}

TEST_F(BlueprintEditorViewModelTest, TheExportPanelProposesTheNameAsAFileOfItsFolder) {
    // A slash cannot be part of a file name and would be read as a folder, so the proposed name
    // replaces it with a hyphen.
    lib->blueprints = {blueprint("A", "Offense / Defense", true)};
    open();
    model->presentExportPanel();
    QFileDialog* panel = nullptr;
    // Presenting the panel returns at once, so the dialog is found among the open windows instead
    // of being passed back.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(window)) panel = dialog;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Export Blueprint");
    ASSERT_EQ(panel->selectedFiles().size(), 1);
    EXPECT_EQ(panel->selectedFiles().front(),
              QDir(FilePanels::proposedFolder()).filePath("Offense - Defense.vantorel-blueprint"));
    // Dismisses the panel without exporting and removes the windows, so that a later test does not
    // come across them.
    panel->reject();
    test::deleteTopLevelWindows();
}

TEST_F(BlueprintEditorViewModelTest, SidebarGroupsListUnplacedButtonsAndLayerPlaceholders) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("waiting"), moment("placed", 100, 100)};
    a.layers = {layer("Made")};
    lib->blueprints = {a};
    Moment m;
    // The game uses two layer types. Made has a layer button in the blueprint and Steal has none,
    // so Steal alone needs a placeholder.
    m.layers = {Layer{"l1", "m", "Made", {}, {}, Date()}, Layer{"l2", "m", "Steal", {}, {}, Date()}};
    db->moments["g"] = {m};
    db->categories = {{"c", "Empty", "123456", 1, Date(), {}}};
    open();
    // open() has already filled the lists before the model could ask for the current game. The
    // lists are refreshed after this call so that the moments of g are taken in.
    model->setNavigation({{}, [] { return std::optional<std::string>("g"); }});
    model->refreshCategoryLists();

    const auto groups = model->momentButtonGroups();
    // Only waiting is listed, as a placed button is already on the canvas. The category Empty
    // appears with no buttons because the database has a row for it.
    EXPECT_EQ(groups.at("Offense").size(), 1u);
    EXPECT_TRUE(groups.at("Empty").empty());
    const auto layers = model->layerButtonGroups();
    ASSERT_EQ(layers.at("Ungrouped").size(), 1u);
    EXPECT_EQ(layers.at("Ungrouped")[0].id, "placeholder-layer-Steal");

    // A placeholder is not a button of the blueprint. Dropping it creates a real layer button of
    // that type with the grey 666666, after which Steal needs no placeholder and the group
    // disappears.
    model->edit([](auto& s) { s.draggedLayerId = "placeholder-layer-Steal"; });
    EXPECT_TRUE(model->placeDroppedButton(true));
    EXPECT_EQ(state().currentBlueprint.layers.back().layerType, "Steal");
    EXPECT_EQ(state().currentBlueprint.layers.back().color, "666666");
    EXPECT_FALSE(model->layerButtonGroups().contains("Ungrouped"));
}

TEST_F(BlueprintEditorViewModelTest, CategoryNamesMatchAccentedLettersInAnyCase) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m1")};
    a.moments[0].category = "Défense";
    lib->blueprints = {a};
    db->categories = {{"c1", "Défense", "5adc8c", 1, Date(), {}}, {"c2", "ÉQUIPE", "111111", 2, Date(), {}}};
    open();

    // The new name equals ÉQUIPE once case is ignored, accented É included. A comparison that
    // folds only unaccented letters would miss the clash and let the rename through.
    model->edit([](auto& s) {
        s.renamingCategory = "Défense";
        s.renamingCategoryText = "équipe";
    });
    model->commitCategoryRename();
    EXPECT_EQ(state().currentBlueprint.moments[0].category, "Défense");
    EXPECT_EQ(model->resolveCategory("équipe", "ffffff"), (std::pair<std::string, std::string>{"ÉQUIPE", "111111"}));
    // The moment's category is Défense, so the upper-case spelling must count as in use.
    EXPECT_FALSE(model->isCategoryUnused("DÉFENSE"));
}

TEST_F(BlueprintEditorViewModelTest, CategoryEdits) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m1"), moment("m2")};
    lib->blueprints = {a, blueprint("B", "Beta")};
    db->categories = {{"c1", "Offense", "5adc8c", 1, Date(), {}}, {"c2", "OFFENSE2", "111111", 2, Date(), {}}};
    open();

    // Trimmed and compared without case, the new name is the existing OFFENSE2, so the rename is
    // refused.
    model->edit([](auto& s) {
        s.renamingCategory = "Offense";
        s.renamingCategoryText = " offense2 ";
    });
    model->commitCategoryRename();
    EXPECT_EQ(state().currentBlueprint.moments[0].category, "Offense"); // clashes with OFFENSE2
    // Here the name clashes with nothing but itself, so a change of case alone is allowed.
    model->edit([](auto& s) {
        s.renamingCategory = "Offense";
        s.renamingCategoryText = "offense";
    });
    model->commitCategoryRename();
    EXPECT_EQ(stored("A").moments[0].category, "offense");

    // Both buttons move to Uncategorized. Blueprint B has no buttons, so the category's database
    // row can go and only OFFENSE2 is left.
    model->deleteMomentCategory("offense");
    EXPECT_EQ(stored("A").moments[1].category, "Uncategorized");
    EXPECT_EQ(db->categories.size(), 1u); // no blueprint uses it any more
    model->undo();
    EXPECT_EQ(stored("A").moments[1].category, "offense");

    EXPECT_EQ(model->resolveCategory("  offense2 ", "ffffff"), (std::pair<std::string, std::string>{"OFFENSE2", "111111"}));
    EXPECT_EQ(model->resolveCategory("Fresh", "222222"), (std::pair<std::string, std::string>{"Fresh", "222222"}));
    // From here a new category cannot be stored. The caller gets no value, and the toast names the
    // reason.
    db->failCreate = true;
    EXPECT_FALSE(model->resolveCategory("Refused", "222222"));
    EXPECT_EQ(toasts.back().key, "Couldn't create the category “%@”.");
    EXPECT_FALSE(model->resolveCategory("   ", "222222"));

    // A copy, so setting the exclusion does not change the blueprint on screen. Only what
    // mirrorExclusions() does to the partner m2 is visible there.
    auto saved = state().currentBlueprint.moments[0];
    saved.mutualExclusiveWith = std::vector<std::string>{"m2"};
    model->mirrorExclusions(saved);
    // The second call must add nothing: m2 lists m1 once however often m1 is saved.
    model->mirrorExclusions(saved);
    EXPECT_THAT(*state().currentBlueprint.moments[1].mutualExclusiveWith, ElementsAre("m1"));
}

TEST_F(BlueprintEditorViewModelTest, PasteLinksCopiesToEachOtherAndDropsOutsideLinks) {
    auto a = blueprint("A", "Alpha", true);
    auto x = moment("x", 100, 100);
    auto y = moment("y", 300, 100);
    x.hotkey = "Q";
    // One link leads to a button that is pasted as well and the other to one that is not, so only
    // the first can be carried over to a copy.
    x.activationLinks = std::vector<std::string>{"y", "outside"};
    a.moments = {x, y, moment("outside", 500, 100)};
    lib->blueprints = {a};
    open();
    model->pasteButtons({x, y}, {});
    const auto& moments = state().currentBlueprint.moments;
    ASSERT_EQ(moments.size(), 5u);
    // The copies follow the three originals, x at index 3 and y at index 4, each moved by 30 in
    // both directions: 100 + 30 = 130.
    EXPECT_EQ(moments[3].x, 130);
    EXPECT_EQ(moments[3].y, 130);
    // The original keeps Q, and two buttons may not share a hotkey.
    EXPECT_FALSE(moments[3].hotkey);
    EXPECT_THAT(*moments[3].activationLinks, ElementsAre(moments[4].id));
    EXPECT_THAT(state().selectedIds, UnorderedElementsAre(moments[3].id, moments[4].id));
    EXPECT_EQ(stored("A").moments.size(), 5u);
}

TEST_F(BlueprintEditorViewModelTest, DropsPlaceAtTheDropPointOrTheFirstFreeRingSpot) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("w1"), moment("w2")};
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) {
        // Drop points are in view coordinates and are divided by the zoom, so (400, 300) lands at
        // (200, 150).
        s.canvasZoom = 2;
        s.draggedMomentId = "w1";
    });
    EXPECT_TRUE(model->dropOnCanvas({400, 300}, true));
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 200);
    EXPECT_EQ(state().currentBlueprint.moments[0].y, 150);

    model->edit([](auto& s) { s.draggedMomentId = "w2"; });
    EXPECT_TRUE(model->placeDroppedButton(true));
    // On the first ring, 0° and 45° still touch w1 once grown by the spacing; 90° only meets its edge.
    const auto& placed = state().currentBlueprint.moments[1];
    EXPECT_FALSE(model->overlapsPlacedButton({*placed.x, *placed.y}, {120, 40}, std::string("w2")));
    // Measured from (200, 150) with a radius of 50, 0° would be (250, 150) and 45° about (235,
    // 185), both too near w1. At 90° the spot is (200, 200).
    EXPECT_NEAR(*placed.y, 150 + 50, 1e-9); // 90°, first ring
    EXPECT_NEAR(*placed.x, 200, 1e-9);

    // A drop whose button no longer exists reports false and still ends the drag, so no stale id
    // is left behind.
    model->edit([](auto& s) { s.draggedMomentId = "gone"; });
    EXPECT_FALSE(model->placeDroppedButton(true));
    EXPECT_FALSE(state().draggedMomentId);

    model->edit([](auto& s) { s.draggedMomentId = "w1"; }); // now placed: the drop moves it and saves
    EXPECT_TRUE(model->dropOnCanvas({1000, 1000}, true));
    // The zoom is still 2, so 1000 becomes 500.
    EXPECT_EQ(stored("A").moments[0].x, 500);
}

TEST_F(BlueprintEditorViewModelTest, LayerDroppedOnAMomentRowBecomesAMomentAndUndoRestoresIt) {
    auto a = blueprint("A", "Alpha", true);
    auto l = layer("L", 100, 100);
    l.hotkey = "K";
    l.width = 200;
    a.layers = {l};
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) { s.draggedLayerId = "L"; });
    EXPECT_TRUE(model->dropOnMomentCategory("Defense"));
    // A reference into the live blueprint, to be read only before the undo below replaces its
    // buttons.
    const auto& m = state().currentBlueprint.moments.at(0);
    EXPECT_EQ(m.id, "L");
    EXPECT_EQ(m.name, "L");
    EXPECT_EQ(m.hotkey, "K");
    // The converted button keeps id, hotkey and width, takes its name from layerType and becomes
    // event based. It loses its position because it was dropped on a sidebar row.
    EXPECT_EQ(m.durationType, MomentDurationType::eventBased);
    EXPECT_FALSE(m.x);
    EXPECT_EQ(m.width, 200);
    EXPECT_TRUE(state().expandedCategories.contains("Defense"));
    model->undo();
    EXPECT_EQ(state().currentBlueprint.layers.size(), 1u);
    EXPECT_TRUE(state().currentBlueprint.moments.empty());
}

TEST_F(BlueprintEditorViewModelTest, MovingPartOfTheSelectionMovesItAll) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("a", 100, 100), moment("b", 300, 100), moment("c", 500, 100)};
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) { s.selectedIds = {"a", "b", "c"}; });
    // The new position of a gives an offset of (10, 30), which is applied to the whole selection:
    // c goes from (500, 100) to (510, 130).
    model->moveButton("a", {110, 130});
    EXPECT_EQ(state().currentBlueprint.moments[2].x, 510);
    EXPECT_EQ(state().currentBlueprint.moments[2].y, 130);
    EXPECT_THAT(model->actionTargetIds("b"), UnorderedElementsAre("a", "b", "c"));
    // A button outside the selection is acted on alone; the selected a is not drawn in.
    model->edit([](auto& s) { s.selectedIds = {"a"}; });
    EXPECT_THAT(model->actionTargetIds("b"), ElementsAre("b"));
}

TEST_F(BlueprintEditorViewModelTest, UnsavedChangesLookAtNamesAndIdsOnly) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("a", 100, 100)};
    lib->blueprints = {a};
    open();
    const auto signature = model->linkLayoutSignature();
    // Colour counts neither as an unsaved change nor as part of the link layout. The move below
    // changes the signature, since links are drawn between positions, but still not the unsaved
    // flag.
    editBlueprint([](Blueprint& b) { b.moments[0].color = "000000"; });
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_EQ(model->linkLayoutSignature(), signature);
    editBlueprint([](Blueprint& b) { b.moments[0].x = 120; });
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_NE(model->linkLayoutSignature(), signature);
    editBlueprint([](Blueprint& b) { b.name = "Other"; });
    EXPECT_TRUE(model->hasUnsavedChanges());
    // Four steps from 1.0 are enough to run into the upper limit of 2.0, and the focus is the
    // point given.
    model->zoomIn({10, 10});
    model->zoomIn({10, 10});
    model->zoomIn({10, 10});
    model->zoomIn({10, 10});
    EXPECT_EQ(state().canvasZoom, 2.0);
    EXPECT_EQ(state().zoomFocusPoint, (CanvasPoint{10, 10}));
}

// ---- Canvas gestures ----

TEST_F(BlueprintEditorViewModelTest, SnappingAtTheEndOfADragRoundsHalvesAwayFromZero) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("a", 100, 100), moment("b", 400, 400)};
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) { s.snapToGrid = true; });
    struct Case {
        CanvasPoint release;
        CanvasPoint landed;
    };
    // The grid is 50 points. 174 / 50 = 3.48 goes to 150 and 175 / 50 = 3.5 to 200. The value 125
    // / 50 = 2.5 is the telling one: it must give 150, where rounding halves to even would give
    // 100.
    for (const auto& c : {Case{{174, 126}, {150, 150}}, Case{{175, 125}, {200, 150}}, Case{{124, 100}, {100, 100}}}) {
        // Puts the button back at (100, 100), so that the drag offset below is simply the release
        // point minus 100.
        editBlueprint([](Blueprint& b) { b.moments[0].x = 100, b.moments[0].y = 100; });
        model->dragButton("a", true, {c.release.x - 100, c.release.y - 100});
        EXPECT_EQ(state().currentBlueprint.moments[0].x, c.release.x) << "no snapping while the drag moves";
        model->endButtonDrag();
        EXPECT_EQ(state().currentBlueprint.moments[0].x, c.landed.x);
        EXPECT_EQ(state().currentBlueprint.moments[0].y, c.landed.y);
        EXPECT_FALSE(state().draggedMomentId);
        EXPECT_TRUE(state().dragStartPositions.empty());
    }
    // The last case lands at 100 and that is what the library holds.
    EXPECT_EQ(stored("A").moments[0].x, 100); // each drag end saves
}

TEST_F(BlueprintEditorViewModelTest, AButtonReleasedPastTheEdgeStaysInsideTheMargins) {
    auto a = blueprint("A", "Alpha", true);
    MomentButton sized = moment("a", 500, 300);
    sized.width = 120;
    sized.height = 40;
    a.moments = {sized, moment("b", 900, 900)};
    lib->blueprints = {a};
    open();
    // Half the width is 60, so the centre may lie between 20 + 60 = 80 and 1980 - 60 = 1920
    // across. With snapping on, 2010 first becomes 2000 and is then brought back to 1920. That is
    // no multiple of 50, which shows the margins are applied last.
    struct Case {
        bool snap;
        CanvasPoint release;
        CanvasPoint landed;
    } cases[] = {
        {false, {700, 350}, {700, 350}},    // inside: exactly where it was let go
        {false, {-300, 50}, {80, 50}},      // left edge at the 20-point margin
        {false, {2100, 1600}, {1920, 1456}}, // right edge at 1980; bottom at 1480 for the 44-point row
        {true, {2010, 1490}, {1920, 1456}}, // snapped first, then kept on the canvas
        {true, {174, 126}, {150, 150}},
    };
    for (const auto& c : cases) {
        model->edit([&](auto& s) { s.snapToGrid = c.snap; });
        editBlueprint([](Blueprint& b) { b.moments[0].x = 500, b.moments[0].y = 300; });
        model->dragButton("a", true, {c.release.x - 500, c.release.y - 300});
        model->endButtonDrag();
        EXPECT_EQ(state().currentBlueprint.moments[0].x, c.landed.x) << c.release.x;
        EXPECT_EQ(state().currentBlueprint.moments[0].y, c.landed.y) << c.release.y;
        EXPECT_EQ(state().currentBlueprint.moments[1].x, 900) << "buttons not dragged stay";
        EXPECT_EQ(stored("A").moments[0].y, c.landed.y) << "each drag end saves where it landed";
    }
}

TEST_F(BlueprintEditorViewModelTest, DraggingMovesTheSelectionByThePointerOverTheZoom) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("a", 100, 100), moment("b", 300, 100), moment("c", 500, 100), moment("d", 700, 100)};
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) {
        s.selectedIds = {"a", "b", "c"};
        s.canvasZoom = 2;
    });
    // The pointer's 100 points are divided by the zoom of 2, so the three selected buttons move by
    // 50 while d, outside the selection, stays at 700.
    model->dragButton("b", true, {100, 0});
    EXPECT_THAT(state().currentBlueprint.moments, ::testing::Each(::testing::Field(&MomentButton::y, 100)));
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 150);
    EXPECT_EQ(state().currentBlueprint.moments[2].x, 550);
    EXPECT_EQ(state().currentBlueprint.moments[3].x, 700);
    model->endButtonDrag();
    // The undo also has to restore a, although b was the button being held.
    model->undo();
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 100) << "one undo step per drag";
    // An unselected button drags alone and becomes the selection.
    model->dragButton("d", true, {-200, 0});
    EXPECT_THAT(state().selectedIds, ElementsAre("d"));
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 100);
}

TEST_F(BlueprintEditorViewModelTest, ClickAndRectangleSelection) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("a", 100, 100), moment("b", 300, 100), moment("off")};
    a.layers = {layer("l", 300, 300)};
    lib->blueprints = {a};
    open();
    model->selectButton("a", false);
    // The second argument adds to the selection instead of replacing it, so moments and layers can
    // be selected together.
    model->selectButton("l", true);
    EXPECT_THAT(state().selectedIds, UnorderedElementsAre("a", "l"));
    EXPECT_EQ(state().selectedLayer->id, "l");
    model->selectButton("a", false); // a member of the selection keeps it, for a following drag
    EXPECT_EQ(state().selectedIds.size(), 2u);
    EXPECT_EQ(state().selectedMoment->id, "a");
    EXPECT_FALSE(state().selectedLayer);
    // Adding a button that is already selected takes it out again, which leaves l.
    model->selectButton("a", true);
    EXPECT_THAT(state().selectedIds, ElementsAre("l"));

    // A rectangle touching b partly, with and without Shift; the first retires the arrange hint.
    QSettings tips;
    // Settings outlast a test run, so a hint retired by an earlier run has to be made eligible
    // again before the check.
    tips.remove(QStringLiteral("tips/BlueprintArrangeTip"));
    ASSERT_TRUE(Tips::isEligible(Tip::blueprintArrange, tips, 0));
    // Button b covers 235 to 365 across and 80 to 120 down. The rectangle reaches only its corner,
    // 235 to 240 by 80 to 90, and that is enough to select it.
    model->updateMarquee({200, 60}, {240, 90});
    ASSERT_TRUE(state().selectionRect);
    model->endMarquee(true);
    EXPECT_FALSE(Tips::isEligible(Tip::blueprintArrange, tips, 0));
    EXPECT_THAT(state().selectedIds, UnorderedElementsAre("b", "l"));
    model->updateMarquee({200, 60}, {240, 90});
    // Without Shift the hits replace the selection, so l is dropped.
    model->endMarquee(false);
    EXPECT_THAT(state().selectedIds, ElementsAre("b"));
    model->updateMarquee({800, 800}, {900, 900});
    model->endMarquee(true);
    EXPECT_THAT(state().selectedIds, ElementsAre("b")) << "nothing hit, Shift held: unchanged";
    model->updateMarquee({800, 800}, {900, 900});
    model->endMarquee(false);
    EXPECT_TRUE(state().selectedIds.empty());
    EXPECT_FALSE(state().selectionRect);
    EXPECT_FALSE(state().selectionStart);

    // Starting 12 points beside the single selected button belongs to the button.
    model->selectButton("b", false);
    // The right edge of b is at 300 + 65 = 365, and the start is 11 points beyond it, still within
    // the button's 12. No rectangle may begin there, and ending the gesture must leave the
    // selection alone.
    model->updateMarquee({300 + 65 + 11, 100}, {500, 200});
    EXPECT_FALSE(state().selectionRect);
    model->endMarquee(false);
    EXPECT_THAT(state().selectedIds, ElementsAre("b"));

    model->tapCanvas({900, 900});
    EXPECT_TRUE(state().selectedIds.empty());
    EXPECT_FALSE(state().selectedMoment);
}

TEST_F(BlueprintEditorViewModelTest, TheGroupBoxFramesPlacedSelectedButtonsOnly) {
    Blueprint b = blueprint("A", "Alpha");
    b.moments = {moment("a", 100, 100), moment("off")};
    b.layers = {layer("l", 300, 200)};
    b.layers[0].width = 90;
    b.layers[0].height = std::nullopt; // either missing counts 130 × 40
    // A single selected button gets no group box, so the result is an empty rectangle.
    EXPECT_EQ(BlueprintCanvasRules::groupSelectionBounds(b, {"a"}), CanvasRect{});
    // Two ids are selected but only a is placed. It spans 35 to 165 by 80 to 120, and a border of
    // 10 on each side gives (25, 70) with size 150 by 60.
    EXPECT_EQ(BlueprintCanvasRules::groupSelectionBounds(b, {"a", "off"}), (CanvasRect{25, 70, 150, 60}));
    EXPECT_EQ(BlueprintCanvasRules::groupSelectionBounds(b, {"off", "nothing"}), CanvasRect{});
    // The layer has a width but no height, so it counts as 130 wide, from 235 to 365. The union,
    // 35 to 365 by 80 to 220, grows by 10 on each side to 350 by 160. Using its own 90 would give
    // a width of 330.
    EXPECT_EQ(BlueprintCanvasRules::groupSelectionBounds(b, {"a", "l"}), (CanvasRect{25, 70, 350, 160}));
    // The point lies between the two buttons and on neither; the group box makes it a hit, and
    // with a alone it is none.
    EXPECT_TRUE(BlueprintCanvasRules::hitsButtonOrGroup(b, {"a", "l"}, {200, 150}));
    EXPECT_FALSE(BlueprintCanvasRules::hitsButtonOrGroup(b, {"a"}, {200, 150}));
}

TEST_F(BlueprintEditorViewModelTest, ZoomStaysWithinHalfAndDouble) {
    lib->blueprints = {blueprint("A", "Alpha", true)};
    open();
    model->edit([](auto& s) { s.isZoomToolActive = true; });
    for (int i = 0; i < 5; ++i) model->tapCanvas({500, 500});
    EXPECT_EQ(state().canvasZoom, 2.0);
    // The pinch start has to follow a zoom made by other means, or the next pinch would jump back
    // to an old value.
    EXPECT_EQ(state().pinchStartZoom, 2.0);
    model->resetZoom();
    model->edit([](auto& s) { s.isZoomToolActive = true; });
    model->tapCanvas({500, 500});
    EXPECT_DOUBLE_EQ(state().canvasZoom, 1.3);
    model->resetZoom();
    for (int i = 0; i < 8; ++i) model->stepZoomOut();
    EXPECT_DOUBLE_EQ(state().canvasZoom, 0.5);
    model->updatePinch(3.0); // from the zoom at rest, 0.5 × 3
    EXPECT_DOUBLE_EQ(state().canvasZoom, 1.5);
    // The factor applies to the zoom at the start of the pinch, not to the last result: 0.5 × 10 =
    // 5 is held at 2.0, and 0.5 × 0.01 is held at 0.5.
    model->updatePinch(10.0);
    EXPECT_DOUBLE_EQ(state().canvasZoom, 2.0);
    model->updatePinch(0.01);
    EXPECT_DOUBLE_EQ(state().canvasZoom, 0.5);
    model->updatePinch(2.0);
    // The last update gave 0.5 × 2 = 1.0; ending the pinch makes that the starting zoom of the
    // next one.
    model->endPinch();
    EXPECT_DOUBLE_EQ(state().pinchStartZoom, 1.0);
}

TEST_F(BlueprintEditorViewModelTest, ADropAtHalfZoomLandsAtTwiceThePointAndIsOneStoredStep) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m")};
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) {
        s.canvasZoom = 0.5;
        s.draggedMomentId = "m";
    });
    // Dividing by the zoom of 0.5 doubles the point: (300, 200) becomes (600, 400).
    EXPECT_TRUE(model->dropOnCanvas({300, 200}, true));
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 600);
    EXPECT_EQ(state().currentBlueprint.moments[0].y, 400);
    EXPECT_EQ(stored("A").moments[0].x, 600) << "a placement is stored at once";
    model->undo();
    EXPECT_FALSE(state().currentBlueprint.moments[0].x);
    // The first drop cleared the dragged id and undo does not bring it back, so the same drop now
    // has nothing to place.
    EXPECT_FALSE(model->dropOnCanvas({300, 200}, true)) << "nothing dragged";
}

TEST_F(BlueprintEditorViewModelTest, ResizingKeepsTheOppositeSideAndTheLabelsRoom) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m", 400, 300)};
    lib->blueprints = {a};
    open();
    // The button has no size of its own, so the size it is drawn at is passed in as the starting
    // point, along with the least room its label needs.
    const CanvasSize drawn{130, 40}, minimum{60, 20};
    // The left edge stays at 400 - 65 = 335. The width grows to 130 + 40 = 170, so the centre
    // moves by half of that growth, to 420.
    model->resizeButton("m", true, ResizeEdge::right, {40, 0}, drawn, minimum);
    EXPECT_EQ(state().currentBlueprint.moments[0].width, 170);
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 420);
    EXPECT_EQ(state().currentBlueprint.moments[0].y, 300);
    model->endResize();
    EXPECT_EQ(stored("A").moments[0].width, 170);
    model->undo();
    // The bottom right corner stays at (465, 320). The size becomes 130 - 20 = 110 by 40 - 10 =
    // 30, which puts the centre at 465 - 55 = 410 and 320 - 15 = 305.
    model->resizeButton("m", true, ResizeEdge::topLeft, {20, 10}, drawn, minimum);
    EXPECT_EQ(state().currentBlueprint.moments[0].width, 110);
    EXPECT_EQ(state().currentBlueprint.moments[0].height, 30);
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 410);
    EXPECT_EQ(state().currentBlueprint.moments[0].y, 305);
    // Still the same gesture: the offset counts from where it began. Such a large one would turn
    // the size negative, so both dimensions stop at the minimum.
    model->resizeButton("m", true, ResizeEdge::topLeft, {500, 500}, drawn, minimum);
    EXPECT_EQ(state().currentBlueprint.moments[0].width, 60) << "never below the label's width";
    EXPECT_EQ(state().currentBlueprint.moments[0].height, 20);
    model->endResize();
    EXPECT_FALSE(state().resizingButtonId);
    EXPECT_EQ(state().resizeStartSize, CanvasSize{});

    // The centre stays on the canvas; a side handle leaves the other dimension alone.
    const auto r = BlueprintCanvasRules::resized(ResizeEdge::left, {130, 40}, {60, 300}, {-400, 0}, {60, 20});
    // The right edge is at 125 and the width would become 530, putting the centre at 125 - 265 =
    // -140; it is held at 50.
    EXPECT_EQ(r.centre.x, 50);
    const auto top = BlueprintCanvasRules::resized(ResizeEdge::top, {40, 40}, {500, 300}, {0, -10}, {60, 20});
    // The width of 40 is already below the minimum of 60, but a top handle must not correct it.
    EXPECT_EQ(top.size.width, 40);
}

TEST_F(BlueprintEditorViewModelTest, ButtonsDroppedOnTheSidebarLeaveTheCanvasOrChangeKind) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m1", 100, 100), moment("m2", 300, 100)};
    a.layers = {layer("l", 500, 100)};
    a.moments[0].activationLinks = std::vector<std::string>{"l"};
    a.moments[0].width = 150;
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) {
        s.snapToGrid = true;
        s.selectedIds = {"m1", "m2", "l"};
        s.sidebarGlobalFrame = {0, 0, 300, 800};
        // The moment row and the layer row share a name and an area here. The checks below show
        // that the drop goes to the moment row.
        s.sidebarCategoryFrames = {{"D", true, {0, 100, 300, 50}}, {"D", false, {0, 100, 300, 50}}};
    });
    QSettings tips;
    tips.remove(QStringLiteral("tips/BlueprintArrangeTip"));
    model->dragButton("m1", true, {3, 3});
    // The dragged rectangle's centre is (115, 130), inside the row that runs from 100 to 150 down.
    // It is the centre that decides, not the pointer or an edge.
    model->trackDragOverSidebar({50, 110, 130, 40}); // its centre over the row of D
    EXPECT_EQ(state().hoveredDropCategory, "D");
    model->endButtonDrag();
    EXPECT_FALSE(Tips::isEligible(Tip::blueprintArrange, tips, 0)) << "the hint taught this: retired";
    const auto& bp = state().currentBlueprint;
    // The whole selection goes with the dragged button. The layer is converted and appended after
    // m1 and m2, so it is found at index 2.
    ASSERT_EQ(bp.moments.size(), 3u);
    EXPECT_TRUE(bp.layers.empty());
    EXPECT_EQ(bp.moments[2].id, "l");
    EXPECT_EQ(bp.moments[2].name, "l");
    EXPECT_EQ(bp.moments[2].durationType, MomentDurationType::eventBased);
    for (const auto& m : bp.moments) {
        EXPECT_EQ(m.category, "D");
        EXPECT_FALSE(m.x) << "not snapped: off the canvas";
    }
    EXPECT_TRUE(state().expandedCategories.contains("D"));
    EXPECT_TRUE(state().selectedIds.empty());
    EXPECT_FALSE(state().hoveredDropZone);
    // One undo reverses the conversion, the new categories and the removal from the canvas
    // together.
    model->undo();
    EXPECT_EQ(state().currentBlueprint.layers.size(), 1u);
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 100);

    // A moment dropped on a layer category keeps its links, colour and size.
    model->edit([](auto& s) {
        // Now the one row under the pointer is a layer row, so the dragged moment is converted the
        // other way.
        s.sidebarCategoryFrames = {{"Result", false, {0, 100, 300, 50}}};
        s.selectedIds.clear(); // undo brought the selection back
    });
    model->dragButton("m1", true, {1, 1});
    model->trackDragOverSidebar({50, 110, 130, 40});
    model->endButtonDrag();
    const auto& layers = state().currentBlueprint.layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].layerType, "m1");
    EXPECT_EQ(layers[1].width, 150);
    // Undo restored the link to l, and it must survive the change of kind.
    EXPECT_EQ(layers[1].activationLinks, (std::vector<std::string>{"l"}));

    // Outside every row: off the canvas, category kept; back over the canvas clears the zone.
    model->dragButton("m2", true, {1, 1});
    model->trackDragOverSidebar({50, 600, 130, 40});
    EXPECT_FALSE(state().hoveredDropCategory);
    // The centre is now at 565 across, beyond the sidebar's 300, so letting go here would be an
    // ordinary drop on the canvas.
    model->trackDragOverSidebar({500, 600, 130, 40});
    EXPECT_FALSE(state().hoveredDropZone);
    model->trackDragOverSidebar({50, 600, 130, 40});
    model->endButtonDrag();
    // Since m1 has become a layer, m2 is now the first moment.
    EXPECT_FALSE(state().currentBlueprint.moments[0].x);
    EXPECT_EQ(state().currentBlueprint.moments[0].category, "Offense");
}

TEST_F(BlueprintEditorViewModelTest, ToolbarArrangementsAreOneStoredUndoStepEach) {
    auto a = blueprint("A", "Alpha", true);
    for (const char* id : {"m1", "m2", "m3", "m4", "m5"}) a.moments.push_back(moment(id));
    a.layers = {layer("l1"), layer("l2")};
    lib->blueprints = {a};
    open();
    EXPECT_TRUE(model->hasUnplacedButtons());
    // Buttons are laid out four to a row, 150 apart across and 55 down, so the fifth wraps to
    // (165, 175). The layers start a block of their own 80 below the last row of moments, at 255.
    model->placeAll();
    const auto& bp = state().currentBlueprint;
    const std::vector<std::pair<double, double>> moments = {{165, 120}, {315, 120}, {465, 120}, {615, 120}, {165, 175}};
    for (size_t i = 0; i < moments.size(); ++i) {
        EXPECT_EQ(bp.moments[i].x, moments[i].first);
        EXPECT_EQ(bp.moments[i].y, moments[i].second);
    }
    EXPECT_EQ(bp.layers[0].x, 165);
    EXPECT_EQ(bp.layers[0].y, 255);
    EXPECT_EQ(bp.layers[1].x, 315);
    EXPECT_EQ(bp.layers[1].y, 255);
    EXPECT_FALSE(model->hasUnplacedButtons());
    EXPECT_EQ(stored("A").layers[1].x, 315);

    // Moved without a snapshot. Organising has to take its own before it rearranges, or the undo
    // below could not return to 900.
    editBlueprint([](Blueprint& b) { b.moments[1].x = 900; });
    lib->failUpdate = false;
    model->organizeIntoGrid();
    EXPECT_EQ(stored("A").moments[1].x, 315) << "organising saves like Place all";
    model->undo();
    EXPECT_EQ(state().currentBlueprint.moments[1].x, 900);
    // The second step back undoes placeAll(), so the buttons are unplaced again.
    model->undo();
    EXPECT_FALSE(state().currentBlueprint.moments[0].x);
}

// ---- Mended faults ----

TEST_F(BlueprintEditorViewModelTest, OpeningAnotherBlueprintAsksBeforeDroppingEditsNotStored) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m", 100, 100)};
    lib->blueprints = {a, blueprint("B", "Beta")};
    open();
    std::vector<BlueprintEditorViewModel::UnsavedEditsChoice> answers;
    int asked = 0;
    // Takes one prepared answer for each question. Calling front() needs a non-empty list, so a
    // test step that should raise the question must queue its answer first.
    model->setUnsavedEditsQuestion([&] {
        ++asked;
        const auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    model->pickBlueprint("B"); // nothing unsaved: no question
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(state().currentBlueprint.id, "B");
    model->pickBlueprint("A");

    // An edit whose save failed stays until the user decides.
    lib->failUpdate = true;
    model->pushUndoSnapshot();
    editBlueprint([](Blueprint& b) { b.moments[0].x = 700; });
    model->persistCurrentBlueprint(std::nullopt, false);
    EXPECT_EQ(state().saveStatus.kind, Status::failure);
    answers = {BlueprintEditorViewModel::UnsavedEditsChoice::cancel};
    // Cancel keeps the edit and the blueprint where they are.
    model->pickBlueprint("A"); // even the blueprint on screen
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 700);
    answers = {BlueprintEditorViewModel::UnsavedEditsChoice::save};
    model->pickBlueprint("B");
    EXPECT_EQ(state().currentBlueprint.id, "A") << "the save failed again: the edits stay";
    lib->failUpdate = false;
    answers = {BlueprintEditorViewModel::UnsavedEditsChoice::save};
    model->pickBlueprint("B");
    EXPECT_EQ(state().currentBlueprint.id, "B");
    EXPECT_EQ(stored("A").moments[0].x, 700);
    // One cancel and two saves; switching with nothing unsaved did not ask.
    EXPECT_EQ(asked, 3);
}

TEST_F(BlueprintEditorViewModelTest, FailuresToDeleteOrSetTheDefaultAreTold) {
    lib->blueprints = {blueprint("A", "Alpha", true), blueprint("B", "Beta")};
    open();
    lib->failDelete = true;
    lib->failSetDefault = true;
    model->deleteCurrentBlueprint();
    model->setDefaultBlueprint("B");
    // Each failed action tells the user once. The count is asserted first because the lines below
    // index into the list.
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].key, "Couldn't delete the blueprint “%@”.");
    EXPECT_EQ(toasts[0].arguments, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(toasts[1].key, "Couldn't make this blueprint the default.");
    EXPECT_EQ(state().availableBlueprints.size(), 2u);
}

TEST_F(BlueprintEditorViewModelTest, MovingAPlacedMomentIntoACategoryIsOneUndoStep) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m", 100, 100)};
    a.moments[0].width = 200;
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) { s.draggedMomentId = "m"; });
    // The drop changes the category and takes the button off the canvas. Both must fall under one
    // snapshot, so that a single undo restores position, size and category.
    EXPECT_TRUE(model->dropOnMomentCategory("Defense"));
    EXPECT_FALSE(state().currentBlueprint.moments[0].x);
    model->undo();
    EXPECT_EQ(state().currentBlueprint.moments[0].x, 100);
    EXPECT_EQ(state().currentBlueprint.moments[0].width, 200);
    EXPECT_EQ(state().currentBlueprint.moments[0].category, "Offense");
}

TEST_F(BlueprintEditorViewModelTest, ALayerRowTakesLayersWithTheirSizeAndTurnsMomentsIntoLayers) {
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m", 100, 100)};
    a.layers = {layer("L", 300, 100)};
    a.layers[0].width = 180;
    lib->blueprints = {a};
    open();
    // L already belongs to Result, so the drop's visible effect is that it leaves the canvas. The
    // hovered row is set by hand to check that the drop clears it.
    model->edit([](auto& s) {
        s.draggedLayerId = "L";
        s.hoveredDropCategory = "Result";
    });
    EXPECT_TRUE(model->dropOnLayerCategory("Result"));
    const auto& moved = state().currentBlueprint.layers.at(0);
    EXPECT_EQ(moved.category, "Result");
    EXPECT_FALSE(moved.x);
    EXPECT_EQ(moved.width, 180); // a layer keeps its size off the canvas
    EXPECT_FALSE(state().draggedLayerId);
    EXPECT_FALSE(state().hoveredDropCategory);
    EXPECT_TRUE(state().expandedLayerCategories.contains("Result"));
    EXPECT_EQ(stored("A").layers.at(0).category, "Result");

    model->edit([](auto& s) { s.draggedMomentId = "m"; });
    // The moment is turned into a second layer and removed from moments; one undo has to reverse
    // both halves.
    EXPECT_TRUE(model->dropOnLayerCategory("Result"));
    EXPECT_TRUE(state().currentBlueprint.moments.empty());
    EXPECT_EQ(state().currentBlueprint.layers.size(), 2u);
    EXPECT_FALSE(state().draggedMomentId);
    model->undo();
    EXPECT_EQ(state().currentBlueprint.moments.size(), 1u);

    // A dragged button that is no longer there: the drop does nothing and the drag is over.
    for (const bool isLayer : {true, false}) {
        // Both ids have the same type, so the conditional yields the member itself and the
        // assignment sets whichever one the turn is testing.
        model->edit([&](auto& s) { (isLayer ? s.draggedLayerId : s.draggedMomentId) = "gone"; });
        EXPECT_FALSE(model->dropOnLayerCategory("Result"));
        EXPECT_FALSE(isLayer ? state().draggedLayerId : state().draggedMomentId);
    }
}

TEST_F(BlueprintEditorViewModelTest, ARenamedCategoryKeepsItsColour) {
    db->categories = {{"cat-Offense", "Offense", "ff0000", 1, Date(), {}}};
    auto a = blueprint("A", "Alpha", true);
    a.moments = {moment("m")};
    lib->blueprints = {a};
    open();
    model->edit([](auto& s) {
        s.renamingCategory = "Offense";
        s.renamingCategoryText = "  Attack ";
    });
    // The trimmed name Attack is new, so a row is created for it with the old colour, and the
    // Offense row goes because no button uses it any more.
    model->commitCategoryRename();
    EXPECT_EQ(state().currentBlueprint.moments[0].category, "Attack");
    EXPECT_EQ(state().categoryColors.at("Attack"), "ff0000");
    EXPECT_FALSE(state().categoryColors.contains("Offense"));
    ASSERT_EQ(db->categories.size(), 1u) << "the unused old row goes, the colour moves to the new one";
    EXPECT_EQ(db->categories[0].name, "Attack");
    EXPECT_EQ(db->categories[0].color, "ff0000");
    // Reads the lists from the database again, which shows that the colour was stored and not
    // merely kept in the editor's state.
    model->refreshCategoryLists();
    EXPECT_EQ(state().categoryColors.at("Attack"), "ff0000");
}

// ---- Button editors ----

TEST(ButtonEditorForms, MomentSaveClampsOffsetsKeepsSizeAndGivesNewButtonsAFreshId) {
    MomentButton b = moment("m", 100, 200);
    b.width = 170;
    b.height = 50;
    // Above the largest offset that can be saved. The form shows the 45 unchanged, and save()
    // brings it down to 30.
    b.leadTimeSeconds = 45;
    b.activationTrigger = MomentEventTrigger::onMomentStart("x");
    auto form = MomentButtonForm::editing(b, false, {b}, {});
    EXPECT_EQ(form.leadTimeSeconds, 45);
    EXPECT_EQ(form.autoDurationSeconds, 5);
    // An offset of zero is saved as no value at all.
    form.lagTimeSeconds = 0;
    // An event-based button has no fixed length, so the 5 seconds the form offered must not be
    // saved with it.
    form.durationType = MomentDurationType::eventBased;
    const auto saved = form.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->leadTimeSeconds, 30);
    EXPECT_FALSE(saved->lagTimeSeconds);
    EXPECT_FALSE(saved->autoDurationSeconds);
    EXPECT_EQ(saved->width, 170) << "the size the user gave it stays";
    EXPECT_EQ(saved->height, 50);
    EXPECT_EQ(saved->x, 100);
    EXPECT_EQ(saved->id, "m");
    // The trigger passes through the form untouched, so editing other fields does not lose it.
    EXPECT_EQ(saved->activationTrigger, b.activationTrigger);

    auto fresh = MomentButtonForm::editing(moment("new-moment-placeholder"), true, {}, {});
    fresh.name = "  ";
    // A name made of spaces is accepted and kept as typed.
    EXPECT_TRUE(fresh.canSave());
    const auto made = fresh.save();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "  ");
    // A UUID in text form has 36 characters, and the search limited to position 0 checks that the
    // placeholder prefix is gone.
    EXPECT_EQ(made->id.size(), 36u);
    EXPECT_EQ(made->id.rfind("new-moment-", 0), std::string::npos);
    // Names from the list and from the buttons are merged and the empty one is dropped. Capitals
    // sort before small letters, so Offense comes first.
    EXPECT_THAT(MomentButtonForm::allCategories({"b", "", "a"}, {moment("x")}), ElementsAre("Offense", "a", "b"));
}

TEST(ButtonEditorForms, HotkeysThatWouldNeverFireAreRefused) {
    MomentButton other = moment("o");
    other.hotkey = " s ";
    LayerButton layerWithKey = layer("l");
    layerWithKey.hotkey = "P";
    struct Case {
        std::string hotkey;
        std::optional<std::string> refusal;
    };
    // Spaces around a key are ignored on both sides and case does not count, so S clashes with the
    // stored " s " and p with the layer's P. Empty text means no hotkey and is fine, while two
    // spaces are refused. The é must count as one character although it takes two bytes in UTF-8.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"k", std::nullopt},
        {" k\t", std::nullopt},
        {"sp", "A hotkey is a single key: type one character."},
        {"  ", "A hotkey is a single key: type one character."},
        {"S", "“%@” already uses this hotkey."},
        {"p", "“%@” already uses this hotkey."},
        {"é", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto refusal = hotkeyRefusal(c.hotkey, "m", {moment("m"), other}, {layerWithKey});
        EXPECT_EQ(refusal ? std::optional(refusal->key) : std::nullopt, c.refusal) << "'" << c.hotkey << "'";
    }
    // A button keeps its own hotkey.
    EXPECT_FALSE(hotkeyRefusal("s", "o", {other}, {}));
    auto form = MomentButtonForm::editing(moment("m"), false, {moment("m"), other}, {});
    form.hotkey = "S";
    // A refused hotkey stops the save, and the message names the button that already holds the
    // key.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errorMessage->arguments, std::vector<std::string>{"o"});
}

TEST(ButtonEditorForms, LayerSaveUpperCasesTheHotkeyAndFilesAnEmptyCategoryAsUngrouped) {
    LayerButton l = layer("new-layer-1");
    l.category = "";
    l.width = 90;
    auto form = LayerButtonForm::editing(l, {}, {l});
    form.hotkey = "s";
    const auto saved = form.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->hotkey, "S");
    EXPECT_EQ(saved->category, "Ungrouped");
    // A layer form keeps the id it was given, whereas the form for a new moment replaces its
    // placeholder id.
    EXPECT_EQ(saved->id, "new-layer-1");
    EXPECT_EQ(saved->width, 90);
    // The empty category is listed under the name it will be saved as.
    EXPECT_THAT(LayerButtonForm::allCategories({}, {l}), ElementsAre("Ungrouped"));
    EXPECT_THAT(LayerButtonForm::allCategories({"Shot"}, {l}), ElementsAre("Shot", "Ungrouped"));
}

TEST(ButtonEditorForms, LinkConflictsFollowTheChangedSet) {
    using K = LinkEditor::Kind;
    // Two links set on other buttons and pointing at the edited one: x excludes it and s starts
    // it. Neither can be undone from this side, so they lock the opposite choice here.
    MomentButton excluder = moment("x");
    excluder.mutualExclusiveWith = std::vector<std::string>{"me"};
    MomentButton starter = moment("s");
    starter.activationLinks = std::vector<std::string>{"me"};
    struct Case {
        const char* what;
        std::set<std::string> activation, deactivation, exclusion;
        K kind;
        std::string id;
        bool warned;
        std::set<std::string> activationAfter, deactivationAfter, exclusionAfter;
    };
    // Activation conflicts with both deactivation and exclusion; a deactivated target may also be
    // excluded. Where a choice made here conflicts, the new one replaces it and the call warns: t
    // moves from deactivation to activation. Where the conflict comes from the other button,
    // nothing changes and there is no warning.
    const std::vector<Case> cases = {
        {"activating a deactivated target", {}, {"t"}, {}, K::activation, "t", true, {"t"}, {}, {}},
        {"excluding a target not activated", {}, {"t"}, {}, K::mutualExclusion, "t", false, {}, {"t"}, {"t"}},
        {"deactivating an activated target", {"t"}, {}, {}, K::deactivation, "t", true, {}, {"t"}, {}},
        {"activating a target that excludes this one is locked", {}, {}, {}, K::activation, "x", false, {}, {}, {}},
        {"excluding a target that starts this one is locked", {}, {}, {}, K::mutualExclusion, "s", false, {}, {}, {}},
        {"removing an activated target", {"t"}, {}, {}, K::activation, "t", false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        LinkEditor links;
        links.editedId = "me";
        links.existingMoments = {moment("me"), moment("t"), excluder, starter};
        links.activation = c.activation;
        links.deactivation = c.deactivation;
        links.mutualExclusion = c.exclusion;
        // True means that an earlier choice was replaced; plain additions, removals and locked
        // targets give false.
        EXPECT_EQ(links.toggle(c.kind, c.id), c.warned) << c.what;
        EXPECT_EQ(links.activation, c.activationAfter) << c.what;
        EXPECT_EQ(links.deactivation, c.deactivationAfter) << c.what;
        EXPECT_EQ(links.mutualExclusion, c.exclusionAfter) << c.what;
    }
    LinkEditor links;
    links.editedId = "me";
    links.existingMoments = {moment("me"), moment("b"), moment("A")};
    links.existingLayers = {layer("z")};
    std::vector<std::string> names;
    for (const auto& t : links.momentCandidates()) names.push_back(t.name);
    EXPECT_THAT(names, ElementsAre("A", "b")) << "never itself; sorted ignoring case";
    EXPECT_EQ(links.layerCandidates().size(), 1u);
    // Now the edited button is the layer z. It is left out of its own kind's list, while me counts
    // as an ordinary moment again, which makes three.
    links.editsLayer = true;
    links.editedId = "z";
    EXPECT_TRUE(links.layerCandidates().empty());
    EXPECT_EQ(links.momentCandidates().size(), 3u);
}

} // namespace
} // namespace vantorel
