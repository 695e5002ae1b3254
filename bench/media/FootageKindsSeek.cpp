// Exact seeks and frame steps on each kind of 1080p footage a coach brings, beside what FFmpeg
// itself takes to decode the same frame from the keyframe before it, in the same run: the limit
// of the work. Goals: at most 1.5 times that baseline, and at most 50 ms for H.264 with a 2 s GOP.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "../BenchGoal.h"
#include "BenchSupport.h"
#include "movie/MediaProbe.h"
#include "movie/MediaTimeline.h"
#include "platform/media/MediaPlayer.h"

using namespace vantorel;

namespace {

struct BenchFootage {
    const char* name;
    const char* arguments;
};

// Ten seconds of each kind at 1080p; the kinds of the footage table.
const BenchFootage kBenchFootage[] = {
    {"bench-kinds-h264-gop2s.mp4", "-c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p"},
    {"bench-kinds-hevc.mp4", "-c:v libx265 -preset ultrafast -x265-params log-level=none:keyint=60 -pix_fmt yuv420p"},
    {"bench-kinds-vp9.webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 60 -b:v 4M"},
    {"bench-kinds-mjpeg.avi", "-c:v mjpeg -q:v 5"},
    {"bench-kinds-mpeg2.ts", "-c:v mpeg2video -g 15 -b:v 15M -f mpegts"},
    {"bench-kinds-h264.mts", "-c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -f mpegts"},
};

std::filesystem::path benchFootage(int kind) {
    return test::TestMedia::make(kBenchFootage[kind].name,
                                 std::string("-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 ") +
                                     kBenchFootage[kind].arguments);
}

// FFmpeg alone: from the keyframe before the frame starting at `seconds`, decode up to it.
class KeyframeDecoder {
public:
    explicit KeyframeDecoder(const std::filesystem::path& file) {
        avformat_open_input(&format_, file.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format_, nullptr);
        const AVCodec* codec = nullptr;
        index_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        decoder_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder_, format_->streams[index_]->codecpar);
        decoder_->thread_count = 0;
        avcodec_open2(decoder_, codec, nullptr);
    }
    ~KeyframeDecoder() {
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }
    void decodeFrameAt(double seconds) {
        seekToKeyframeBefore(format_, index_, seconds);
        avcodec_flush_buffers(decoder_);
        while (av_read_frame(format_, packet_) >= 0) {
            const bool ours = packet_->stream_index == index_;
            if (ours) avcodec_send_packet(decoder_, packet_);
            av_packet_unref(packet_);
            while (ours && avcodec_receive_frame(decoder_, frame_) == 0) {
                const double t = timelineSeconds(frame_->best_effort_timestamp, format_, format_->streams[index_]);
                av_frame_unref(frame_);
                if (t >= seconds - kFrameSlackSeconds) return;
            }
        }
    }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    int index_ = -1;
    AVFrame* frame_ = av_frame_alloc();
    AVPacket* packet_ = av_packet_alloc();
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// kind: which footage; the second argument 0 for exact seeks anywhere, 1 for a step back (the
// hardest step: the frame before is decoded from its keyframe).
void FootageKindSeek(benchmark::State& state) {
    bench::ensureApplication();
    const int kind = static_cast<int>(state.range(0));
    const bool stepBack = state.range(1) == 1;
    const auto file = benchFootage(kind);
    state.SetLabel(std::string(kBenchFootage[kind].name).substr(12) + (stepBack ? " step back" : " exact seek"));
    const auto timing = readFrameTiming(file, true);
    MediaPlayer player({MediaPlayer::VideoOutput::discard, "null"});
    player.load(QString::fromStdString(file.string()));
    bench::runUntil([&] { return player.isLoaded(); }, 30'000);
    quint64 finished = 0;
    QObject::connect(&player, &MediaPlayer::seekFinished, [&](quint64 id, bool) { finished = id; });
    KeyframeDecoder decoder(file);
    std::mt19937 random(11);
    const int64_t frames = timing ? static_cast<int64_t>(timing->frameTimes.size()) : 300;
    std::uniform_int_distribution<int64_t> anywhere(31, frames - 31);
    double baseline = 0, playerTotal = 0;
    for (auto _ : state) {
        const int64_t frame = anywhere(random);
        const double target = timing ? timing->frameStart(frame) : frame / 30.0;
        if (stepBack) {
            // Stand on the frame after, then time the step back to it.
            const uint64_t placed = player.seek(timing ? timing->frameStart(frame + 1) : (frame + 1) / 30.0);
            bench::runUntil([&] { return finished >= placed; }, 10'000);
        }
        const auto start = std::chrono::steady_clock::now();
        const uint64_t id = stepBack ? player.stepFrames(-1) : player.seek(target);
        bench::runUntil([&] { return finished >= id; }, 10'000);
        const double took = secondsSince(start);
        state.SetIterationTime(took);
        playerTotal += took;
        const auto decodeStart = std::chrono::steady_clock::now();
        decoder.decodeFrameAt(target);
        baseline += secondsSince(decodeStart);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ffmpeg_ms"] = benchmark::Counter(baseline * 1000 / iterations);
    state.counters["x_ffmpeg"] = benchmark::Counter(baseline > 0 ? playerTotal / baseline : 0);
    bench::goal(state, "goal_x_ffmpeg", 1.5);
    if (kind == 0) bench::goal(state, "goal_ms", 50);
}

} // namespace

BENCHMARK(FootageKindSeek)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}})
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
