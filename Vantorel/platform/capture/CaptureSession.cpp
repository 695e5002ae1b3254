/*
 * Reads a camera and, if one opens, a microphone on a thread each, keeps the newest picture as a
 * preview and, during a take, writes H.264 and AAC into a movie file. Pictures get a position on
 * the take's timeline and pass through a bounded queue to an encoder thread, while sound is
 * converted and encoded directly on the thread that reads it. Both meet at the muxer, so takeMutex
 * guards writing as well as the take's state. Stopping merely raises a flag: the encoder thread
 * drains the queue, finishes the file and reports the end.
 */
#include "platform/capture/CaptureSession.h"

#include "platform/capture/CaptureDevices.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "log/DiagnosticLog.h"
#include "records/LiveTimeline.h"

namespace vantorel {

namespace {

constexpr int kPreviewMaxWidth = 960;
constexpr size_t kQueuedPictures = 30; // one second of pictures may wait for the encoder
constexpr AVRational kVideoTimeBase{1, 90000};
constexpr int kSampleRate = 48000;
constexpr int kKeyframeSeconds = 2; // also the fragment length: what a killed process may lose

// A clock that wall-clock adjustments do not move, so positions within a take cannot jump.
// Pictures, sound and the start of each part must all use it.
double captureClockSeconds() { return static_cast<double>(av_gettime_relative()) / 1e6; }

std::string captureErrorSummary(int code) { return "AVERROR " + std::to_string(code); }

void logAudioInputError(int code) {
    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::liveCapture,
                       "Audio input error: " + captureErrorSummary(code));
}

// Owns the demuxer and decoder of one input. Both calls in the destructor accept null, so an input
// that opened halfway is cleaned up by dropping it.
struct CaptureInput {
    AVFormatContext* context = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;
    ~CaptureInput() {
        avcodec_free_context(&decoder);
        avformat_close_input(&context);
    }
};

// Opens one device input and its decoder; `kind` picks the stream.
std::expected<std::unique_ptr<CaptureInput>, int> openCaptureInput(const std::string& format, const std::string& url,
                                                           AVDictionary* options, AVMediaType kind) {
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    auto input = std::make_unique<CaptureInput>();
    const AVInputFormat* inputFormat = format.empty() ? nullptr : av_find_input_format(format.c_str());
    if (!format.empty() && !inputFormat) {
        // This function takes over `options`, so it frees them on this early return as well as
        // after opening.
        av_dict_free(&options);
        return std::unexpected(AVERROR_DEMUXER_NOT_FOUND);
    }
    const int opened = avformat_open_input(&input->context, url.c_str(), inputFormat, &options);
    // FFmpeg leaves the entries it did not use in the dictionary, which is why it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (opened < 0) return std::unexpected(opened);
    if (const int r = avformat_find_stream_info(input->context, nullptr); r < 0) return std::unexpected(r);
    const AVCodec* codec = nullptr;
    input->stream = av_find_best_stream(input->context, kind, -1, -1, &codec, 0);
    if (input->stream < 0 || !codec) return std::unexpected(AVERROR_STREAM_NOT_FOUND);
    input->decoder = avcodec_alloc_context3(codec);
    if (!input->decoder) return std::unexpected(AVERROR(ENOMEM));
    avcodec_parameters_to_context(input->decoder, input->context->streams[input->stream]->codecpar);
    if (const int r = avcodec_open2(input->decoder, codec, nullptr); r < 0) return std::unexpected(r);
    return input;
}

// Fills the first "{size}" in a URL: "testsrc2=size={size}:rate=30" at 1280 by 720 becomes
// "testsrc2=size=1280x720:rate=30". A URL without the token comes back unchanged.
std::string captureUrlWithSize(std::string url, CaptureSize size) {
    const std::string token = "{size}";
    if (const auto at = url.find(token); at != std::string::npos)
        url.replace(at, token.size(), std::to_string(size.width) + "x" + std::to_string(size.height));
    return url;
}

// The frame is an owned reference: whoever takes an entry out of the queue must free it.
// `position` is in seconds on the take's timeline.
struct QueuedPicture {
    AVFrame* frame = nullptr;
    double position = 0;
};

} // namespace

// State shared by the two reader threads, the encoder thread and the caller. The inputs, frame
// rate and size are set before the readers start and not changed afterwards, so they are read
// without a lock.
struct CaptureSession::Impl {
    std::unique_ptr<CaptureInput> video;
    std::unique_ptr<CaptureInput> audio;
    int frameRate = 30;
    // Cleared by the destructor or when the video source ends. It is not set again, so a session
    // whose camera went away takes no further recordings.
    std::atomic<bool> running{true};
    std::thread videoThread;
    std::thread audioThread;

    mutable std::mutex previewMutex;
    QImage preview;
    // Goes up with each new preview, so a polling caller can tell whether the picture has changed.
    uint64_t previewSerial = 0;
    // Used by the video thread without a lock; the destructor frees it after joining that thread.
    SwsContext* previewScaler = nullptr;

    // The take: everything below is guarded by takeMutex unless noted.
    std::mutex takeMutex;
    std::condition_variable queueReady;
    std::atomic<bool> recording{false};
    std::atomic<bool> paused{false};
    // True from the stop until the encoder thread has closed the file. Together with `recording`
    // it keeps a new take from starting over an unfinished one.
    bool finishing = false;
    std::deque<QueuedPicture> queue;
    std::thread encoderThread;
    AVFormatContext* output = nullptr;
    AVCodecContext* videoEncoder = nullptr;
    AVCodecContext* audioEncoder = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    // Touched by the encoder thread outside the lock; closeTake runs on that thread too, or before
    // it exists when opening failed.
    SwsContext* encodeScaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    // Position of the next audio frame, counted in samples since the take began.
    int64_t audioPts = 0;
    LiveTimeline timeline;
    double lastPicture = -1;
    bool forceKeyframe = true;
    std::optional<std::string> failure;
    std::filesystem::path file;
    std::function<void(CaptureTakeEnd)> onEnd;
    // These two counters add up over the session; a new take does not reset them.
    std::atomic<int64_t> dropped{0};
    std::atomic<int64_t> encoded{0};
    CaptureSize size;

    // A running take is ended properly here: the encoder thread writes the file's end and calls
    // `onEnd` before the join returns. The inputs are members, destroyed after this body, so they
    // outlive the threads reading them.
    ~Impl() {
        running = false;
        stopTake();
        if (encoderThread.joinable()) encoderThread.join();
        if (videoThread.joinable()) videoThread.join();
        if (audioThread.joinable()) audioThread.join();
        sws_freeContext(previewScaler);
    }

    void readVideo();
    void readAudio();
    void encodeTake();
    void updatePreview(const AVFrame* frame);
    void acceptPicture(const AVFrame* frame);
    void acceptSound(AVFrame* frame);
    bool writePacket(AVCodecContext* encoder, AVStream* stream);
    void encodeAudioFrames(bool flush);
    bool openTake(const std::filesystem::path& path, CaptureFormat format);
    void closeTake();
    // Called by the owner, the destructor and the video thread at the end of its source; a call
    // with no take running does nothing.
    void stopTake() {
        {
            std::lock_guard lock(takeMutex);
            if (!recording) return;
            recording = false;
            // Set under the mutex so the encoder thread cannot test its wait condition, miss the
            // change and then sleep through the notification.
            finishing = true;
        }
        queueReady.notify_all();
    }
};

// ---- Reading ----

void CaptureSession::Impl::updatePreview(const AVFrame* frame) {
    // Wide pictures shrink in proportion and small ones are not enlarged: 1920 by 1080 gives width
    // 960 and height 1080 * 960 / 1920 = 540.
    const int width = std::min(frame->width, kPreviewMaxWidth);
    const int height = std::max(1, frame->height * width / std::max(1, frame->width));
    // The cached scaler is reused while size and pixel format stay the same, and replaced when the
    // source changes them.
    previewScaler = sws_getCachedContext(previewScaler, frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), width, height, AV_PIX_FMT_RGB32,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!previewScaler) return;
    // A new image for each picture leaves copies handed out by latestPicture untouched. Scaling
    // runs before the lock is taken, so a caller waits for no more than the swap.
    QImage image(width, height, QImage::Format_RGB32);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(previewScaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    std::lock_guard lock(previewMutex);
    preview = std::move(image);
    ++previewSerial;
}

void CaptureSession::Impl::acceptPicture(const AVFrame* frame) {
    if (!recording || paused) return;
    // Read before waiting for the mutex, so a busy encoder does not shift the picture's time.
    const double now = captureClockSeconds();
    std::lock_guard lock(takeMutex);
    // Checked again because the take may have stopped or paused while this thread waited; the
    // first check merely spares the lock when idle.
    if (!recording || paused) return;
    const auto position = timeline.placePicture(now);
    if (!position) return;
    lastPicture = *position;
    // When the encoder falls behind, the oldest waiting picture is given up. This bounds memory
    // and keeps the camera from being blocked; positions are already fixed, so the rest keep their
    // timing.
    if (queue.size() >= kQueuedPictures) {
        av_frame_free(&queue.front().frame);
        queue.pop_front();
        ++dropped;
    }
    // The clone holds its own reference, so the picture survives the reader's unref of `frame`.
    queue.push_back({av_frame_clone(frame), *position});
    queueReady.notify_one();
}

void CaptureSession::Impl::readVideo() {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (running) {
        const int r = av_read_frame(video->context, packet);
        if (r == AVERROR(EAGAIN)) {
            // No data yet; the short sleep keeps the loop from spinning on a core while still
            // noticing `running` soon.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (r < 0) break; // the source ended or the camera went away
        if (packet->stream_index == video->stream && avcodec_send_packet(video->decoder, packet) >= 0)
            while (avcodec_receive_frame(video->decoder, frame) >= 0) {
                updatePreview(frame);
                acceptPicture(frame);
                av_frame_unref(frame);
            }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    // The end of the video ends the session's capture: the audio loop sees the flag, and a running
    // take is finished with the pictures it already has.
    running = false;
    stopTake();
}

void CaptureSession::Impl::acceptSound(AVFrame* frame) {
    if (!recording || paused) return;
    const double rate = frame->sample_rate > 0 ? frame->sample_rate : kSampleRate;
    // The block arrives after it was heard, so its start is now less its duration: 480 samples at
    // 48000 Hz began 10 ms ago.
    const double captured = captureClockSeconds() - frame->nb_samples / rate;
    std::lock_guard lock(takeMutex);
    if (!recording || paused || !audioEncoder || !resampler) return;
    // Room for the resampled block, rounded up, plus spare for samples the resampler held back
    // earlier: 441 samples at 44100 Hz need 480, so 736 are reserved.
    const int capacity = static_cast<int>(av_rescale_rnd(frame->nb_samples, kSampleRate, static_cast<int64_t>(rate),
                                                         AV_ROUND_UP)) + 256;
    AVFrame* converted = av_frame_alloc();
    converted->format = audioEncoder->sample_fmt;
    av_channel_layout_copy(&converted->ch_layout, &audioEncoder->ch_layout);
    converted->sample_rate = kSampleRate;
    converted->nb_samples = capacity;
    if (av_frame_get_buffer(converted, 0) < 0) {
        av_frame_free(&converted);
        return;
    }
    const int samples = swr_convert(resampler, converted->data, capacity, const_cast<const uint8_t**>(frame->data),
                                    frame->nb_samples);
    if (samples > 0) {
        if (const auto placement = timeline.placeSound(samples, captured, kSampleRate)) {
            // The audio clock counts samples and nothing else, so a gap must be filled with real
            // silence ahead of this block or later sound would play too early.
            if (placement->silenceFrames > 0 && placement->silenceFrames < kSampleRate * 10) {
                AVFrame* silence = av_frame_alloc();
                silence->format = audioEncoder->sample_fmt;
                av_channel_layout_copy(&silence->ch_layout, &audioEncoder->ch_layout);
                silence->nb_samples = static_cast<int>(placement->silenceFrames);
                if (av_frame_get_buffer(silence, 0) >= 0) {
                    av_samples_set_silence(silence->data, 0, silence->nb_samples, silence->ch_layout.nb_channels,
                                           audioEncoder->sample_fmt);
                    av_audio_fifo_write(fifo, reinterpret_cast<void**>(silence->data), silence->nb_samples);
                }
                av_frame_free(&silence);
            }
            // Samples overlapping sound already placed are cut from the front of the block; if the
            // overlap covers it all, nothing is written.
            const int keep = samples - static_cast<int>(placement->dropFrames);
            if (keep > 0) {
                const int bytes = av_get_bytes_per_sample(audioEncoder->sample_fmt);
                // The format is planar, one plane per channel, so each plane skips the same number
                // of bytes: dropping 100 float samples moves every pointer by 400.
                void* planes[8] = {};
                for (int c = 0; c < converted->ch_layout.nb_channels && c < 8; ++c)
                    planes[c] = converted->data[c] + placement->dropFrames * bytes;
                av_audio_fifo_write(fifo, planes, keep);
            }
            // Reported for every placement, including one whose samples were all dropped.
            timeline.commitSound(*placement, samples, kSampleRate);
            encodeAudioFrames(false);
        }
    }
    av_frame_free(&converted);
}

void CaptureSession::Impl::readAudio() {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (running) {
        const int r = av_read_frame(audio->context, packet);
        if (r == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // Losing the microphone ends this loop alone; pictures and a running take go on.
        if (r < 0) break;
        if (packet->stream_index == audio->stream && avcodec_send_packet(audio->decoder, packet) >= 0)
            while (avcodec_receive_frame(audio->decoder, frame) >= 0) {
                acceptSound(frame);
                av_frame_unref(frame);
            }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

// ---- Writing ----

bool CaptureSession::Impl::writePacket(AVCodecContext* encoder, AVStream* stream) {
    // Moves every packet the encoder has ready into the file; one frame may yield none or several.
    // Both streams share one muxer, so callers hold takeMutex.
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(encoder, packet) >= 0) {
        // The muxer may pick its own time base when the header is written, so encoder timestamps
        // must be converted.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (const int r = av_interleaved_write_frame(output, packet); r < 0) {
            // The first error is kept for the take's end report, as later ones tend to follow from
            // it.
            if (!failure) failure = "Write " + captureErrorSummary(r);
            ok = false;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return ok;
}

// Under takeMutex.
void CaptureSession::Impl::encodeAudioFrames(bool flush) {
    if (!audioEncoder || !fifo) return;
    const int frameSize = audioEncoder->frame_size > 0 ? audioEncoder->frame_size : 1024;
    // Whole frames are encoded as they fill up; a flush also takes the remainder. With 2500
    // samples and frames of 1024, two go out at once, and the flush sends 452 samples padded with
    // 572 of silence.
    while (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
        AVFrame* frame = av_frame_alloc();
        frame->format = audioEncoder->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &audioEncoder->ch_layout);
        frame->sample_rate = kSampleRate;
        frame->nb_samples = frameSize;
        if (av_frame_get_buffer(frame, 0) < 0) {
            av_frame_free(&frame);
            return;
        }
        const int got = av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), frameSize);
        if (got < frameSize)
            av_samples_set_silence(frame->data, got, frameSize - got, frame->ch_layout.nb_channels,
                                   audioEncoder->sample_fmt);
        // Advancing by the frame size leaves no holes between audio frames; real gaps were already
        // filled with silence.
        frame->pts = audioPts;
        audioPts += frameSize;
        if (avcodec_send_frame(audioEncoder, frame) >= 0) writePacket(audioEncoder, audioStream);
        av_frame_free(&frame);
    }
    // A null frame drains the encoder, which then accepts no more input, so a flush belongs at the
    // end of a take.
    if (flush && avcodec_send_frame(audioEncoder, nullptr) >= 0) writePacket(audioEncoder, audioStream);
}

void CaptureSession::Impl::encodeTake() {
    AVFrame* yuv = av_frame_alloc();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = size.width;
    yuv->height = size.height;
    av_frame_get_buffer(yuv, 0);
    for (;;) {
        QueuedPicture next;
        {
            std::unique_lock lock(takeMutex);
            // Being woken by `finishing` does not end the loop while pictures wait: it leaves once
            // the queue is empty, so everything queued before the stop is written.
            queueReady.wait(lock, [&] { return !queue.empty() || finishing; });
            if (queue.empty()) break;
            next = queue.front();
            queue.pop_front();
        }
        AVFrame* source = next.frame;
        // Source pictures may differ in size or format from the take, so each is brought to the
        // encoder's. This runs without the lock, leaving the readers free to go on.
        encodeScaler = sws_getCachedContext(encodeScaler, source->width, source->height,
                                            static_cast<AVPixelFormat>(source->format), size.width, size.height,
                                            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // The encoder may still hold the previous picture's buffer; this gives `yuv` a fresh one
        // in that case instead of overwriting it.
        if (encodeScaler && av_frame_make_writable(yuv) >= 0) {
            sws_scale(encodeScaler, source->data, source->linesize, 0, source->height, yuv->data, yuv->linesize);
            // Seconds become ticks of the video time base: 1.5 s gives 135000.
            yuv->pts = std::llround(next.position * kVideoTimeBase.den);
            {
                std::lock_guard lock(takeMutex);
                // A new take and a resumed part both begin with a keyframe; the other pictures
                // leave the choice to the encoder.
                yuv->pict_type = forceKeyframe ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
                forceKeyframe = false;
            }
            if (avcodec_send_frame(videoEncoder, yuv) >= 0) {
                // Encoding needs no lock, as no other thread uses the video encoder, but writing
                // shares the muxer with the audio thread.
                std::lock_guard lock(takeMutex);
                writePacket(videoEncoder, videoStream);
                ++encoded;
            }
        }
        av_frame_free(&source);
    }
    av_frame_free(&yuv);
    CaptureTakeEnd end;
    std::function<void(CaptureTakeEnd)> notify;
    {
        std::lock_guard lock(takeMutex);
        // Order matters: both encoders hand over their last packets before the trailer, and the
        // trailer is written before closeTake releases the output.
        if (avcodec_send_frame(videoEncoder, nullptr) >= 0) writePacket(videoEncoder, videoStream);
        encodeAudioFrames(true);
        if (const int r = av_write_trailer(output); r < 0 && !failure) failure = "Trailer " + captureErrorSummary(r);
        end.file = file;
        end.error = failure;
        end.fileComplete = !failure;
        // Moved out so that it runs after the lock is released; a callback that takes takeMutex,
        // such as through pauseRecording, would otherwise deadlock.
        notify = std::move(onEnd);
        closeTake();
        finishing = false;
    }
    if (notify) notify(std::move(end));
}

// Builds encoders, streams and the output file, ending with the header. On failure it leaves
// whatever was made so far; the caller must run closeTake. Needs takeMutex held, as the audio
// thread looks at these fields.
bool CaptureSession::Impl::openTake(const std::filesystem::path& path, CaptureFormat format) {
    const std::string muxer(muxerName(format));
    if (avformat_alloc_output_context2(&output, nullptr, muxer.c_str(), path.c_str()) < 0) return false;
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) return false;
    videoEncoder = avcodec_alloc_context3(h264);
    videoEncoder->width = size.width;
    videoEncoder->height = size.height;
    videoEncoder->pix_fmt = AV_PIX_FMT_YUV420P;
    videoEncoder->time_base = kVideoTimeBase;
    videoEncoder->framerate = {frameRate, 1};
    // Counted in pictures: at 30 per second a keyframe comes at least every 60.
    videoEncoder->gop_size = frameRate * kKeyframeSeconds;
    // Containers that store codec setup in their own header need this flag before the encoder is
    // opened; otherwise the setup goes into the packets.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) videoEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(videoEncoder->priv_data, "preset", "superfast", 0);
    // Turns off lookahead and B-frames, so pictures leave the encoder in order and without waiting
    // for later ones.
    av_opt_set(videoEncoder->priv_data, "tune", "zerolatency", 0);
    av_opt_set(videoEncoder->priv_data, "crf", "23", 0);
    if (avcodec_open2(videoEncoder, h264, nullptr) < 0) return false;
    videoStream = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(videoStream->codecpar, videoEncoder);
    videoStream->time_base = kVideoTimeBase;

    // With no microphone or no AAC encoder the take goes on without an audio stream, and
    // acceptSound then returns early.
    if (audio) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        audioEncoder = aac ? avcodec_alloc_context3(aac) : nullptr;
        if (audioEncoder) {
            audioEncoder->sample_rate = kSampleRate;
            audioEncoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
            av_channel_layout_default(&audioEncoder->ch_layout, 2);
            audioEncoder->bit_rate = 128000;
            audioEncoder->time_base = {1, kSampleRate};
            if (output->oformat->flags & AVFMT_GLOBALHEADER) audioEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (avcodec_open2(audioEncoder, aac, nullptr) < 0) return false;
            audioStream = avformat_new_stream(output, nullptr);
            avcodec_parameters_from_context(audioStream->codecpar, audioEncoder);
            audioStream->time_base = audioEncoder->time_base;
            const AVCodecContext* in = audio->decoder;
            // Whatever the microphone delivers becomes 48 kHz stereo planar float, the form the
            // AAC encoder was opened with.
            if (swr_alloc_set_opts2(&resampler, &audioEncoder->ch_layout, audioEncoder->sample_fmt, kSampleRate,
                                    const_cast<AVChannelLayout*>(&in->ch_layout), in->sample_fmt, in->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0)
                return false;
            // The size is a starting capacity; writing more makes the buffer grow.
            fifo = av_audio_fifo_alloc(audioEncoder->sample_fmt, 2, kSampleRate);
        }
    }
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    AVDictionary* options = nullptr;
    // Fragments at every keyframe: a process killed mid-take leaves a movie playable to its last one.
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    // All streams must exist by now, since the header describes them.
    const int header = avformat_write_header(output, &options);
    av_dict_free(&options);
    return header >= 0;
}

// Releases everything openTake may have made, finished or not, and nulls it so the next take
// starts empty. The file is closed first because freeing the context does not close it.
void CaptureSession::Impl::closeTake() {
    if (output) {
        if (output->pb) avio_closep(&output->pb);
        avformat_free_context(output);
        output = nullptr;
    }
    avcodec_free_context(&videoEncoder);
    avcodec_free_context(&audioEncoder);
    swr_free(&resampler);
    sws_freeContext(encodeScaler);
    encodeScaler = nullptr;
    if (fifo) av_audio_fifo_free(fifo);
    fifo = nullptr;
    videoStream = audioStream = nullptr;
    for (auto& q : queue) av_frame_free(&q.frame);
    queue.clear();
}

// ---- The session ----

CaptureSession::CaptureSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl type.
CaptureSession::~CaptureSession() = default;

std::expected<std::unique_ptr<CaptureSession>, CaptureOpenError>
CaptureSession::open(const CaptureSessionOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->frameRate = options.frameRate;
    AVDictionary* videoOptions = nullptr;
    // Other inputs, such as lavfi graphs, get their size through the "{size}" token in the URL.
    if (options.device.videoFormat == "video4linux2") {
        const std::string size = std::to_string(options.size.width) + "x" + std::to_string(options.size.height);
        av_dict_set(&videoOptions, "video_size", size.c_str(), 0);
        av_dict_set(&videoOptions, "framerate", std::to_string(options.frameRate).c_str(), 0);
    }
    auto video = openCaptureInput(options.device.videoFormat, captureUrlWithSize(options.device.videoUrl, options.size), videoOptions,
                           AVMEDIA_TYPE_VIDEO);
    if (!video && options.device.videoFormat == "video4linux2") {
        // A camera that refuses the quality's size: its own best size, then 720p, then 480 lines.
        struct Fallback {
            const char* size;
            const char* logged;
        };
        static constexpr Fallback kCaptureFallbacks[] = {
            {nullptr, "Requested quality not supported, falling back to High"},
            {"1280x720", "Falling back to Medium quality"},
            {"640x480", "Falling back to Low quality"},
        };
        // These attempts request no frame rate either, which may itself have been the reason for
        // the refusal. If all fail, the last one's error is reported.
        for (const Fallback& fallback : kCaptureFallbacks) {
            AVDictionary* sized = nullptr;
            if (fallback.size) av_dict_set(&sized, "video_size", fallback.size, 0);
            video = openCaptureInput(options.device.videoFormat, options.device.videoUrl, sized, AVMEDIA_TYPE_VIDEO);
            if (!video) continue;
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::liveCapture, fallback.logged);
            break;
        }
    }
    if (!video) {
        const bool gone = video.error() == AVERROR(ENOENT) || video.error() == AVERROR(ENODEV);
        if (gone) return std::unexpected(CaptureOpenError{"Device not found — it may have disconnected", {}});
        if (video.error() == AVERROR(EACCES) || video.error() == AVERROR(EPERM))
            return std::unexpected(CaptureOpenError{"Camera access not authorized", {}});
        return std::unexpected(CaptureOpenError{"Video input error: " + captureErrorSummary(video.error()),
                                                "Video input error: " + captureErrorSummary(video.error())});
    }
    impl->video = std::move(*video);
    // The size comes from the opened decoder, as a fallback may differ from the request. The
    // encoder's 4:2:0 format needs even sides, so clearing the lowest bit turns 641 by 481 into
    // 640 by 480.
    impl->size = {impl->video->decoder->width & ~1, impl->video->decoder->height & ~1};
    if (impl->size.width <= 0 || impl->size.height <= 0)
        return std::unexpected(CaptureOpenError{"Cannot add movie output", {}});

    // Trouble with sound does not fail the opening: the session goes on with pictures and records
    // the reason here.
    std::optional<LiveSoundProblem> problem;
    if (options.withoutSound) {
        problem = LiveSoundProblem::didNotStart;
    } else if (!options.device.audioFormat.empty()) {
        auto audio = openCaptureInput(options.device.audioFormat, options.device.audioUrl, nullptr, AVMEDIA_TYPE_AUDIO);
        if (audio) {
            impl->audio = std::move(*audio);
        } else {
            logAudioInputError(audio.error());
            problem = LiveSoundProblem::didNotStart;
        }
    } else {
        // The camera's own microphone, else the default one.
        std::string microphone = options.microphoneUrl;
        // The matching of camera to microphone relies on PulseAudio's source names, so it is tried
        // for that format alone.
        if (options.microphoneFormat == "pulse")
            if (auto own = CaptureDevices::linkedMicrophone(options.device.id, CaptureDevices::soundSources("pulse")))
                microphone = *own;
        auto audio = openCaptureInput(options.microphoneFormat, microphone, nullptr, AVMEDIA_TYPE_AUDIO);
        // A camera microphone that does not open gives way to the configured one, then, for
        // "pulse", to ALSA's default.
        if (!audio && microphone != options.microphoneUrl)
            audio = openCaptureInput(options.microphoneFormat, options.microphoneUrl, nullptr, AVMEDIA_TYPE_AUDIO);
        if (!audio && options.microphoneFormat == "pulse") audio = openCaptureInput("alsa", "default", nullptr, AVMEDIA_TYPE_AUDIO);
        if (audio) {
            impl->audio = std::move(*audio);
        } else {
            logAudioInputError(audio.error());
            problem = LiveSoundProblem::noInput;
        }
    }

    // The threads start last, once all they read is in place. The pointer stays valid when
    // ownership moves into the session, and Impl's destructor joins both threads.
    Impl* raw = impl.get();
    raw->videoThread = std::thread([raw] { raw->readVideo(); });
    if (raw->audio) raw->audioThread = std::thread([raw] { raw->readAudio(); });
    std::unique_ptr<CaptureSession> session(new CaptureSession(std::move(impl)));
    session->soundProblem_ = problem;
    return session;
}

bool CaptureSession::hasSound() const { return impl_->audio != nullptr; }

CaptureSize CaptureSession::captureSize() const { return impl_->size; }

bool CaptureSession::startRecording(const std::filesystem::path& file, CaptureFormat format,
                                    std::function<void(CaptureTakeEnd)> onEnd) {
    Impl& s = *impl_;
    // A joinable thread may still be finishing the previous take, in which case the request is
    // refused instead of waiting for the file.
    if (s.encoderThread.joinable()) {
        std::lock_guard lock(s.takeMutex);
        if (s.recording || s.finishing) return false;
    }
    // The old take is closed, but its thread may still be inside `onEnd`. The join waits for that,
    // and does so without the mutex in case the callback needs it.
    if (s.encoderThread.joinable()) s.encoderThread.join();
    if (!s.running) return false;
    // Held until the take is fully set up, so neither reader sees half-built encoders.
    std::lock_guard lock(s.takeMutex);
    s.failure.reset();
    s.audioPts = 0;
    s.lastPicture = -1;
    s.forceKeyframe = true;
    if (!s.openTake(file, format)) {
        // Frees the parts that were made and removes the file, so a failed start leaves no stub
        // behind.
        s.closeTake();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return false;
    }
    s.file = file;
    s.onEnd = std::move(onEnd);
    s.timeline.reset(0, 0);
    s.timeline.beginPart(captureClockSeconds());
    s.paused = false;
    s.finishing = false;
    // Set last, as this is the flag that lets pictures and sound in.
    s.recording = true;
    s.encoderThread = std::thread([&s] { s.encodeTake(); });
    return true;
}

void CaptureSession::pauseRecording() {
    std::lock_guard lock(impl_->takeMutex);
    // The readers keep running and the preview stays live; pictures already queued are still
    // encoded.
    if (impl_->recording) impl_->paused = true;
}

void CaptureSession::resumeRecording() {
    Impl& s = *impl_;
    std::lock_guard lock(s.takeMutex);
    if (!s.recording || !s.paused) return;
    // The next part starts one frame after the last picture, its sound where the sound stopped.
    const double pictureEnd = s.lastPicture >= 0 ? s.lastPicture + 1.0 / std::max(1, s.frameRate) : 0;
    s.timeline.pictureEnd = pictureEnd;
    s.timeline.soundEnd = s.timeline.soundCursor.value_or(s.timeline.soundEnd);
    s.timeline.beginPart(captureClockSeconds());
    // The scene may have changed during the pause, so the new part does not build on the picture
    // before it.
    s.forceKeyframe = true;
    s.paused = false;
}

bool CaptureSession::isRecordingPaused() const { return impl_->paused; }

// Returns before the file is complete; `onEnd` tells when it is.
void CaptureSession::stopRecording() { impl_->stopTake(); }

QImage CaptureSession::latestPicture(uint64_t* serial) const {
    std::lock_guard lock(impl_->previewMutex);
    // Read under the same lock as the picture, so number and image belong together. It is 0 until
    // the first picture arrives, when the image is null.
    if (serial) *serial = impl_->previewSerial;
    return impl_->preview;
}

int64_t CaptureSession::droppedFrames() const { return impl_->dropped; }

int64_t CaptureSession::encodedFrames() const { return impl_->encoded; }

} // namespace vantorel
