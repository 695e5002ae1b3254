#include "movie/MovieComposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "movie/MediaTimeline.h"
#include "movie/FrameScaler.h"
#include "support/Leftovers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vantorel {

namespace {

constexpr double kComposerEdge = 0.0005; // stored times are whole milliseconds
constexpr int64_t kSamplesPerFrame = MovieEncoder::kSampleRate / MovieEncoder::kFramesPerSecond;

[[noreturn]] void composerFails(int code) { throw MovieWriteFailure::classify(MediaError::ffmpeg(code)); }

struct ComposerInput {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;
    ~ComposerInput() {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    bool open(const std::filesystem::path& file, AVMediaType type) {
        if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* candidate = format->streams[i];
            if (candidate->codecpar->codec_type == type && !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                stream = static_cast<int>(i);
                break;
            }
        }
        if (stream < 0) return false;
        const AVStream* chosen = format->streams[stream];
        const AVCodec* codec = avcodec_find_decoder(chosen->codecpar->codec_id);
        if (!codec) return false;
        decoder = avcodec_alloc_context3(codec);
        if (!decoder || avcodec_parameters_to_context(decoder, chosen->codecpar) < 0) return false;
        decoder->pkt_timebase = chosen->time_base;
        decoder->thread_count = 0;
        return avcodec_open2(decoder, codec, nullptr) >= 0;
    }
    double secondsOf(int64_t timestamp) const { return timelineSeconds(timestamp, format, format->streams[stream]); }
    void seek(double seconds) {
        seekToKeyframeBefore(format, stream, std::max(0.0, seconds));
        avcodec_flush_buffers(decoder);
    }
    // The next decoded frame of the stream; false at its end.
    bool decode(AVFrame* frame, AVPacket* packet, bool& ended) {
        for (;;) {
            const int rc = avcodec_receive_frame(decoder, frame);
            if (rc == 0) return true;
            if (rc == AVERROR_EOF) return false;
            if (rc != AVERROR(EAGAIN)) return false;
            if (ended) return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                ended = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
    }
};

// The pictures of one file, asked for by time: the frame on screen at that time.
class ComposerVideoCursor {
public:
    bool open(const std::filesystem::path& file) {
        if (!input_.open(file, AVMEDIA_TYPE_VIDEO)) return false;
        const AVStream* stream = input_.format->streams[input_.stream];
        size_t size = 0;
        if (const auto* matrix = reinterpret_cast<const int32_t*>(
                av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
            matrix && size >= 9 * sizeof(int32_t)) {
            // The display matrix turns counter-clockwise; the picture is shown turned the other way.
            const double angle = -av_display_rotation_get(matrix);
            rotation_ = ((static_cast<int>(std::lround(angle / 90.0)) % 4) + 4) % 4 * 90;
        }
        return true;
    }
    int rotation() const { return rotation_; }

    // The frame showing at `seconds` (the first when it is earlier); none when the file holds none.
    const AVFrame* frameAt(double seconds) {
        if (!current_ || seconds < currentTime_ - kComposerEdge || seconds > currentTime_ + 2.0) restart(seconds);
        while (next_ && nextTime_ <= seconds + kComposerEdge) {
            std::swap(current_, next_);
            currentTime_ = nextTime_;
            ++serial_;
            readNext();
        }
        return current_ ? current_.get() : nullptr;
    }
    uint64_t serial() const { return serial_; }

private:
    struct FrameFree {
        void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

    void restart(double seconds) {
        input_.seek(seconds);
        ended_ = false;
        current_.reset();
        next_.reset();
        ++serial_;
        readNext();
        if (!next_) return;
        std::swap(current_, next_);
        currentTime_ = nextTime_;
        readNext();
    }
    void readNext() {
        FramePtr frame(av_frame_alloc());
        if (!input_.decode(frame.get(), packet_.get(), ended_)) {
            next_.reset();
            return;
        }
        nextTime_ = input_.secondsOf(frame->best_effort_timestamp);
        next_ = std::move(frame);
    }

    struct PacketFree {
        void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    };
    ComposerInput input_;
    std::unique_ptr<AVPacket, PacketFree> packet_{av_packet_alloc()};
    FramePtr current_;
    FramePtr next_;
    double currentTime_ = 0;
    double nextTime_ = 0;
    bool ended_ = false;
    uint64_t serial_ = 0;
    int rotation_ = 0;
};

// The sound of one file from a chosen time on, as 48 kHz stereo; silence past its end.
class ComposerAudioCursor {
public:
    ~ComposerAudioCursor() {
        swr_free(&resampler_);
        if (fifo_) av_audio_fifo_free(fifo_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }
    bool open(const std::filesystem::path& file) {
        if (!input_.open(file, AVMEDIA_TYPE_AUDIO)) return false;
        fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 8192);
        return fifo_ != nullptr;
    }
    void seek(double seconds) {
        input_.seek(seconds);
        av_audio_fifo_reset(fifo_);
        swr_free(&resampler_);
        ended_ = false;
        from_ = seconds;
        position_ = seconds;
    }
    // Whether the next read continues where the last one ended at `seconds`.
    bool continuesAt(double seconds) const { return std::abs(position_ - seconds) < 0.002; }
    void read(float* left, float* right, int count) {
        while (av_audio_fifo_size(fifo_) < count && !finished_()) decodeMore();
        float* planes[2] = {left, right};
        const int got = std::max(0, av_audio_fifo_read(fifo_, reinterpret_cast<void**>(planes), count));
        std::fill(left + got, left + count, 0.0f);
        std::fill(right + got, right + count, 0.0f);
        position_ += static_cast<double>(count) / MovieEncoder::kSampleRate;
    }

private:
    bool finished_() const { return drained_; }
    void decodeMore() {
        if (!input_.decode(frame_, packet_, ended_)) {
            drained_ = true;
            return;
        }
        const int rate = frame_->sample_rate > 0 ? frame_->sample_rate : input_.decoder->sample_rate;
        const double t = input_.secondsOf(frame_->best_effort_timestamp);
        int skip = 0;
        if (rate > 0 && t < from_) skip = static_cast<int>(std::llround((from_ - t) * rate));
        if (skip >= frame_->nb_samples || rate <= 0) {
            av_frame_unref(frame_);
            return;
        }
        if (!resampler_) {
            AVChannelLayout in{};
            if (frame_->ch_layout.nb_channels > 0 && frame_->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_copy(&in, &frame_->ch_layout);
            else
                av_channel_layout_default(&in, std::max(1, frame_->ch_layout.nb_channels));
            AVChannelLayout out{};
            av_channel_layout_default(&out, 2);
            swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLTP, MovieEncoder::kSampleRate, &in,
                                static_cast<AVSampleFormat>(frame_->format), rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            if (!resampler_ || swr_init(resampler_) < 0) {
                drained_ = true;
                av_frame_unref(frame_);
                return;
            }
        }
        const auto format = static_cast<AVSampleFormat>(frame_->format);
        const int bytes = av_get_bytes_per_sample(format);
        const int channels = frame_->ch_layout.nb_channels;
        const uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
        if (av_sample_fmt_is_planar(format)) {
            for (int c = 0; c < channels && c < AV_NUM_DATA_POINTERS; ++c) planes[c] = frame_->extended_data[c] + skip * bytes;
        } else {
            planes[0] = frame_->extended_data[0] + static_cast<ptrdiff_t>(skip) * bytes * channels;
        }
        const int inCount = frame_->nb_samples - skip;
        const int room = swr_get_out_samples(resampler_, inCount);
        std::vector<float> l(std::max(1, room)), r(std::max(1, room));
        uint8_t* out[2] = {reinterpret_cast<uint8_t*>(l.data()), reinterpret_cast<uint8_t*>(r.data())};
        const int made = swr_convert(resampler_, out, room, planes, inCount);
        av_frame_unref(frame_);
        if (made > 0) {
            void* data[2] = {l.data(), r.data()};
            av_audio_fifo_write(fifo_, data, made);
        }
    }

    ComposerInput input_;
    AVFrame* frame_ = av_frame_alloc();
    AVPacket* packet_ = av_packet_alloc();
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    bool ended_ = false;
    bool drained_ = false;
    double from_ = 0;
    double position_ = -1;
};

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the shown shape that fits the frame, centred.
PictureRect fittedRect(int shownWidth, int shownHeight, int width, int height) {
    if (shownWidth <= 0 || shownHeight <= 0) return {0, 0, width, height};
    const double scale = std::min(double(width) / shownWidth, double(height) / shownHeight);
    const int w = std::clamp(static_cast<int>(std::lround(shownWidth * scale)), 2, width);
    const int h = std::clamp(static_cast<int>(std::lround(shownHeight * scale)), 2, height);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

void fillBlack(RgbaImage& image) {
    for (int y = 0; y < image.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.row(y));
        std::fill(row, row + image.width, 0xFF000000u); // little-endian RGBA: opaque black
    }
}

// Copies `picture` (upright after `rotation` degrees clockwise) into `canvas` at `at`.
void placeTurned(const RgbaImage& picture, int rotation, RgbaImage& canvas, PictureRect at) {
    for (int y = 0; y < at.height; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(canvas.row(at.y + y)) + at.x;
        for (int x = 0; x < at.width; ++x) {
            int sx = x, sy = y;
            switch (rotation) {
            case 90: sx = y, sy = picture.height - 1 - x; break;
            case 180: sx = picture.width - 1 - x, sy = picture.height - 1 - y; break;
            case 270: sx = picture.width - 1 - y, sy = x; break;
            default: break;
            }
            out[x] = reinterpret_cast<const uint32_t*>(picture.row(sy))[sx];
        }
    }
}

} // namespace

std::vector<ComposerPiece> piecesOverParts(const ComposerPiece& piece, const std::vector<ExportFootagePart>& parts) {
    const bool onFootage = piece.kind == ComposerPiece::Kind::play || piece.kind == ComposerPiece::Kind::hold;
    if (parts.empty() || !onFootage) return {piece};
    std::vector<ComposerPiece> out;
    double partStart = 0;
    double at = piece.sourceSeconds;
    double left = piece.kind == ComposerPiece::Kind::play ? piece.seconds : 0;
    for (size_t index = 0; index < parts.size(); ++index) {
        const ExportFootagePart& part = parts[index];
        const bool last = index + 1 == parts.size();
        const double partEnd = partStart + std::max(0.0, part.durationSeconds);
        if (at < partEnd || last) {
            ComposerPiece cut = piece;
            cut.source = part.file;
            cut.sourceSeconds = std::max(0.0, at - partStart);
            cut.sound = piece.sound && part.hasAudio;
            if (piece.kind == ComposerPiece::Kind::hold) return {cut};
            cut.seconds = last ? left : std::min(left, partEnd - at);
            if (cut.seconds > 0) out.push_back(cut);
            left -= cut.seconds;
            at += cut.seconds;
            if (left <= 1e-9) break;
        }
        partStart = partEnd;
    }
    return out;
}

std::vector<ComposerVolume> volumeDips(std::vector<std::pair<double, double>> ranges, double volume) {
    std::ranges::sort(ranges);
    std::vector<ComposerVolume> dips;
    for (const auto& [start, end] : ranges) {
        if (!dips.empty() && start <= dips.back().end) dips.back().end = std::max(dips.back().end, end);
        else dips.push_back({start, end, volume});
    }
    return dips;
}

MovieComposer::MovieComposer(MovieComposition composition, std::filesystem::path output)
    : composition_(std::move(composition)), output_(std::move(output)) {}

double MovieComposer::totalSeconds(const std::vector<ComposerPiece>& pieces) {
    double total = 0;
    for (const auto& piece : pieces) total += std::max(0.0, piece.seconds);
    return total;
}

std::optional<std::string> MovieComposer::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

std::optional<MovieWriteFailure> MovieComposer::failure() const {
    std::lock_guard lock(errorMutex_);
    return failure_;
}

void MovieComposer::run() {
    Status expected = Status::waiting;
    if (!status_.compare_exchange_strong(expected, Status::exporting)) return;
    std::filesystem::path partial = output_;
    partial += ".partial";
    const Leftovers::Note noted(partial); // a killed run's file goes at the next start
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    try {
        write(partial);
        std::filesystem::rename(partial, output_);
        progress_ = 1.0;
        status_ = Status::completed;
        return;
    } catch (const MovieWriteFailure& failure) {
        std::lock_guard lock(errorMutex_);
        failure_ = failure;
        error_ = failure.what();
    } catch (const std::filesystem::filesystem_error& error) {
        std::lock_guard lock(errorMutex_);
        failure_ = MovieWriteFailure::classify(MediaError::fromErrorCode(error.code()));
        error_ = std::string("the movie could not be put in place: ") + error.code().message();
    } catch (const std::exception& error) {
        std::lock_guard lock(errorMutex_);
        failure_ = MovieWriteFailure::failed(-1);
        error_ = error.what();
    }
    std::filesystem::remove(partial, ignored);
    status_ = cancelled_ ? Status::cancelled : Status::failed;
}

void MovieComposer::write(const std::filesystem::path& file) {
    const auto& pieces = composition_.pieces;
    const int width = std::max(2, composition_.width & ~1);
    const int height = std::max(2, composition_.height & ~1);
    MovieEncoder encoder(file, width, height, composition_.quickTime, composition_.withSound, composition_.encoding);

    // Piece boundaries in frames and in samples, from exact running sums of their lengths.
    std::vector<double> starts;
    double total = 0;
    for (const auto& piece : pieces) {
        starts.push_back(total);
        total += std::max(0.0, piece.seconds);
    }
    const int64_t frameCount = std::max<int64_t>(1, std::llround(total * MovieEncoder::kFramesPerSecond));
    const int64_t sampleCount = frameCount * kSamplesPerFrame;
    const auto pieceAt = [&](double seconds) -> size_t {
        size_t index = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (starts[i] <= seconds + kComposerEdge && pieces[i].seconds > 0) index = i;
        return index;
    };

    std::map<std::filesystem::path, std::unique_ptr<ComposerVideoCursor>> videos;
    const auto videoOf = [&](const std::filesystem::path& source) -> ComposerVideoCursor* {
        auto& cursor = videos[source];
        if (!cursor) {
            cursor = std::make_unique<ComposerVideoCursor>();
            if (!cursor->open(source)) composerFails(AVERROR_INVALIDDATA);
        }
        return cursor.get();
    };

    // Sound: the pieces' own, ducked, with the voices over it.
    std::map<std::filesystem::path, std::unique_ptr<ComposerAudioCursor>> sounds;
    struct VoiceState {
        std::unique_ptr<ComposerAudioCursor> cursor;
        int64_t from = 0, to = 0;
        bool opened = false;
    };
    std::vector<VoiceState> voices;
    for (const auto& voice : composition_.voices) {
        VoiceState state;
        state.from = std::llround(voice.outputStart * MovieEncoder::kSampleRate);
        state.to = std::min<int64_t>(sampleCount, state.from + std::llround(voice.seconds * MovieEncoder::kSampleRate));
        voices.push_back(std::move(state));
    }
    int64_t emitted = 0;
    std::vector<float> left, right, voiceLeft, voiceRight;
    const auto emitSoundUntil = [&](int64_t target) {
        if (!encoder.hasSound()) return;
        target = std::min(target, sampleCount);
        while (emitted < target) {
            const size_t index = pieceAt(static_cast<double>(emitted) / MovieEncoder::kSampleRate);
            const int64_t pieceEnd =
                index + 1 < pieces.size() ? static_cast<int64_t>(std::llround(starts[index + 1] * MovieEncoder::kSampleRate)) : sampleCount;
            const int64_t end = std::min(target, std::max(pieceEnd, emitted + 1));
            const int count = static_cast<int>(end - emitted);
            left.assign(count, 0.0f);
            right.assign(count, 0.0f);
            const ComposerPiece& piece = pieces.empty() ? ComposerPiece{} : pieces[index];
            if (piece.kind == ComposerPiece::Kind::play && piece.sound) {
                auto& cursor = sounds[piece.source];
                if (!cursor) {
                    cursor = std::make_unique<ComposerAudioCursor>();
                    if (!cursor->open(piece.source)) cursor.reset();
                }
                if (cursor) {
                    const double at = piece.sourceSeconds +
                                      (static_cast<double>(emitted) / MovieEncoder::kSampleRate - starts[index]);
                    if (!cursor->continuesAt(at)) cursor->seek(at);
                    cursor->read(left.data(), right.data(), count);
                }
            }
            for (const auto& range : composition_.clipVolume) {
                const int64_t a = std::max<int64_t>(emitted, std::llround(range.start * MovieEncoder::kSampleRate));
                const int64_t b = std::min<int64_t>(end, std::llround(range.end * MovieEncoder::kSampleRate));
                for (int64_t s = a; s < b; ++s) {
                    left[s - emitted] *= static_cast<float>(range.volume);
                    right[s - emitted] *= static_cast<float>(range.volume);
                }
            }
            for (size_t v = 0; v < voices.size(); ++v) {
                VoiceState& voice = voices[v];
                const int64_t a = std::max(emitted, voice.from);
                const int64_t b = std::min(end, voice.to);
                if (a >= b) continue;
                if (!voice.opened) {
                    voice.opened = true;
                    voice.cursor = std::make_unique<ComposerAudioCursor>();
                    if (voice.cursor->open(composition_.voices[v].file))
                        voice.cursor->seek(composition_.voices[v].skipSeconds +
                                           static_cast<double>(a - voice.from) / MovieEncoder::kSampleRate);
                    else
                        voice.cursor.reset();
                }
                if (!voice.cursor) continue;
                voiceLeft.resize(b - a);
                voiceRight.resize(b - a);
                voice.cursor->read(voiceLeft.data(), voiceRight.data(), static_cast<int>(b - a));
                for (int64_t s = a; s < b; ++s) {
                    left[s - emitted] += voiceLeft[s - a];
                    right[s - emitted] += voiceRight[s - a];
                }
                if (b == voice.to) voice.cursor.reset();
            }
            encoder.writeSound(left.data(), right.data(), count);
            emitted = end;
        }
    };

    RgbaImage base = RgbaImage::black(width, height);
    RgbaImage canvas = RgbaImage::black(width, height);
    RgbaImage turned;
    FrameScaler toRgba;
    FrameScaler toYuv;
    // What the last frame showed, so a picture held or repeated is converted once.
    struct Shown {
        size_t piece = SIZE_MAX;
        uint64_t serial = 0;
        bool rgba = false;
    } shown;
    PictureRect picture{0, 0, width, height};

    for (int64_t n = 0; n < frameCount; ++n) {
        if (cancelled_) throw MovieWriteFailure::cancelled();
        const double t = static_cast<double>(n) / MovieEncoder::kFramesPerSecond;
        emitSoundUntil(n * kSamplesPerFrame);
        const size_t index = pieceAt(t);
        if (pieces.empty()) {
            encoder.writeFrame(encoder.blankFrame());
            continue;
        }
        const ComposerPiece& piece = pieces[index];
        const double local = t - starts[index];
        const bool hooked =
            composition_.frameHook && (!composition_.hookWanted || composition_.hookWanted(piece.segment));

        const AVFrame* source = nullptr;
        int rotation = 0;
        uint64_t serial = 0;
        if (piece.kind == ComposerPiece::Kind::play || piece.kind == ComposerPiece::Kind::hold) {
            ComposerVideoCursor* cursor = videoOf(piece.source);
            source = cursor->frameAt(piece.kind == ComposerPiece::Kind::play ? piece.sourceSeconds + local
                                                                            : piece.sourceSeconds);
            rotation = cursor->rotation();
            serial = cursor->serial();
        }
        const bool direct = !hooked && rotation == 0 && source;
        if (direct) {
            AVFrame* out = encoder.blankFrame();
            picture = fittedRect(source->width, source->height, width, height);
            picture.x &= ~1, picture.y &= ~1, picture.width &= ~1, picture.height &= ~1;
            const FrameScaler::Picture to{{out->data[0] + picture.y * out->linesize[0] + picture.x,
                                           out->data[1] + (picture.y / 2) * out->linesize[1] + picture.x / 2,
                                           out->data[2] + (picture.y / 2) * out->linesize[2] + picture.x / 2},
                                          {out->linesize[0], out->linesize[1], out->linesize[2]},
                                          picture.width, picture.height, AV_PIX_FMT_YUV420P};
            if (!toYuv.scale(FrameScaler::pictureOf(*source), to, SWS_BICUBIC, FrameScaler::Colour::asIs))
                composerFails(AVERROR(EINVAL));
            encoder.writeFrame(out);
            shown = {index, serial, false};
        } else {
            if (!(shown.piece == index && shown.serial == serial && shown.rgba)) {
                fillBlack(base);
                picture = {0, 0, width, height};
                if (source) {
                    const bool sideways = rotation == 90 || rotation == 270;
                    picture = fittedRect(sideways ? source->height : source->width,
                                         sideways ? source->width : source->height, width, height);
                    const int w = sideways ? picture.height : picture.width;
                    const int h = sideways ? picture.width : picture.height;
                    RgbaImage* target = &base;
                    uint8_t* origin = base.row(picture.y) + picture.x * 4;
                    if (rotation != 0) {
                        if (turned.width != w || turned.height != h) turned = RgbaImage::black(w, h);
                        target = &turned;
                        origin = turned.row(0);
                    }
                    const FrameScaler::Picture to{{origin}, {target->stride()}, w, h, AV_PIX_FMT_RGBA};
                    if (!toRgba.scale(FrameScaler::pictureOf(*source), to, SWS_BICUBIC, FrameScaler::Colour::fromYuv709))
                        composerFails(AVERROR(EINVAL));
                    if (rotation != 0) placeTurned(turned, rotation, base, picture);
                } else if (piece.kind == ComposerPiece::Kind::still && !piece.still.isEmpty()) {
                    picture = fittedRect(piece.still.width, piece.still.height, width, height);
                    SwsContext* stillScaler =
                        sws_getContext(piece.still.width, piece.still.height, AV_PIX_FMT_RGBA, picture.width,
                                       picture.height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                    if (!stillScaler) composerFails(AVERROR(EINVAL));
                    const uint8_t* in[4] = {piece.still.pixels.data(), nullptr, nullptr, nullptr};
                    const int inStrides[4] = {piece.still.stride(), 0, 0, 0};
                    uint8_t* out[4] = {base.row(picture.y) + picture.x * 4, nullptr, nullptr, nullptr};
                    const int outStrides[4] = {base.stride(), 0, 0, 0};
                    sws_scale(stillScaler, in, inStrides, 0, piece.still.height, out, outStrides);
                    sws_freeContext(stillScaler);
                }
                shown = {index, serial, true};
            }
            const RgbaImage* finished = &base;
            if (hooked) {
                // A playing picture is painted over in place: the next frame brings its own. A
                // held one is kept clean for the frames that show it again.
                const bool inPlace = piece.kind == ComposerPiece::Kind::play;
                RgbaImage& painted = inPlace ? base : canvas;
                if (!inPlace) canvas.pixels = base.pixels;
                ComposedFrame frame{painted, piece.segment, index, t, local, double(picture.x), double(picture.y),
                                    double(picture.width), double(picture.height)};
                composition_.frameHook(frame);
                if (inPlace) shown.rgba = false;
                finished = &painted;
            }
            encoder.writeFrame(*finished);
        }
        progress_ = static_cast<double>(n + 1) / static_cast<double>(frameCount);
    }
    if (cancelled_) throw MovieWriteFailure::cancelled();
    emitSoundUntil(sampleCount);
    encoder.finish();
}

} // namespace vantorel
