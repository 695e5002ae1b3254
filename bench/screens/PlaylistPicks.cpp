// A burst of 20 row picks 0.1 s apart through the playlist screen's 2 000 entries over an hour of
// 1080p30 footage: the screen loads only the last, and the time from that pick to its entry's
// first frame on screen (median and worst) is set against the engine loading the same entry once,
// to its first frame, in the same run (goal: median within 1.2×): from cold, and with the game
// already loaded. Beside it, the longest the event loop stood still during a burst, and how many
// loads the screen ran for it: a pick that comes while a load runs waits for that load, a newer
// pick replaces it, and a pick that finds the players free loads at once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "../BenchGoal.h"
#include "../media/BenchSupport.h"
#include "PlaylistScreenFixture.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "platform/media/SoftwareVideoRenderer.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kPicks = 20;
constexpr int kPickGapMs = 100;
constexpr int kFrameWaitMs = 20'000;

ScreenFixture& picksFixture() {
    static ScreenFixture* fixture = new ScreenFixture(hourGame()); // released by the shutdown step
    return *fixture;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "playlist picks: %s\n", what);
    std::abort();
}

AnglePlayer* activeAngle(const SyncedVideoPlayerManager& players) {
    return players.player(std::max(0, players.activePlayerIndex()));
}

const SoftwareVideoRenderer* activeRenderer(const SyncedVideoPlayerManager& players) {
    auto* angle = qobject_cast<MpvAnglePlayer*>(activeAngle(players));
    return angle ? SoftwareVideoRenderer::drawing(&angle->media()) : nullptr;
}

// What the active angle's picture had drawn at a moment, so that a frame drawn since can be told.
struct Drawn {
    const SoftwareVideoRenderer* renderer = nullptr;
    quint64 frames = 0;

    static Drawn now(const SyncedVideoPlayerManager& players) {
        const auto* renderer = activeRenderer(players);
        return {renderer, renderer ? renderer->frameCount() : 0};
    }
};

// A frame drawn since `before` shows the active angle at `seconds` (within half a frame), as the
// engine published its landing: asking the player would itself wait on the picture.
bool showsFrameAt(const SyncedVideoPlayerManager& players, double seconds, const Drawn& before) {
    const auto* renderer = activeRenderer(players);
    if (!renderer || renderer->frameCount() == 0) return false;
    if (renderer == before.renderer && renderer->frameCount() <= before.frames) return false;
    return !players.pendingSeek() && std::abs(players.currentTime() - seconds) < 0.5 / 30;
}

// The longest the event loop went without running a 1 ms timer while it watched.
class StallWatch {
public:
    StallWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = elapsedMs();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double longestMs() const { return std::max(longest_, elapsedMs() - last_); }

private:
    double elapsedMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    QElapsedTimer clock_;
    QTimer timer_;
    double last_ = 0;
    double longest_ = 0;
};

void unload(SyncedVideoPlayerManager& players) {
    players.releasePlayers();
    players.forgetBuiltFootage();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double elapsedMs(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// The engine alone loads the entry's game opening at its start, waits for the angle to be ready
// and seeks there exactly, as the screen's load does, with a picture attached before the file
// opens.
double singleLoad(ScreenFixture& f, SyncedVideoPlayerManager& engine, double start) {
    QElapsedTimer clock;
    clock.start();
    const Drawn before = Drawn::now(engine);
    engine.ensureGameLoaded("G", projectVideoSource(f.context->database()), f.bundle, start, [&engine, start] {
        engine.setSingleAngleMode(true);
        engine.waitUntilActiveItemReady(4, [&engine, start] { engine.seek(start, true); });
    });
    if (!runUntil([&] { return showsFrameAt(engine, start, before); }, kFrameWaitMs))
        fail("the single load never showed its entry's first frame");
    return elapsedMs(clock);
}

// Picks 20 rows 0.1 s apart on the screen; the time from the last pick to its entry's frame.
double burst(ScreenFixture& f, const std::vector<int64_t>& rows, double lastStart, double* longestStallMs = nullptr) {
    auto& players = f.context->playerManager();
    StallWatch stalls;
    QElapsedTimer clock, sinceLast;
    clock.start();
    Drawn before;
    for (int k = 0; k < kPicks; ++k) {
        if (!runUntil([&] { return clock.elapsed() >= int64_t{k} * kPickGapMs; }, kFrameWaitMs)) fail("stalled");
        if (k == kPicks - 1) {
            before = Drawn::now(players);
            sinceLast.start();
        }
        f.view->showRow(rows[static_cast<size_t>(k)], false);
    }
    if (!runUntil([&] { return showsFrameAt(players, lastStart, before); }, kFrameWaitMs))
        fail("the burst never showed its last entry's first frame");
    const double ms = elapsedMs(sinceLast);
    if (longestStallMs) *longestStallMs = stalls.longestMs();
    return ms;
}

std::vector<int64_t> burstRows(int64_t iteration) {
    std::vector<int64_t> rows;
    for (int k = 0; k < kPicks; ++k) rows.push_back((iteration * 131 + k * 97 + 7) % kScreenEntries);
    return rows;
}

// Argument 1: each burst and each single load starts with the footage unloaded, as when a user
// opens a playlist and runs down its rows; 0: the game stays loaded, so a load is a seek.
void BM_PlaylistScreenPickBurst(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    ScreenFixture& f = picksFixture();
    f.view->selectPlaylist(f.playlist);
    f.paint();
    auto& players = f.context->playerManager();
    SyncedVideoPlayerManager engine;
    engine.preparePlayer = [](int, AnglePlayer* player) {
        if (auto* angle = qobject_cast<MpvAnglePlayer*>(player))
            (new SoftwareVideoRenderer(&angle->media(), &angle->media()))->setTargetSize({960, 540});
    };
    const auto entries = f.view->manager().orderedItems();
    if (entries.size() != kScreenEntries) fail("the playlist has not its 2 000 entries");
    const auto entryStart = [&](int64_t row) {
        return static_cast<double>(entries[static_cast<size_t>(row)].clipRow()->effectiveStartMs()) / 1000.0;
    };
    QuietStdout quiet; // the database's log of each load would bury the table
    if (!cold) { // both sides hold the game before the first measured pick
        singleLoad(f, engine, entryStart(1));
        burst(f, burstRows(100), entryStart(burstRows(100).back()));
    }
    std::vector<double> picks, loads, burstLoads, stalls;
    int64_t iteration = 0;
    for (auto _ : state) {
        const auto rows = burstRows(iteration++);
        const double start = entryStart(rows.back());
        if (cold) unload(engine);
        loads.push_back(singleLoad(f, engine, start));
        if (cold) unload(players);
        runUntil([] { return false; }, 300); // the screen's last pick lies well behind
        const int loadsBefore = f.view->clipPlayback().clipLoadCount();
        double stall = 0;
        const double ms = burst(f, rows, start, &stall);
        stalls.push_back(stall);
        burstLoads.push_back(f.view->clipPlayback().clipLoadCount() - loadsBefore);
        picks.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    unload(engine);
    state.counters["pick_median_ms"] = median(picks);
    state.counters["pick_worst_ms"] = *std::ranges::max_element(picks);
    state.counters["load_median_ms"] = median(loads);
    state.counters["load_worst_ms"] = *std::ranges::max_element(loads);
    state.counters["x_load_median"] = median(picks) / median(loads);
    goal(state, "goal_x_load_median", 1.2);
    // The loads the screen ran for a burst: the picks that came while another load ran never
    // loaded, and those that found the players free (a warm load is a seek, shorter than the gap
    // between picks) loaded at once.
    state.counters["burst_loads_median"] = median(burstLoads);
    state.counters["burst_loads_worst"] = *std::ranges::max_element(burstLoads);
    state.counters["stall_median_ms"] = median(stalls);
    state.counters["stall_worst_ms"] = *std::ranges::max_element(stalls);
}

} // namespace

BENCHMARK(BM_PlaylistScreenPickBurst)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
