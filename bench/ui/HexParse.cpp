// One million hex colour parses in the stored forms the application reads most.
#include <benchmark/benchmark.h>

#include <array>

#include "ui/HexColor.h"

namespace {

void BM_HexParseMillion(benchmark::State& state) {
    const std::array<QString, 4> texts{QStringLiteral("5adc8c"), QStringLiteral("#5ADC8C"), QStringLiteral(" F0A "),
                                       QStringLiteral("80FF0000")};
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < 1'000'000; ++i) sum += vantorel::HexColor::color(texts[i & 3]).green();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_HexParseMillion)->Unit(benchmark::kMillisecond);

} // namespace
