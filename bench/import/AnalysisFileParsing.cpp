// Parsing 100k-row analysis files (goal: under a second each).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "import/AnalysisFileParser.h"

namespace vantorel {
namespace {

constexpr int kRows = 100'000;

const std::string& csv() {
    static const std::string text = [] {
        std::string out = "Start,End,Code,Result,Player,Notes\n";
        for (int i = 0; i < kRows; ++i)
            out += fmt::format("{}.5,{}.5,Code{},{},Player {},\"note {}, with a comma\"\n", i, i + 3, i % 20,
                               i % 2 ? "Made" : "Miss", i % 12, i);
        return out;
    }();
    return text;
}

const std::string& json() {
    static const std::string text = [] {
        std::string out = "{\"events\": [";
        for (int i = 0; i < kRows; ++i)
            out += fmt::format("{}{{\"start\": {}.5, \"end\": {}.5, \"code\": \"Code{}\", \"result\": \"{}\"}}",
                               i ? "," : "", i, i + 3, i % 20, i % 2 ? "Made" : "Miss");
        return out + "]}";
    }();
    return text;
}

void CsvOf100kRows(benchmark::State& state) {
    for (auto _ : state) {
        auto result = AnalysisFileParser::parseDelimited(csv(), ',');
        if (!result || result->events.size() != kRows) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(CsvOf100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void JsonOf100kRows(benchmark::State& state) {
    for (auto _ : state) {
        auto result = AnalysisFileParser::parseJSON(json());
        if (!result || result->events.size() != kRows) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(JsonOf100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vantorel
