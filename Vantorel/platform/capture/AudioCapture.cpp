/*
 * Records one sound input into an AAC file on a worker thread. open() builds the whole chain in a
 * Pipeline and publishes it only on success; start() launches run(), and stop() joins the worker
 * and frees the chain. Within run(), packets are decoded, trimmed to the take by wall-clock time,
 * resampled to mono float, metered, gathered in a FIFO and encoded in frames. Each take needs
 * open(), start() and stop() in that order, even when it ended by itself, because the finished
 * worker still has to be joined.
 */
#include "platform/capture/AudioCapture.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

namespace vantorel {

namespace {

// The input has been open since `open`: a sound server keeps what it heard meanwhile and hands it
// over at the first read. Devices stamp their packets with the wall clock; a packet that ended
// before the take started was heard before it and is left out. Test sources count from zero.
constexpr int64_t kWallClockFloorUs = int64_t{1'000'000'000} * 1'000'000; // 2001-09-09

// Drops only packets that ended wholly before the start; one that straddles it is kept for
// heardDuring() to trim. A packet without a timestamp, or ending below the floor, cannot be
// compared with the clock and is kept.
bool heardBefore(int64_t startedAtUs, AVRational timeBase, const AVPacket& packet) {
    if (packet.pts == AV_NOPTS_VALUE) return false;
    const int64_t endUs = av_rescale_q(packet.pts + packet.duration, timeBase, AV_TIME_BASE_Q);
    return endUs > kWallClockFloorUs && endUs < startedAtUs;
}

} // namespace

// A server may hand over its sound in fragments of seconds (PulseAudio's tone source does): the
// fragment read at the start began before it, the one read at the stop runs past it.
AudioCapture::HeardSpan AudioCapture::heardDuring(int64_t firstSampleUs, int sampleRate, int samples,
                                                  int64_t startedAtUs, int64_t stoppedAtUs) {
    // Without a wall-clock stamp the whole frame counts as heard.
    if (firstSampleUs <= kWallClockFloorUs || sampleRate <= 0) return {0, samples};
    const auto sampleAt = [&](int64_t us) {
        // Turns a time into a sample index within the frame. At 48,000 Hz, a 96,000-sample frame
        // beginning 1 s before the start gives first = 48,000. A stop 0.5 s after the start gives
        // end = 72,000, leaving 24,000 samples. Times outside the frame clamp to its edges.
        return static_cast<int>(std::clamp<int64_t>((us - firstSampleUs) * sampleRate / 1'000'000, 0, samples));
    };
    const int first = sampleAt(startedAtUs);
    // Zero means no stop has been requested yet, so the frame runs to its end.
    const int end = stoppedAtUs > 0 ? sampleAt(stoppedAtUs) : samples;
    return {first, std::max(0, end - first)};
}

namespace {

constexpr float kSilentDb = -160.0f;
constexpr int kMeterSamples = static_cast<int>(AudioCapture::kSampleRate * AudioCapture::kMeterInterval);

std::string ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Zero has no logarithm and gets the silent floor instead; an amplitude of 0.5 gives about -6 dB.
float decibels(double value) { return value > 0 ? static_cast<float>(20.0 * std::log10(value)) : kSilentDb; }

} // namespace

// Every handle of one recording, each freed by the destructor.
struct AudioCapture::Pipeline {
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;
    SwrContext* resampler = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* outStream = nullptr;
    AVAudioFifo* fifo = nullptr;
    // Also serves as the timestamp of the next encoder frame, as the encoder's time base is one
    // sample.
    int64_t samplesWritten = 0;
    bool headerWritten = false;

    // Runs for half-built pipelines too, whenever open() returns early; the FFmpeg free functions
    // used here accept null handles. The file is closed before its context is freed, because
    // avformat_free_context() does not close it.
    ~Pipeline() {
        av_audio_fifo_free(fifo);
        avcodec_free_context(&encoder);
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE)) avio_closep(&output->pb);
            avformat_free_context(output);
        }
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }
};

// Can be replaced to record from other inputs; open() falls back to the system list when it is
// empty of a function.
std::function<std::vector<AudioCapture::Source>()> AudioCapture::sources = AudioCapture::systemSources;

// The order is the preference: ALSA is tried only when PulseAudio's input is unavailable or fails
// to open.
std::vector<AudioCapture::Source> AudioCapture::systemSources() { return {{"pulse", "default"}, {"alsa", "default"}}; }

AudioCapture::AudioCapture() = default;

// The worker uses this object's members, so it has to be joined before they are destroyed.
AudioCapture::~AudioCapture() { stop(); }

std::expected<void, std::string> AudioCapture::open(const std::filesystem::path& outputPath) {
    // Device formats such as "pulse" are found by name only after registration, which the static
    // initialiser performs once per process.
    static const bool registered = [] {
        avdevice_register_all();
        return true;
    }();
    (void)registered;
    auto pipe = std::make_unique<Pipeline>();
    std::string reason = "no sound input";
    for (const auto& candidate : sources ? sources() : systemSources()) {
        const AVInputFormat* format = av_find_input_format(candidate.format.c_str());
        if (!format) continue;
        AVFormatContext* input = nullptr;
        // The first source that opens wins. If none does, the caller gets the error of the last
        // one that failed; formats this FFmpeg lacks are skipped without changing the reason.
        if (const int rc = avformat_open_input(&input, candidate.device.c_str(), format, nullptr); rc < 0) {
            reason = candidate.format + ": " + ffmpegError(rc);
            continue;
        }
        pipe->input = input;
        source_ = candidate;
        break;
    }
    if (!pipe->input) return std::unexpected(reason);
    if (const int rc = avformat_find_stream_info(pipe->input, nullptr); rc < 0) return std::unexpected(ffmpegError(rc));
    const AVCodec* decoderCodec = nullptr;
    pipe->stream = av_find_best_stream(pipe->input, AVMEDIA_TYPE_AUDIO, -1, -1, &decoderCodec, 0);
    if (pipe->stream < 0 || !decoderCodec) return std::unexpected("the input has no sound");
    pipe->decoder = avcodec_alloc_context3(decoderCodec);
    avcodec_parameters_to_context(pipe->decoder, pipe->input->streams[pipe->stream]->codecpar);
    if (const int rc = avcodec_open2(pipe->decoder, decoderCodec, nullptr); rc < 0) return std::unexpected(ffmpegError(rc));

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return std::unexpected("no AAC encoder");
    // The muxer is named outright, so the path's extension does not choose it; "ipod" is FFmpeg's
    // MP4 variant for M4A files.
    avformat_alloc_output_context2(&pipe->output, nullptr, "ipod", outputPath.c_str());
    if (!pipe->output) return std::unexpected("cannot make the output");
    pipe->encoder = avcodec_alloc_context3(aac);
    pipe->encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    pipe->encoder->sample_rate = kSampleRate;
    av_channel_layout_default(&pipe->encoder->ch_layout, 1);
    pipe->encoder->bit_rate = 96000;
    pipe->encoder->time_base = {1, kSampleRate};
    // Must be set before the encoder is opened: the codec configuration then lands in its
    // extradata, which is copied to the stream below for the file header.
    if (pipe->output->oformat->flags & AVFMT_GLOBALHEADER) pipe->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int rc = avcodec_open2(pipe->encoder, aac, nullptr); rc < 0) return std::unexpected(ffmpegError(rc));
    pipe->outStream = avformat_new_stream(pipe->output, nullptr);
    avcodec_parameters_from_context(pipe->outStream->codecpar, pipe->encoder);
    pipe->outStream->time_base = pipe->encoder->time_base;

    AVChannelLayout inLayout{};
    // An input that reports no channels is taken as mono.
    if (pipe->decoder->ch_layout.nb_channels > 0) av_channel_layout_copy(&inLayout, &pipe->decoder->ch_layout);
    else av_channel_layout_default(&inLayout, 1);
    const int rc = swr_alloc_set_opts2(&pipe->resampler, &pipe->encoder->ch_layout, AV_SAMPLE_FMT_FLTP, kSampleRate,
                                       &inLayout, pipe->decoder->sample_fmt, pipe->decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (rc < 0 || swr_init(pipe->resampler) < 0) return std::unexpected("cannot convert the input's sound");
    // Bridges the resampler's varying output sizes and the encoder's fixed frame size. One second
    // is only the initial size, as av_audio_fifo_write() grows it when needed.
    pipe->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, kSampleRate);
    // Opened after the other handles are set up, so a failure before this point leaves the output
    // path untouched.
    if (const int opened = avio_open(&pipe->output->pb, outputPath.c_str(), AVIO_FLAG_WRITE); opened < 0)
        return std::unexpected(ffmpegError(opened));
    if (const int header = avformat_write_header(pipe->output, nullptr); header < 0) return std::unexpected(ffmpegError(header));
    pipe->headerWritten = true;
    pipeline_ = std::move(pipe);
    return {};
}

void AudioCapture::start(double limitSeconds, std::function<void(const Meter&)> meter,
                         std::function<void(bool, bool)> finished) {
    // Does nothing without an opened pipeline or while a take is running.
    if (!pipeline_ || running_) return;
    stopRequested_ = false;
    running_ = true;
    stoppedAt_ = 0;
    // Set before the thread starts, because the worker trims sound against it from the first
    // packet.
    startedAt_ = av_gettime();
    worker_ = std::thread([this, limitSeconds, meter = std::move(meter), finished = std::move(finished)]() mutable {
        run(limitSeconds, std::move(meter), std::move(finished));
    });
}

void AudioCapture::stop() {
    // Only the first request during a take sets the end time, and it does so before raising the
    // flag. Sound after this moment is trimmed even if the worker reads it later.
    if (running_ && !stopRequested_) stoppedAt_ = av_gettime();
    stopRequested_ = true;
    // Waits until the worker has finished the file, and only then may the pipeline go. Not to be
    // called from the meter or finished callbacks, which run on that worker and would be joining
    // themselves.
    if (worker_.joinable()) worker_.join();
    pipeline_.reset();
}

void AudioCapture::run(double limitSeconds, std::function<void(const Meter&)> meter,
                       std::function<void(bool, bool)> finished) {
    Pipeline& p = *pipeline_;
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    AVFrame* chunk = av_frame_alloc();
    bool ok = true;
    bool atLimit = false;
    // Zero or less means no limit.
    const int64_t limitSamples = static_cast<int64_t>(limitSeconds * kSampleRate);
    double windowPeak = 0, windowSquares = 0;
    int windowCount = 0;
    int64_t metered = 0;
    std::vector<float> converted;

    const auto writePackets = [&](AVFrame* frame) {
        // A null frame starts the encoder's final flush. Afterwards AVERROR_EOF means it is empty,
        // while EAGAIN merely means it wants more input, so both count as success.
        if (avcodec_send_frame(p.encoder, frame) < 0) return false;
        for (;;) {
            const int rc = avcodec_receive_packet(p.encoder, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return false;
            // The muxer may have changed the stream's time base when writing the header, so
            // timestamps are converted from the encoder's.
            av_packet_rescale_ts(packet, p.encoder->time_base, p.outStream->time_base);
            packet->stream_index = p.outStream->index;
            if (av_interleaved_write_frame(p.output, packet) < 0) return false;
        }
    };
    const auto drainFifo = [&](bool all) {
        const int frameSize = p.encoder->frame_size > 0 ? p.encoder->frame_size : 1024;
        // With 2,500 samples and a frame size of 1,024, two frames leave and 452 samples wait for
        // more; with `all` set, those go out as a short last frame.
        while (av_audio_fifo_size(p.fifo) >= frameSize || (all && av_audio_fifo_size(p.fifo) > 0)) {
            const int n = std::min(frameSize, av_audio_fifo_size(p.fifo));
            // The encoder may still hold the previous buffer, so each frame gets a new one.
            av_frame_unref(chunk);
            chunk->nb_samples = n;
            chunk->format = AV_SAMPLE_FMT_FLTP;
            chunk->sample_rate = kSampleRate;
            av_channel_layout_copy(&chunk->ch_layout, &p.encoder->ch_layout);
            if (av_frame_get_buffer(chunk, 0) < 0) return false;
            av_audio_fifo_read(p.fifo, reinterpret_cast<void**>(chunk->data), n);
            chunk->pts = p.samplesWritten;
            p.samplesWritten += n;
            elapsed_ = static_cast<double>(p.samplesWritten) / kSampleRate;
            if (!writePackets(chunk)) return false;
        }
        return true;
    };
    const auto take = [&](const uint8_t** data, int samples) {
        // An upper bound that includes samples the resampler has buffered; null data with zero
        // samples drains those at the end.
        const int room = swr_get_out_samples(p.resampler, samples);
        if (room <= 0) return true;
        converted.resize(static_cast<size_t>(room));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        int got = swr_convert(p.resampler, out, room, data, samples);
        if (got < 0) return false;
        // Cuts the take exactly at the limit: with 48,000 allowed and 47,900 taken, only 100 of
        // 500 new samples are kept.
        if (limitSamples > 0) got = static_cast<int>(std::min<int64_t>(got, limitSamples - metered));
        for (int i = 0; i < got; ++i) {
            const double s = converted[static_cast<size_t>(i)];
            windowPeak = std::max(windowPeak, std::abs(s));
            windowSquares += s * s;
            // The window carries over between calls, so readings come at even intervals whatever
            // the fragment size.
            if (++windowCount == kMeterSamples) {
                if (meter)
                    meter({decibels(windowPeak), decibels(std::sqrt(windowSquares / windowCount)),
                           static_cast<double>(metered + i + 1) / kSampleRate});
                windowPeak = windowSquares = 0;
                windowCount = 0;
            }
        }
        metered += got;
        void* planes[1] = {converted.data()};
        if (got > 0 && av_audio_fifo_write(p.fifo, planes, got) < got) return false;
        return drainFifo(false);
    };

    while (ok && !stopRequested_) {
        if (limitSamples > 0 && metered >= limitSamples) {
            atLimit = true;
            break;
        }
        const int rc = av_read_frame(p.input, packet);
        // Nothing is ready yet; the short sleep avoids spinning and lets the loop look at the stop
        // request again.
        if (rc == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (rc < 0) break; // the input ended
        if (packet->stream_index != p.stream || heardBefore(startedAt_, p.input->streams[p.stream]->time_base, *packet)) {
            av_packet_unref(packet);
            continue;
        }
        ok = avcodec_send_packet(p.decoder, packet) >= 0;
        av_packet_unref(packet);
        while (ok && avcodec_receive_frame(p.decoder, decoded) == 0) {
            // A missing timestamp becomes 0, which heardDuring() treats as untimed and keeps
            // whole.
            const int64_t firstUs = decoded->pts == AV_NOPTS_VALUE
                                        ? 0
                                        : av_rescale_q(decoded->pts, p.input->streams[p.stream]->time_base, AV_TIME_BASE_Q);
            const HeardSpan span = heardDuring(firstUs, decoded->sample_rate, decoded->nb_samples, startedAt_,
                                               stoppedAt_.load());
            const auto format = static_cast<AVSampleFormat>(decoded->format);
            const bool planar = av_sample_fmt_is_planar(format);
            const int channels = decoded->ch_layout.nb_channels;
            // Bytes to skip per sample in each plane: interleaved 16-bit stereo needs 2 * 2 = 4,
            // planar only 2, as each channel has its own plane.
            const int step = av_get_bytes_per_sample(format) * (planar ? 1 : channels);
            std::vector<const uint8_t*> planes(static_cast<size_t>(planar ? channels : 1));
            for (size_t i = 0; i < planes.size(); ++i) planes[i] = decoded->extended_data[i] + span.first * step;
            if (span.count > 0) ok = take(planes.data(), span.count);
            av_frame_unref(decoded);
        }
    }
    // Left out at the limit, where the take already has its full length.
    if (ok && !atLimit) ok = take(nullptr, 0); // what the resampler still holds
    // Order matters: the FIFO's remainder must be encoded before the null frame closes the encoder
    // to further input.
    if (ok) ok = drainFifo(true) && writePackets(nullptr);
    // Attempted even after an error, since an MP4 file needs the index written here to be
    // playable.
    if (p.headerWritten && av_write_trailer(p.output) < 0) ok = false;
    av_frame_free(&chunk);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    // Cleared before the callback, so code called from `finished` finds the recording over.
    running_ = false;
    if (finished) finished(ok, atLimit);
}

} // namespace vantorel
