/*
 * Cuts a movie's frames into runs for several writers and later joins the run files, copying
 * packets without decoding them. joinMovieRuns() opens the runs and the optional sound, takes the
 * output's stream settings from the first run, then merges pictures and sound by decoding time.
 * Each run's own times start afresh, so they are shifted by the number of frames in the runs
 * before it.
 */
#include "movie/MovieRuns.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "records/MovieWriteFailure.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vantorel {

namespace {

[[noreturn]] void joinFails(int code) { throw MovieWriteFailure::classify(MediaError::ffmpeg(code)); }

void joinChecks(int code) {
    if (code < 0) joinFails(code);
}

struct JoinedInput {
    AVFormatContext* format = nullptr;
    int stream = -1;
    // Closing accepts a null context, so an input that failed to open is cleaned up the same way.
    ~JoinedInput() { avformat_close_input(&format); }
    void open(const std::filesystem::path& file, AVMediaType type) {
        joinChecks(avformat_open_input(&format, file.c_str(), nullptr, nullptr));
        joinChecks(avformat_find_stream_info(format, nullptr));
        stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
        // The search gives a negative error code when the file has no such stream, which ends the
        // join here.
        joinChecks(stream);
    }
    AVStream* chosen() const { return format->streams[stream]; }
    // The next packet of the chosen stream; false at the end.
    bool next(AVPacket* packet) {
        for (;;) {
            if (av_read_frame(format, packet) < 0) return false;
            if (packet->stream_index == stream) return true;
            // Packets of other streams are released before the next read reuses the packet.
            av_packet_unref(packet);
        }
    }
};

struct PacketDrop {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using JoinPacket = std::unique_ptr<AVPacket, PacketDrop>;

// The output file, closed on every way out.
struct JoinedOutput {
    AVFormatContext* format = nullptr;
    ~JoinedOutput() {
        if (!format) return;
        // Formats with AVFMT_NOFILE have no file handle of ours to close. avio_closep() also
        // clears the pointer, so coming here after the join's own close does nothing more.
        if (!(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

bool sameParameters(const AVCodecParameters& a, const AVCodecParameters& b) {
    // The extradata of H.264 holds its parameter sets. The output keeps the first run's copy for
    // the whole movie, so the others have to match it byte for byte.
    return a.codec_id == b.codec_id && a.width == b.width && a.height == b.height && a.format == b.format &&
           a.extradata_size == b.extradata_size &&
           (a.extradata_size == 0 || std::memcmp(a.extradata, b.extradata, static_cast<size_t>(a.extradata_size)) == 0);
}

} // namespace

int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // When the affinity cannot be read, one core is assumed.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

std::vector<MovieFrameRun> movieFrameRuns(int64_t frameCount, const std::vector<int64_t>& pieceStarts, int writers,
                                          int64_t shortest) {
    // As many runs as `shortest` allows, at least 1 and at most `writers`. 1000 frames with a
    // shortest of 100 would allow 10, so 3 writers get 3 runs. Zero or negative limits count as 1.
    const int64_t count = std::clamp<int64_t>(frameCount / std::max<int64_t>(1, shortest), 1, std::max(1, writers));
    std::vector<MovieFrameRun> runs;
    int64_t first = 0;
    for (int64_t run = 1; run <= count; ++run) {
        // Multiplied before dividing, so the rounding is spread over the runs and the last ends
        // exactly at frameCount: 333, 666, 1000.
        int64_t end = frameCount * run / count;
        if (run < count) {
            // For 1000 frames in 3 runs the reach is 83 frames, so a piece starting at 300 draws
            // the cut at 333 back to 300. On equal distances the piece listed first wins.
            const int64_t reach = frameCount / count / 4;
            int64_t best = end;
            int64_t nearest = reach + 1;
            for (const int64_t start : pieceStarts) {
                const int64_t distance = std::abs(start - end);
                if (start > first && start < frameCount && distance <= reach && distance < nearest) {
                    best = start;
                    nearest = distance;
                }
            }
            end = best;
        }
        // Skips a run left without frames; with no frames at all the list stays empty.
        if (end > first) runs.push_back({first, end});
        first = end;
    }
    return runs;
}

void joinMovieRuns(const std::vector<std::filesystem::path>& runs, const std::optional<std::filesystem::path>& sound,
                   const std::filesystem::path& output, bool quickTime) {
    if (runs.empty()) joinFails(AVERROR(EINVAL));
    std::vector<std::unique_ptr<JoinedInput>> pictures;
    for (const auto& run : runs) {
        pictures.push_back(std::make_unique<JoinedInput>());
        pictures.back()->open(run, AVMEDIA_TYPE_VIDEO);
        // One encoder's settings make one stream; anything else would not play across the join.
        if (!sameParameters(*pictures.front()->chosen()->codecpar, *pictures.back()->chosen()->codecpar))
            joinFails(AVERROR_INVALIDDATA);
    }
    std::unique_ptr<JoinedInput> voice;
    if (sound) {
        voice = std::make_unique<JoinedInput>();
        voice->open(*sound, AVMEDIA_TYPE_AUDIO);
    }

    JoinedOutput out;
    joinChecks(avformat_alloc_output_context2(&out.format, nullptr, quickTime ? "mov" : "mp4", output.c_str()));
    const auto addStream = [&](const JoinedInput& input) {
        AVStream* stream = avformat_new_stream(out.format, nullptr);
        if (!stream) joinFails(AVERROR(ENOMEM));
        joinChecks(avcodec_parameters_copy(stream->codecpar, input.chosen()->codecpar));
        // Zero lets the muxer choose the tag that suits its container, as the input's may not.
        stream->codecpar->codec_tag = 0;
        // A wish rather than a setting: writing the header may change it. Packets are therefore
        // scaled to the stream's time base as it stands afterwards.
        stream->time_base = input.chosen()->time_base;
        return stream;
    };
    AVStream* video = addStream(*pictures.front());
    video->avg_frame_rate = pictures.front()->chosen()->avg_frame_rate;
    AVStream* audio = voice ? addStream(*voice) : nullptr;
    if (!(out.format->oformat->flags & AVFMT_NOFILE)) joinChecks(avio_open(&out.format->pb, output.c_str(), AVIO_FLAG_WRITE));
    joinChecks(avformat_write_header(out.format, nullptr));

    // Each run starts where the one before ended: its frames follow on, by their count.
    const AVRational frameTime = av_inv_q(pictures.front()->chosen()->avg_frame_rate.num > 0
                                              ? pictures.front()->chosen()->avg_frame_rate
                                              : AVRational{30, 1});
    size_t run = 0;
    int64_t framesBefore = 0, framesInRun = 0;
    int64_t lastDts = INT64_MIN;
    JoinPacket picture(av_packet_alloc()), heard(av_packet_alloc());
    bool havePicture = false, haveSound = false;
    const auto nextPicture = [&] {
        while (run < pictures.size()) {
            if (pictures[run]->next(picture.get())) {
                const AVRational from = pictures[run]->chosen()->time_base;
                // 300 frames before this run at 1/30 s, in a time base of 1/15360, shift its
                // packets by 153600.
                const int64_t offset = av_rescale_q(framesBefore, frameTime, video->time_base);
                av_packet_rescale_ts(picture.get(), from, video->time_base);
                if (picture->pts != AV_NOPTS_VALUE) picture->pts += offset;
                if (picture->dts != AV_NOPTS_VALUE) picture->dts += offset;
                // Every run's encoder holds back the same frames, so its first packet follows
                // the last one's; a stray one is kept in order rather than refused.
                if (picture->dts != AV_NOPTS_VALUE && lastDts != INT64_MIN && picture->dts <= lastDts) picture->dts = lastDts + 1;
                if (picture->dts != AV_NOPTS_VALUE) lastDts = picture->dts;
                picture->stream_index = video->index;
                ++framesInRun;
                return true;
            }
            // The offset for the next run counts the packets delivered from this one, not the
            // duration its file states.
            framesBefore += framesInRun;
            framesInRun = 0;
            ++run;
        }
        return false;
    };
    const auto nextSound = [&] {
        // Sound comes from one file for the whole movie, so its times need no offset.
        if (!voice || !voice->next(heard.get())) return false;
        av_packet_rescale_ts(heard.get(), voice->chosen()->time_base, audio->time_base);
        heard->stream_index = audio->index;
        return true;
    };
    havePicture = nextPicture();
    haveSound = nextSound();
    while (havePicture || haveSound) {
        // The packet to be decoded earlier goes first, compared across the two time bases; on a
        // tie the picture goes first.
        const bool pictureFirst =
            havePicture && (!haveSound || av_compare_ts(picture->dts, video->time_base, heard->dts, audio->time_base) <= 0);
        if (pictureFirst) {
            // The muxer takes over the packet's data and leaves the packet blank, so the same one
            // can be filled again.
            joinChecks(av_interleaved_write_frame(out.format, picture.get()));
            havePicture = nextPicture();
        } else {
            joinChecks(av_interleaved_write_frame(out.format, heard.get()));
            haveSound = nextSound();
        }
    }
    joinChecks(av_write_trailer(out.format));
    // Closed here, not just in the destructor, so that a failure while closing is reported.
    if (!(out.format->oformat->flags & AVFMT_NOFILE)) joinChecks(avio_closep(&out.format->pb));
}

} // namespace vantorel
