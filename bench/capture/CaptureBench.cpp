// Live capture from real-time lavfi sources (the stand-in for a camera on this machine) and the
// rewrite of a long take against FFmpeg's own stream copy in the same run.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "../BenchGoal.h"
#include "movie/FootageRemux.h"
#include "platform/capture/CaptureDevices.h"
#include "platform/capture/CaptureSession.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The folder is created on the first call and stays after the run, which lets the two-hour take be
// reused next time.
const fs::path& captureBenchFolder() {
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / "vantorel-bench-capture";
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

void recordMinute(benchmark::State& state, int width, int height) {
    // The variable shortens or lengthens the take, and expected_frames follows it: 10 seconds give
    // 300 frames instead of 1,800.
    const double seconds = std::getenv("VANTOREL_BENCH_CAPTURE_SECONDS") ? std::atof(std::getenv("VANTOREL_BENCH_CAPTURE_SECONDS")) : 60;
    for (auto _ : state) {
        CaptureSessionOptions options;
        // The realtime and arealtime filters hold the sources to the wall clock, as a camera
        // would; without them frames would come as fast as they can be generated. The rate of 30
        // must agree with the 30 in expected_frames.
        options.device = CaptureDevices::lavfiDevice("bench", "Bench", "testsrc2=size={size}:rate=30,realtime",
                                                     "sine=frequency=440:sample_rate=48000,arealtime");
        options.size = {width, height};
        auto session = CaptureSession::open(options);
        if (!session) {
            state.SkipWithError(session.error().message.c_str());
            return;
        }
        // The callback sets this by reference and may do so on another thread, hence the atomic.
        // The wait after stopRecording keeps it alive until the callback has run, and the counters
        // and the file are touched only after that.
        std::atomic<bool> ended{false};
        const fs::path file = captureBenchFolder() / ("take-" + std::to_string(height) + ".mp4");
        (*session)->startRecording(file, CaptureFormat::mp4, [&](CaptureTakeEnd) { ended = true; });
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        (*session)->stopRecording();
        while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.counters["dropped_frames"] = static_cast<double>((*session)->droppedFrames());
        state.counters["encoded_frames"] = static_cast<double>((*session)->encodedFrames());
        state.counters["expected_frames"] = seconds * 30;
        bench::goal(state, "goal_dropped_frames", 0);
        fs::remove(file);
    }
}

void BM_RecordMinute1080p30(benchmark::State& state) { recordMinute(state, 1920, 1080); }
void BM_RecordMinute720p30(benchmark::State& state) { recordMinute(state, 1280, 720); }
// One iteration is fixed because each lasts a whole take. Wall-clock time is used since this
// thread mostly sleeps and uses hardly any CPU time.
BENCHMARK(BM_RecordMinute1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RecordMinute720p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A two-hour fragmented take (small picture: the rewrite copies packets, their size is what counts).
void BM_RewriteTwoHourTake(benchmark::State& state) {
    const fs::path take = captureBenchFolder() / "two-hours.mov";
    // Made once and then reused from the temporary folder, so a change to the recipe below takes
    // effect only after the old file is deleted.
    if (!fs::exists(take)) {
        // With -g 60 at 30 frames a second a keyframe comes at least every 2 seconds, and
        // frag_keyframe starts a fragment at each: at least 3,600 fragments in 7,200 seconds.
        const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=7200 -f lavfi "
                                 "-i sine=duration=7200 -c:v libx264 -preset ultrafast -g 60 -c:a aac -movflags "
                                 "frag_keyframe+empty_moov+default_base_moof '" + take.string() + "'";
        if (std::system(make.c_str()) != 0) {
            state.SkipWithError("could not make the two-hour take");
            return;
        }
    }
    const fs::path ours = captureBenchFolder() / "ours.mov", theirs = captureBenchFolder() / "theirs.mov";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto done = remuxStreamCopy(take, ours, "mov");
        const double oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done) {
            state.SkipWithError(done.error().message.c_str());
            return;
        }
        // Timed apart from our rewrite, with the same take as input and the same folder for
        // output. This span also includes starting the shell and the ffmpeg process.
        const auto ffStart = std::chrono::steady_clock::now();
        const std::string copy = "ffmpeg -v error -y -i '" + take.string() + "' -c copy '" + theirs.string() + "'";
        if (std::system(copy.c_str()) != 0) state.SkipWithError("ffmpeg -c copy failed");
        const double theirSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - ffStart).count();
        state.counters["ours_s"] = oursSeconds;
        state.counters["ffmpeg_copy_s"] = theirSeconds;
        // Above 1 means our rewrite is the faster one: 5 s against ffmpeg's 4 s gives 0.8, exactly
        // the goal.
        state.counters["speed_x_ffmpeg"] = theirSeconds / oursSeconds;
        bench::goal(state, "goal_speed_x_ffmpeg", 0.8);
        fs::remove(ours);
        fs::remove(theirs);
    }
}
// The reported time covers both copies together, so the comparison is in the counters. CPU time
// would leave out the work of the ffmpeg child process.
BENCHMARK(BM_RewriteTwoHourTake)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace vantorel
