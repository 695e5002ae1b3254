/*
 * Copies the audio and video packets of one media file into a new container without decoding them.
 * The source is opened and probed, an output stream is made for each kept input stream, and the
 * header is written before a loop moves packets across, rescaling their timestamps; the trailer
 * ends the file. Expected failures come back as values with a code and text, and once the output
 * is open, a failure or a cancel also removes the destination.
 */
#include "movie/StreamCopyRemux.h"

#include "movie/FFmpegHandles.h"

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace vantorel {

namespace {

using ffmpeg::InputCloser;
using ffmpeg::OutputCloser;
using ffmpeg::PacketFree;

StreamCopyRemuxError remuxError(int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return {code, std::string(what) + ": " + text};
}

} // namespace

std::expected<void, StreamCopyRemuxError> remuxStreamCopy(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination,
                                                          const std::string& muxer,
                                                          const std::function<void(double)>& progress,
                                                          const std::atomic<bool>* cancel) {
    AVFormatContext* rawIn = nullptr;
    if (const int r = avformat_open_input(&rawIn, source.c_str(), nullptr, nullptr); r < 0)
        return std::unexpected(remuxError(r, "open"));
    std::unique_ptr<AVFormatContext, InputCloser> in(rawIn);
    if (const int r = avformat_find_stream_info(in.get(), nullptr); r < 0)
        return std::unexpected(remuxError(r, "stream info"));

    AVFormatContext* rawOut = nullptr;
    if (const int r = avformat_alloc_output_context2(&rawOut, nullptr, muxer.c_str(), destination.c_str()); r < 0)
        return std::unexpected(remuxError(r, "output"));
    std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);

    // Input stream index to output index, with -1 for streams left out: video, data, audio becomes
    // 0, -1, 1.
    std::vector<int> mapping(in->nb_streams, -1);
    int next = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters* par = in->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* stream = avformat_new_stream(out.get(), nullptr);
        if (!stream) return std::unexpected(remuxError(AVERROR(ENOMEM), "stream"));
        if (const int r = avcodec_parameters_copy(stream->codecpar, par); r < 0)
            return std::unexpected(remuxError(r, "parameters"));
        // The tag belongs to the source container and the new muxer may refuse it; zero lets the
        // muxer choose its own.
        stream->codecpar->codec_tag = 0;
        // Only a request: writing the header may replace it, so the packet loop reads the output
        // stream's time base again.
        stream->time_base = in->streams[i]->time_base;
        mapping[i] = next++;
    }

    // For errors after the output is opened. The output context is released before the removal;
    // the earlier returns skip this because nothing has been written yet.
    const auto fail = [&](int code, const char* what) {
        out.reset();
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        return std::unexpected(remuxError(code, what));
    };
    if (const int r = avio_open(&out->pb, destination.c_str(), AVIO_FLAG_WRITE); r < 0)
        return std::unexpected(remuxError(r, "create"));
    if (const int r = avformat_write_header(out.get(), nullptr); r < 0) return fail(r, "header");

    // In seconds. Zero stands for an unknown duration and turns off progress inside the loop,
    // leaving only the final 1.0.
    const double total = in->duration > 0 ? static_cast<double>(in->duration) / AV_TIME_BASE : 0;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    double reported = 0; // a fragmented file holds each stream's run in turn: progress only grows
    for (;;) {
        // Read once per packet, so a cancel takes effect between packets and not in the middle of
        // a read or write.
        if (cancel && cancel->load()) {
            out.reset();
            std::error_code ignored;
            std::filesystem::remove(destination, ignored);
            return std::unexpected(StreamCopyRemuxError{-1, "cancelled"});
        }
        const int r = av_read_frame(in.get(), packet.get());
        if (r == AVERROR_EOF) break;
        if (r < 0) return fail(r, "read");
        const int index = packet->stream_index;
        if (index < 0 || static_cast<size_t>(index) >= mapping.size() || mapping[index] < 0) {
            // The packet is reused, so the data of a skipped one has to be released here.
            av_packet_unref(packet.get());
            continue;
        }
        const AVRational from = in->streams[index]->time_base;
        AVStream* target = out->streams[mapping[index]];
        if (progress && total > 0 && packet->dts != AV_NOPTS_VALUE) {
            // A dts of 90000 in a 1/90000 time base is 1 second, or 0.25 of a 4 second file. The
            // clamp covers timestamps below zero or past the stated duration.
            const double at = std::clamp(static_cast<double>(packet->dts) * av_q2d(from) / total, 0.0, 1.0);
            if (at > reported) progress(reported = at);
        }
        av_packet_rescale_ts(packet.get(), from, target->time_base);
        packet->stream_index = mapping[index];
        // The byte position refers to the source file and means nothing in the output.
        packet->pos = -1;
        // Takes over the packet's data and leaves the packet blank, so the next read can use it
        // without an unref. It may hold packets back to order the streams by dts.
        if (const int w = av_interleaved_write_frame(out.get(), packet.get()); w < 0) return fail(w, "write");
    }
    // Flushes packets still held for interleaving and completes the container, so success is
    // reported only after it.
    if (const int r = av_write_trailer(out.get()); r < 0) return fail(r, "trailer");
    if (progress) progress(1.0);
    return {};
}

} // namespace vantorel
