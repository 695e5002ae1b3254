/*
 * Composes a movie from timed pieces of footage, held pictures and stills, with ducked sound and
 * voices mixed over it. ComposerSchedule turns the pieces' lengths into start times; for each
 * output frame ComposerPictureTrack asks it which piece is due and fetches the picture from a
 * per-file cursor, while ComposerSoundTrack does the same for stretches of samples. compose feeds
 * both into one encoder, or composeRuns splits the frames over threads and joins the results.
 * Failures below travel as exceptions up to write, which records them and removes the unfinished
 * file.
 */
#include "movie/MovieComposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "movie/FootageFiles.h"
#include "movie/MediaTimeline.h"
#include "movie/FrameScaler.h"
#include "movie/MovieRuns.h"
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
// Sound is counted in whole samples per frame, so the sample rate has to be a multiple of the
// frame rate: the integer division would drop a remainder and sound would drift from the pictures.
constexpr int64_t kSamplesPerFrame = MovieEncoder::kSampleRate / MovieEncoder::kFramesPerSecond;

// Being noreturn, it lets callers go on using a value after the check without another branch.
[[noreturn]] void composerFails(int code) { throw MovieWriteFailure::classify(MediaError::ffmpeg(code)); }

// One opened file with the decoder of one of its streams. open may stop halfway; whatever it had
// allocated by then stays in the members and is released by the destructor, which copes with null
// for both.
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
            // Cover art is stored as a video stream of one picture and would otherwise be taken
            // for the footage when it comes first.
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
        // Tells the decoder the unit of the packets' timestamps, which secondsOf later relies on
        // when it converts with the same stream's time base.
        decoder->pkt_timebase = chosen->time_base;
        // Zero lets FFmpeg choose the number of threads.
        decoder->thread_count = 0;
        return avcodec_open2(decoder, codec, nullptr) >= 0;
    }
    double secondsOf(int64_t timestamp) const { return timelineSeconds(timestamp, format, format->streams[stream]); }
    // Lands on the keyframe at or before the time, so the caller still has to decode forward to
    // its target. The flush drops pictures buffered from the old place and lets a decoder that was
    // drained accept packets again; the caller's ended flag must be cleared along with it.
    void seek(double seconds) {
        seekToKeyframeBefore(format, stream, std::max(0.0, seconds));
        avcodec_flush_buffers(decoder);
    }
    // The next decoded frame of the stream; false at its end.
    bool decode(AVFrame* frame, AVPacket* packet, bool& ended) {
        // Takes finished frames first and feeds a packet only when the decoder asks for more with
        // EAGAIN. One packet may give no frame yet, or several, so the two calls do not pair up.
        for (;;) {
            const int rc = avcodec_receive_frame(decoder, frame);
            if (rc == 0) return true;
            if (rc == AVERROR_EOF) return false;
            if (rc != AVERROR(EAGAIN)) return false;
            // The decoder wants input and the file has none left.
            if (ended) return false;
            const int read = av_read_frame(format, packet);
            // A read error is treated like the end of the file. The null packet switches the
            // decoder to draining, and the loop goes on to collect the frames it was still holding
            // back for reordering.
            if (read < 0) {
                ended = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            // The result is not looked at: a packet the decoder rejects is passed over and the
            // loop reads the next.
            if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
    }
};

// The pictures of one file, asked for by time: the frame on screen at that time.
class ComposerVideoCursor {
public:
    // Must succeed before frameAt is called. The rotation is read once here and applies to all
    // pictures of the file.
    bool open(const std::filesystem::path& file) {
        if (!input_.open(file, AVMEDIA_TYPE_VIDEO)) return false;
        const AVStream* stream = input_.format->streams[input_.stream];
        size_t size = 0;
        if (const auto* matrix = reinterpret_cast<const int32_t*>(
                av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
            matrix && size >= 9 * sizeof(int32_t)) {
            // The display matrix turns counter-clockwise; the picture is shown turned the other way.
            const double angle = -av_display_rotation_get(matrix);
            // Snaps to a quarter turn in the range 0 to 270. A matrix angle of -90 becomes 90
            // after the sign change, one quarter turn, so 90; a matrix angle of 90 gives -1, which
            // wraps to 3 and 270.
            rotation_ = ((static_cast<int>(std::lround(angle / 90.0)) % 4) + 4) % 4 * 90;
        }
        return true;
    }
    int rotation() const { return rotation_; }

    // The frame showing at `seconds` (the first when it is earlier); none when the file holds none.
    const AVFrame* frameAt(double seconds) {
        // Going back needs a seek, as decoding only runs forward. Going ahead by up to two seconds
        // is done by decoding on, and a longer jump by seeking: with the current picture at 10 s,
        // 11.5 s is reached by decoding and 12.5 s by a seek.
        if (!current_ || seconds < currentTime_ - kComposerEdge || seconds > currentTime_ + 2.0) restart(seconds);
        // A picture stays on screen until the next one starts, which is known only once that next
        // one is decoded; hence the picture held in advance. At the end of the file next_ is empty
        // and the last picture stays.
        while (next_ && nextTime_ <= seconds + kComposerEdge) {
            // The outgoing picture moves into next_, where readNext replaces and so frees it.
            std::swap(current_, next_);
            currentTime_ = nextTime_;
            ++serial_;
            readNext();
        }
        return current_ ? current_.get() : nullptr;
    }
    // Changes whenever current_ does, so equal serials from one cursor mean the same picture and a
    // conversion of it can be reused.
    uint64_t serial() const { return serial_; }

private:
    struct FrameFree {
        void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

    // Makes the keyframe found by the seek current and reads one picture beyond it; the loop in
    // frameAt then walks to the time asked for. The serial rises even if nothing can be decoded,
    // so an earlier picture is not taken for the present one.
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
        // A new frame each time, because current_ may still be in use by the caller of frameAt.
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
    // The picture on screen, valid for the caller until the next frameAt.
    FramePtr current_;
    // The picture after current_, already decoded; empty at the end of the file.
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
        // Planar float stereo, the form read hands out. The size is only a start: the queue grows
        // when more is written.
        fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 8192);
        return fifo_ != nullptr;
    }
    // The file lands at or before the time, and from_ tells decodeMore how much of the front to
    // cut away. The resampler goes as well, since it still holds samples from the old place that
    // would sound at the new one.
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
    // Delivers exactly count samples: it decodes until the queue holds enough or the file is done,
    // then fills the rest with silence. position_ moves on by the full count even over silence, so
    // reading on past the end still counts as continuing.
    void read(float* left, float* right, int count) {
        while (av_audio_fifo_size(fifo_) < count && !finished_()) decodeMore();
        float* planes[2] = {left, right};
        // A negative result is an error code and counts as nothing read.
        const int got = std::max(0, av_audio_fifo_read(fifo_, reinterpret_cast<void**>(planes), count));
        std::fill(left + got, left + count, 0.0f);
        std::fill(right + got, right + count, 0.0f);
        position_ += static_cast<double>(count) / MovieEncoder::kSampleRate;
    }

private:
    bool finished_() const { return drained_; }
    // Decodes one frame and queues what it yields. That can be nothing, when the frame lies before
    // from_ or the resampler holds it back, so read calls it in a loop.
    void decodeMore() {
        if (!input_.decode(frame_, packet_, ended_)) {
            drained_ = true;
            return;
        }
        const int rate = frame_->sample_rate > 0 ? frame_->sample_rate : input_.decoder->sample_rate;
        const double t = input_.secondsOf(frame_->best_effort_timestamp);
        int skip = 0;
        // The seek lands early, and the surplus is cut to the sample. From 10 s with a frame
        // starting at 9.98 s at 48 kHz, 960 samples are skipped; of a frame of 1024, 64 remain.
        if (rate > 0 && t < from_) skip = static_cast<int>(std::llround((from_ - t) * rate));
        // The whole frame lies before the start, or its rate is unknown and no time can be worked
        // out.
        if (skip >= frame_->nb_samples || rate <= 0) {
            av_frame_unref(frame_);
            return;
        }
        // Built from the first frame that is needed, whose own layout and format it takes. release
        // hands the object to the raw pointer, which seek and the destructor free.
        if (!resampler_) {
            resampler_ = footage::stereoResampler(frame_, rate, MovieEncoder::kSampleRate).release();
            if (!resampler_) {
                drained_ = true;
                av_frame_unref(frame_);
                return;
            }
        }
        const uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
        footage::soundFrom(frame_, skip, planes);
        const int inCount = frame_->nb_samples - skip;
        // An upper bound that includes samples the resampler still holds. At 44.1 kHz, 1024
        // samples become about 1115, so inCount itself would be too small a buffer.
        const int room = swr_get_out_samples(resampler_, inCount);
        std::vector<float> l(std::max(1, room)), r(std::max(1, room));
        uint8_t* out[2] = {reinterpret_cast<uint8_t*>(l.data()), reinterpret_cast<uint8_t*>(r.data())};
        const int made = swr_convert(resampler_, out, room, planes, inCount);
        av_frame_unref(frame_);
        // The first calls may give nothing while the resampler fills its filter.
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
    // Lies before any time from 0 on, so the first continuesAt is false and the first read is
    // preceded by a seek.
    double position_ = -1;
};

// A place in the output frame in pixels, measured from the top left.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the shown shape that fits the frame, centred.
PictureRect fittedRect(int shownWidth, int shownHeight, int width, int height) {
    // A picture without a size has no shape to keep and gets the whole frame.
    if (shownWidth <= 0 || shownHeight <= 0) return {0, 0, width, height};
    const double scale = std::min(double(width) / shownWidth, double(height) / shownHeight);
    // The smaller scale lets both sides fit. A picture of 1080 by 1920 in a frame of 1920 by 1080
    // scales by 0.5625 to 608 by 1080, and starts at x = 656. The clamp needs a frame of at least
    // 2 by 2, which compose sees to.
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
    // Goes through the target and looks up each pixel's source, so no target pixel is left out.
    // For 90 degrees the top row is the picture's left column read from the bottom up. For 90 and
    // 270 the picture must be as wide as the target is high, and the reverse.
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

// Splits a piece whose time runs over several files laid end to end into one piece per file. With
// parts of 10 s and 5 s, a piece playing 4 s from 8 s becomes 2 s of the first file from 8 s and 2
// s of the second from 0. A playing piece without length gives an empty list.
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
        // A time past the end of all parts falls to the last one, so the footage asked for is not
        // dropped.
        if (at < partEnd || last) {
            ComposerPiece cut = piece;
            cut.source = part.file;
            cut.sourceSeconds = std::max(0.0, at - partStart);
            // A part without audio turns the sound off for its own cut only.
            cut.sound = piece.sound && part.hasAudio;
            // A held picture is a single moment and lies in one part, so it keeps its full length
            // uncut.
            if (piece.kind == ComposerPiece::Kind::hold) return {cut};
            // The last part takes all that is left, even beyond its stated length, so the cuts add
            // up to the piece's length.
            cut.seconds = last ? left : std::min(left, partEnd - at);
            if (cut.seconds > 0) out.push_back(cut);
            left -= cut.seconds;
            at += cut.seconds;
            // The subtractions leave rounding dust; without the tolerance it could become a sliver
            // of a piece in the next file.
            if (left <= 1e-9) break;
        }
        partStart = partEnd;
    }
    return out;
}

// Joins ranges that overlap or touch, because the sound track multiplies by each dip in turn and a
// doubly covered stretch would be lowered twice. (1, 3), (2, 5) and (7, 8) become (1, 5) and (7,
// 8). The merging looks only at the last dip, which is why the ranges are sorted first.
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
    // Negative lengths count as 0, just as in ComposerSchedule, so the total and the start times
    // agree.
    for (const auto& piece : pieces) total += std::max(0.0, piece.seconds);
    return total;
}

// Returns a copy under the lock, so it can be asked from another thread while write is running.
std::optional<MovieWriteFailure> MovieComposer::failure() const {
    std::lock_guard lock(failureMutex_);
    return failure_;
}

// The movie grows under a second name and is renamed only when complete, so output_ never holds a
// half-written movie.
bool MovieComposer::write() {
    std::filesystem::path partial = output_;
    partial += ".partial";
    const Leftovers::Note noted(partial); // a killed run's file goes at the next start
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    // failure_ is set before fail is called, so whoever reacts to fail already finds it. The lock
    // is given up first, so such a reaction may call failure without blocking itself.
    const auto failed = [&](MovieWriteFailure failure, std::string message) {
        {
            std::lock_guard lock(failureMutex_);
            failure_ = std::move(failure);
        }
        fail(std::move(message));
    };
    try {
        compose(partial);
        std::filesystem::rename(partial, output_);
        return true;
    } catch (const MovieWriteFailure& failure) {
        failed(failure, failure.what());
    } catch (const std::filesystem::filesystem_error& error) {
        failed(MovieWriteFailure::classify(MediaError::fromErrorCode(error.code())),
               std::string("the movie could not be put in place: ") + error.code().message());
    } catch (const std::exception& error) {
        failed(MovieWriteFailure::failed(-1), error.what());
    }
    // Reached only after a failure or a cancel. If there is nothing to remove, the error is
    // ignored.
    std::filesystem::remove(partial, ignored);
    return false;
}

// Where each piece starts in the movie, from exact running sums of their lengths, and the movie's
// length in frames and samples.
struct ComposerSchedule {
    // Keeps a reference to the pieces, not a copy; they must outlive the schedule and stay
    // unchanged. starts has one entry per piece, in the same order.
    explicit ComposerSchedule(const std::vector<ComposerPiece>& pieces) : pieces(pieces) {
        double start = 0;
        for (const auto& piece : pieces) {
            starts.push_back(start);
            start += std::max(0.0, piece.seconds);
        }
        // The total is rounded once, not piece by piece, so rounding errors do not add up. Even an
        // empty list gives one frame.
        frameCount =
            std::max<int64_t>(1, std::llround(MovieComposer::totalSeconds(pieces) * MovieEncoder::kFramesPerSecond));
        // Derived from the frames and not from the seconds, so sound and pictures end together.
        sampleCount = frameCount * kSamplesPerFrame;
    }
    size_t pieceAt(double seconds) const {
        // Picks the last piece that has started and has a length. With lengths 2 and 0, the time
        // 2.0 stays with the first piece; times past the end stay with the last piece that has a
        // length. With no match the answer is 0, so callers check for an empty list themselves.
        size_t index = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (starts[i] <= seconds + kComposerEdge && pieces[i].seconds > 0) index = i;
        return index;
    }
    // The frames the pieces start on.
    std::vector<int64_t> startFrames() const {
        std::vector<int64_t> frames;
        for (const double start : starts) frames.push_back(std::llround(start * MovieEncoder::kFramesPerSecond));
        return frames;
    }

    const std::vector<ComposerPiece>& pieces;
    std::vector<double> starts;
    int64_t frameCount = 1;
    int64_t sampleCount = 0;
};

namespace {

// Sound: the pieces' own, ducked, with the voices over it.
class ComposerSoundTrack {
public:
    // Turns the voices' times into sample positions in the movie: at 48 kHz a start of 1.5 s is
    // sample 72000. A voice running past the movie's end is cut there. The composition and
    // schedule are held by reference and must outlive the track.
    ComposerSoundTrack(const MovieComposition& composition, const ComposerSchedule& schedule)
        : composition_(composition), schedule_(schedule) {
        for (const auto& voice : composition.voices) {
            VoiceState state;
            state.from = std::llround(voice.outputStart * MovieEncoder::kSampleRate);
            state.to = std::min<int64_t>(schedule.sampleCount,
                                         state.from + std::llround(voice.seconds * MovieEncoder::kSampleRate));
            voices_.push_back(std::move(state));
        }
    }

    // Writes the samples from emitted_ up to target, so targets should rise from call to call; one
    // already reached does nothing. Each turn of the loop covers a stretch within a single piece.
    void emitUntil(MovieEncoder& encoder, int64_t target) {
        if (!encoder.hasSound()) return;
        const auto& pieces = schedule_.pieces;
        const auto& starts = schedule_.starts;
        target = std::min(target, schedule_.sampleCount);
        while (emitted_ < target) {
            const size_t index = schedule_.pieceAt(static_cast<double>(emitted_) / MovieEncoder::kSampleRate);
            const int64_t pieceEnd = index + 1 < pieces.size()
                                         ? static_cast<int64_t>(std::llround(starts[index + 1] * MovieEncoder::kSampleRate))
                                         : schedule_.sampleCount;
            // At least one sample per turn. After a trailing piece of no length pieceEnd can equal
            // emitted_, and without this the loop would never advance.
            const int64_t end = std::min(target, std::max(pieceEnd, emitted_ + 1));
            const int count = static_cast<int>(end - emitted_);
            left_.assign(count, 0.0f);
            right_.assign(count, 0.0f);
            const ComposerPiece& piece = pieces.empty() ? ComposerPiece{} : pieces[index];
            if (piece.kind == ComposerPiece::Kind::play && piece.sound) {
                auto& cursor = sounds_[piece.source];
                if (!cursor) {
                    cursor = std::make_unique<ComposerAudioCursor>();
                    // A file whose sound cannot be opened leaves its stretch silent; the movie
                    // goes on.
                    if (!cursor->open(piece.source)) cursor.reset();
                }
                if (cursor) {
                    const double at = piece.sourceSeconds +
                                      (static_cast<double>(emitted_) / MovieEncoder::kSampleRate - starts[index]);
                    // Seeks only at a jump. Neighbouring stretches of the same sound read straight
                    // on, without a fresh seek and resampler at each call.
                    if (!cursor->continuesAt(at)) cursor->seek(at);
                    cursor->read(left_.data(), right_.data(), count);
                }
            }
            // Applied before mixVoices, so a dip lowers the pieces' own sound and leaves the
            // voices at their level.
            for (const auto& range : composition_.clipVolume) {
                const int64_t a = std::max<int64_t>(emitted_, std::llround(range.start * MovieEncoder::kSampleRate));
                const int64_t b = std::min<int64_t>(end, std::llround(range.end * MovieEncoder::kSampleRate));
                for (int64_t s = a; s < b; ++s) {
                    left_[s - emitted_] *= static_cast<float>(range.volume);
                    right_[s - emitted_] *= static_cast<float>(range.volume);
                }
            }
            mixVoices(end);
            encoder.writeSound(left_.data(), right_.data(), count);
            emitted_ = end;
        }
    }

private:
    struct VoiceState {
        std::unique_ptr<ComposerAudioCursor> cursor;
        int64_t from = 0, to = 0;
        // Set at the first attempt, even a failed one, so a voice file that cannot be opened is
        // not tried again at each stretch.
        bool opened = false;
    };

    void mixVoices(int64_t end) {
        for (size_t v = 0; v < voices_.size(); ++v) {
            VoiceState& voice = voices_[v];
            // The overlap of this stretch with the voice; both ends are sample positions in the
            // movie.
            const int64_t a = std::max(emitted_, voice.from);
            const int64_t b = std::min(end, voice.to);
            if (a >= b) continue;
            // Opened only when the movie reaches the voice, so waiting voices hold no decoder.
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
            voiceLeft_.resize(b - a);
            voiceRight_.resize(b - a);
            voice.cursor->read(voiceLeft_.data(), voiceRight_.data(), static_cast<int>(b - a));
            for (int64_t s = a; s < b; ++s) {
                left_[s - emitted_] += voiceLeft_[s - a];
                right_[s - emitted_] += voiceRight_[s - a];
            }
            // The voice is over: its file and decoder are let go. As opened stays true, it is not
            // opened again.
            if (b == voice.to) voice.cursor.reset();
        }
    }

    const MovieComposition& composition_;
    const ComposerSchedule& schedule_;
    std::map<std::filesystem::path, std::unique_ptr<ComposerAudioCursor>> sounds_;
    std::vector<VoiceState> voices_;
    // Samples handed to the encoder so far. left_ and right_ hold the stretch starting here, hence
    // the s - emitted_ in the loops.
    int64_t emitted_ = 0;
    std::vector<float> left_, right_, voiceLeft_, voiceRight_;
};

// The pictures of the movie, frame by frame: each source turned upright and fitted on black,
// stills fitted, the hook painting over the segments it is wanted for.
class ComposerPictureTrack {
public:
    ComposerPictureTrack(const MovieComposition& composition, const ComposerSchedule& schedule, int width, int height,
                         std::function<void(ComposedFrame&)> hook)
        : composition_(composition), schedule_(schedule), width_(width), height_(height), hook_(std::move(hook)),
          base_(RgbaImage::black(width, height)), canvas_(RgbaImage::black(width, height)),
          picture_{0, 0, width, height} {}

    // Draws frame n of the movie. Frames are best asked for in rising order, as the cursors then
    // decode on without seeking.
    void write(MovieEncoder& encoder, int64_t n) {
        const auto& pieces = schedule_.pieces;
        const double t = static_cast<double>(n) / MovieEncoder::kFramesPerSecond;
        if (pieces.empty()) {
            encoder.writeFrame(encoder.blankFrame());
            return;
        }
        const size_t index = schedule_.pieceAt(t);
        const ComposerPiece& piece = pieces[index];
        const double local = t - schedule_.starts[index];
        // Without a hookWanted the hook paints on each segment. It is asked by segment, not by
        // piece.
        const bool hooked = hook_ && (!composition_.hookWanted || composition_.hookWanted(piece.segment));

        const AVFrame* source = nullptr;
        int rotation = 0;
        uint64_t serial = 0;
        if (piece.kind == ComposerPiece::Kind::play || piece.kind == ComposerPiece::Kind::hold) {
            // A held piece asks for the same time at each frame, so the serial stays and the
            // conversion below is skipped.
            ComposerVideoCursor* cursor = videoOf(piece.source);
            source = cursor->frameAt(piece.kind == ComposerPiece::Kind::play ? piece.sourceSeconds + local
                                                                            : piece.sourceSeconds);
            rotation = cursor->rotation();
            serial = cursor->serial();
        }
        // Saves the way through RGBA, which only turning and painting need. base_ is not drawn
        // here, so shown_ is marked as having no RGBA picture.
        if (!hooked && rotation == 0 && source) {
            writeDirect(encoder, *source);
            shown_ = {index, serial, false};
            return;
        }
        // base_ can be used again only if it shows the same piece and the same source picture and
        // has not been painted on since. Stills have no cursor and keep serial 0, so they are
        // scaled once per stay.
        if (!(shown_.piece == index && shown_.serial == serial && shown_.rgba)) {
            drawBase(piece, source, rotation);
            shown_ = {index, serial, true};
        }
        const RgbaImage* finished = &base_;
        if (hooked) {
            // A playing picture is painted over in place: the next frame brings its own. A
            // held one is kept clean for the frames that show it again.
            const bool inPlace = piece.kind == ComposerPiece::Kind::play;
            RgbaImage& painted = inPlace ? base_ : canvas_;
            // The hook gets a fresh copy, so paint from one frame does not pile up on the next.
            if (!inPlace) canvas_.pixels = base_.pixels;
            ComposedFrame frame{painted, piece.segment, index, t, local, double(picture_.x), double(picture_.y),
                                double(picture_.width), double(picture_.height)};
            hook_(frame);
            // base_ now carries the hook's paint; a repeat of the same source picture has to draw
            // it anew.
            if (inPlace) shown_.rgba = false;
            finished = &painted;
        }
        encoder.writeFrame(*finished);
    }

private:
    // One cursor per file, kept for the track's life and shared by the pieces that use it. Footage
    // that cannot be opened ends the movie, whereas missing sound only leaves silence.
    ComposerVideoCursor* videoOf(const std::filesystem::path& source) {
        auto& cursor = videos_[source];
        if (!cursor) {
            cursor = std::make_unique<ComposerVideoCursor>();
            if (!cursor->open(source)) composerFails(AVERROR_INVALIDDATA);
        }
        return cursor.get();
    }

    // An upright source with nothing over it goes straight from its own picture to the encoder's.
    void writeDirect(MovieEncoder& encoder, const AVFrame& source) {
        AVFrame* out = encoder.blankFrame();
        picture_ = fittedRect(source.width, source.height, width_, height_);
        // The chroma planes have half the width and height, so an odd position or size has no
        // exact place in them. Clearing the lowest bit turns 607 into 606.
        picture_.x &= ~1, picture_.y &= ~1, picture_.width &= ~1, picture_.height &= ~1;
        const FrameScaler::Picture to{{out->data[0] + picture_.y * out->linesize[0] + picture_.x,
                                       out->data[1] + (picture_.y / 2) * out->linesize[1] + picture_.x / 2,
                                       out->data[2] + (picture_.y / 2) * out->linesize[2] + picture_.x / 2},
                                      {out->linesize[0], out->linesize[1], out->linesize[2]},
                                      picture_.width, picture_.height, AV_PIX_FMT_YUV420P};
        if (!toYuv_.scale(FrameScaler::pictureOf(source), to, SWS_BICUBIC, FrameScaler::Colour::asIs))
            composerFails(AVERROR(EINVAL));
        encoder.writeFrame(out);
    }

    void drawBase(const ComposerPiece& piece, const AVFrame* source, int rotation) {
        fillBlack(base_);
        // The place reported to the hook when a piece has neither footage nor a still: the whole
        // black frame.
        picture_ = {0, 0, width_, height_};
        if (source) {
            const bool sideways = rotation == 90 || rotation == 270;
            picture_ = fittedRect(sideways ? source->height : source->width, sideways ? source->width : source->height,
                                  width_, height_);
            // The size before turning. Footage of 1920 by 1080 turned by 90 in a frame of that
            // size shows as 608 by 1080, so it is scaled to 1080 by 608 and then turned into
            // place.
            const int w = sideways ? picture_.height : picture_.width;
            const int h = sideways ? picture_.width : picture_.height;
            RgbaImage* target = &base_;
            uint8_t* origin = base_.row(picture_.y) + picture_.x * 4;
            if (rotation != 0) {
                // Kept from frame to frame and allocated again only when the size changes.
                if (turned_.width != w || turned_.height != h) turned_ = RgbaImage::black(w, h);
                target = &turned_;
                origin = turned_.row(0);
            }
            const FrameScaler::Picture to{{origin}, {target->stride()}, w, h, AV_PIX_FMT_RGBA};
            if (!toRgba_.scale(FrameScaler::pictureOf(*source), to, SWS_BICUBIC, FrameScaler::Colour::fromYuv709))
                composerFails(AVERROR(EINVAL));
            // The scaler cannot turn, so a rotated picture takes this second step from turned_
            // into base_.
            if (rotation != 0) placeTurned(turned_, rotation, base_, picture_);
        } else if (piece.kind == ComposerPiece::Kind::still && !piece.still.isEmpty()) {
            picture_ = fittedRect(piece.still.width, piece.still.height, width_, height_);
            SwsContext* stillScaler = sws_getContext(piece.still.width, piece.still.height, AV_PIX_FMT_RGBA, picture_.width,
                                                     picture_.height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            // Checked before use because sws_getContext gives null for sizes or formats it cannot
            // serve.
            if (!stillScaler) composerFails(AVERROR(EINVAL));
            const uint8_t* in[4] = {piece.still.pixels.data(), nullptr, nullptr, nullptr};
            const int inStrides[4] = {piece.still.stride(), 0, 0, 0};
            uint8_t* out[4] = {base_.row(picture_.y) + picture_.x * 4, nullptr, nullptr, nullptr};
            const int outStrides[4] = {base_.stride(), 0, 0, 0};
            sws_scale(stillScaler, in, inStrides, 0, piece.still.height, out, outStrides);
            sws_freeContext(stillScaler);
        }
    }

    const MovieComposition& composition_;
    const ComposerSchedule& schedule_;
    int width_, height_;
    std::function<void(ComposedFrame&)> hook_;
    std::map<std::filesystem::path, std::unique_ptr<ComposerVideoCursor>> videos_;
    // The current picture fitted on black, reused as long as shown_ says it is still valid.
    RgbaImage base_;
    // The copy a hook paints on when base_ has to stay clean.
    RgbaImage canvas_;
    RgbaImage turned_;
    FrameScaler toRgba_;
    FrameScaler toYuv_;
    // What the last frame showed, so a picture held or repeated is converted once.
    struct Shown {
        // Matches no piece, so the first frame is drawn.
        size_t piece = SIZE_MAX;
        uint64_t serial = 0;
        bool rgba = false;
    } shown_;
    // Where the picture lies in the frame. It stays valid along with base_, since it changes only
    // when a picture is drawn anew.
    PictureRect picture_;
};

// Below this a run's own encoder start and seek cost more than its side-by-side writing saves.
constexpr int64_t kShortestComposerRun = 5 * MovieEncoder::kFramesPerSecond;
// Above this many runs each one's encoder holds more pictures than the speed is worth.
constexpr int kMostComposerRuns = 4;

// A file the runs write beside the movie; removed on every way out, noted for a killed run.
struct ComposerRunFile {
    // noted is built from path, so path has to be declared before it. Clearing the name first
    // removes what an earlier run may have left there.
    explicit ComposerRunFile(std::filesystem::path file) : path(std::move(file)), noted(path) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    ~ComposerRunFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    // A copy would remove the file while the other object still uses it.
    ComposerRunFile(const ComposerRunFile&) = delete;
    ComposerRunFile& operator=(const ComposerRunFile&) = delete;
    std::filesystem::path path;
    Leftovers::Note noted;
};

} // namespace

void MovieComposer::compose(const std::filesystem::path& file) {
    const ComposerSchedule schedule(composition_.pieces);
    const int cores = std::max(1, composition_.cores);
    // A frameHook is one object and cannot be shared between threads; a workerHook makes one for
    // each run. Without any hook the runs need none. Otherwise the whole movie is a single run.
    const bool ownHooks = !composition_.frameHook || composition_.workerHook;
    const auto runs = ownHooks ? movieFrameRuns(schedule.frameCount, schedule.startFrames(),
                                                std::min(cores, kMostComposerRuns), kShortestComposerRun)
                               : std::vector<MovieFrameRun>{{0, schedule.frameCount}};
    if (runs.size() > 1) {
        composeRuns(file, schedule, runs, cores);
        return;
    }
    // Even sides, as 4:2:0 chroma requires, and at least 2: 1281 becomes 1280.
    const int width = std::max(2, composition_.width & ~1);
    const int height = std::max(2, composition_.height & ~1);
    MovieEncoder encoder(file, width, height, composition_.quickTime, composition_.withSound, composition_.encoding);
    ComposerSoundTrack sound(composition_, schedule);
    ComposerPictureTrack pictures(composition_, schedule, width, height, composition_.frameHook);
    for (int64_t n = 0; n < schedule.frameCount; ++n) {
        if (cancelled_) throw MovieWriteFailure::cancelled();
        // Sound is written up to the start of frame n before the frame itself, so the two streams
        // advance together in the file.
        sound.emitUntil(encoder, n * kSamplesPerFrame);
        pictures.write(encoder, n);
        progress_ = static_cast<double>(n + 1) / static_cast<double>(schedule.frameCount);
    }
    // Checked once more so that a cancel during the last frame does not end in a finished movie.
    if (cancelled_) throw MovieWriteFailure::cancelled();
    // The loop stopped at the start of the last frame; this adds the sound beneath it.
    sound.emitUntil(encoder, schedule.sampleCount);
    encoder.finish();
}

// Each run of frames is composed and encoded on a thread of its own with the same encoder
// settings, the sound beside them on this one; the runs' pictures and the sound are then copied
// into the movie, so it holds exactly the frames one writer would have made.
void MovieComposer::composeRuns(const std::filesystem::path& file, const ComposerSchedule& schedule,
                              const std::vector<MovieFrameRun>& runs, int cores) {
    const int width = std::max(2, composition_.width & ~1);
    const int height = std::max(2, composition_.height & ~1);
    MovieEncoding encoding = composition_.encoding;
    // Shares the cores between the encoders, rounded up: 6 cores for 4 runs give (6 + 3) / 4 = 2
    // threads each.
    encoding.threads = std::max(1, (cores + static_cast<int>(runs.size()) - 1) / static_cast<int>(runs.size()));
    const std::string pieces =
        composition_.piecesFolder.empty() ? file.string() : (composition_.piecesFolder / file.filename()).string();
    // Held by pointer because a ComposerRunFile can be neither copied nor moved. Their destructors
    // remove the files once this method ends, after joining or by exception.
    std::vector<std::unique_ptr<ComposerRunFile>> files;
    for (size_t i = 0; i < runs.size(); ++i)
        files.push_back(std::make_unique<ComposerRunFile>(pieces + ".run-" + std::to_string(i + 1)));
    std::optional<ComposerRunFile> soundFile;
    if (composition_.withSound) soundFile.emplace(pieces + ".sound");

    std::atomic<int64_t> framesDone = 0;
    std::atomic<bool> stopping = false;
    std::mutex failedMutex;
    std::exception_ptr failed;
    // To be called only inside a catch block, where current_exception has something to give. The
    // first failure is kept, as later ones may only follow from it; stopping makes the other
    // threads give up at their next frame.
    const auto fail = [&] {
        std::lock_guard lock(failedMutex);
        if (!failed) failed = std::current_exception();
        stopping = true;
    };
    const auto stopped = [&] { return cancelled_ || stopping; };
    std::vector<std::jthread> writers; // joined on every way out, before what they use goes
    for (size_t i = 0; i < runs.size(); ++i)
        writers.emplace_back([&, i] {
            // An exception that left the thread would end the whole program, so it is stored and
            // thrown again after the join.
            try {
                MovieEncoder encoder(files[i]->path, width, height, composition_.quickTime, false, encoding);
                // Each run has its own cursors, decoders and buffers and shares only the
                // composition and schedule, which are read and not changed. workerHook is called
                // on the run's own thread, and hookWanted too, so both must bear calls from
                // several threads at once.
                ComposerPictureTrack pictures(composition_, schedule, width, height,
                                              composition_.workerHook ? composition_.workerHook() : nullptr);
                for (int64_t n = runs[i].first; n < runs[i].end; ++n) {
                    if (stopped()) return;
                    pictures.write(encoder, n);
                    // Counts the finished frames of all runs together, since the runs advance side
                    // by side.
                    progress_ = static_cast<double>(++framesDone) / static_cast<double>(schedule.frameCount);
                }
                encoder.finish();
            } catch (...) {
                fail();
            }
        });
    if (soundFile) {
        try {
            const auto encoder = MovieEncoder::soundOnly(soundFile->path, composition_.quickTime);
            ComposerSoundTrack sound(composition_, schedule);
            // Goes forward a second at a time, so a cancel or a failed run is noticed in between.
            // The last step may aim past the end, which emitUntil trims.
            for (int64_t n = 0; n < schedule.frameCount && !stopped(); n += MovieEncoder::kFramesPerSecond)
                sound.emitUntil(*encoder, (n + MovieEncoder::kFramesPerSecond) * kSamplesPerFrame);
            encoder->finish();
        } catch (...) {
            fail();
        }
    }
    // failed and the run files may be looked at only once no writer is left.
    for (auto& writer : writers) writer.join();
    // A stopped run returns without finishing its file, so both checks have to come before the
    // joining. A cancel takes precedence over a failure.
    if (cancelled_) throw MovieWriteFailure::cancelled();
    if (failed) std::rethrow_exception(failed);
    std::vector<std::filesystem::path> pictures;
    for (const auto& run : files) pictures.push_back(run->path);
    // The order of the paths is the order of the runs, and so the order of the pictures in the
    // movie.
    joinMovieRuns(pictures, soundFile ? std::optional(soundFile->path) : std::nullopt, file, composition_.quickTime);
}

} // namespace vantorel
