// One save of the blueprint editor against a library of 200 blueprints of 100 buttons each.
// Like the database store, every read decodes each blueprint's stored button texts.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "testing/TempDir.h"
#include "testing/ManualScheduler.h"

namespace {

using namespace vantorel;

// Measures what saving one edited blueprint costs, with the library either in memory or in the
// database. The in-memory store keeps its rows with the buttons as JSON text, and its functions
// encode and decode them on use. The editor benchmarks load a model, then repeat a snapshot, a
// small edit and a persist call. Two smaller benchmarks time the library read and the database's
// find and update alone, to show where the time of a save goes.
struct StoredRow {
    std::string id, name, momentsJson, layersJson;
    bool isDefault = false;
};

// Builds 80 moments and 20 layers with ids derived from the index, so ids differ across the
// library. Only blueprint 0 is marked as default.
Blueprint makeBlueprint(int index) {
    Blueprint b;
    b.id = "bp-" + std::to_string(index);
    b.name = "Blueprint " + std::to_string(index);
    b.isDefault = index == 0;
    for (int i = 0; i < 80; ++i) {
        MomentButton m;
        m.id = b.id + "-m" + std::to_string(i);
        m.name = m.category = "Moment " + std::to_string(i);
        m.color = "2979ff";
        m.hotkey = "Q";
        // Buttons fill rows of 12: moment 13 is in column 1 and row 1, at x 165 + 150 = 315 and y
        // 120 + 55 = 175. The layers start at y 700, below the last moment row at 450.
        m.x = 165 + (i % 12) * 150;
        m.y = 120 + (i / 12) * 55;
        // Each moment names the next one, and the remainder closes the ring: moment 79 names
        // moment 0.
        m.mutualExclusiveWith = std::vector<std::string>{b.id + "-m" + std::to_string((i + 1) % 80)};
        b.moments.push_back(std::move(m));
    }
    for (int i = 0; i < 20; ++i) {
        LayerButton l;
        l.id = b.id + "-l" + std::to_string(i);
        l.layerType = "Layer " + std::to_string(i);
        l.category = "Result";
        l.color = "5adc8c";
        l.x = 165 + (i % 12) * 150;
        l.y = 700 + (i / 12) * 55;
        b.layers.push_back(std::move(l));
    }
    return b;
}

// The functions that use the rows hold the shared pointer by value, so copies of the store work on
// the same rows and keep them alive.
BlueprintStore decodingStore(std::shared_ptr<std::vector<StoredRow>> rows) {
    BlueprintStore store;
    store.read = [rows] {
        std::vector<Blueprint> out;
        for (const auto& r : *rows) {
            Blueprint b;
            b.id = r.id;
            b.name = r.name;
            b.isDefault = r.isDefault;
            // The text is parsed anew on each read, so the cost grows with the whole library and
            // nothing is cached.
            b.moments = nlohmann::json::parse(r.momentsJson).get<std::vector<MomentButton>>();
            b.layers = nlohmann::json::parse(r.layersJson).get<std::vector<LayerButton>>();
            out.push_back(std::move(b));
        }
        return out;
    };
    // Encodes the buttons back into the row with the same id. An id that is not found changes no
    // row, and the blueprint is still returned as a success.
    store.update = [rows](const Blueprint& b) -> std::expected<Blueprint, DatabaseError> {
        for (auto& r : *rows)
            if (r.id == b.id) {
                r.name = b.name;
                r.momentsJson = nlohmann::json(b.moments).dump();
                r.layersJson = nlohmann::json(b.layers).dump();
            }
        return b;
    };
    // Saving is the same function as updating, so it rewrites an existing row and does not add
    // one.
    store.save = store.update;
    // Decodes only the row that matches, where read decodes all of them; an unknown id gives
    // nullopt.
    store.find = [rows](const std::string& id) -> std::optional<Blueprint> {
        for (const auto& r : *rows) {
            if (r.id != id) continue;
            Blueprint b;
            b.id = r.id;
            b.name = r.name;
            b.isDefault = r.isDefault;
            b.moments = nlohmann::json::parse(r.momentsJson).get<std::vector<MomentButton>>();
            b.layers = nlohmann::json::parse(r.layersJson).get<std::vector<LayerButton>>();
            return b;
        }
        return std::nullopt;
    };
    // Copies ids and names without parsing any button text.
    store.names = [rows] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : *rows) out.emplace_back(r.id, r.name);
        return out;
    };
    // Reports success and leaves the rows as they are; setDefault below takes the same function.
    store.remove = [](const std::string&) -> std::expected<void, DatabaseError> { return {}; };
    store.setDefault = store.remove;
    return store;
}

void EditorSaveWithLibraryOf200(benchmark::State& state) {
    const bool quickReads = state.range(0) != 0;
    auto rows = std::make_shared<std::vector<StoredRow>>();
    for (int i = 0; i < 200; ++i) {
        const auto b = makeBlueprint(i);
        rows->push_back({b.id, b.name, nlohmann::json(b.moments).dump(), nlohmann::json(b.layers).dump(), b.isDefault});
    }
    auto store = decodingStore(rows);
    // Leaves the two narrow lookups empty, so that only read remains for fetching stored
    // blueprints.
    if (!quickReads) {
        store.find = nullptr;
        store.names = nullptr;
    }
    BlueprintEditorViewModel model(nullptr, false, std::nullopt, store, std::make_shared<test::ManualScheduler>());
    // Loads the library before the timer starts, so that the loop has a current blueprint to edit.
    model.loadBlueprints();
    double x = 165;
    for (auto _ : state) {
        model.pushUndoSnapshot();
        // x grows by 1 each time, 166 and then 167, so no save is given the same blueprint as the
        // one before.
        model.edit([&](auto& s) { s.currentBlueprint.moments[0].x = (x += 1); });
        model.persistCurrentBlueprint(std::nullopt, false);
    }
    // Checked once after the loop, so it reflects the status left by the last save.
    if (model.state().saveStatus.kind != BlueprintEditorViewModel::SaveStatus::Kind::success)
        state.SkipWithError("the save did not succeed");
}
// Argument 1: the store answers the save's reads by id and by name; 0: by reading everything.
BENCHMARK(EditorSaveWithLibraryOf200)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The library read alone, for comparison: what the database store costs before the editor's work.
void LibraryReadOf200(benchmark::State& state) {
    auto rows = std::make_shared<std::vector<StoredRow>>();
    for (int i = 0; i < 200; ++i) {
        const auto b = makeBlueprint(i);
        rows->push_back({b.id, b.name, nlohmann::json(b.moments).dump(), nlohmann::json(b.layers).dump(), b.isDefault});
    }
    const auto store = decodingStore(rows);
    // One read parses the texts of 200 blueprints, 20,000 buttons in all.
    for (auto _ : state) benchmark::DoNotOptimize(store.read());
}
BENCHMARK(LibraryReadOf200)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The same save against the real library: the global blueprint store in a private folder.
void EditorSaveOnTheDatabaseLibrary(benchmark::State& state) {
    // Static, because the library may call this function more than once and the container
    // directory is set for the whole program; the folder has to outlast a single call.
    static test::TempDir container;
    DatabaseManager::setContainerDirectory(container.path());
    DatabaseManager db(std::string("/nowhere/project.db"));
    // Clears what an earlier call of this function left in the same folder, so the library starts
    // empty before the 200 saves.
    DatabaseManager::queue().sync(
        [] { (void)Connection::execute(DatabaseManager::globalBlueprintStore(), "DELETE FROM blueprints"); });
    for (int i = 0; i < 200; ++i) (void)db.saveBlueprint(makeBlueprint(i));
    BlueprintEditorViewModel model(nullptr, false, std::nullopt, BlueprintStore::standard(db),
                                   std::make_shared<test::ManualScheduler>());
    model.loadBlueprints();
    double x = 165;
    for (auto _ : state) {
        model.pushUndoSnapshot();
        model.edit([&](auto& s) { s.currentBlueprint.moments[0].x = (x += 1); });
        model.persistCurrentBlueprint(std::nullopt, false);
    }
    if (model.state().saveStatus.kind != BlueprintEditorViewModel::SaveStatus::Kind::success)
        state.SkipWithError("the save did not succeed");
}
BENCHMARK(EditorSaveOnTheDatabaseLibrary)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The database calls of one save, apart: the stored copy by id, and the update.
void DatabaseFindAndUpdate(benchmark::State& state) {
    // A separate folder from the one in the benchmark above, although both variables have the same
    // name.
    static test::TempDir container;
    DatabaseManager::setContainerDirectory(container.path());
    DatabaseManager db(std::string("/nowhere/project.db"));
    for (int i = 0; i < 200; ++i) (void)db.saveBlueprint(makeBlueprint(i));
    // Equal to the stored blueprint 0, so the update writes unchanged content and the find looks
    // up an id that exists.
    auto b = makeBlueprint(0);
    const bool update = state.range(0) != 0;
    for (auto _ : state) {
        if (update)
            benchmark::DoNotOptimize(db.updateBlueprint(b));
        else
            benchmark::DoNotOptimize(db.getBlueprint(b.id));
    }
}
// Argument 0: find by id; 1: update.
BENCHMARK(DatabaseFindAndUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
