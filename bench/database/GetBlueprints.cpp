// Reading a library of 200 blueprints of 100 buttons each from the global blueprint store.
#include <string>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Times DatabaseManager::getBlueprints on a library that seed() stores beforehand, half of it
// moment buttons and half layer buttons. Seeding and reading use separate DatabaseManager objects,
// so what links them is the stored data and not an object in memory. The seeding has to finish
// before the timed loop starts, because the loop checks the number of blueprints it gets back.
constexpr int kBlueprints = 200;
constexpr int kButtonsPerBlueprint = 100;

void seed() {
    benchContainer();
    QuietStdout quiet;
    DatabaseManager db(std::string{});
    for (int b = 0; b < kBlueprints; ++b) {
        Blueprint blueprint;
        blueprint.id = "B" + std::to_string(b);
        blueprint.name = "Blueprint " + std::to_string(b);
        // A pass adds one moment and one layer, so 50 passes give the 100 buttons. An odd total
        // would lose one: 101 / 2 is also 50.
        for (int i = 0; i < kButtonsPerBlueprint / 2; ++i) {
            MomentButton moment;
            moment.id = blueprint.id + "-M" + std::to_string(i);
            moment.name = moment.category = "Moment " + std::to_string(i);
            moment.color = "ff0000";
            moment.hotkey = "a";
            moment.x = i * 10.0;
            moment.y = i * 5.0;
            blueprint.moments.push_back(std::move(moment));
            LayerButton layer;
            layer.id = blueprint.id + "-L" + std::to_string(i);
            layer.layerType = "Result";
            layer.category = "Result";
            layer.color = "00ff00";
            blueprint.layers.push_back(std::move(layer));
        }
        if (!db.saveBlueprint(blueprint)) std::abort();
    }
}

void BM_GetBlueprints(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles the iteration
    // count. The static initializer runs seed() on the first call only, and the comma expression
    // turns its void result into true.
    static const bool seeded = (seed(), true);
    (void)seeded;
    DatabaseManager db(std::string{});
    QuietStdout quiet;
    for (auto _ : state) {
        auto list = db.getBlueprints();
        if (list.size() != kBlueprints) state.SkipWithError("blueprints missing");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_GetBlueprints)->Unit(benchmark::kMillisecond);

} // namespace
