/*
 * Decodes chosen spans of footage and encodes them again into one movie, H.264 pictures with AAC
 * sound if it is kept. `write` picks the file's name and puts it in place, while `writeMovie`
 * gathers the spans and hands them to `writeSpans`. In `writePart` packets go to the decoders,
 * pictures then pass through `takePicture` and `encodePicture`, and sound passes through
 * `takeSound` and `queueSound` into a queue that `encodeSound` empties. Decoders last for one
 * part, but the `Writer` lasts for the whole movie, so its last picture time and its sample counts
 * carry on from part to part. `finish` has to come last, since it drains the encoders and writes
 * the trailer.
 */
#include "movie/FootageExportSession.h"

#include "movie/FootageFiles.h"
#include "movie/MediaTimeline.h"
#include "support/Leftovers.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

// The encoder, the resampler's output and the sample counters share this rate, so a place in
// seconds times this rate is a sample count on the movie's timeline.
constexpr int kSampleRate = 48000;
// Fine enough to give common frame rates whole ticks: 3000 for 30 fps, 3600 for 25 and 3003 for
// 30000/1001.
constexpr AVRational kVideoTimeBase{1, 90000};
// Frames within the slack of a span's edge count as on it, by the one rule of the timeline.
constexpr double kEdge = kFrameSlackSeconds;

using ffmpeg::Codec;
using ffmpeg::Frame;
using ffmpeg::Input;
using ffmpeg::Packet;
using ffmpeg::Resampler;
using footage::avText;

// Gives null on failure and reports nothing, because the caller decides: `openPart` fails without
// a picture decoder but carries on without a sound decoder.
Codec openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    Codec context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return nullptr;
    // Tells the decoder the unit of the packets' timestamps, which the codec parameters do not
    // carry.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}

} // namespace

// The output file and its encoders; `audio` only when the movie carries sound.
struct FootageExportSession::Writer {
    // Owned here and released in the destructor. The two stream pointers belong to it and are not
    // freed on their own.
    AVFormatContext* output = nullptr;
    Codec video;
    Codec audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVAudioFifo* fifo = nullptr;
    Frame picture;
    Packet packet{av_packet_alloc()};
    // -1 means no picture has been encoded yet, which `holdsPicture` relies on.
    int64_t lastVideoPts = -1;
    int64_t frameTicks = 3000; // one frame in the video time base
    int64_t samplesQueued = 0; // samples placed on the output's timeline so far
    // Also the timestamp of the next chunk for the encoder. The queue holds the difference: with
    // 2500 samples queued and 2048 encoded, 452 are waiting.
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

    // Closes the file before freeing the context that holds it. No trailer is written here, so a
    // movie that skipped `finish` is closed incomplete.
    ~Writer() {
        sws_freeContext(scaler);
        if (fifo) av_audio_fifo_free(fifo);
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE)) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

// Everything about one part while it is read.
struct FootageExportSession::PartReader : footage::OpenedFootage {
    // `localStart` and `localEnd` are on the footage's own timeline. Adding `offset` to such a
    // time gives the place in the movie, where `spanStart` and `spanEnd` lie.
    PartCut cut;
    // Stays -1 when the part gives no sound, and then no packet's stream index matches it.
    int audioIndex = -1;
    Codec video;
    Codec audio;
    Resampler resampler;
    Frame decoded{av_frame_alloc()};
    // The frame on screen when the span starts opens it: the last one that starts by then,
    // known only once the frame after it is decoded.
    Frame opening;
    // May lie before `localStart`; `encodePicture` then moves the picture up to the start of the
    // span.
    double openingTime = 0;
    bool videoDone = false;
    bool audioDone = false;
};

FootageExportSession::FootageExportSession(std::vector<ExportFootagePart> parts, bool keepsSound)
    : FootageSpanSession(keepsSound), parts_(std::move(parts)) {}

// `writeMovie` uses these spans when there are some. With an empty list it falls back to `parts_`,
// which this constructor leaves empty.
FootageExportSession::FootageExportSession(std::vector<FootageSpan> spans, bool keepsSound)
    : FootageSpanSession(keepsSound), spans_(std::move(spans)) {}

// Defined here because destroying `writer_` needs the full `Writer`, which the class itself
// declares by name alone.
FootageExportSession::~FootageExportSession() = default;

// Fits the source into the preset's box, keeping its shape and not enlarging it. A portrait
// 1080x1920 source at 1280x720 turns the box to 720x1280, scales by 2/3 and gives 720x1280.
PictureSize presetPictureSize(MoviePreset preset, PictureSize source) {
    // Rounds down to even, 1081 to 1080, and gives at least 2. The encoder's 4:2:0 pictures store
    // colour at half the width and height, so odd sizes do not fit.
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
    // The 1.0 keeps small footage at its own size, and the `max` calls avoid a division by zero
    // for an empty source.
    const double scale = std::min({1.0, double(box.width) / std::max(1, source.width),
                                   double(box.height) / std::max(1, source.height)});
    // The nearest even size, so that 16:9 under the 480 box gives 854, not 852.
    const auto nearestEven = [](double value) { return std::max(2, 2 * static_cast<int>(std::lround(value / 2))); };
    return {nearestEven(source.width * scale), nearestEven(source.height * scale)};
}

// True means the movie is complete and synced under its final name. On failure the file being
// written is removed, also when the caller staged it.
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
    // Clears what an earlier run left under this name. A missing file is the normal case.
    std::filesystem::remove(writingURL_, ignored);
    writer_ = std::make_unique<Writer>();
    bool written = writeMovie();
    // Must come before the sync and the rename, because closing flushes what is still buffered. It
    // also runs after a failure, so that the file is closed before it is removed.
    writer_.reset(); // closes the file
    if (written && !footage::syncedToDisk(writingURL_)) {
        fail("the movie could not be saved to disk");
        written = false;
    }
    if (written && writesStraight) return true;
    if (written) {
        std::error_code renamed;
        // The temporary name differs by its suffix alone, so both are in one folder and the rename
        // replaces an older movie in one step. If it fails, control falls through to the removal
        // below.
        std::filesystem::rename(writingURL_, outputURL, renamed);
        if (!renamed) return true;
        fail("the movie could not be put in place: " + renamed.message());
    }
    std::filesystem::remove(writingURL_, ignored);
    return false;
}

namespace {

// Takes what the encoder has ready and passes it to the file. Wanting more input and being fully
// drained are both normal ends and give 0, so one loop serves while encoding and at the end.
int writePackets(AVCodecContext* encoder, AVStream* stream, AVFormatContext* output, AVPacket* packet,
                 int64_t frameTicks) {
    for (;;) {
        const int rc = avcodec_receive_packet(encoder, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
        if (rc < 0) return rc;
        // Filled in before the rescale below, since `frameTicks` counts in the encoder's time
        // base.
        if (packet->duration <= 0 && encoder->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = frameTicks;
        // The container may choose another time base for the stream when its header is written, so
        // the encoder's units cannot be assumed to hold.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, which is why one packet can
        // serve the whole movie.
        if (const int written = av_interleaved_write_frame(output, packet); written < 0) return written;
    }
}

} // namespace

int FootageExportSession::Writer::place(const AVFrame* frame) {
    AVFrame* target = picture.get();
    // The encoder may still hold a reference to the last picture's buffer. Without this, drawing
    // the next one would change a picture not yet encoded.
    if (const int rc = av_frame_make_writable(target); rc < 0) return rc;
    // The largest even rectangle of the frame's shape that fits, centred.
    const double scale = std::min(double(target->width) / frame->width, double(target->height) / frame->height);
    // A 640x480 frame in a 1920x1080 movie scales by 2.25 to 1440x1080 and sits at x 240, y 0.
    const int width = std::min(target->width, std::max(2, static_cast<int>(std::lround(frame->width * scale)) & ~1));
    const int height = std::min(target->height, std::max(2, static_cast<int>(std::lround(frame->height * scale)) & ~1));
    // Kept even so that the halved offsets for the colour planes below point at the same spot: x
    // 240 in brightness is 120 in colour.
    const int x = ((target->width - width) / 2) & ~1;
    const int y = ((target->height - height) / 2) & ~1;
    // The buffer is reused and may hold an earlier picture of another shape, so the bars are
    // painted each time. A frame that fills the target covers everything and needs none.
    if (width != target->width || height != target->height) {
        const ptrdiff_t lines[4] = {target->linesize[0], target->linesize[1], target->linesize[2], 0};
        av_image_fill_black(target->data, lines, static_cast<AVPixelFormat>(target->format), AVCOL_RANGE_MPEG,
                            target->width, target->height);
    }
    // Keeps the scaler while sizes and formats stay the same and replaces it when a part differs,
    // so the result must go back into the same field.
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
    // The place is absolute, not a length to add. At 2.0 seconds the target is 96000, so with
    // 95000 samples queued 1000 of silence follow, and with 96000 or more nothing happens.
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
    // A frame size of 0 means the encoder takes chunks of varying length, so a usual length is
    // chosen.
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    // With 2500 samples queued and frames of 1024, two go out and 452 wait for more sound.
    // Flushing sends those 452 as a short last chunk, which must be the last one the encoder gets.
    while (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
        Frame chunk(av_frame_alloc());
        chunk->format = AV_SAMPLE_FMT_FLTP;
        chunk->sample_rate = kSampleRate;
        chunk->nb_samples = std::min(frameSize, av_audio_fifo_size(fifo));
        av_channel_layout_default(&chunk->ch_layout, 2);
        if (av_frame_get_buffer(chunk.get(), 0) < 0) return AVERROR(ENOMEM);
        av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->data), chunk->nb_samples);
        // The encoder's time base is one sample, so the running count is the timestamp. Sound is
        // therefore timed by how much was queued, not by the footage's timestamps.
        chunk->pts = samplesEncoded;
        samplesEncoded += chunk->nb_samples;
        if (const int rc = avcodec_send_frame(encoder, chunk.get()); rc < 0) return rc;
        if (const int rc = writePackets(encoder, audioStream, output, packet.get(), 0); rc < 0) return rc;
    }
    return 0;
}

// Makes the movie file and its encoders after the picture of the first part that holds the span.
bool FootageExportSession::openWriter(const AVCodecContext* decoder, const AVStream* inVideo) {
    Writer& writer = *writer_;
    // The order matters: the encoders read the container's flags, and both streams have to exist
    // before `startMovie`, as a container's header describes its streams.
    if (!makeMovie(writer.output, writingURL_) || !openVideoEncoder(decoder, inVideo)) return false;
    if (sound_ && !openSoundEncoder()) return false;
    if (!startMovie(writer.output, writingURL_)) return false;
    writer.headerWritten = true;
    // One picture in the encoder's size and format, drawn anew by `place` for each frame encoded.
    writer.picture.reset(av_frame_alloc());
    writer.picture->format = writer.video->pix_fmt;
    writer.picture->width = writer.video->width;
    writer.picture->height = writer.video->height;
    if (av_frame_get_buffer(writer.picture.get(), 0) < 0) {
        fail("out of memory");
        return false;
    }
    return true;
}

// H.264 at the preset's size and the footage's rate, and the movie's picture track.
bool FootageExportSession::openVideoEncoder(const AVCodecContext* decoder, const AVStream* inVideo) {
    Writer& writer = *writer_;
    // Asked for by name first because the options set below are its own. Another H.264 encoder may
    // not know them; their results are not checked, so it would start with its own settings.
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) {
        fail("no H.264 encoder");
        return false;
    }
    writer.video.reset(avcodec_alloc_context3(h264));
    AVCodecContext* video = writer.video.get();
    // The first opened part settles the size for the whole movie. Later parts of another shape are
    // letterboxed into it by `place`.
    const PictureSize size = presetPictureSize(preset, {decoder->width, decoder->height});
    video->width = size.width;
    video->height = size.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->sample_aspect_ratio = decoder->sample_aspect_ratio;
    video->time_base = kVideoTimeBase;
    AVRational rate = footage::frameRateOf(inVideo);
    if (rate.num <= 0 || rate.den <= 0) rate = {30, 1};
    video->framerate = rate;
    // 30 fps gives 90000 / 30 = 3000 ticks. The floor of 1 keeps the fallback duration above zero
    // at extreme rates.
    writer.frameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), kVideoTimeBase));
    // Such containers keep the codec's headers once, outside the packets. The flag has effect only
    // if set before the encoder is opened.
    if (writer.output->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "fast", 0);
    av_opt_set(video->priv_data, "crf", "18", 0);
    av_opt_set(video->priv_data, "x264-params", "log=0", 0); // errors only
    if (const int rc = avcodec_open2(video, h264, nullptr); rc < 0) {
        fail(avText("cannot start the video encoder", rc));
        return false;
    }
    writer.videoStream = avformat_new_stream(writer.output, nullptr);
    // Comes after `avcodec_open2`, since opening the encoder produces the header data copied here.
    avcodec_parameters_from_context(writer.videoStream->codecpar, video);
    writer.videoStream->time_base = video->time_base;
    // Pictures are encoded as stored, without turning them, so the movie needs the footage's own
    // display matrix to be shown upright.
    footage::copyDisplayMatrix(inVideo, writer.videoStream);
    return true;
}

// AAC in 48 kHz stereo, the movie's sound track and the queue that feeds the encoder whole frames.
bool FootageExportSession::openSoundEncoder() {
    Writer& writer = *writer_;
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
    // One tick per sample, which lets `encodeSound` use sample counts as timestamps.
    audio->time_base = {1, kSampleRate};
    if (writer.output->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int rc = avcodec_open2(audio, aac, nullptr); rc < 0) {
        fail(avText("cannot start the sound encoder", rc));
        return false;
    }
    writer.audioStream = avformat_new_stream(writer.output, nullptr);
    avcodec_parameters_from_context(writer.audioStream->codecpar, audio);
    writer.audioStream->time_base = audio->time_base;
    // 4096 is a starting size; the queue grows when a write needs more room.
    writer.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096);
    return true;
}

bool FootageExportSession::writeMovie() {
    const std::vector<FootageSpan> spans = spans_.empty() ? std::vector{FootageSpan{parts_, startMs, durationMs}} : spans_;
    // One part with sound is enough to give the movie a sound track. Parts without sound are then
    // filled with silence, while wholly silent footage gets no track.
    sound_ = false;
    if (keepsSound_)
        for (const FootageSpan& span : spans)
            for (const auto& part : span.parts) sound_ = sound_ || part.hasAudio;
    return writeSpans(spans, spans.size() == 1 && !spans.front().parts.empty() && spans.front().durationMs > 0
                                 ? "the span is not in the footage"
                                 : "there is nothing to export");
}

// A re-encoded span reads its last part on to the span's own end, however long the footage says it is.
double FootageExportSession::footageEnd(const FootageSpan& span, double) const {
    return static_cast<double>(span.startMs) / 1000.0 + static_cast<double>(span.durationMs) / 1000.0;
}

// Reads one cut from start to end. Returns false as soon as a step fails, and the part's decoders
// go with the local `part`.
bool FootageExportSession::writePart(const PartCut& cut) {
    PartReader part;
    if (!openPart(part, cut)) return false;
    // Waits until a part is open because the movie's size, rate and display matrix come from its
    // picture. Later parts find `output` set and go on in the same file.
    if (!writer_->output && !openWriter(part.video.get(), part.input->streams[part.videoIndex])) return false;
    if (!seekToStart(part.input.get(), part.videoIndex, cut)) return false;
    // Lets reading stop once both tracks have passed the cut's end, instead of running on through
    // the rest of the footage.
    const auto done = [&] { return part.videoDone && part.audioDone; };
    const auto take = [&](AVPacket* packet) { return decodePacket(part, packet); };
    if (!readPackets(part.input.get(), done, take, "cannot read the footage")) return false;
    return finishPart(part);
}

// Opens the part's footage and its decoders: the picture's, and the sound's when it is kept.
bool FootageExportSession::openPart(PartReader& part, const PartCut& cut) {
    part.cut = cut;
    if (!openFootage(cut, part)) return false;
    AVFormatContext* input = part.input.get();
    part.video = openDecoder(input->streams[part.videoIndex]);
    if (!part.video) {
        fail("the footage's video cannot be decoded");
        return false;
    }
    if (sound_ && cut.source->hasAudio) {
        part.audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (part.audioIndex >= 0) part.audio = openDecoder(input->streams[part.audioIndex]);
        // Covers both no sound stream and one that cannot be decoded. The part goes on without
        // sound and `finishPart` fills its time with silence.
        if (!part.audio) part.audioIndex = -1;
    }
    // A part without sound counts as done from the start; otherwise reading would wait for sound
    // that does not come.
    part.audioDone = part.audioIndex < 0;
    return true;
}

int FootageExportSession::decodePacket(PartReader& part, AVPacket* packet) {
    int rc = 0;
    if (packet->stream_index == part.videoIndex && !part.videoDone) {
        // Each packet is followed by a full drain, so the decoder has room for the next one.
        // Packets of other streams, or of a track already done, fall through with 0.
        rc = avcodec_send_packet(part.video.get(), packet);
        if (rc >= 0) rc = drain(part, part.video.get(), true);
    } else if (packet->stream_index == part.audioIndex && !part.audioDone) {
        rc = avcodec_send_packet(part.audio.get(), packet);
        if (rc >= 0) rc = drain(part, part.audio.get(), false);
    }
    // A damaged packet is skipped, as players do; anything else ends the export.
    return rc == AVERROR_INVALIDDATA ? 0 : rc;
}

int FootageExportSession::drain(PartReader& part, AVCodecContext* decoder, bool isVideo) {
    AVFrame* decoded = part.decoded.get();
    for (;;) {
        const int rc = avcodec_receive_frame(decoder, decoded);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
        if (rc < 0) return rc;
        const int taken = isVideo ? takePicture(part, decoded) : takeSound(part, decoded);
        // Drops this reference alone. A picture kept as the opening has a reference of its own
        // from `av_frame_clone`.
        av_frame_unref(decoded);
        if (taken < 0) return taken;
    }
}

int FootageExportSession::takePicture(PartReader& part, AVFrame* frame) {
    const AVFormatContext* input = part.input.get();
    const double t = timelineSeconds(frame->best_effort_timestamp, input, input->streams[part.videoIndex]);
    // A frame at the end belongs to what follows. The opening may still be waiting here when the
    // cut is shorter than one frame, so it is sent now. Further frames from the same drain come
    // here too and find nothing left to send.
    if (t >= part.cut.localEnd - kEdge) {
        part.videoDone = true;
        return encodeOpening(part);
    }
    if (t <= part.cut.localStart + kEdge) {
        part.opening.reset(av_frame_clone(frame));
        part.openingTime = t;
        return part.opening ? 0 : AVERROR(ENOMEM);
    }
    if (const int rc = encodeOpening(part); rc < 0) return rc;
    return encodePicture(part, frame, t);
}

// Clearing the opening afterwards makes repeated calls harmless, so `takePicture` and `finishPart`
// can call this without knowing whether it was sent.
int FootageExportSession::encodeOpening(PartReader& part) {
    if (!part.opening) return 0;
    const int rc = encodePicture(part, part.opening.get(), part.openingTime);
    part.opening.reset();
    return rc;
}

int FootageExportSession::encodePicture(PartReader& part, AVFrame* frame, double t) {
    Writer& writer = *writer_;
    AVCodecContext* encoder = writer.video.get();
    if (const int rc = writer.place(frame); rc < 0) return rc;
    // With an offset of 7.95 and a span starting at 10, an opening from 2.0 would land at 9.95 and
    // is moved to 10, tick 900000. The frame at 2.1 lands at 10.05, tick 904500.
    const double outputSeconds = std::max(part.cut.spanStart, part.cut.offset + t);
    int64_t pts = std::llround(outputSeconds * kVideoTimeBase.den);
    // Timestamps must rise strictly, also across parts. A second picture at 900000 becomes 900001.
    if (pts <= writer.lastVideoPts) pts = writer.lastVideoPts + 1;
    writer.lastVideoPts = pts;
    writer.picture->pts = pts;
    if (const int rc = avcodec_send_frame(encoder, writer.picture.get()); rc < 0) return rc;
    progress_ = std::clamp(outputSeconds / totalLength_, 0.0, 1.0);
    return writePackets(encoder, writer.videoStream, writer.output, writer.packet.get(), writer.frameTicks);
}

int FootageExportSession::takeSound(PartReader& part, AVFrame* frame) {
    const AVFormatContext* input = part.input.get();
    const double t = timelineSeconds(frame->best_effort_timestamp, input, input->streams[part.audioIndex]);
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : part.audio->sample_rate;
    if (rate <= 0) return 0;
    if (t >= part.cut.localEnd - kEdge) {
        part.audioDone = true;
        return 0;
    }
    // At 44100 Hz, a frame of 1024 samples starting at 1.99 with the cut at 2.0 skips 441 and
    // passes on 583. A frame wholly before the cut skips all its samples and is dropped below.
    const int skip = std::clamp(static_cast<int>(std::llround((part.cut.localStart - t) * rate)), 0, frame->nb_samples);
    const int keep = std::clamp(static_cast<int>(std::llround((part.cut.localEnd - t) * rate)), 0, frame->nb_samples);
    if (keep <= skip) return 0;
    if (!part.resampler) {
        // The part's sound as the movie's: 48 kHz stereo.
        part.resampler = footage::stereoResampler(frame, rate, kSampleRate);
        if (!part.resampler) return AVERROR(EINVAL);
        // Done once per part, at its first kept sound. With offset 8, time 1.99 and 441 samples
        // skipped at 44100 Hz, silence runs up to 10.0 seconds, sample 480000. Later frames simply
        // follow on.
        writer_->padSound(part.cut.offset + t + static_cast<double>(skip) / rate);
    }
    return queueSound(part, frame, skip, keep - skip);
}

// Converts `count` samples of the frame from `skip` on, queues them and encodes what makes whole frames.
int FootageExportSession::queueSound(PartReader& part, const AVFrame* frame, int skip, int count) {
    Writer& writer = *writer_;
    const uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
    footage::soundFrom(frame, skip, planes);
    // An upper bound that includes samples the resampler still holds. The `max` below is there
    // because a frame of no samples cannot get a buffer.
    const int room = swr_get_out_samples(part.resampler.get(), count);
    Frame converted(av_frame_alloc());
    converted->format = AV_SAMPLE_FMT_FLTP;
    converted->nb_samples = std::max(1, room);
    av_channel_layout_default(&converted->ch_layout, 2);
    if (av_frame_get_buffer(converted.get(), 0) < 0) return AVERROR(ENOMEM);
    const int made = swr_convert(part.resampler.get(), converted->data, room, planes, count);
    if (made < 0) return made;
    av_audio_fifo_write(writer.fifo, reinterpret_cast<void**>(converted->data), made);
    // Counts what came out, not what went in: the resampler changes the rate and may hold samples
    // back until the next call or `finishPart`.
    writer.samplesQueued += made;
    return writer.encodeSound(false);
}

// Empties the decoders and the resampler into the movie, and pads the sound to the part's end.
bool FootageExportSession::finishPart(PartReader& part) {
    Writer& writer = *writer_;
    int rc = 0;
    // A null packet makes the decoder give up the frames it still holds for reordering. A track
    // already past the cut's end has no use for them and is left alone.
    if (!part.videoDone && avcodec_send_packet(part.video.get(), nullptr) >= 0) rc = drain(part, part.video.get(), true);
    // Needed when no frame came after the opening, as with a cut inside the footage's last frame.
    if (rc >= 0) rc = encodeOpening(part);
    if (rc >= 0 && part.audio && !part.audioDone && avcodec_send_packet(part.audio.get(), nullptr) >= 0)
        rc = drain(part, part.audio.get(), false);
    if (rc >= 0 && part.resampler) {
        // What the resampler still holds belongs to this part.
        Frame tail(av_frame_alloc());
        tail->format = AV_SAMPLE_FMT_FLTP;
        tail->nb_samples = 4096;
        av_channel_layout_default(&tail->ch_layout, 2);
        if (av_frame_get_buffer(tail.get(), 0) >= 0) {
            // Null input asks for the delayed samples. It runs after the sound decoder is drained,
            // so that they follow its last sound.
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
    // Fills in for a part with no sound or with sound shorter than its picture, so the next part's
    // sound does not slide forward. Nothing is added if the sound already reaches this far.
    writer.padSound(std::min(part.cut.offset + part.cut.localEnd, part.cut.spanEnd));
    if (const int sent = writer.encodeSound(false); sent < 0) {
        fail(avText("cannot encode the sound", sent));
        return false;
    }
    return true;
}

// The next span's sound starts with its picture.
void FootageExportSession::endSpan(double outputEnd) {
    writer_->padSound(outputEnd);
    writer_->trimSoundTo(outputEnd);
}

// `encodePicture` lifts its first timestamp to at least 0, so a value of 0 or more proves a
// picture went to the encoder.
bool FootageExportSession::holdsPicture() const { return writer_->output && writer_->lastVideoPts >= 0; }

// Empties the encoders and closes the movie.
bool FootageExportSession::finish() {
    Writer& writer = *writer_;
    writer.trimSoundTo(totalLength_);
    // The short last chunk must go in before the null frame below, after which the encoder takes
    // no more sound. From here on the first error skips the remaining steps.
    int rc = writer.encodeSound(true);
    if (writer.audio) {
        AVCodecContext* audio = writer.audio.get();
        if (rc >= 0) rc = avcodec_send_frame(audio, nullptr);
        if (rc >= 0) rc = writePackets(audio, writer.audioStream, writer.output, writer.packet.get(), 0);
    }
    // A null frame makes the encoder release pictures it held back to compress them together;
    // without it the movie's last frames would be missing.
    if (rc >= 0) rc = avcodec_send_frame(writer.video.get(), nullptr);
    if (rc >= 0) rc = writePackets(writer.video.get(), writer.videoStream, writer.output, writer.packet.get(), writer.frameTicks);
    // Comes after the last packet of both tracks, as it writes out packets still waiting to be
    // interleaved and completes the container.
    if (rc >= 0) rc = av_write_trailer(writer.output);
    if (rc < 0) {
        fail(avText("cannot finish the movie", rc));
        return false;
    }
    return true;
}

} // namespace vantorel
