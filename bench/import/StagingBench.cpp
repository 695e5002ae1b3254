// Staging one large file into an analysis (2 GB unless VANTOREL_STAGING_BENCH_MB says otherwise)
// against `cp` of the same file in the same run: `x_cp` is staging time over cp time and should stay
// near 1. While the copy runs, a 10 ms timer on the main thread measures how long the event loop
// went without a turn (`ui_gap_ms`): the interface stays live when this stays small.
#include <chrono>
#include <cstdlib>
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "database/DatabaseManager.h"
#include "project/ProjectManager.h"
#include "testing/TempDir.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

int64_t sizeMb() {
    const char* env = std::getenv("VANTOREL_STAGING_BENCH_MB");
    return env ? std::max<int64_t>(1, std::atoll(env)) : 2048;
}

// A file of `mb` megabytes with a pattern that no file system stores sparsely.
void makeFile(const fs::path& path, int64_t mb) {
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 13);
    std::ofstream out(path, std::ios::binary);
    for (int64_t i = 0; i < mb; ++i) {
        block[0] = char(i);
        out.write(block.data(), std::streamsize(block.size()));
    }
}

void BM_StageLargeFile(benchmark::State& state) {
    test::TempDir root;
    const fs::path source = root / "Large.mp4";
    makeFile(source, sizeMb());
    ProjectManager manager(root / "Support", root / "Support" / "Vantorel");
    const auto bundle = manager.createProject("Bench", "Basketball", std::nullopt);
    if (!bundle) return state.SkipWithError("no analysis");

    double cpSeconds = 0, stageSeconds = 0;
    int64_t maxGapMs = 0;
    for (auto _ : state) {
        const auto cpStart = std::chrono::steady_clock::now();
        const std::string command = "cp '" + source.string() + "' '" + (root / "cp-copy.bin").string() + "'";
        if (std::system(command.c_str()) != 0) return state.SkipWithError("cp failed");
        cpSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - cpStart).count();
        fs::remove(root / "cp-copy.bin");

        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { maxGapMs = std::max<int64_t>(maxGapMs, sinceTick.restart()); });
        ticker.start(10);
        std::optional<ProjectManager::StageResult> result;
        const auto start = std::chrono::steady_clock::now();
        manager.stageVideos({source}, *bundle, VideoImportMode::copy, std::nullopt, nullptr,
                            [&](ProjectManager::StageResult r) { result = std::move(r); });
        while (!result) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        stageSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticker.stop();
        if (!*result) return state.SkipWithError("staging failed");
        fs::remove_all(bundle->videosPath / "incoming");
        fs::remove_all(bundle->thumbnailsPath);
    }
    const double n = double(state.iterations());
    state.counters["MB_per_s"] = double(sizeMb()) / (stageSeconds / n);
    state.counters["cp_MB_per_s"] = double(sizeMb()) / (cpSeconds / n);
    state.counters["x_cp"] = stageSeconds / cpSeconds;
    state.counters["ui_gap_ms"] = double(maxGapMs);
    for (const auto& path : manager.registeredDatabasePaths())
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
}
BENCHMARK(BM_StageLargeFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

