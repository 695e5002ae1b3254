// Copying a 2 GB video into a package (partial file, flush, rename) against `cp` of the same file
// in the same run (goal: at least 80 % of cp's throughput).
#include <cstdlib>
#include <fstream>

#include <benchmark/benchmark.h>

#include "package/AnalysisPackage.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kBytes = 2ll << 30;

struct Source {
    test::TempDir dir;
    fs::path file = dir / "game.mp4";
    Source() {
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131);
        for (int64_t written = 0; written < kBytes; written += static_cast<int64_t>(block.size())) out << block;
    }
};

Source& source() {
    static Source s;
    return s;
}

void PackageCopyOf2GB(benchmark::State& state) {
    (void)source(); // made before timing starts
    for (auto _ : state) {
        test::TempDir into;
        const auto copied = AnalysisPackage::copyFiles({{source().file, "videos/G-game.mp4"}}, into.path(),
                                                       AnalysisPackage::Place::thisDevice,
                                                       AnalysisPackage::Place::chosenLocation, nullptr, nullptr);
        if (!copied) state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PackageCopyOf2GB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The baseline: cp followed by sync of the copy, since the package copy is durable too.
void CpOf2GB(benchmark::State& state) {
    (void)source();
    for (auto _ : state) {
        test::TempDir into;
        const std::string command =
            "cp '" + source().file.string() + "' '" + (into / "copy.mp4").string() + "' && sync '" + (into / "copy.mp4").string() + "'";
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(CpOf2GB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
} // namespace vantorel
