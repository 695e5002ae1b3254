#include "movie/FootageExportSession.h"

#include "movie/FFmpegHandles.h"
#include "movie/MediaTimeline.h"
#include "support/Leftovers.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vantorel {

namespace {

constexpr int kSampleRate = 48000;
constexpr AVRational kVideoTimeBase{1, 90000};
// Frames within the slack of a span's edge count as on it, by the one rule of the timeline.
constexpr double kEdge = kFrameSlackSeconds;

std::string avText(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

using ffmpeg::Codec;
using ffmpeg::Frame;
using ffmpeg::Input;
using ffmpeg::Packet;
using ffmpeg::Resampler;

Codec openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    Codec context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return nullptr;
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}

int videoStreamOf(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// The output file and its encoders; `audio` only when the movie carries sound.
struct FootageExportSession::Writer {
    AVFormatContext* output = nullptr;
    Codec video;
    Codec audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVAudioFifo* fifo = nullptr;
    Frame picture;
    Packet packet{av_packet_alloc()};
    int64_t lastVideoPts = -1;
    int64_t frameTicks = 3000; // one frame in the video time base
    int64_t samplesQueued = 0; // samples placed on the output's timeline so far
    int64_t samplesEncoded = 0;
    bool headerWritten = false;

    // Scales a decoded picture into `picture`, letterboxed when its shape differs.
    int place(const AVFrame* frame);
    // Silence up to a place on the output's timeline, so sound stays with the picture.
    void padSound(double outputSeconds);
    // Drops queued sound past a place on the output's timeline, as far as it is still queued.
    void trimSoundTo(double outputSeconds);
    // Encodes whole frames of queued sound; all of it when flushing.
    int encodeSound(bool flush);

    ~Writer() {
        sws_freeContext(scaler);
        if (fifo) av_audio_fifo_free(fifo);
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE)) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

FootageExportSession::FootageExportSession(std::vector<ExportFootagePart> parts, bool keepsSound)
    : parts_(std::move(parts)), keepsSound_(keepsSound) {}

FootageExportSession::FootageExportSession(std::vector<FootageSpan> spans, bool keepsSound)
    : spans_(std::move(spans)), keepsSound_(keepsSound) {}

PictureSize presetPictureSize(MoviePreset preset, PictureSize source) {
    const auto even = [](int value) { return std::max(2, value & ~1); };
    PictureSize box;
    switch (preset) {
    case MoviePreset::size1920x1080: box = {1920, 1080}; break;
    case MoviePreset::size1280x720: box = {1280, 720}; break;
    // 480 lines at the widescreen width, as 480p is known.
    case MoviePreset::size854x480: box = {854, 480}; break;
    case MoviePreset::highestQuality:
    case MoviePreset::passthrough: return {even(source.width), even(source.height)};
    }
    if (source.height > source.width) std::swap(box.width, box.height);
    const double scale = std::min({1.0, double(box.width) / std::max(1, source.width),
                                   double(box.height) / std::max(1, source.height)});
    // The nearest even size, so that 16:9 under the 480 box gives 854, not 852.
    const auto nearestEven = [](double value) { return std::max(2, 2 * static_cast<int>(std::lround(value / 2))); };
    return {nearestEven(source.width * scale), nearestEven(source.height * scale)};
}

namespace {

bool syncedToDisk(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool FootageExportSession::write() {
    // Written beside under a temporary name and renamed into place once whole, so a process
    // killed midway never leaves an unplayable movie under the name the user chose.
    writingURL_ = outputURL;
    // A killed run's file goes at the next start; a caller that staged the file notes it itself.
    Leftovers::Note noted;
    if (!writesStraight) {
        writingURL_ += ".partial";
        noted = Leftovers::Note(writingURL_);
    }
    std::error_code ignored;
    std::filesystem::remove(writingURL_, ignored);
    bool written = false;
    {
        Writer writer;
        written = writeMovie(writer);
    }
    if (written && !syncedToDisk(writingURL_)) {
        fail("the movie could not be saved to disk");
        written = false;
    }
    if (written && writesStraight) return true;
    if (written) {
        std::error_code renamed;
        std::filesystem::rename(writingURL_, outputURL, renamed);
        if (!renamed) return true;
        fail("the movie could not be put in place: " + renamed.message());
    }
    std::filesystem::remove(writingURL_, ignored);
    return false;
}

namespace {

// Everything about one part while it is read.
struct PartReader {
    Input input;
    int videoIndex = -1;
    int audioIndex = -1;
    Codec video;
    Codec audio;
    Resampler resampler;
    double offset = 0;     // where the part starts on the span's output timeline (may be negative)
    double localStart = 0; // the span inside the part
    double localEnd = 0;
    bool videoDone = false;
    bool audioDone = false;
};

bool openPart(PartReader& part, const std::filesystem::path& file, bool wantsSound, std::string& error) {
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_open_input(&raw, file.c_str(), nullptr, nullptr); rc < 0) {
        error = avText("cannot open the footage", rc);
        return false;
    }
    part.input.reset(raw);
    if (const int rc = avformat_find_stream_info(raw, nullptr); rc < 0) {
        error = avText("cannot read the footage", rc);
        return false;
    }
    part.videoIndex = videoStreamOf(raw);
    if (part.videoIndex < 0) {
        error = "the footage has no video";
        return false;
    }
    part.video = openDecoder(raw->streams[part.videoIndex]);
    if (!part.video) {
        error = "the footage's video cannot be decoded";
        return false;
    }
    if (wantsSound) {
        part.audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (part.audioIndex >= 0) part.audio = openDecoder(raw->streams[part.audioIndex]);
        if (!part.audio) part.audioIndex = -1;
    }
    part.audioDone = part.audioIndex < 0;
    return true;
}

int writePackets(AVCodecContext* encoder, AVStream* stream, AVFormatContext* output, AVPacket* packet,
                 int64_t frameTicks) {
    for (;;) {
        const int rc = avcodec_receive_packet(encoder, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
        if (rc < 0) return rc;
        if (packet->duration <= 0 && encoder->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = frameTicks;
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (const int written = av_interleaved_write_frame(output, packet); written < 0) return written;
    }
}

} // namespace

int FootageExportSession::Writer::place(const AVFrame* frame) {
    AVFrame* target = picture.get();
    if (const int rc = av_frame_make_writable(target); rc < 0) return rc;
    // The largest even rectangle of the frame's shape that fits, centred.
    const double scale = std::min(double(target->width) / frame->width, double(target->height) / frame->height);
    const int width = std::min(target->width, std::max(2, static_cast<int>(std::lround(frame->width * scale)) & ~1));
    const int height = std::min(target->height, std::max(2, static_cast<int>(std::lround(frame->height * scale)) & ~1));
    const int x = ((target->width - width) / 2) & ~1;
    const int y = ((target->height - height) / 2) & ~1;
    if (width != target->width || height != target->height) {
        const ptrdiff_t lines[4] = {target->linesize[0], target->linesize[1], target->linesize[2], 0};
        av_image_fill_black(target->data, lines, static_cast<AVPixelFormat>(target->format), AVCOL_RANGE_MPEG,
                            target->width, target->height);
    }
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                  width, height, static_cast<AVPixelFormat>(target->format), SWS_BICUBIC, nullptr,
                                  nullptr, nullptr);
    if (!scaler) return AVERROR(EINVAL);
    uint8_t* planes[4] = {target->data[0] + y * target->linesize[0] + x,
                          target->data[1] + (y / 2) * target->linesize[1] + x / 2,
                          target->data[2] + (y / 2) * target->linesize[2] + x / 2, nullptr};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, target->linesize);
    return 0;
}

void FootageExportSession::Writer::padSound(double outputSeconds) {
    if (!audio) return;
    const int64_t target = std::llround(std::max(0.0, outputSeconds) * kSampleRate);
    if (target <= samplesQueued) return;
    Frame silence(av_frame_alloc());
    silence->format = AV_SAMPLE_FMT_FLTP;
    silence->nb_samples = static_cast<int>(target - samplesQueued);
    av_channel_layout_default(&silence->ch_layout, 2);
    if (av_frame_get_buffer(silence.get(), 0) < 0) return;
    av_samples_set_silence(silence->data, 0, silence->nb_samples, 2, AV_SAMPLE_FMT_FLTP);
    av_audio_fifo_write(fifo, reinterpret_cast<void**>(silence->data), silence->nb_samples);
    samplesQueued = target;
}

void FootageExportSession::Writer::trimSoundTo(double outputSeconds) {
    if (!audio) return;
    const int64_t surplus = samplesQueued - std::llround(std::max(0.0, outputSeconds) * kSampleRate);
    if (surplus <= 0) return;
    const int dropped = static_cast<int>(std::min<int64_t>(surplus, av_audio_fifo_size(fifo)));
    av_audio_fifo_drain(fifo, dropped);
    samplesQueued -= dropped;
}

int FootageExportSession::Writer::encodeSound(bool flush) {
    if (!audio) return 0;
    AVCodecContext* encoder = audio.get();
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    while (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
        Frame chunk(av_frame_alloc());
        chunk->format = AV_SAMPLE_FMT_FLTP;
        chunk->sample_rate = kSampleRate;
        chunk->nb_samples = std::min(frameSize, av_audio_fifo_size(fifo));
        av_channel_layout_default(&chunk->ch_layout, 2);
        if (av_frame_get_buffer(chunk.get(), 0) < 0) return AVERROR(ENOMEM);
        av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->data), chunk->nb_samples);
        chunk->pts = samplesEncoded;
        samplesEncoded += chunk->nb_samples;
        if (const int rc = avcodec_send_frame(encoder, chunk.get()); rc < 0) return rc;
        if (const int rc = writePackets(encoder, audioStream, output, packet.get(), 0); rc < 0) return rc;
    }
    return 0;
}

// Makes the movie file and its encoders after the picture of the first part that holds the span.
bool FootageExportSession::openWriter(Writer& writer, const AVCodecContext* decoder, const AVStream* inVideo, bool sound) {
    std::string extension = outputURL.extension().string();
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    const char* muxer = !container.empty() ? container.c_str() : extension == ".mp4" || extension == ".m4v" ? "mp4" : "mov";
    if (const int rc = avformat_alloc_output_context2(&writer.output, nullptr, muxer, writingURL_.c_str()); rc < 0) {
        fail(avText("cannot make the movie", rc));
        return false;
    }
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) {
        fail("no H.264 encoder");
        return false;
    }
    writer.video.reset(avcodec_alloc_context3(h264));
    AVCodecContext* video = writer.video.get();
    const PictureSize size = presetPictureSize(preset, {decoder->width, decoder->height});
    video->width = size.width;
    video->height = size.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->sample_aspect_ratio = decoder->sample_aspect_ratio;
    video->time_base = kVideoTimeBase;
    AVRational rate = inVideo->avg_frame_rate.num > 0 ? inVideo->avg_frame_rate : inVideo->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = {30, 1};
    video->framerate = rate;
    writer.frameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), kVideoTimeBase));
    if (writer.output->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "fast", 0);
    av_opt_set(video->priv_data, "crf", "18", 0);
    av_opt_set(video->priv_data, "x264-params", "log=0", 0); // errors only
    if (const int rc = avcodec_open2(video, h264, nullptr); rc < 0) {
        fail(avText("cannot start the video encoder", rc));
        return false;
    }
    writer.videoStream = avformat_new_stream(writer.output, nullptr);
    avcodec_parameters_from_context(writer.videoStream->codecpar, video);
    writer.videoStream->time_base = video->time_base;
    size_t matrixSize = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(inVideo, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize))
        if (uint8_t* copy = av_stream_new_side_data(writer.videoStream, AV_PKT_DATA_DISPLAYMATRIX, matrixSize))
            std::memcpy(copy, matrix, matrixSize);

    if (sound) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) {
            fail("no AAC encoder");
            return false;
        }
        writer.audio.reset(avcodec_alloc_context3(aac));
        AVCodecContext* audio = writer.audio.get();
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = kSampleRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->bit_rate = 192000;
        audio->time_base = {1, kSampleRate};
        if (writer.output->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int rc = avcodec_open2(audio, aac, nullptr); rc < 0) {
            fail(avText("cannot start the sound encoder", rc));
            return false;
        }
        writer.audioStream = avformat_new_stream(writer.output, nullptr);
        avcodec_parameters_from_context(writer.audioStream->codecpar, audio);
        writer.audioStream->time_base = audio->time_base;
        writer.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096);
    }
    if (!(writer.output->oformat->flags & AVFMT_NOFILE))
        if (const int rc = avio_open(&writer.output->pb, writingURL_.c_str(), AVIO_FLAG_WRITE); rc < 0) {
            fail(avText("cannot write the movie", rc));
            return false;
        }
    if (const int rc = avformat_write_header(writer.output, nullptr); rc < 0) {
        fail(avText("cannot write the movie", rc));
        return false;
    }
    writer.headerWritten = true;
    writer.picture.reset(av_frame_alloc());
    writer.picture->format = video->pix_fmt;
    writer.picture->width = video->width;
    writer.picture->height = video->height;
    if (av_frame_get_buffer(writer.picture.get(), 0) < 0) {
        fail("out of memory");
        return false;
    }
    return true;
}

std::vector<double> spanLengths(const std::vector<FootageSpan>& spans) {
    std::vector<double> lengths;
    for (const FootageSpan& span : spans) {
        const double start = static_cast<double>(span.startMs) / 1000.0;
        const double end = start + static_cast<double>(span.durationMs) / 1000.0;
        double footage = 0;
        for (const auto& part : span.parts) footage += std::max(0.0, part.durationSeconds);
        const double length = span.parts.empty() || span.durationMs <= 0
                                  ? 0
                                  : std::min(end, footage > 0 ? footage : end) - std::max(0.0, start);
        lengths.push_back(length > kEdge ? length : 0);
    }
    return lengths;
}

bool FootageExportSession::writeMovie(Writer& writer) {
    const std::vector<FootageSpan> spans = spans_.empty() ? std::vector{FootageSpan{parts_, startMs, durationMs}} : spans_;
    const std::vector<double> lengths = spanLengths(spans);
    double total = 0;
    for (const double length : lengths) total += length;
    if (total <= 0) {
        fail(spans.size() == 1 && !spans.front().parts.empty() && spans.front().durationMs > 0
                 ? "the span is not in the footage"
                 : "there is nothing to export");
        return false;
    }
    bool sound = false;
    if (keepsSound_)
        for (const FootageSpan& span : spans)
            for (const auto& part : span.parts) sound = sound || part.hasAudio;

    double outputStart = 0;
    for (size_t index = 0; index < spans.size(); ++index) {
        if (lengths[index] <= 0) continue;
        if (!writeSpan(writer, spans[index], outputStart, lengths[index], total, sound)) return false;
        outputStart += lengths[index];
    }
    if (!writer.output || writer.lastVideoPts < 0) {
        fail("the span holds no picture");
        return false;
    }
    if (cancelled_) return false;
    writer.trimSoundTo(total);
    int rc = writer.encodeSound(true);
    if (writer.audio) {
        AVCodecContext* audio = writer.audio.get();
        if (rc >= 0) rc = avcodec_send_frame(audio, nullptr);
        if (rc >= 0) rc = writePackets(audio, writer.audioStream, writer.output, writer.packet.get(), 0);
    }
    if (rc >= 0) rc = avcodec_send_frame(writer.video.get(), nullptr);
    if (rc >= 0) rc = writePackets(writer.video.get(), writer.videoStream, writer.output, writer.packet.get(), writer.frameTicks);
    if (rc >= 0) rc = av_write_trailer(writer.output);
    if (rc < 0) {
        fail(avText("cannot finish the movie", rc));
        return false;
    }
    return true;
}

// Writes one span from `outputStart` on the output's timeline, `spanLength` seconds of it.
bool FootageExportSession::writeSpan(Writer& writer, const FootageSpan& span, double outputStart, double spanLength,
                                     double totalLength, bool sound) {
    const double spanStart = static_cast<double>(span.startMs) / 1000.0;
    const double spanEnd = spanStart + static_cast<double>(span.durationMs) / 1000.0;
    const double outputEnd = outputStart + spanLength;
    Frame decoded(av_frame_alloc());
    double partOffset = 0;
    std::string error;
    for (size_t index = 0; index < span.parts.size(); ++index) {
        const ExportFootagePart& source = span.parts[index];
        const bool last = index + 1 == span.parts.size();
        PartReader part;
        part.offset = outputStart + partOffset - spanStart;
        part.localStart = std::max(0.0, spanStart - partOffset);
        part.localEnd = spanEnd - partOffset;
        if (!last) part.localEnd = std::min(part.localEnd, source.durationSeconds);
        partOffset += std::max(0.0, source.durationSeconds);
        if (part.localEnd - part.localStart <= kEdge) continue;
        if (!openPart(part, source.file, sound && source.hasAudio, error)) {
            fail(error);
            return false;
        }
        AVFormatContext* input = part.input.get();
        const AVStream* inVideo = input->streams[part.videoIndex];

        if (!writer.output && !openWriter(writer, part.video.get(), inVideo, sound)) return false;
        AVCodecContext* encoder = writer.video.get();

        // The frame on screen when the span starts opens it: the last one that starts by then,
        // known only once the frame after it is decoded.
        Frame opening;
        double openingTime = 0;
        const auto encodePicture = [&](AVFrame* frame, double t) -> int {
            if (const int rc = writer.place(frame); rc < 0) return rc;
            const double outputSeconds = std::max(outputStart, part.offset + t);
            int64_t pts = std::llround(outputSeconds * kVideoTimeBase.den);
            if (pts <= writer.lastVideoPts) pts = writer.lastVideoPts + 1;
            writer.lastVideoPts = pts;
            writer.picture->pts = pts;
            if (const int rc = avcodec_send_frame(encoder, writer.picture.get()); rc < 0) return rc;
            progress_ = std::clamp(outputSeconds / totalLength, 0.0, 1.0);
            return writePackets(encoder, writer.videoStream, writer.output, writer.packet.get(), writer.frameTicks);
        };
        const auto encodeOpening = [&]() -> int {
            if (!opening) return 0;
            const int rc = encodePicture(opening.get(), openingTime);
            opening.reset();
            return rc;
        };
        const auto takePicture = [&](AVFrame* frame) -> int {
            const double t = timelineSeconds(frame->best_effort_timestamp, input, inVideo);
            if (t >= part.localEnd - kEdge) {
                part.videoDone = true;
                return encodeOpening();
            }
            if (t <= part.localStart + kEdge) {
                opening.reset(av_frame_clone(frame));
                openingTime = t;
                return opening ? 0 : AVERROR(ENOMEM);
            }
            if (const int rc = encodeOpening(); rc < 0) return rc;
            return encodePicture(frame, t);
        };
        const auto takeSound = [&](AVFrame* frame) -> int {
            const AVStream* inAudio = input->streams[part.audioIndex];
            const double t = timelineSeconds(frame->best_effort_timestamp, input, inAudio);
            const int rate = frame->sample_rate > 0 ? frame->sample_rate : part.audio->sample_rate;
            if (rate <= 0) return 0;
            if (t >= part.localEnd - kEdge) {
                part.audioDone = true;
                return 0;
            }
            const int skip = std::clamp(static_cast<int>(std::llround((part.localStart - t) * rate)), 0, frame->nb_samples);
            const int keep = std::clamp(static_cast<int>(std::llround((part.localEnd - t) * rate)), 0, frame->nb_samples);
            if (keep <= skip) return 0;
            if (!part.resampler) {
                SwrContext* raw = nullptr;
                AVChannelLayout inLayout{};
                if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
                    av_channel_layout_copy(&inLayout, &frame->ch_layout);
                else
                    av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
                const int rc = swr_alloc_set_opts2(&raw, &writer.audio->ch_layout, AV_SAMPLE_FMT_FLTP, kSampleRate,
                                                   &inLayout, static_cast<AVSampleFormat>(frame->format), rate, 0,
                                                   nullptr);
                av_channel_layout_uninit(&inLayout);
                part.resampler.reset(raw);
                if (rc < 0 || swr_init(raw) < 0) return AVERROR(EINVAL);
                writer.padSound(part.offset + t + static_cast<double>(skip) / rate);
            }
            const auto format = static_cast<AVSampleFormat>(frame->format);
            const int bytes = av_get_bytes_per_sample(format);
            const int channels = frame->ch_layout.nb_channels;
            const uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
            if (av_sample_fmt_is_planar(format)) {
                for (int c = 0; c < channels && c < AV_NUM_DATA_POINTERS; ++c) planes[c] = frame->extended_data[c] + skip * bytes;
            } else {
                planes[0] = frame->extended_data[0] + static_cast<ptrdiff_t>(skip) * bytes * channels;
            }
            const int inCount = keep - skip;
            const int room = swr_get_out_samples(part.resampler.get(), inCount);
            Frame converted(av_frame_alloc());
            converted->format = AV_SAMPLE_FMT_FLTP;
            converted->nb_samples = std::max(1, room);
            av_channel_layout_default(&converted->ch_layout, 2);
            if (av_frame_get_buffer(converted.get(), 0) < 0) return AVERROR(ENOMEM);
            const int made = swr_convert(part.resampler.get(), converted->data, room, planes, inCount);
            if (made < 0) return made;
            av_audio_fifo_write(writer.fifo, reinterpret_cast<void**>(converted->data), made);
            writer.samplesQueued += made;
            return writer.encodeSound(false);
        };
        const auto drain = [&](AVCodecContext* decoder, bool isVideo) -> int {
            for (;;) {
                const int rc = avcodec_receive_frame(decoder, decoded.get());
                if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
                if (rc < 0) return rc;
                const int taken = isVideo ? takePicture(decoded.get()) : takeSound(decoded.get());
                av_frame_unref(decoded.get());
                if (taken < 0) return taken;
            }
        };

        if (part.localStart > kEdge && !seekToKeyframeBefore(input, part.videoIndex, part.localStart)) {
            fail("cannot seek in the footage");
            return false;
        }
        Packet packet(av_packet_alloc());
        int rc = 0;
        while (!(part.videoDone && part.audioDone)) {
            if (cancelled_) return false;
            rc = av_read_frame(input, packet.get());
            if (rc == AVERROR_EOF) {
                rc = 0;
                break;
            }
            if (rc < 0) break;
            if (packet->stream_index == part.videoIndex && !part.videoDone) {
                rc = avcodec_send_packet(part.video.get(), packet.get());
                if (rc >= 0) rc = drain(part.video.get(), true);
            } else if (packet->stream_index == part.audioIndex && !part.audioDone) {
                rc = avcodec_send_packet(part.audio.get(), packet.get());
                if (rc >= 0) rc = drain(part.audio.get(), false);
            }
            av_packet_unref(packet.get());
            // A damaged packet is skipped, as players do; anything else ends the export.
            if (rc == AVERROR_INVALIDDATA) rc = 0;
            if (rc < 0) break;
        }
        if (rc < 0) {
            fail(avText("cannot read the footage", rc));
            return false;
        }
        if (!part.videoDone && avcodec_send_packet(part.video.get(), nullptr) >= 0) rc = drain(part.video.get(), true);
        if (rc >= 0) rc = encodeOpening();
        if (rc >= 0 && part.audio && !part.audioDone && avcodec_send_packet(part.audio.get(), nullptr) >= 0)
            rc = drain(part.audio.get(), false);
        if (rc >= 0 && part.resampler) {
            // What the resampler still holds belongs to this part.
            Frame tail(av_frame_alloc());
            tail->format = AV_SAMPLE_FMT_FLTP;
            tail->nb_samples = 4096;
            av_channel_layout_default(&tail->ch_layout, 2);
            if (av_frame_get_buffer(tail.get(), 0) >= 0) {
                const int made = swr_convert(part.resampler.get(), tail->data, 4096, nullptr, 0);
                if (made > 0) {
                    av_audio_fifo_write(writer.fifo, reinterpret_cast<void**>(tail->data), made);
                    writer.samplesQueued += made;
                }
            }
        }
        if (rc < 0) {
            fail(avText("cannot decode the footage", rc));
            return false;
        }
        const double partEnd = last ? part.localEnd : std::min(part.localEnd, source.durationSeconds);
        writer.padSound(std::min(part.offset + partEnd, outputEnd));
        if (const int sent = writer.encodeSound(false); sent < 0) {
            fail(avText("cannot encode the sound", sent));
            return false;
        }
    }
    // The next span's sound starts with its picture.
    writer.padSound(outputEnd);
    writer.trimSoundTo(outputEnd);
    return true;
}

} // namespace vantorel
