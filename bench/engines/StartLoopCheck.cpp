// The loop check that every blueprint import, button edit and editor save runs, on a chain of
// buttons each starting the next (the worst case for a check that walks paths), and on the
// largest blueprint an import accepts with every button sharing one name.
#include <benchmark/benchmark.h>

#include "engines/blueprints/BlueprintFile.h"
#include "engines/tagging/LinkRules.h"

namespace {

using namespace vantorel;

Blueprint chain(size_t buttons, bool sharedName) {
    Blueprint b;
    for (size_t i = 0; i < buttons; ++i) {
        MomentButton m;
        m.id = "m" + std::to_string(i);
        m.name = m.category = sharedName ? "Same" : m.id;
        m.color = "2979ff";
        if (i + 1 < buttons) m.activationLinks = std::vector<std::string>{"m" + std::to_string(i + 1)};
        b.moments.push_back(std::move(m));
    }
    return b;
}

void BM_StartLoopChain(benchmark::State& state) {
    const Blueprint b = chain(static_cast<size_t>(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(LinkRules::findStartLoop(b));
}
BENCHMARK(BM_StartLoopChain)->Arg(2'000)->Arg(30'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

void BM_StartLoopSharedName(benchmark::State& state) {
    Blueprint b = chain(BlueprintFile::kMaxImportedButtons, true);
    for (auto& m : b.moments) m.activationLinks = std::vector<std::string>(10, "Same");
    for (auto _ : state) benchmark::DoNotOptimize(LinkRules::findStartLoop(b));
}
BENCHMARK(BM_StartLoopSharedName)->Unit(benchmark::kMillisecond);

} // namespace
