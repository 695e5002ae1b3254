// Merged playlist order and block moves over long playlists must stay near-linear.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/PlaylistItemOrder.h"

using namespace vantorel;

namespace {

// Ids carry their index, so position i always holds prefix plus i.
std::vector<std::string> makeIds(int64_t count, const char* prefix) {
    std::vector<std::string> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) ids.push_back(prefix + std::to_string(i));
    return ids;
}

// Mixes three kinds of input: clips with an explicit order, clips without one, and custom items
// with orders of their own.
void MergedOrder(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto clipIds = makeIds(n, "clip-");
    std::unordered_map<std::string, int64_t> orders;
    // Only even positions get an order, and it falls as the position rises: with 1024 clips,
    // clip-0 gets 1024 and clip-1022 gets 2, the reverse of the list.
    for (int64_t i = 0; i < n; i += 2) orders.emplace(clipIds[static_cast<size_t>(i)], n - i);
    std::vector<std::pair<std::string, int64_t>> custom;
    // One slide per ten clips. Some orders tie with a clip's, as slide-2 and clip-1010 both have
    // 14 when n is 1024.
    for (int64_t i = 0; i < n / 10; ++i) custom.emplace_back("slide-" + std::to_string(i), i * 7);
    for (auto _ : state) benchmark::DoNotOptimize(PlaylistItemOrder::merged(clipIds, orders, custom));
    state.SetComplexityN(n);
}

void MoveSelection(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto ids = makeIds(n, "row-");
    std::unordered_set<std::string> selected;
    for (int64_t i = 0; i < n; i += 2) selected.insert(ids[static_cast<size_t>(i)]); // half selected
    // The last index is odd for every size registered below, so the target is never part of the
    // selection.
    const std::string& target = ids[static_cast<size_t>(n - 1)];
    for (auto _ : state) benchmark::DoNotOptimize(PlaylistReorderMath::moveSelection(ids, selected, 0, target, n - 1));
    state.SetComplexityN(n);
}

void RangeSelection(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto ids = makeIds(n, "row-");
    // Covers the middle half, from 256 to 768 for 1024 rows.
    for (auto _ : state) benchmark::DoNotOptimize(PlaylistReorderMath::rangeSelection(ids, n / 4, 3 * n / 4));
    state.SetComplexityN(n);
}

} // namespace

// These bounds give the sizes 1024, 4096 and 10000, all even.
BENCHMARK(MergedOrder)->RangeMultiplier(4)->Range(1 << 10, 10000)->Complexity(benchmark::oNLogN);
BENCHMARK(MoveSelection)->RangeMultiplier(4)->Range(1 << 10, 10000)->Complexity(benchmark::oN);
BENCHMARK(RangeSelection)->RangeMultiplier(4)->Range(1 << 10, 10000)->Complexity(benchmark::oN);
