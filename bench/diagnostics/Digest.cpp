// The problems of a 4 MiB log, as the diagnostic report groups them.
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "diagnostics/DiagnosticDigest.h"

using namespace vantorel;

namespace {

// Times DiagnosticDigest::problems together with the splitting of the log into lines. makeLog
// builds the text once, mixing ERROR lines with varying numbers among PRINT and INFO lines. The
// benchmark then cuts it into string views that point into that text, so the log has to outlive
// the lines made from it.
std::string makeLog(size_t bytes) {
    std::string log;
    // The size is checked before a line is added, so the log ends with a whole line and may pass
    // the requested size by part of it.
    for (int i = 0; log.size() < bytes; ++i) {
        // Tested first, so a number divisible by both 10 and 17, such as 170, becomes an error
        // line.
        if (i % 10 == 0)
            log += fmt::format("2026-03-14 10:{:02}:{:02}.123 [ERROR] [Export] Exporter.cpp:88 run() \u2014 clip {} of "
                               "3E4A9F10-1B2C-4D5E-8F90-A1B2C3D4E{:03}F failed after {}.{} s  \u2192 try: retry\n",
                               i / 60 % 60, i % 60, i, i % 1000, i % 7, i % 10);
        else if (i % 17 == 0)
            log += fmt::format("2026-03-14 10:00:00.000 [PRINT] [stdout] decoder h264 frame {}\n", i);
        else
            log += fmt::format("2026-03-14 10:00:00.000 [INFO] [Playback] PlayerManager.cpp:120 step(by:) \u2014 "
                               "frame {} stepped on angle {}\n",
                               i, i % 4);
    }
    return log;
}

} // namespace

static void BM_DigestOfFourMebibyteLog(benchmark::State& state) {
    const std::string log = makeLog(4 * 1024 * 1024);
    for (auto _ : state) {
        std::vector<std::string_view> lines;
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find('\n', at);
            // Takes the rest of the text as the last line if it has no line break. After a final
            // line break, at equals the size and the loop ends without an empty extra line.
            if (end == std::string::npos) end = log.size();
            lines.emplace_back(log.data() + at, end - at);
            at = end + 1;
        }
        auto groups = DiagnosticDigest::problems(lines);
        benchmark::DoNotOptimize(groups);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_DigestOfFourMebibyteLog)->Unit(benchmark::kMillisecond);
