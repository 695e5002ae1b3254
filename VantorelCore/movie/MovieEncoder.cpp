/*
 * Encodes pictures as H.264 and stereo sound as AAC, and interleaves both into one MOV or MP4 file
 * through FFmpeg. Construction opens the encoders, adds their streams and writes the header;
 * frames and sound then pass through their encoder to the muxer as packets, and finish() empties
 * the encoders and writes the trailer. Timestamps are running counts of frames and samples, so
 * pictures and sound must each arrive in order and without gaps. Destroying the encoder without
 * finish() frees everything but leaves the file without its trailer.
 */
#include "movie/MovieEncoder.h"

#include <algorithm>
#include <cstring>

#include "movie/FrameScaler.h"
#include "records/MovieWriteFailure.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vantorel {

namespace {

[[noreturn]] void throwAv(int code) { throw MovieWriteFailure::classify(MediaError::ffmpeg(code)); }

// Only negative codes are errors: FFmpeg calls such as avformat_write_header may return a positive
// value on success.
void check(int code) {
    if (code < 0) throwAv(code);
}

} // namespace

// Owns the FFmpeg objects. A null `video` or `audio` means the movie has no such track. It exists
// before anything is opened, so a constructor that throws halfway still has its partial work freed
// here.
struct MovieEncoder::State {
    AVFormatContext* output = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVAudioFifo* fifo = nullptr;
    FrameScaler fromRgba;
    AVFrame* picture = nullptr;
    AVFrame* chunk = nullptr;
    AVPacket* packet = av_packet_alloc();
    int64_t frames = 0;
    // Counts per channel: `samples` is what was handed in, `samplesEncoded` what has left the
    // fifo, and is also the next sound timestamp.
    int64_t samples = 0;
    int64_t samplesEncoded = 0;
    bool finished = false;

    ~State() {
        if (fifo) av_audio_fifo_free(fifo);
        av_frame_free(&picture);
        av_frame_free(&chunk);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (output) {
            // The file handle hangs off `output`, so it is closed before the context goes. After
            // finish() it is already null and this does nothing.
            if (!(output->oformat->flags & AVFMT_NOFILE)) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }

    // Moves finished packets from an encoder to the file. One call may write none or several,
    // since encoders hold frames back; EAGAIN means it wants more input, EOF that a flush is
    // complete.
    void drain(AVCodecContext* encoder, AVStream* stream) {
        for (;;) {
            const int rc = avcodec_receive_packet(encoder, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            check(rc);
            // One tick of the encoder's time base is one frame, so this has to come before the
            // rescaling.
            if (encoder == video && packet->duration <= 0) packet->duration = 1;
            // The muxer may replace a stream's time base when the header is written. If it picked
            // 1/15360, frame 2 at 1/30 becomes timestamp 1024.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(output, packet));
        }
    }

    // Feeds the encoder in full frames and keeps the rest for later: with a frame size of 1024,
    // 1500 samples send 1024 and leave 476 waiting. Only a flush sends a shorter last frame.
    void encodeSound(bool flush) {
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
            // The encoder may still hold the previous buffer, so each round drops our reference
            // and allocates anew. Unref also resets the fields, which is why they are set again
            // every time.
            av_frame_unref(chunk);
            chunk->format = AV_SAMPLE_FMT_FLTP;
            chunk->sample_rate = kSampleRate;
            chunk->nb_samples = std::min(frameSize, av_audio_fifo_size(fifo));
            av_channel_layout_default(&chunk->ch_layout, 2);
            check(av_frame_get_buffer(chunk, 0));
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->data), chunk->nb_samples);
            chunk->pts = samplesEncoded;
            samplesEncoded += chunk->nb_samples;
            check(avcodec_send_frame(audio, chunk));
            drain(audio, audioStream);
        }
    }
};

MovieEncoder::MovieEncoder(const std::filesystem::path& file, int width, int height, bool quickTime, bool withSound,
                           const MovieEncoding& encoding)
    : MovieEncoder(file, width, height, quickTime, withSound, encoding, true) {}

std::unique_ptr<MovieEncoder> MovieEncoder::soundOnly(const std::filesystem::path& file, bool quickTime) {
    return std::unique_ptr<MovieEncoder>(new MovieEncoder(file, 0, 0, quickTime, true, {}, false));
}

MovieEncoder::MovieEncoder(const std::filesystem::path& file, int width, int height, bool quickTime, bool withSound,
                           const MovieEncoding& encoding, bool withPicture)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    // The container is named outright, so a file name ending in something like ".partial" does not
    // matter.
    check(avformat_alloc_output_context2(&s.output, nullptr, quickTime ? "mov" : "mp4", file.c_str()));
    if (withPicture) openPicture(width, height, encoding);

    if (withSound) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) throwAv(AVERROR_ENCODER_NOT_FOUND);
        s.audio = avcodec_alloc_context3(aac);
        s.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        s.audio->sample_rate = kSampleRate;
        av_channel_layout_default(&s.audio->ch_layout, 2);
        s.audio->bit_rate = 192000;
        s.audio->time_base = {1, kSampleRate};
        // MP4 and MOV keep the codec setup in the file header. The flag must be set before the
        // encoder opens, and the stream parameters copied afterwards, once that setup exists.
        if (s.output->oformat->flags & AVFMT_GLOBALHEADER) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(s.audio, aac, nullptr));
        s.audioStream = avformat_new_stream(s.output, nullptr);
        avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
        s.audioStream->time_base = s.audio->time_base;
        s.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096);
        s.chunk = av_frame_alloc();
    }
    if (!(s.output->oformat->flags & AVFMT_NOFILE)) check(avio_open(&s.output->pb, file.c_str(), AVIO_FLAG_WRITE));
    // All streams must have been added by now. Without video, `picture` stays null, so the frame
    // methods need an encoder built with a picture.
    check(avformat_write_header(s.output, nullptr));
    if (!s.video) return;
    s.picture = av_frame_alloc();
    s.picture->format = AV_PIX_FMT_YUV420P;
    s.picture->width = s.video->width;
    s.picture->height = s.video->height;
    check(av_frame_get_buffer(s.picture, 0));
}

void MovieEncoder::openPicture(int width, int height, const MovieEncoding& encoding) {
    State& s = *state_;
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) throwAv(AVERROR_ENCODER_NOT_FOUND);
    s.video = avcodec_alloc_context3(h264);
    // 4:2:0 colour is stored at half size both ways, so sides are rounded down to even, at least
    // 2: 1921 becomes 1920, and 1 becomes 2.
    s.video->width = std::max(2, width & ~1);
    s.video->height = std::max(2, height & ~1);
    s.video->pix_fmt = AV_PIX_FMT_YUV420P;
    s.video->time_base = {1, kFramesPerSecond};
    s.video->framerate = {kFramesPerSecond, 1};
    // These only label the stream; the pixels must really be BT.709 limited range, as the RGBA
    // conversion and the black fill below produce.
    s.video->color_primaries = AVCOL_PRI_BT709;
    s.video->color_trc = AVCOL_TRC_BT709;
    s.video->colorspace = AVCOL_SPC_BT709;
    s.video->color_range = AVCOL_RANGE_MPEG;
    if (s.output->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The results are not checked, so a fallback encoder lacking these options still opens.
    av_opt_set(s.video->priv_data, "preset", encoding.x264Preset.c_str(), 0);
    av_opt_set(s.video->priv_data, "crf", std::to_string(encoding.crf).c_str(), 0);
    av_opt_set(s.video->priv_data, "x264-params", "log=0", 0);
    if (encoding.threads > 0) s.video->thread_count = encoding.threads;
    check(avcodec_open2(s.video, h264, nullptr));
    s.videoStream = avformat_new_stream(s.output, nullptr);
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    s.videoStream->time_base = s.video->time_base;
}

MovieEncoder::~MovieEncoder() = default;

int MovieEncoder::width() const { return state_->video ? state_->video->width : 0; }
int MovieEncoder::height() const { return state_->video ? state_->video->height : 0; }
bool MovieEncoder::hasSound() const { return state_->audio != nullptr; }
int64_t MovieEncoder::samplesWritten() const { return state_->samples; }

// Returns the encoder's own reusable picture, filled with black; the next blankFrame() or RGBA
// write overwrites it. The encoder may still refer to its last contents, so it is made writable
// first.
AVFrame* MovieEncoder::blankFrame() {
    State& s = *state_;
    check(av_frame_make_writable(s.picture));
    const ptrdiff_t lines[4] = {s.picture->linesize[0], s.picture->linesize[1], s.picture->linesize[2], 0};
    av_image_fill_black(s.picture->data, lines, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, s.picture->width,
                        s.picture->height);
    return s.picture;
}

void MovieEncoder::writeFrame(const AVFrame* yuv) {
    State& s = *state_;
    // The clone shares the pixels but has its own timestamp and type, leaving the caller's frame
    // untouched.
    AVFrame* frame = av_frame_clone(yuv);
    if (!frame) throwAv(AVERROR(ENOMEM));
    frame->pts = s.frames++;
    // A decoded frame may carry its source's picture type, which would otherwise force that type
    // on the encoder.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    const int rc = avcodec_send_frame(s.video, frame);
    // Freed before the check, so a throw does not leak it.
    av_frame_free(&frame);
    check(rc);
    s.drain(s.video, s.videoStream);
}

void MovieEncoder::writeFrame(const RgbaImage& rgba) {
    State& s = *state_;
    check(av_frame_make_writable(s.picture));
    FrameScaler::Picture from{{const_cast<uint8_t*>(rgba.pixels.data())}, {rgba.stride()}, rgba.width, rgba.height,
                              AV_PIX_FMT_RGBA};
    FrameScaler::Picture to{{s.picture->data[0], s.picture->data[1], s.picture->data[2]},
                            {s.picture->linesize[0], s.picture->linesize[1], s.picture->linesize[2]},
                            s.picture->width, s.picture->height, AV_PIX_FMT_YUV420P};
    if (!s.fromRgba.scale(from, to, SWS_BILINEAR, FrameScaler::Colour::toYuv709)) throwAv(AVERROR(EINVAL));
    writeFrame(s.picture);
}

// Without a sound track, or with no samples, this does nothing. `count` is per channel.
void MovieEncoder::writeSound(const float* left, const float* right, int count) {
    State& s = *state_;
    if (!s.audio || count <= 0) return;
    const float* planes[2] = {left, right};
    if (av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(const_cast<float**>(planes)), count) < count)
        throwAv(AVERROR(ENOMEM));
    s.samples += count;
    s.encodeSound(false);
}

void MovieEncoder::finish() {
    State& s = *state_;
    if (s.finished) return;
    s.finished = true;
    if (s.audio) {
        // The fifo's remainder goes in before the null frame, which ends the encoder's input;
        // nothing can be written after it.
        s.encodeSound(true);
        check(avcodec_send_frame(s.audio, nullptr));
        s.drain(s.audio, s.audioStream);
    }
    if (s.video) {
        check(avcodec_send_frame(s.video, nullptr));
        s.drain(s.video, s.videoStream);
    }
    check(av_write_trailer(s.output));
    // Buffered data may fail to reach the disk only on closing, and here, unlike in the
    // destructor, that can still be reported.
    if (!(s.output->oformat->flags & AVFMT_NOFILE)) check(avio_closep(&s.output->pb));
}

} // namespace vantorel
