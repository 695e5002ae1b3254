// Four 1080p30 angles played together for a minute: frames dropped and the worst skew between
// an angle and the active one.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"

using namespace vantorel;

static void FourAnglesOfFullHdForAMinute(benchmark::State& state) {
    bench::ensureApplication();
    const auto clip = bench::fullHdMinute();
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
        double worstSkew = 0;
        const QDeadlineTimer minute(60'000);
        while (!minute.hasExpired() && !manager.isAtEnd()) {
            bench::runUntil([] { return false; }, 100);
            const double active = angles[0]->currentTime();
            if (active < 1.0) continue; // the start itself is not skew
            for (size_t i = 1; i < angles.size(); ++i)
                worstSkew = std::max(worstSkew, std::abs(angles[i]->currentTime() - active));
        }
        int64_t dropped = 0;
        for (auto* angle : angles) dropped += angle->media().droppedFrames();
        manager.pause();
        state.counters["frames_dropped"] = static_cast<double>(dropped);
        state.counters["worst_skew_ms"] = worstSkew * 1000;
    }
}
BENCHMARK(FourAnglesOfFullHdForAMinute)->Iterations(1)->Unit(benchmark::kSecond);
