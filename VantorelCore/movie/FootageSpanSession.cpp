/*
 * Cuts spans of footage into per-part pieces that a subclass writes into one movie, and holds the
 * libav helpers for that work. writeSpans measures the spans, sends those with a length to
 * writeSpan in order, then asks holdsPicture and calls finish. writeSpan works out where the span
 * falls in each part, calls writePart for the parts it covers and endSpan after them. Within a
 * part, the expected order is to open the footage, seek, then read packets; for the output,
 * makeMovie comes before the tracks are added and startMovie after. A step that answers false ends
 * the walk, so finish runs only when every part succeeded.
 */
#include "movie/FootageSpanSession.h"

#include "movie/FootageFiles.h"
#include "movie/MediaTimeline.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vantorel {

namespace footage {

std::string avText(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// Cover art is also stored as a video stream, marked as an attached picture; skipping it keeps a
// still from being taken for the footage. The first real video stream wins, and -1 means there is
// none.
int videoStreamOf(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

std::expected<OpenedFootage, std::string> openFootage(const std::filesystem::path& file) {
    OpenedFootage opened;
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_open_input(&raw, file.c_str(), nullptr, nullptr); rc < 0)
        return std::unexpected(avText("cannot open the footage", rc));
    // Ownership passes to the handle before the next checks, so their early returns release the
    // context. A failed avformat_open_input has already freed its own.
    opened.input.reset(raw);
    if (const int rc = avformat_find_stream_info(raw, nullptr); rc < 0)
        return std::unexpected(avText("cannot read the footage", rc));
    opened.videoIndex = videoStreamOf(raw);
    if (opened.videoIndex < 0) return std::unexpected("the footage has no video");
    return opened;
}

// Case does not matter, so ".MP4" gives "mp4"; an empty or unknown extension gives "mov".
const char* muxerFor(const std::string& extension) {
    std::string lower = extension;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == ".mp4" || lower == ".m4v" ? "mp4" : "mov";
}

// An average rate of 0 means it is unknown, and the stream's base rate stands in for it.
AVRational frameRateOf(const AVStream* video) {
    return video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
}

// Players turn the picture by this matrix, so a track without it would show rotated footage lying
// on its side. A source without a matrix leaves `to` as it is.
void copyDisplayMatrix(const AVStream* from, AVStream* to) {
    size_t matrixSize = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize))
        if (uint8_t* copy = av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, matrixSize))
            std::memcpy(copy, matrix, matrixSize);
}

ffmpeg::Resampler stereoResampler(const AVFrame* frame, int rate, int outRate) {
    AVChannelLayout in{};
    // An unspecified order carries only a channel count, so the usual layout for that count is
    // used: 2 channels become stereo. A count of 0 is treated as mono.
    if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&in, &frame->ch_layout);
    else
        av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
    AVChannelLayout out{};
    av_channel_layout_default(&out, 2);
    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_FLTP, outRate, &in,
                                       static_cast<AVSampleFormat>(frame->format), rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    // The handle takes the context before the checks, so a failed swr_init still frees it.
    ffmpeg::Resampler resampler(raw);
    if (rc < 0 || !raw || swr_init(raw) < 0) return nullptr;
    return resampler;
}

// Fills `planes` with pointers into the frame, `skip` samples in. Nothing is copied, so they hold
// only as long as the frame's data does.
void soundFrom(const AVFrame* frame, int skip, const uint8_t* planes[AV_NUM_DATA_POINTERS]) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = frame->ch_layout.nb_channels;
    std::fill(planes, planes + AV_NUM_DATA_POINTERS, nullptr);
    if (av_sample_fmt_is_planar(format)) {
        for (int c = 0; c < channels && c < AV_NUM_DATA_POINTERS; ++c) planes[c] = frame->extended_data[c] + skip * bytes;
    } else {
        // Interleaved samples share one plane, so the step covers every channel: skipping 100
        // samples of 16-bit stereo moves 100 * 2 * 2 = 400 bytes. In the planar case each
        // channel's plane moves by 100 * 2 = 200.
        planes[0] = frame->extended_data[0] + static_cast<ptrdiff_t>(skip) * bytes * channels;
    }
}

// fsync works on the file, not on what this descriptor wrote, so opening it read-only after the
// writer has closed it is enough.
bool syncedToDisk(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace footage

// Gives one entry per span, zeros included, so that indices match `spans`. With parts of 6 and 4
// seconds, a span from 8000 ms lasting 5000 ms would end at 13; the footage ends at 10, which
// leaves 10 - 8 = 2 seconds.
std::vector<double> spanLengths(const std::vector<FootageSpan>& spans) {
    std::vector<double> lengths;
    for (const FootageSpan& span : spans) {
        const double start = static_cast<double>(span.startMs) / 1000.0;
        const double end = start + static_cast<double>(span.durationMs) / 1000.0;
        double footage = 0;
        for (const auto& part : span.parts) footage += std::max(0.0, part.durationSeconds);
        // When the parts' durations add up to 0 the footage's length is unknown, and the span's
        // own end is used instead.
        const double length = span.parts.empty() || span.durationMs <= 0
                                  ? 0
                                  : std::min(end, footage > 0 ? footage : end) - std::max(0.0, start);
        // Also turns the negative result of a span that starts after the footage's end into 0.
        lengths.push_back(length > kFrameSlackSeconds ? length : 0);
    }
    return lengths;
}

bool FootageSpanSession::writeSpans(const std::vector<FootageSpan>& spans, const std::string& nothing) {
    const std::vector<double> lengths = spanLengths(spans);
    totalLength_ = 0;
    for (const double length : lengths) totalLength_ += length;
    if (totalLength_ <= 0) {
        fail(nothing);
        return false;
    }
    double outputStart = 0;
    for (size_t index = 0; index < spans.size(); ++index) {
        // An empty span does not move outputStart, so its neighbours close up: lengths 2, 0 and 3
        // start the written spans at 0 and 2.
        if (lengths[index] <= 0) continue;
        if (!writeSpan(spans[index], outputStart, lengths[index])) return false;
        outputStart += lengths[index];
    }
    if (!holdsPicture()) {
        fail("the span holds no picture");
        return false;
    }
    // A cancel that arrives after the last part still stops the movie before it is finished.
    if (cancelled_) return false;
    return finish();
}

bool FootageSpanSession::writeSpan(const FootageSpan& span, double outputStart, double length) {
    PartCut cut;
    cut.spanStart = outputStart;
    cut.spanEnd = outputStart + length;
    const double start = static_cast<double>(span.startMs) / 1000.0;
    const double end = footageEnd(span, length);
    double partOffset = 0;
    for (size_t part = 0; part < span.parts.size(); ++part) {
        cut.source = &span.parts[part];
        // The offset turns a time inside the part into one on the output. With parts of 6 and 4
        // seconds, a span starting at 8 and laid at output second 10, the second part gets 10 + 6
        // - 8 = 8; its localStart is 8 - 6 = 2, and 2 + 8 lands on 10 again.
        cut.offset = outputStart + partOffset - start;
        cut.localStart = std::max(0.0, start - partOffset);
        cut.localEnd = end - partOffset;
        // A part before the last stops at its own end.
        if (part + 1 < span.parts.size()) cut.localEnd = std::min(cut.localEnd, cut.source->durationSeconds);
        partOffset += std::max(0.0, cut.source->durationSeconds);
        // Parts wholly before or after the span come out with an end at or before their start and
        // are passed over here. partOffset has already moved on, so later parts keep their place.
        if (cut.localEnd - cut.localStart <= kFrameSlackSeconds) continue;
        if (!writePart(cut)) return false;
    }
    endSpan(cut.spanEnd);
    return true;
}

bool FootageSpanSession::openFootage(const PartCut& cut, footage::OpenedFootage& into) {
    auto opened = footage::openFootage(cut.source->file);
    if (!opened) {
        fail(opened.error());
        return false;
    }
    into = std::move(*opened);
    return true;
}

bool FootageSpanSession::seekToStart(AVFormatContext* input, int videoIndex, const PartCut& cut) {
    // A start at the very beginning needs no seek, which relies on `input` being freshly opened
    // and not yet read from.
    if (cut.localStart <= kFrameSlackSeconds || seekToKeyframeBefore(input, videoIndex, cut.localStart)) return true;
    fail("cannot seek in the footage");
    return false;
}

bool FootageSpanSession::readPackets(AVFormatContext* input, const std::function<bool()>& done,
                                     const std::function<int(AVPacket*)>& take, const char* failure) {
    ffmpeg::Packet packet(av_packet_alloc());
    int rc = 0;
    // `done` is asked before the cancel flag, so a part that already has all it needs counts as
    // read. A cancel returns false without recording a failure.
    while (!done()) {
        if (cancelled_) return false;
        rc = av_read_frame(input, packet.get());
        if (rc == AVERROR_EOF) {
            // The end of the file is a normal way to stop, so its code is cleared before the check
            // below.
            rc = 0;
            break;
        }
        if (rc < 0) break;
        rc = take(packet.get());
        // The packet is emptied and reused after each call, so `take` must move or reference the
        // data if it needs it for longer.
        av_packet_unref(packet.get());
        if (rc < 0) break;
    }
    if (rc >= 0) return true;
    fail(footage::avText(failure, rc));
    return false;
}

std::string FootageSpanSession::muxer() const {
    return !container.empty() ? container : footage::muxerFor(outputURL.extension().string());
}

// Only sets up the context. The file is not opened until startMovie, which leaves room to add the
// tracks in between.
bool FootageSpanSession::makeMovie(AVFormatContext*& output, const std::filesystem::path& file) {
    if (const int rc = avformat_alloc_output_context2(&output, nullptr, muxer().c_str(), file.c_str()); rc < 0) {
        fail(footage::avText("cannot make the movie", rc));
        return false;
    }
    return true;
}

bool FootageSpanSession::startMovie(AVFormatContext* output, const std::filesystem::path& file) {
    int rc = 0;
    if (!(output->oformat->flags & AVFMT_NOFILE)) rc = avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE);
    // The muxer may change each stream's time base here, so packet timestamps have to be scaled to
    // the base found after this call. On failure an opened file stays with `output` for its owner
    // to close.
    if (rc >= 0) rc = avformat_write_header(output, nullptr);
    if (rc >= 0) return true;
    fail(footage::avText("cannot write the movie", rc));
    return false;
}

} // namespace vantorel
