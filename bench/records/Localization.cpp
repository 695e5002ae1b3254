// Translation lookups as the screens make them: many keys, the chosen language, English fallback.
#include "records/CameraAngle.h"
#include "records/Localized.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

void LookUpKeys(benchmark::State& state) {
    const char* locale = state.range(0) == 0 ? "fr_FR" : "de_DE"; // a shipped language, then a fallback
    for (auto _ : state) {
        for (int i = 0; i < 100'000; ++i)
            benchmark::DoNotOptimize(Localized::string(localizationKey(kAllCameraAngles[static_cast<size_t>(i % 8)]), locale));
    }
}
BENCHMARK(LookUpKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
