#include "movie/FootageRemux.h"

#include "movie/FootageFiles.h"
#include "movie/MediaProbe.h"
#include "movie/MediaTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vantorel {

namespace remuxing {

// Packets within the slack of a span's edge count as on it, by the one rule of the timeline.
constexpr double kEdgeSeconds = kFrameSlackSeconds;

// Every sound track, in the file's order: a copy keeps them all (a commentary beside the crowd).
std::vector<int> soundStreams(const AVFormatContext* input) {
    std::vector<int> found;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) found.push_back(static_cast<int>(i));
    return found;
}

bool sameExtradata(const AVCodecParameters* a, const AVCodecParameters* b) {
    return a->extradata_size == b->extradata_size &&
           (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, size_t(a->extradata_size)) == 0);
}

bool sameVideo(const AVStream* a, const AVStream* b) {
    const AVCodecParameters* x = a->codecpar;
    const AVCodecParameters* y = b->codecpar;
    if (x->codec_id != y->codec_id || x->width != y->width || x->height != y->height || x->format != y->format ||
        !sameExtradata(x, y))
        return false;
    size_t sizeA = 0, sizeB = 0;
    const uint8_t* matrixA = av_stream_get_side_data(a, AV_PKT_DATA_DISPLAYMATRIX, &sizeA);
    const uint8_t* matrixB = av_stream_get_side_data(b, AV_PKT_DATA_DISPLAYMATRIX, &sizeB);
    if (sizeA != sizeB) return false;
    return sizeA == 0 || std::memcmp(matrixA, matrixB, sizeA) == 0;
}

bool sameAudio(const AVCodecParameters* x, const AVCodecParameters* y) {
    return x->codec_id == y->codec_id && x->sample_rate == y->sample_rate &&
           x->ch_layout.nb_channels == y->ch_layout.nb_channels && sameExtradata(x, y);
}

// Whether the container takes the streams as they are: a header for them is written into memory.
// Some codecs it names are refused only then (Opus in MPEG-4 is still experimental).
bool containerTakes(const char* muxer, const AVFormatContext* input, int video, const std::vector<int>& audio) {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, muxer, nullptr) < 0) return false;
    bool takes = true;
    std::vector<const AVStream*> sources = {input->streams[video]};
    for (const int index : audio) sources.push_back(input->streams[index]);
    for (const AVStream* source : sources) {
        AVStream* stream = avformat_new_stream(output, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0) {
            takes = false;
            break;
        }
        stream->codecpar->codec_tag = 0;
        stream->time_base = source->time_base;
    }
    if (takes && avio_open_dyn_buf(&output->pb) >= 0) {
        output->pb->seekable = AVIO_SEEKABLE_NORMAL;
        takes = avformat_write_header(output, nullptr) >= 0;
        if (takes) av_write_trailer(output);
        uint8_t* buffer = nullptr;
        avio_close_dyn_buf(output->pb, &buffer);
        av_free(buffer);
        output->pb = nullptr;
    } else {
        takes = false;
    }
    avformat_free_context(output);
    return takes;
}

// ---- Big-endian boxes of the QuickTime file format ----

uint32_t read32(const std::string& data, size_t at) {
    return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
           (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
}
uint64_t read64(const std::string& data, size_t at) { return (uint64_t(read32(data, at)) << 32) | read32(data, at + 4); }
void put32(std::string& data, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}
void put64(std::string& data, size_t at, uint64_t value) {
    put32(data, at, uint32_t(value >> 32));
    put32(data, at + 4, uint32_t(value));
}
void append32(std::string& out, uint32_t value) {
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, value);
}
void append64(std::string& out, uint64_t value) {
    out.resize(out.size() + 8);
    put64(out, out.size() - 8, value);
}

struct Box {
    std::string type;
    size_t start = 0;  // of the header
    size_t header = 8; // bytes before the payload
    size_t size = 0;   // header included
};

// The boxes one after another in data[from, to); none when they do not tile it exactly.
std::optional<std::vector<Box>> boxesIn(const std::string& data, size_t from, size_t to) {
    std::vector<Box> boxes;
    size_t at = from;
    while (at < to) {
        if (to - at < 8) return std::nullopt;
        Box box;
        box.start = at;
        box.size = read32(data, at);
        box.type = data.substr(at + 4, 4);
        if (box.size == 1) {
            if (to - at < 16) return std::nullopt;
            box.size = read64(data, at + 8);
            box.header = 16;
        } else if (box.size == 0) {
            box.size = to - at;
        }
        if (box.size < box.header || box.size > to - at) return std::nullopt;
        boxes.push_back(box);
        at += box.size;
    }
    return boxes;
}

std::string boxed(const char* type, const std::string& payload) {
    std::string out;
    append32(out, uint32_t(payload.size() + 8));
    out.append(type, 4);
    out += payload;
    return out;
}

std::string editListBox(const std::vector<MovieEdit>& edits, uint32_t movieScale) {
    bool wide = false;
    for (const MovieEdit& edit : edits) {
        const int64_t duration = edit.durationMs * movieScale / 1000;
        wide = wide || duration > INT32_MAX || edit.mediaTime > INT32_MAX || edit.mediaTime < INT32_MIN;
    }
    std::string elst;
    append32(elst, wide ? 0x01000000u : 0u);
    append32(elst, uint32_t(edits.size()));
    for (const MovieEdit& edit : edits) {
        const int64_t duration = edit.durationMs * movieScale / 1000;
        if (wide) {
            append64(elst, uint64_t(duration));
            append64(elst, uint64_t(edit.mediaTime));
        } else {
            append32(elst, uint32_t(duration));
            append32(elst, uint32_t(int32_t(edit.mediaTime)));
        }
        append32(elst, 0x00010000u); // rate 1.0
    }
    return boxed("edts", boxed("elst", elst));
}

// Offset of the duration field inside a movie or track header's payload, and whether it is 64-bit.
std::pair<size_t, bool> durationField(const std::string& data, const Box& box, bool track) {
    const size_t payload = box.start + box.header;
    const bool wide = uint8_t(data[payload]) == 1;
    if (track) return {payload + (wide ? 28 : 20), wide};
    return {payload + (wide ? 24 : 16), wide};
}

} // namespace remuxing

using namespace remuxing;

bool rewriteEditLists(const std::filesystem::path& file, const std::vector<std::vector<MovieEdit>>& editsByTrack) {
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(file, error);
    if (error) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Find the movie header among the top-level boxes, reading only their headers.
    uint64_t at = 0, moovAt = 0, moovSize = 0;
    while (at + 8 <= fileSize) {
        std::string header(16, '\0');
        in.seekg(std::streamoff(at));
        in.read(header.data(), std::streamsize(std::min<uint64_t>(16, fileSize - at)));
        uint64_t size = read32(header, 0);
        if (size == 1) size = read64(header, 8);
        if (size == 0) size = fileSize - at;
        if (size < 8 || size > fileSize - at) return false;
        if (header.compare(4, 4, "moov") == 0) {
            moovAt = at;
            moovSize = size;
        }
        at += size;
    }
    if (moovSize == 0 || moovAt + moovSize != fileSize || moovSize > (256ull << 20)) return false;
    std::string moov(moovSize, '\0');
    in.seekg(std::streamoff(moovAt));
    in.read(moov.data(), std::streamsize(moovSize));
    if (!in) return false;
    in.close();

    const auto top = boxesIn(moov, 0, moov.size());
    if (!top || top->size() != 1 || top->front().header != 8) return false;
    const auto children = boxesIn(moov, 8, moov.size());
    if (!children) return false;
    uint32_t movieScale = 1000;
    for (const Box& box : *children)
        if (box.type == "mvhd") {
            const size_t payload = box.start + box.header;
            movieScale = read32(moov, payload + (uint8_t(moov[payload]) == 1 ? 20 : 12));
        }
    if (movieScale == 0) return false;

    std::string body;
    size_t track = 0;
    uint64_t movieDuration = 0;
    std::optional<size_t> mvhdAt;
    bool mvhdWide = false;
    for (const Box& box : *children) {
        if (box.type != "trak" || track >= editsByTrack.size()) {
            if (box.type == "mvhd") {
                const auto [field, wide] = durationField(moov, box, false);
                mvhdAt = 8 + body.size() + (field - box.start);
                mvhdWide = wide;
            }
            body += moov.substr(box.start, box.size);
            continue;
        }
        const auto parts = boxesIn(moov, box.start + box.header, box.start + box.size);
        if (!parts) return false;
        const std::vector<MovieEdit>& edits = editsByTrack[track++];
        int64_t totalMs = 0;
        for (const MovieEdit& edit : edits) totalMs += edit.durationMs;
        const uint64_t duration = uint64_t(totalMs) * movieScale / 1000;
        movieDuration = std::max(movieDuration, duration);
        std::string trak;
        for (const Box& part : *parts) {
            if (part.type == "edts") continue;
            std::string copy = moov.substr(part.start, part.size);
            if (part.type == "tkhd") {
                const auto [field, wide] = durationField(moov, part, true);
                if (wide) put64(copy, field - part.start, duration);
                else put32(copy, field - part.start, uint32_t(std::min<uint64_t>(duration, UINT32_MAX)));
                trak += copy;
                if (!edits.empty()) trak += editListBox(edits, movieScale);
                continue;
            }
            trak += copy;
        }
        body += boxed("trak", trak);
    }
    std::string rebuilt = boxed("moov", body);
    if (mvhdAt) {
        if (mvhdWide) put64(rebuilt, *mvhdAt, movieDuration);
        else put32(rebuilt, *mvhdAt, uint32_t(std::min<uint64_t>(movieDuration, UINT32_MAX)));
    }
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return false;
    out.seekp(std::streamoff(moovAt));
    out.write(rebuilt.data(), std::streamsize(rebuilt.size()));
    out.close();
    if (!out) return false;
    std::filesystem::resize_file(file, moovAt + rebuilt.size(), error);
    return !error;
}

// The movie being written and where each of its tracks has got to.
struct FootageRemux::Writer {
    AVFormatContext* output = nullptr;
    AVStream* video = nullptr;
    std::vector<AVStream*> audio;
    int64_t videoCursor = 0; // next free place on the track's media timeline, in its time base
    std::vector<int64_t> audioCursors;
    std::vector<MovieEdit> videoEdits;
    std::vector<std::vector<MovieEdit>> audioEdits;
    double written = 0; // seconds of the movie laid out so far
    bool headerWritten = false;

    ~Writer() {
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE)) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

FootageRemux::FootageRemux(std::vector<FootageSpan> spans, bool keepsSound)
    : FootageSpanSession(keepsSound), spans_(std::move(spans)) {}

bool FootageRemux::copyable(const std::vector<FootageSpan>& spans, bool keepsSound, const std::string& extension) {
    const char* muxer = footage::muxerFor(extension);
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    if (!format) return false;
    ffmpeg::Input reference;
    int referenceVideo = -1;
    std::vector<int> referenceAudio;
    std::set<std::filesystem::path> seen;
    for (const FootageSpan& span : spans)
        for (const ExportFootagePart& part : span.parts) {
            if (!seen.insert(part.file).second) continue;
            auto opened = footage::openFootage(part.file);
            if (!opened) return false;
            ffmpeg::Input input = std::move(opened->input);
            const int video = opened->videoIndex;
            const std::vector<int> audio = keepsSound && part.hasAudio ? soundStreams(input.get()) : std::vector<int>{};
            if (!reference) {
                const AVCodecParameters* parameters = input->streams[video]->codecpar;
                if (avformat_query_codec(format, parameters->codec_id, FF_COMPLIANCE_NORMAL) != 1) return false;
                for (const int index : audio)
                    if (avformat_query_codec(format, input->streams[index]->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
                        return false;
                if (!containerTakes(muxer, input.get(), video, audio)) return false;
                reference = std::move(input);
                referenceVideo = video;
                referenceAudio = audio;
                continue;
            }
            if (!sameVideo(reference->streams[referenceVideo], input->streams[video])) return false;
            // Sound in some parts only, or of another kind, must be made into one track anew.
            if (audio.size() != referenceAudio.size()) return false;
            for (size_t i = 0; i < audio.size(); ++i)
                if (!sameAudio(reference->streams[referenceAudio[i]]->codecpar, input->streams[audio[i]]->codecpar))
                    return false;
        }
    return reference != nullptr;
}

// The picture or one sound track of a part while it is copied.
struct FootageRemux::Track {
    const AVStream* in = nullptr;
    AVStream* out = nullptr;
    int64_t first = AV_NOPTS_VALUE; // source time of the first packet copied
    int64_t cursor = 0;             // where that packet lands on the output track
    int64_t end = 0;                // past the last sample copied, on the output track
    int64_t lastDts = INT64_MIN;
    // Source seconds of the frame on screen at the span's start (none: -inf), of the first
    // frame after it (none: +inf) and past the last frame copied.
    double onScreenAtStart = -std::numeric_limits<double>::infinity();
    double firstAfterStart = std::numeric_limits<double>::infinity();
    double shownTo = -1;
    double shownFrom() const { return std::isfinite(onScreenAtStart) ? onScreenAtStart : firstAfterStart; }
    bool done = false;
};

// Everything about one part while it is copied.
struct FootageRemux::PartCopy : footage::OpenedFootage {
    PartCut cut;
    std::vector<int> audioIndices;
    const AVStream* inVideo = nullptr;
    int64_t frameTicks = 1; // one frame in the picture's time base
    Track picture;
    // One sound track of the movie per track of the first part, in order.
    std::vector<Track> sounds;
    std::deque<ffmpeg::Packet> held;           // pictures after the span, kept while an earlier one may need them
    std::vector<ffmpeg::Packet> soundPreroll;  // per track, the packet before the span, so its first one decodes whole
    bool keyframeSeen = false;

    bool allSoundDone() const { return std::ranges::all_of(sounds, &Track::done); }
    int soundTrackOf(int streamIndex) const {
        for (size_t i = 0; i < sounds.size() && i < audioIndices.size(); ++i)
            if (audioIndices[i] == streamIndex) return static_cast<int>(i);
        return -1;
    }
};

FootageRemux::~FootageRemux() = default;

bool FootageRemux::write() {
    writer_ = std::make_unique<Writer>();
    bool written = writeSpans(spans_, "there is nothing to export");
    std::vector<std::vector<MovieEdit>> edits;
    edits.push_back(writer_->videoEdits);
    for (const auto& audioEdits : writer_->audioEdits) edits.push_back(audioEdits);
    writer_.reset(); // closes the file
    if (written && !rewriteEditLists(outputURL, edits)) {
        fail("the movie's edit list could not be written");
        written = false;
    }
    if (written && !footage::syncedToDisk(outputURL)) {
        fail("the movie could not be saved to disk");
        written = false;
    }
    if (written) return true;
    std::error_code ignored;
    std::filesystem::remove(outputURL, ignored);
    return false;
}

// A copied span stops at its length on the movie, so its edits end where the footage says it does.
double FootageRemux::footageEnd(const FootageSpan& span, double length) const {
    return static_cast<double>(span.startMs) / 1000.0 + length;
}

// Copies the part's share of the span, appending one edit per part to each track.
bool FootageRemux::writePart(const PartCut& cut) {
    PartCopy part;
    part.cut = cut;
    if (!openFootage(cut, part)) return false;
    if (keepsSound_ && cut.source->hasAudio) part.audioIndices = soundStreams(part.input.get());
    part.inVideo = part.input->streams[part.videoIndex];
    if (!writer_->headerWritten && !openOutput(part)) return false;
    if (!seekToStart(part.input.get(), part.videoIndex, cut)) return false;
    mapStreams(part);
    const auto done = [&] { return part.picture.done && part.allSoundDone(); };
    const auto take = [&](AVPacket* packet) { return copyPacket(part, packet); };
    if (!readPackets(part.input.get(), done, take, "cannot copy the footage")) return false;
    addEdits(part);
    return true;
}

// Makes the movie after the first part's streams.
bool FootageRemux::openOutput(const PartCopy& part) {
    Writer& writer = *writer_;
    if (!makeMovie(writer.output, outputURL)) return false;
    const auto add = [&](const AVStream* source) -> AVStream* {
        AVStream* stream = avformat_new_stream(writer.output, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0) return nullptr;
        stream->codecpar->codec_tag = 0;
        stream->time_base = source->time_base;
        return stream;
    };
    writer.video = add(part.inVideo);
    if (!writer.video) {
        fail("cannot make the movie's picture track");
        return false;
    }
    footage::copyDisplayMatrix(part.inVideo, writer.video);
    for (const int index : part.audioIndices) {
        const AVStream* sound = part.input->streams[index];
        writer.audio.push_back(add(sound));
        if (!writer.audio.back()) {
            fail("cannot make the movie's sound track");
            return false;
        }
        writer.audio.back()->disposition = sound->disposition;
    }
    if (!startMovie(writer.output, outputURL)) return false;
    writer.audioCursors.assign(writer.audio.size(), 0);
    writer.audioEdits.assign(writer.audio.size(), {});
    writer.headerWritten = true;
    return true;
}

// Lines the part's tracks up with the movie's, each going on where the last part left it.
void FootageRemux::mapStreams(PartCopy& part) {
    const Writer& writer = *writer_;
    const AVRational frameRate = footage::frameRateOf(part.inVideo);
    part.frameTicks =
        frameRate.num > 0 ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(frameRate), part.inVideo->time_base)) : 1;
    part.picture = {part.inVideo, writer.video, AV_NOPTS_VALUE, writer.videoCursor, writer.videoCursor};
    for (size_t i = 0; i < writer.audio.size(); ++i) {
        const AVStream* in = i < part.audioIndices.size() ? part.input->streams[part.audioIndices[i]] : nullptr;
        part.sounds.push_back({in, writer.audio[i], AV_NOPTS_VALUE, writer.audioCursors[i], writer.audioCursors[i]});
        part.sounds.back().done = !in;
    }
    part.soundPreroll.resize(part.sounds.size());
}

int FootageRemux::copyPacket(PartCopy& part, AVPacket* packet) {
    if (packet->stream_index == part.videoIndex && !part.picture.done) return copyPicture(part, packet);
    if (const int which = part.soundTrackOf(packet->stream_index); which >= 0 && !part.sounds[size_t(which)].done)
        return copySound(part, size_t(which), packet);
    return 0;
}

int FootageRemux::copyPicture(PartCopy& part, AVPacket* packet) {
    if (!part.keyframeSeen && !(packet->flags & AV_PKT_FLAG_KEY)) return 0;
    part.keyframeSeen = true;
    Track& picture = part.picture;
    const AVFormatContext* input = part.input.get();
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : pts;
    if (timelineSeconds(dts, input, part.inVideo) >= part.cut.localEnd - kEdgeSeconds) {
        // Nothing decoded from here on shows before the end.
        picture.done = true;
        return 0;
    }
    const double start = timelineSeconds(pts, input, part.inVideo);
    if (start >= part.cut.localEnd - kEdgeSeconds) {
        part.held.emplace_back(av_packet_clone(packet));
        return 0;
    }
    int rc = 0;
    for (auto& earlier : part.held)
        if ((rc = place(part, picture, earlier.get())) < 0) break;
    part.held.clear();
    // The frame on screen at the start is the last one that starts by then; a packet's own
    // duration does not tell (it is the step between decoding times, which B-frames and a
    // variable rate set apart from the picture's time on screen).
    const double length = (packet->duration > 0 ? packet->duration : part.frameTicks) * av_q2d(part.inVideo->time_base);
    if (start <= part.cut.localStart + kEdgeSeconds) picture.onScreenAtStart = std::max(picture.onScreenAtStart, start);
    else picture.firstAfterStart = std::min(picture.firstAfterStart, start);
    picture.shownTo = std::max(picture.shownTo, start + length);
    if (rc >= 0) rc = place(part, picture, packet);
    const double done = (writer_->written + std::max(0.0, start - part.cut.localStart)) / totalLength_;
    if (done > progress_.load()) progress_ = std::min(done, 1.0);
    return rc;
}

int FootageRemux::copySound(PartCopy& part, size_t which, AVPacket* packet) {
    Track& sound = part.sounds[which];
    ffmpeg::Packet& preroll = part.soundPreroll[which];
    const double start = timelineSeconds(packet->pts, part.input.get(), sound.in);
    if (start >= part.cut.localEnd - kEdgeSeconds) {
        sound.done = true;
        return 0;
    }
    if (start + packet->duration * av_q2d(sound.in->time_base) <= part.cut.localStart + kEdgeSeconds) {
        preroll.reset(av_packet_clone(packet));
        return 0;
    }
    int rc = 0;
    if (preroll && sound.first == AV_NOPTS_VALUE) rc = place(part, sound, preroll.get());
    preroll.reset();
    if (rc >= 0) rc = place(part, sound, packet);
    return rc;
}

// Writes a packet on its track of the movie, moved to where the track has got to.
int FootageRemux::place(PartCopy& part, Track& track, AVPacket* packet) {
    if (track.first == AV_NOPTS_VALUE) track.first = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const AVRational from = track.in->time_base, to = track.out->time_base;
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : pts;
    const int64_t duration = packet->duration > 0 ? packet->duration : (track.in == part.inVideo ? part.frameTicks : 1);
    packet->pts = track.cursor + av_rescale_q(pts - track.first, from, to);
    packet->dts = track.cursor + av_rescale_q(dts - track.first, from, to);
    if (packet->dts <= track.lastDts) packet->dts = track.lastDts + 1;
    if (packet->pts < packet->dts) packet->pts = packet->dts;
    track.lastDts = packet->dts;
    packet->duration = std::max<int64_t>(1, av_rescale_q(duration, from, to));
    track.end = std::max(track.end, packet->pts + packet->duration);
    packet->stream_index = track.out->index;
    packet->pos = -1;
    return av_interleaved_write_frame(writer_->output, packet);
}

// The part shows from the frame on screen at its start (the last one that starts by then, as
// players and the re-encoded movie show it; an edit from inside a frame would skip to the next
// one) to its end (or its last frame's end).
void FootageRemux::addEdits(const PartCopy& part) {
    const Track& picture = part.picture;
    if (picture.first == AV_NOPTS_VALUE || !std::isfinite(picture.shownFrom())) return; // nothing of it shows
    Writer& writer = *writer_;
    const double shownStart = picture.shownFrom();
    const double shownEnd = std::min(part.cut.localEnd, picture.shownTo);
    const int64_t durationMs = std::llround((shownEnd - shownStart) * 1000.0);
    if (durationMs <= 0) return;
    const auto mediaTime = [&](const Track& track) {
        return track.cursor + av_rescale_q(streamTicks(shownStart, part.input.get(), track.in) - track.first,
                                           track.in->time_base, track.out->time_base);
    };
    writer.videoEdits.push_back({durationMs, mediaTime(picture)});
    writer.videoCursor = std::max(picture.end, picture.lastDts + 1);
    for (size_t i = 0; i < part.sounds.size(); ++i) {
        const Track& sound = part.sounds[i];
        if (sound.first != AV_NOPTS_VALUE) {
            writer.audioEdits[i].push_back({durationMs, std::max<int64_t>(sound.cursor, mediaTime(sound))});
            writer.audioCursors[i] = sound.end;
        } else {
            // A part without sound in its span: silence for as long.
            writer.audioEdits[i].push_back({durationMs, -1});
        }
    }
    writer.written += shownEnd - shownStart;
    progress_ = std::max(progress_.load(), std::clamp(writer.written / totalLength_, 0.0, 1.0));
}

bool FootageRemux::holdsPicture() const { return writer_->headerWritten && !writer_->videoEdits.empty(); }

bool FootageRemux::finish() {
    if (const int rc = av_write_trailer(writer_->output); rc < 0) {
        fail(footage::avText("cannot finish the movie", rc));
        return false;
    }
    return true;
}

std::expected<void, StreamCopyRemuxError> remuxStreamCopy(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination,
                                                          const std::string& muxer,
                                                          const std::function<void(double)>& progress,
                                                          const std::atomic<bool>* cancel) {
    const auto info = probeMedia(source);
    if (!info || !info->hasVideo) return std::unexpected(StreamCopyRemuxError{AVERROR_INVALIDDATA, "open: no picture to copy"});
    if (cancel && cancel->load()) return std::unexpected(StreamCopyRemuxError{-1, "cancelled"});
    // The whole file as one span, a second longer than the container says so that nothing is cut
    // (the edit list ends with the last frame); a length it does not say is taken as a day.
    constexpr int64_t kUnknownLengthMs = 24 * 3600 * 1000;
    const double seconds = std::isfinite(info->durationSeconds) ? info->durationSeconds : 0;
    const int64_t lengthMs =
        seconds > 0 ? static_cast<int64_t>(std::ceil(std::min(seconds, 1e9) * 1000.0)) + 1000 : kUnknownLengthMs;
    FootageRemux remux({{{{source, 0, info->hasAudio}}, 0, lengthMs}}, true);
    remux.outputURL = destination;
    remux.container = muxer;
    const auto status = runMovieExportSession(remux, [&](double fraction) {
        if (cancel && cancel->load()) remux.cancelExport();
        if (progress) progress(fraction);
    });
    switch (status) {
    case MovieExportSession::Status::completed: return {};
    case MovieExportSession::Status::cancelled: return std::unexpected(StreamCopyRemuxError{-1, "cancelled"});
    default: return std::unexpected(StreamCopyRemuxError{AVERROR_UNKNOWN, remux.error().value_or("the copy failed")});
    }
}

} // namespace vantorel
