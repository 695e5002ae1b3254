// SportsCode XML both ways: 100k instances with three labels each.
#include <benchmark/benchmark.h>

#include "import/Sportscode.h"

namespace vantorel {
namespace {

constexpr int kInstances = 100'000;

// Layers are keyed by moment id, so a moment and its three labels are matched by id and not by
// position.
struct Game {
    std::vector<Moment> moments;
    std::map<std::string, std::vector<Layer>> layers;
};

// Built on the first call and shared by both benchmarks. Each calls it before its timed loop, so
// building the data stays out of the figures.
const Game& game() {
    static const Game g = [] {
        Game out;
        for (int i = 0; i < kInstances; ++i) {
            Moment m;
            m.id = "moment-" + std::to_string(i);
            m.momentCategory = "Code" + std::to_string(i % 25);
            // Starts are one second apart and each moment lasts four, so neighbours overlap. The
            // last one ends at 100,003,000 ms, which still fits the int arithmetic here.
            m.startTimestampMs = i * 1000;
            m.endTimestampMs = i * 1000 + 4000;
            m.color = "FF8000";
            // Must come before the moment is moved into the list below, while m.id still holds its
            // text.
            auto& list = out.layers[m.id];
            for (const char* group : {"Result", "Shot", "Zone"}) {
                Layer layer;
                layer.layerType = group;
                layer.value = "value " + std::to_string(i % 7);
                list.push_back(layer);
            }
            out.moments.push_back(std::move(m));
        }
        return out;
    }();
    return g;
}

void WriteDocument(benchmark::State& state) {
    const auto colors = Sportscode::colorsFromMoments(game().moments);
    for (auto _ : state) {
        auto doc = Sportscode::document(game().moments, game().layers, {}, colors, {true, true});
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(WriteDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadDocument(benchmark::State& state) {
    const auto doc = Sportscode::document(game().moments, game().layers, {}, {}, {true, true});
    for (auto _ : state) {
        auto parsed = Sportscode::parse(std::string_view(doc.xml));
        // The count is checked so that a quick but incomplete read is not reported as a result.
        if (!parsed || parsed->instances.size() != kInstances) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(ReadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vantorel
