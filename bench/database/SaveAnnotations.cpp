// Saving a project's 5 000 drawings: one delete and 5 000 inserts in one transaction.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "BenchProject.h"

using namespace vantorel;

// Times saveAnnotations on a prepared list of JSON drawings. The list is built once before the
// loop and saved again with the same ids in each iteration, so the save has to replace the stored
// drawings instead of adding to them. The argument of the registration sets the number of
// drawings.
static void BM_SaveAnnotations(benchmark::State& state) {
    bench::BenchProject project;
    std::vector<nlohmann::json> rows;
    for (int64_t i = 0; i < state.range(0); ++i)
        rows.push_back({{"id", "A" + std::to_string(i)},
                        {"angleId", "main"},
                        {"type", "arrow"},
                        {"data", R"({"points":[[0.1,0.2],[0.3,0.4]]})"},
                        {"startTimeMs", i * 100},
                        {"endTimeMs", i * 100 + 3000},
                        {"color", "#FF0000"},
                        {"strokeWidth", 3.0},
                        {"opacity", 0.9},
                        {"isVisible", true},
                        {"isLocked", false}});
    for (auto _ : state) {
        if (!project.db().saveAnnotations(rows, "P")) state.SkipWithError("save failed");
    }
    // Counts drawings instead of saves, so the reported rate stays comparable when the argument
    // changes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveAnnotations)->Arg(5'000)->Unit(benchmark::kMillisecond)->UseRealTime();
