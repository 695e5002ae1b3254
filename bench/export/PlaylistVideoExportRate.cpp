#include <chrono>
#include <cstdlib>
#include <filesystem>


#include <fmt/format.h>

#include "../BenchGoal.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "../media/BenchSupport.h"
#include "movie/PlaylistMovie.h"
#include "records/VoiceNote.h"
#include "testing/TestMedia.h"

namespace vantorel::bench {

namespace {

// Output frames per second of a plain command-line encode of `seconds` of the footage at the
// same preset: the baseline each export is measured against, in the same run.
double plainEncodeRate(const std::filesystem::path& footage, double seconds) {
    const auto out = std::filesystem::temp_directory_path() / "bench-plain-encode.mp4";
    const auto command = fmt::format("ffmpeg -v error -y -i '{}' -t {} -c:v libx264 -preset fast -crf 20 -c:a aac '{}'",
                                     footage.string(), seconds, out.string());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(out);
    return seconds * 30 / elapsed;
}

std::shared_ptr<Annotation> benchArrow(int index, int64_t startMs, int64_t holdMs) {
    auto drawing = std::make_shared<ArrowAnnotation>(
        AnnotationCommon{fmt::format("arrow-{}", index), "Arrow", "angle_0", Qt::yellow, 6, 1, startMs, startMs + 2'000},
        QPointF(200 + index * 30, 200), QPointF(900, 600), EndCapStyle::rounded);
    drawing->holdMs = holdMs;
    return drawing;
}

void reportRate(benchmark::State& state, double frames, double seconds, double baseline, double goalRatio) {
    const double rate = frames / seconds;
    state.counters["output_fps"] = rate;
    state.counters["plain_ffmpeg_fps"] = baseline;
    state.counters["x_plain"] = baseline > 0 ? rate / baseline : 0;
    goal(state, "goal_x_plain", goalRatio);
}

} // namespace

// A minute of 1080p30 playlist (20 clips of 3 s, 20 drawings, 5 of them holding 1 s, a voice
// note) through the burn-in road, as fast as the plain encode: run it pinned (taskset -c) to 4
// cores and to 2. (The ten-minute playlist of the goal, scaled to a minute on a shared machine;
// the ratio is what is compared.)
static void BM_PlaylistBurnInRoad(benchmark::State& state) {
    const auto footage = fullHdMinute();
    const auto voice = test::TestMedia::make("bench-voice-3s.m4a", "-f lavfi -i sine=frequency=880:duration=3 -c:a aac");
    std::vector<VideoExportItem> items;
    for (int i = 0; i < 20; ++i) {
        VideoExportItem::Footage clip;
        clip.title = fmt::format("Clip {}", i);
        clip.asset = footage;
        clip.window = {VideoExportWindow::GameClock{i * 2'800, i * 2'800 + 2'750}};
        clip.drawings = {benchArrow(i, i * 2'800 + 500, i % 4 == 0 ? 1'000 : 0)};
        if (i == 7) clip.voiceNote = VoiceNote{voice.string(), {}, std::nullopt};
        items.push_back({clip});
    }
    PlaylistVideoExportChoices choices;
    const auto out = std::filesystem::temp_directory_path() / "bench-burn-in.mp4";
    const double baseline = plainEncodeRate(footage, 60);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlaylistVideoExporter::exportItems(items, choices, out, {});
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        reportRate(state, (20 * 2.75 + 5 * 1.0) * 30, elapsed, baseline, 1.0);
    }
    // VANTOREL_BENCH_KEEP names a file to keep the movie in, for a look at its frames.
    if (const char* keep = std::getenv("VANTOREL_BENCH_KEEP")) std::filesystem::copy_file(out, keep, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(out);
}
BENCHMARK(BM_PlaylistBurnInRoad)->Unit(benchmark::kSecond)->Iterations(1);

// The plain merged road over a hundred short clips (the goal's 500, scaled with the minute).
static void BM_PlaylistPlainMergedRoad(benchmark::State& state) {
    const auto footage = fullHdMinute();
    std::vector<VideoExportItem> items;
    for (int i = 0; i < 100; ++i) {
        VideoExportItem::Footage clip;
        clip.title = fmt::format("Clip {}", i);
        clip.asset = footage;
        clip.window = {VideoExportWindow::GameClock{i * 590, i * 590 + 580}};
        items.push_back({clip});
    }
    PlaylistVideoExportChoices choices;
    const auto out = std::filesystem::temp_directory_path() / "bench-plain-merged.mp4";
    const double baseline = plainEncodeRate(footage, 58);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlaylistVideoExporter::exportItems(items, choices, out, {});
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        reportRate(state, 100 * 0.58 * 30, elapsed, baseline, 0.8);
    }
    std::filesystem::remove(out);
}
BENCHMARK(BM_PlaylistPlainMergedRoad)->Unit(benchmark::kSecond)->Iterations(1);

// The core's playlist movie over the same minute: 20 clips, 5 holds, a voice note.
static void BM_PlaylistMovieCore(benchmark::State& state) {
    const auto footage = fullHdMinute();
    const auto voice = test::TestMedia::make("bench-voice-3s.m4a", "-f lavfi -i sine=frequency=880:duration=3 -c:a aac");
    std::vector<PlaylistMovie::Entry> entries;
    for (int i = 0; i < 20; ++i) {
        std::optional<PlaylistMovie::VoiceOver> over;
        if (i % 4 == 0) over = PlaylistMovie::VoiceOver{voice, {{1'000, 1'000}}, i * 2'800, 3'000};
        entries.push_back(PlaylistMovie::Entry::footage("g", i * 2'800, i * 2'800 + 2'750, fmt::format("Clip {}", i), {}, over));
    }
    const auto out = std::filesystem::temp_directory_path() / "bench-playlist-movie.mp4";
    const double baseline = plainEncodeRate(footage, 60);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = PlaylistMovie::exportMovie(entries, {{"g", {footage}}}, {}, out, {});
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        reportRate(state, outcome.durationMs / 1000.0 * 30, elapsed, baseline, 0.6);
    }
    std::filesystem::remove(out);
}
BENCHMARK(BM_PlaylistMovieCore)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace vantorel::bench
