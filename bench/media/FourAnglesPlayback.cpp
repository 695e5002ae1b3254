// Four angles played together for a minute (1080p30 H.264, and 4K30 HEVC): frames dropped and
// the worst skew between an angle and the active one.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"

using namespace vantorel;

static void playFourAngles(benchmark::State& state, const std::filesystem::path& clip) {
    for (auto _ : state) {
        std::vector<MpvAnglePlayer*> angles;
        SyncedVideoPlayerManager manager([&] {
            auto player = std::make_unique<MpvAnglePlayer>(MediaPlayer::Options{MediaPlayer::VideoOutput::discard, "null"});
            angles.push_back(player.get());
            return player;
        });
        std::vector<AngleAssetPtr> assets;
        for (int i = 0; i < 4; ++i) {
            auto asset = std::make_shared<AngleAsset>();
            asset->parts.push_back({clip});
            assets.push_back(asset);
        }
        bool loaded = false;
        manager.setupPlayers(assets, {}, "bench", 0, [&] { loaded = true; });
        bench::runUntil([&] { return loaded; }, 30'000);
        manager.play();
        // Skew three ways: the shown frames' times read one after another (what this measured
        // first), the same carried to one instant, and the players' running clocks at one instant.
        double worstReadApart = 0, worstFrames = 0, worstClocks = 0;
        const QDeadlineTimer minute(60'000);
        while (!minute.hasExpired() && !manager.isAtEnd()) {
            bench::runUntil([] { return false; }, 100);
            const double active = angles[0]->currentTime();
            if (active < 1.0) continue; // the start itself is not skew
            for (size_t i = 1; i < angles.size(); ++i)
                worstReadApart = std::max(worstReadApart, std::abs(angles[i]->currentTime() - active));
            const auto frames = bench::timesAtOneInstant(angles.size(), [&](size_t i) { return angles[i]->currentTime(); });
            const auto clocks = bench::timesAtOneInstant(angles.size(), [&](size_t i) { return angles[i]->clockTime(); });
            for (size_t i = 1; i < angles.size(); ++i) {
                worstFrames = std::max(worstFrames, std::abs(frames[i] - frames[0]));
                worstClocks = std::max(worstClocks, std::abs(clocks[i] - clocks[0]));
            }
        }
        int64_t dropped = 0;
        for (auto* angle : angles) dropped += angle->media().droppedFrames();
        manager.pause();
        state.counters["frames_dropped"] = static_cast<double>(dropped);
        state.counters["worst_skew_read_apart_ms"] = worstReadApart * 1000;
        state.counters["worst_frame_skew_ms"] = worstFrames * 1000;
        state.counters["worst_clock_skew_ms"] = worstClocks * 1000;
    }
}

static void FourAnglesOfFullHdForAMinute(benchmark::State& state) {
    bench::ensureApplication();
    playFourAngles(state, bench::fullHdMinute());
}
BENCHMARK(FourAnglesOfFullHdForAMinute)->Iterations(1)->Unit(benchmark::kSecond);

static void FourAnglesOf4kHevcForAMinute(benchmark::State& state) {
    bench::ensureApplication();
    playFourAngles(state, bench::uhdHevcMinute());
}
BENCHMARK(FourAnglesOf4kHevcForAMinute)->Iterations(1)->Unit(benchmark::kSecond);
