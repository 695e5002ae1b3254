// How long an exact seek takes to land on a 1080p30 file, from request to the picture in place.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "BenchSupport.h"
#include "platform/media/MediaPlayer.h"

using namespace vantorel;

// Seeks to one random place after another, waiting for each to finish before asking for the next,
// so requests never overlap.
static void ExactSeekOnFullHd(benchmark::State& state) {
    bench::ensureApplication();
    MediaPlayer player({MediaPlayer::VideoOutput::discard, "null"});
    player.load(QString::fromStdString(bench::fullHdMinute().string()));
    bench::runUntil([&] { return player.isLoaded(); }, 30'000);
    // The fixed seed gives the same targets on every run, which keeps runs comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0.0, 59.0);
    quint64 finished = 0;
    QObject::connect(&player, &MediaPlayer::seekFinished, [&](quint64 id, bool) { finished = id; });
    for (auto _ : state) {
        const double target = anywhere(random);
        const auto start = std::chrono::steady_clock::now();
        const uint64_t id = player.seek(target);
        // runUntil looks at the condition between event loop turns of about 2 ms, so each result
        // is coarse by roughly that much.
        bench::runUntil([&] { return finished >= id; }, 10'000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(ExactSeekOnFullHd)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
