// Parsing 100k-row analysis files (goal: under a second each).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "import/AnalysisFileParser.h"

namespace vantorel {
namespace {

// Feeds generated CSV and JSON text to the analysis parser, so no file reading is involved. The
// two large texts are built once, kept in function-local statics and reused by later iterations,
// while the text with a key per object depends on the benchmark's argument and is built before its
// loop. Each benchmark checks that the parser gave back one event per row or object, so dropped
// rows show up as an error and not as a fast time.
constexpr int kRows = 100'000;

const std::string& csv() {
    static const std::string text = [] {
        std::string out = "Start,End,Code,Result,Player,Notes\n";
        // Row 1 reads 1.5,4.5,Code1,Made,Player 1,"note 1, with a comma". The comma inside the
        // quotes means the parser cannot simply split at every comma.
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

// Objects that each bring a key of their own: time and memory must grow with the file, not with
// objects × keys (goal: the 8,000 objects within a few times the 1,000).
void JsonWithAKeyPerObject(benchmark::State& state) {
    const auto objects = static_cast<int>(state.range(0));
    std::string text = "[";
    for (int i = 0; i < objects; ++i)
        text += fmt::format(R"({}{{"start": {}, "code": "A", "k{}": "v"}})", i ? "," : "", i, i);
    text += "]";
    for (auto _ : state) {
        auto result = AnalysisFileParser::parseJSON(text);
        if (!result || result->events.size() != static_cast<size_t>(objects)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(result);
    }
    // Gives the complexity fit its N, so the growth is worked out against the object count.
    state.SetComplexityN(objects);
}
// Range fills in the powers of two between its ends, so the sizes are 1000, 1024, 2048, 4096 and
// 8000.
BENCHMARK(JsonWithAKeyPerObject)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
} // namespace vantorel
