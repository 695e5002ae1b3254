// The VelView quad grid: four 1080p30 angles drawn at cell size and played together for a
// minute; frames dropped and the worst skew between an angle and the active one, as the frames
// the pictures show at one instant.
#include <benchmark/benchmark.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "../media/BenchSupport.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/video/PlayerPicture.h"
#include "testing/RenderedFrame.h"

using namespace vantorel;

static void QuadGridOfFullHdForAMinute(benchmark::State& state) {
    bench::ensureApplication();
    const auto clip = bench::fullHdMinuteStamped();
    for (auto _ : state) {
        std::vector<std::unique_ptr<PlayerPicture>> pictures;
        std::vector<MpvAnglePlayer*> angles;
        SyncedVideoPlayerManager manager([&] {
            auto player = std::make_unique<MpvAnglePlayer>(MediaPlayer::Options{MediaPlayer::VideoOutput::render, "null"});
            angles.push_back(player.get());
            return player;
        });
        manager.preparePlayer = [&](int, AnglePlayer* player) {
            auto picture = std::make_unique<PlayerPicture>();
            picture->setTargetSize({780, 440}); // a quad cell of a 1600-wide window
            picture->show(&static_cast<MpvAnglePlayer*>(player)->media(), false);
            pictures.push_back(std::move(picture));
        };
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
        // The skew as seen: the frame each picture shows, read off the pictures at one instant;
        // beside it the players' reported times read one after another, as first measured.
        int worstFrames = 0;
        double worstReadApart = 0;
        std::vector<int> frameSkews;
        const QDeadlineTimer minute(60'000);
        while (!minute.hasExpired() && !manager.isAtEnd()) {
            bench::runUntil([] { return false; }, 100);
            std::vector<double> times;
            for (auto* angle : angles) times.push_back(angle->currentTime());
            if (times[0] < 1.0) continue; // the start itself is not skew
            for (size_t i = 1; i < times.size(); ++i)
                worstReadApart = std::max(worstReadApart, std::abs(times[i] - times[0]));
            const int shown = test::frameIndexOf(pictures[0]->image(), 1920);
            int skew = 0;
            for (size_t i = 1; i < pictures.size(); ++i)
                skew = std::max(skew, std::abs(test::frameIndexOf(pictures[i]->image(), 1920) - shown));
            frameSkews.push_back(skew);
            worstFrames = std::max(worstFrames, skew);
        }
        const auto beyondOne = std::ranges::count_if(frameSkews, [](int skew) { return skew > 1; });
        int64_t dropped = 0;
        for (auto* angle : angles) dropped += angle->media().droppedFrames();
        manager.pause();
        state.counters["frames_dropped"] = static_cast<double>(dropped);
        state.counters["worst_skew_frames"] = worstFrames;
        state.counters["samples_beyond_one_frame_pct"] =
            frameSkews.empty() ? 0 : 100.0 * static_cast<double>(beyondOne) / static_cast<double>(frameSkews.size());
        state.counters["worst_skew_read_apart_ms"] = worstReadApart * 1000;
    }
}
BENCHMARK(QuadGridOfFullHdForAMinute)->Iterations(1)->Unit(benchmark::kSecond);
