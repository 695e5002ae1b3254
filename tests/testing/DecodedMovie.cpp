/*
 * Reads finished movies back so that tests can compare what is really in them. One path decodes
 * the whole file with libav and gathers frame numbers, picture size, edge brightness and sound
 * figures; another copies the video packets undecoded, and a third takes a single frame through
 * FrameGrabber. The frame numbers come from a pattern of light and dark blocks in the picture
 * itself, so dropped, repeated or reordered frames show up in the list.
 */
#include "testing/DecodedMovie.h"

#include "movie/FrameGrabber.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "testing/TestMedia.h"

namespace vantorel::test {

namespace {

int stampedIndex(const AVFrame* frame) {
    // 16 blocks across the width, read in the middle of the top band's luma.
    const int block = frame->width / TestMedia::kIndexBits;
    // The leftmost block is bit 0. Light blocks at positions 0 and 2 alone give 1 + 4 = 5.
    int index = 0;
    for (int bit = 0; bit < TestMedia::kIndexBits; ++bit) {
        // Rows are linesize bytes apart, which can be more than the width. Sampling the centre of
        // a block keeps clear of its edges, where compression blurs light into dark.
        const uint8_t luma = frame->data[0][(block / 2) * frame->linesize[0] + bit * block + block / 2];
        if (luma > 128) index |= 1 << bit;
    }
    return index;
}

} // namespace

// The end is excluded: 2 to 5 gives 2, 3, 4, and an end at or below the start gives nothing.
std::vector<int> indexRange(int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i) out.push_back(i);
    return out;
}

// Averages three channels of the lowest rows on a scale of 0 to 255, skipping the fourth byte of
// each pixel. A result of -1 means no frame could be read or it has fewer rows than asked for, and
// cannot be mistaken for black.
double DecodedMovie::bottomBrightness(const std::filesystem::path& file, double seconds, int rows) {
    auto grabber = FrameGrabber::open(file);
    if (!grabber) return -1;
    const auto frame = (*grabber)->frameAt(seconds);
    if (!frame || frame->height < rows) return -1;
    double sum = 0;
    for (int y = frame->height - rows; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x)
            for (int c = 0; c < 3; ++c) sum += frame->row(y)[4 * x + c];
    return sum / (3.0 * rows * frame->width);
}

// Only neighbouring repeats are merged: 3, 3, 4, 3 becomes 3, 4, 3, so a jump back stays visible.
std::vector<int> DecodedMovie::shownFrames() const {
    std::vector<int> shown;
    for (const int frame : frames)
        if (shown.empty() || shown.back() != frame) shown.push_back(frame);
    return shown;
}

DecodedMovie DecodedMovie::of(const std::filesystem::path& file) {
    DecodedMovie result;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, file.c_str(), nullptr, nullptr) < 0) return result;
    avformat_find_stream_info(input, nullptr);
    // The container's duration is in units of AV_TIME_BASE and is negative when unknown, which is
    // reported as 0.
    result.durationSeconds = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
    if (const AVDictionaryEntry* brand = av_dict_get(input->metadata, "major_brand", nullptr, 0)) result.brand = brand->value;
    // One slot for each stream, so a packet's stream index finds its decoder. A slot stays null
    // when no decoder exists, and the packets of that stream are skipped.
    std::vector<AVCodecContext*> decoders(input->nb_streams, nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodec* codec = avcodec_find_decoder(input->streams[i]->codecpar->codec_id);
        if (!codec) continue;
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], input->streams[i]->codecpar);
        avcodec_open2(decoders[i], codec, nullptr);
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) result.hasAudio = true;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every frame the decoder has ready, since one packet may yield none or several. A
    // negative result ends the loop, whether the decoder wants more input or has finished.
    const auto take = [&](AVCodecContext* decoder) {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                result.frames.push_back(stampedIndex(frame));
                result.width = frame->width;
                result.height = frame->height;
                result.leftEdgeLuma.push_back(frame->data[0][(frame->height / 2) * frame->linesize[0]]);
            } else {
                result.audioSamples += frame->nb_samples;
                result.audioRate = frame->sample_rate;
                // Samples are read as floats from the first plane, so the decoder must deliver
                // float audio; if it is planar, the peak covers the first channel.
                const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
                for (int s = 0; s < frame->nb_samples; ++s) result.loudest = std::max(result.loudest, std::fabs(samples[s]));
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (AVCodecContext* decoder = decoders[packet->stream_index]) {
            avcodec_send_packet(decoder, packet);
            take(decoder);
        }
        av_packet_unref(packet);
    }
    for (AVCodecContext* decoder : decoders)
        if (decoder) {
            // A null packet tells the decoder that the input is over. It then releases frames held
            // back for reordering, without which the last pictures would be missing from the list.
            avcodec_send_packet(decoder, nullptr);
            take(decoder);
        }
    for (AVCodecContext*& decoder : decoders) avcodec_free_context(&decoder);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&input);
    return result;
}

std::vector<std::string> DecodedMovie::picturePackets(const std::filesystem::path& file, std::string* codec) {
    std::vector<std::string> packets;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, file.c_str(), nullptr, nullptr) < 0) return packets;
    avformat_find_stream_info(input, nullptr);
    // The result is negative when there is no video stream. No packet index matches it then, so
    // the list stays empty and the codec name is left untouched.
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (codec && video >= 0) *codec = avcodec_get_name(input->streams[video]->codecpar->codec_id);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video)
            packets.emplace_back(reinterpret_cast<const char*>(packet->data), size_t(packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return packets;
}

} // namespace vantorel::test
