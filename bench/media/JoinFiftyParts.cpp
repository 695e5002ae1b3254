// A game recorded in fifty files: the time to probe and join the parts, and to open the joined
// timeline in a player.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engines/playback/SequentialComposition.h"
#include "platform/media/MediaPlayer.h"

using namespace vantorel;

namespace {

std::vector<std::filesystem::path> fiftyParts() {
    std::vector<std::filesystem::path> parts;
    for (int i = 0; i < 50; ++i)
        parts.push_back(test::TestMedia::make(
            fmt::format("bench-part-{:02}.mp4", i),
            fmt::format("-f lavfi -i testsrc2=size=640x360:rate=30:duration=4 "
                        "-f lavfi -i sine=frequency={}:sample_rate=48000:duration=4 "
                        "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p -c:a aac -shortest",
                        300 + i * 10)));
    return parts;
}

} // namespace

static void JoinFiftyPartFiles(benchmark::State& state) {
    const auto parts = fiftyParts();
    for (auto _ : state) benchmark::DoNotOptimize(buildSequentialComposition(parts));
}
BENCHMARK(JoinFiftyPartFiles)->Iterations(5)->Unit(benchmark::kMillisecond);

// A game in thousands of parts (one small file named again and again): the time per part stays
// the same whatever the count, so the whole grows in proportion.
static void JoinThousandsOfParts(benchmark::State& state) {
    const auto part = test::TestMedia::make("bench-small-part.mp4",
                                            "-f lavfi -i testsrc2=size=160x90:rate=30:duration=2 "
                                            "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                                            "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p -c:a aac -shortest");
    const std::vector<std::filesystem::path> parts(size_t(state.range(0)), part);
    for (auto _ : state) benchmark::DoNotOptimize(buildSequentialComposition(parts));
    state.counters["time_per_part"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(JoinThousandsOfParts)->Arg(2000)->Arg(4000)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond);

static void OpenFiftyJoinedParts(benchmark::State& state) {
    bench::ensureApplication();
    const auto joined = buildSequentialComposition(fiftyParts());
    std::vector<MediaPlayer::JoinedPart> parts;
    for (const auto& part : joined->parts) parts.push_back({QString::fromStdString(part.file.string()), part.durationSeconds});
    for (auto _ : state) {
        MediaPlayer player({MediaPlayer::VideoOutput::discard, "null"});
        player.loadJoined(parts);
        bench::runUntil([&] { return player.isLoaded() || player.status() == MediaPlayer::Status::failed; }, 60'000);
        state.counters["duration_s"] = player.duration();
    }
}
BENCHMARK(OpenFiftyJoinedParts)->Iterations(3)->Unit(benchmark::kMillisecond);
