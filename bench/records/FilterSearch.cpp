// Filtering and searching the moments of a large game: chips joined into the working set, then
// the free-text query over each moment's category, notes and three layer values.
#include "../BenchGoal.h"
#include "records/MomentFilterEngine.h"
#include "records/MomentSearch.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

// Input for both kinds of benchmark: the id sets feed the filter, the fields feed the search, and
// all of them use the same moment ids.
struct Game {
    MomentFilterEngine::IdSet all;
    std::vector<MomentFilterEngine::IdSet> reference;
    std::vector<MomentFilterEngine::IdSet> unions;
    std::unordered_map<std::string, MomentSearch::Fields> fields;
};

// Deterministic, so every run and every size sees the same pattern. Moment 4, for example, is a
// Turnover with a note, the result Made, Jordan Lee and Zone 4.
Game makeGame(int64_t count) {
    static const char* categories[] = {"Made Basket", "Missed Shot", "Defensive Rebound", "Steal", "Turnover"};
    static const char* results[] = {"Made", "Missed", "Blocked", "And One"};
    static const char* players[] = {"Jordan Lee", "Émile Faure", "Sofía Ruiz", "Kai Müller"};
    Game game;
    game.reference.resize(2);
    game.unions.resize(3);
    for (int64_t i = 0; i < count; ++i) {
        const auto id = "moment-" + std::to_string(i);
        game.all.insert(id);
        // The first set holds the even moments and the second those not divisible by three, so
        // they overlap only partly: 2 and 4 are in both, 0 and 3 in one, 6 in the first alone.
        if (i % 2 == 0) game.reference[0].insert(id);
        if (i % 3 != 0) game.reference[1].insert(id);
        // Each id lands in exactly one of the three sets, and together they cover the whole game.
        game.unions[static_cast<size_t>(i % 3)].insert(id);
        // The cycles of 5, 4 and 7 share no factor, so a full combination returns only after 140
        // moments. Notes fall on every fourth moment, the rest have none.
        game.fields[id] = {categories[i % 5],
                           i % 4 == 0 ? std::optional<std::string>("quick transition after the timeout") : std::nullopt,
                           results[i % 4], players[i % 4], "Zone " + std::to_string(i % 7)};
    }
    return game;
}

// The game is built before the loop, so only the set work is timed.
void FilterWorkingSet(benchmark::State& state) {
    const auto game = makeGame(state.range(0));
    bench::goal(state, "goal_ms", 16);
    for (auto _ : state) benchmark::DoNotOptimize(MomentFilterEngine::workingSet(game.all, game.reference, game.unions));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FilterWorkingSet)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The word occurs in one category of five, written there with a capital, and in no other field.
void SearchAsciiQuery(benchmark::State& state) {
    const auto game = makeGame(state.range(0));
    bench::goal(state, "goal_ms", 16);
    for (auto _ : state) benchmark::DoNotOptimize(MomentSearch::matchingIds("rebound", game.fields, "en"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SearchAsciiQuery)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The accented name belongs to every fourth moment, so the query has many hits as well as many
// misses.
void SearchAccentedQuery(benchmark::State& state) {
    const auto game = makeGame(state.range(0));
    bench::goal(state, "goal_ms", 16);
    for (auto _ : state) benchmark::DoNotOptimize(MomentSearch::matchingIds("müller", game.fields, "de"));
    state.SetComplexityN(state.range(0));
}
// The fit to linear growth uses the size each run reports through SetComplexityN.
BENCHMARK(SearchAccentedQuery)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
