// The export pipeline's media work against the ffmpeg command line doing the same in the same
// run: clips joined by copying, clips encoded at the high preset, and exact frames. Each figure is
// CPU time (ours: this process; ffmpeg's: its children), so that the other work on a shared
// machine weighs less. Games are VANTOREL_BENCH_GAME_MINUTES long (60 for the full goal; 10 by
// default, as an hour of 1080p takes many minutes to make).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include <sys/resource.h>

#include <fmt/format.h>

#include "../BenchGoal.h"
#include "movie/FootageExportSession.h"
#include "movie/FootageRemux.h"
#include "movie/FrameGrabber.h"
#include "movie/MediaProbe.h"
#include "testing/TestMedia.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

int gameMinutes() {
    const char* text = std::getenv("VANTOREL_BENCH_GAME_MINUTES");
    const int minutes = text ? std::atoi(text) : 10;
    return minutes > 0 ? minutes : 10;
}

fs::path game(int height) {
    const int width = height * 16 / 9;
    const int seconds = gameMinutes() * 60;
    return test::TestMedia::make(
        fmt::format("bench-export-{}p30-{}s.mp4", height, seconds),
        fmt::format("-f lavfi -i testsrc2=size={}x{}:rate=30:duration={} "
                    "-f lavfi -i sine=frequency=440:sample_rate=48000:duration={} "
                    "-c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest",
                    width, height, seconds, seconds));
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <typename F>
double ourCpu(F&& work) {
    const double before = cpuSeconds(RUSAGE_SELF);
    work();
    return cpuSeconds(RUSAGE_SELF) - before;
}

double ffmpegCpu(const std::string& arguments) {
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const std::string command = fmt::format("'{}' -v error -y {} > /dev/null 2>&1", test::TestMedia::ffmpegProgram(), arguments);
    if (std::system(command.c_str()) != 0) return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

struct Span {
    int64_t startMs, durationMs;
};

std::vector<Span> randomSpans(int count, int64_t lengthMs, int64_t gameMs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> start(0, gameMs - lengthMs - 1000);
    std::vector<Span> spans;
    for (int i = 0; i < count; ++i) spans.push_back({start(random), lengthMs});
    return spans;
}

// ffmpeg's own way of joining ranges of one file: the concat demuxer with in and out points.
fs::path concatList(const fs::path& file, const std::vector<Span>& spans, const fs::path& folder) {
    const auto list = folder / "ranges.txt";
    std::ofstream out(list);
    for (const Span& span : spans)
        out << fmt::format("file '{}'\ninpoint {:.3f}\noutpoint {:.3f}\n", file.string(), span.startMs / 1000.0,
                           (span.startMs + span.durationMs) / 1000.0);
    return list;
}

std::vector<FootageSpan> footageSpans(const fs::path& file, const std::vector<Span>& spans) {
    const auto info = probeMedia(file);
    const ExportFootagePart part{file, info ? info->durationSeconds : 0, true};
    std::vector<FootageSpan> out;
    for (const Span& span : spans) out.push_back({{part}, span.startMs, span.durationMs});
    return out;
}

fs::path benchFolder() {
    const auto folder = fs::temp_directory_path() / "vantorel-bench-export";
    fs::create_directories(folder);
    return folder;
}

} // namespace

// 500 clips of 2 s merged at the original quality, against `ffmpeg -f concat … -c copy`.
static void MergeFiveHundredClipsByCopying(benchmark::State& state) {
    const fs::path file = game(int(state.range(0)));
    const auto spans = randomSpans(500, 2000, int64_t(gameMinutes()) * 60000, 53);
    const auto folder = benchFolder();
    const auto list = concatList(file, spans, folder);
    for (auto _ : state) {
        const double ours = ourCpu([&] {
            FootageRemux remux(footageSpans(file, spans), true);
            remux.outputURL = folder / "ours.mp4";
            remux.run();
            if (remux.status() != FootageRemux::Status::completed) state.SkipWithError("the copy failed");
        });
        const double theirs = ffmpegCpu(fmt::format("-f concat -safe 0 -i '{}' -c copy '{}'", list.string(),
                                                    (folder / "ffmpeg.mp4").string()));
        state.counters["ours_cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = theirs;
        state.counters["x_ffmpeg"] = theirs > 0 ? ours / theirs : -1;
    }
    bench::goal(state, "goal_x_ffmpeg", 1.5);
    fs::remove_all(folder);
}
BENCHMARK(MergeFiveHundredClipsByCopying)->Arg(1080)->Arg(720)->Iterations(1)->Unit(benchmark::kSecond);

// 30 clips of 6 s at the high preset (libx264 "fast", CRF 18, AAC 192 kb/s), against one ffmpeg
// command with the same encoder settings.
static void EncodeThirtyClipsAtHigh(benchmark::State& state) {
    const fs::path file = game(int(state.range(0)));
    const auto spans = randomSpans(30, 6000, int64_t(gameMinutes()) * 60000, 7);
    const auto folder = benchFolder();
    const auto list = concatList(file, spans, folder);
    for (auto _ : state) {
        const double ours = ourCpu([&] {
            FootageExportSession session(footageSpans(file, spans), true);
            session.outputURL = folder / "ours.mp4";
            session.preset = MoviePreset::size1920x1080;
            session.run();
            if (session.status() != FootageExportSession::Status::completed) state.SkipWithError("the encode failed");
        });
        const double theirs = ffmpegCpu(fmt::format(
            "-f concat -safe 0 -i '{}' -c:v libx264 -preset fast -crf 18 -pix_fmt yuv420p -c:a aac -b:a 192k '{}'",
            list.string(), (folder / "ffmpeg.mp4").string()));
        state.counters["ours_cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = theirs;
        state.counters["x_ffmpeg"] = theirs > 0 ? ours / theirs : -1;
    }
    bench::goal(state, "goal_x_ffmpeg", 1.2);
    fs::remove_all(folder);
}
BENCHMARK(EncodeThirtyClipsAtHigh)->Arg(1080)->Arg(720)->Iterations(1)->Unit(benchmark::kSecond);

// 200 exact frames at random times, against `ffmpeg -ss T -i … -frames:v 1` for each.
static void TwoHundredExactFrames(benchmark::State& state) {
    const fs::path file = game(int(state.range(0)));
    std::mt19937 random(200);
    std::uniform_real_distribution<double> time(0, gameMinutes() * 60.0 - 1);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) times.push_back(std::round(time(random) * 1000) / 1000);
    for (auto _ : state) {
        const double ours = ourCpu([&] {
            auto grabber = FrameGrabber::open(file);
            if (!grabber) return state.SkipWithError("the video did not open");
            for (double t : times) benchmark::DoNotOptimize((*grabber)->frameAt(t));
        });
        double theirs = 0;
        for (double t : times)
            theirs += ffmpegCpu(fmt::format("-ss {:.3f} -i '{}' -frames:v 1 -f rawvideo -pix_fmt rgba /dev/null", t,
                                            file.string()));
        state.counters["ours_cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = theirs;
        state.counters["x_ffmpeg"] = theirs > 0 ? ours / theirs : -1;
    }
    bench::goal(state, "goal_x_ffmpeg", 1.0);
}
BENCHMARK(TwoHundredExactFrames)->Arg(1080)->Arg(720)->Iterations(1)->Unit(benchmark::kSecond);
