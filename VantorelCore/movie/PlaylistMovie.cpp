/*
 * Turns playlist entries (footage ranges, stills, captions and voice notes) into one movie.
 * assemble() probes the media and lays the entries end to end as composer pieces, moving a cursor
 * that also places the voices; exportMovie() hands the result to a MovieComposer and runs it as an
 * export session. A piece's segment is its entry's index in the list of kept entries, and stills
 * and captions are found through it. Footage times are whole milliseconds, piece lengths are
 * seconds. Unreadable stills and voice notes are listed in the result, while a game without
 * readable footage ends the assembly.
 */
#include "movie/PlaylistMovie.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "movie/CaptionBar.h"
#include "movie/MediaProbe.h"
#include "records/ClipPresentation.h"
#include "support/Uuid.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace vantorel {

namespace {

using MovieFailure = PlaylistMovie::Failure::Kind;
// A hold at or past the clip's end shows a picture just inside it. The engine takes a frame up
// to half a millisecond early (stored times are whole milliseconds), so the step back is one
// millisecond rather than a 24000th of a second.
constexpr double kHoldSliceSeconds = 0.001;

// A reversed entry counts as empty, so it cannot shorten a sum: 5000 to 3000 gives 0.
int64_t lengthOf(const PlaylistMovie::Entry& entry) { return std::max<int64_t>(entry.endMs - entry.startMs, 0); }

ClipPresentation presentationOf(const PlaylistMovie::Entry& entry, int64_t clipMs) {
    // The entry must have a voice-over; callers check first. The clip's length is passed in
    // because assemble() may have cut it to the footage.
    const auto& voice = *entry.voiceOver;
    // The last argument is the entry's start measured from the voice's `fromMs`: a start of 12000
    // with fromMs 10000 gives 2000, with fromMs 15000 it gives -3000.
    return ClipPresentation(clipMs, voice.holds, voice.durationMs, voice.fromMs ? entry.startMs - *voice.fromMs : 0);
}

// One game's footage: its readable files on its own time line.
struct MovieFootagePart {
    std::filesystem::path file;
    int64_t offsetMs = 0;
    int64_t durationMs = 0;
    MediaInfo info;
};
struct MovieFootage {
    std::vector<MovieFootagePart> parts;
    int64_t durationMs = 0;
    // The part that shows `ms` and the time in it; the last part past the end.
    std::pair<const MovieFootagePart*, int64_t> at(int64_t ms) const {
        // The parts lie end to end, so the first one ending after `ms` holds it. With parts of
        // 10000 and 5000 ms, 12000 is 2000 into the second; 16000 gives 6000 in the second, past
        // its end. There must be at least one part.
        for (const auto& part : parts)
            if (ms < part.offsetMs + part.durationMs) return {&part, ms - part.offsetMs};
        return {&parts.back(), ms - parts.back().offsetMs};
    }
};

// EXIF orientation of a decoded picture (1 upright … 8), as the decoder found it.
int orientationOf(const AVFrame* frame) {
    if (const AVDictionaryEntry* entry = av_dict_get(frame->metadata, "Orientation", nullptr, 0)) {
        // Text that is no number reads as 0, falls outside the range and leaves the picture
        // upright.
        const int value = std::atoi(entry->value);
        if (value >= 1 && value <= 8) return value;
    }
    return 1;
}

struct DecodedStill {
    int width = 0, height = 0, orientation = 1;
    RgbaImage picture; // only when asked for
};

// Decodes the first picture of the file's first stream; nullopt when none comes out. Width and
// height are the stored ones, before orientation is applied. If scaling fails, the size is still
// given and the picture stays empty, so callers must check the picture too.
std::optional<DecodedStill> decodeStill(const std::filesystem::path& file, int maxPixels, bool wantsPicture) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<DecodedStill> still;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams > 0) {
        const AVStream* stream = format->streams[0];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (decoder && avcodec_parameters_to_context(decoder, stream->codecpar) >= 0 &&
            avcodec_open2(decoder, codec, nullptr) >= 0) {
            bool got = false;
            while (!got && av_read_frame(format, packet) >= 0) {
                if (avcodec_send_packet(decoder, packet) >= 0) got = avcodec_receive_frame(decoder, frame) == 0;
                av_packet_unref(packet);
            }
            // A decoder may hold its picture back until the input is over, which the null packet
            // tells it. Without this a file of one packet could give nothing.
            if (!got && avcodec_send_packet(decoder, nullptr) >= 0) got = avcodec_receive_frame(decoder, frame) == 0;
            if (got && frame->width > 0 && frame->height > 0) {
                DecodedStill result{frame->width, frame->height, orientationOf(frame), {}};
                if (wantsPicture) {
                    // Capped at 1, so a small picture is not enlarged. 4000 × 3000 with maxPixels
                    // 1920 gives 0.48 and 1920 × 1440. The max with 1 below keeps a very thin
                    // picture from losing a side.
                    const double scale = std::min(1.0, double(std::max(1, maxPixels)) / std::max(frame->width, frame->height));
                    const int w = std::max(1, static_cast<int>(std::lround(frame->width * scale)));
                    const int h = std::max(1, static_cast<int>(std::lround(frame->height * scale)));
                    RgbaImage scaled = RgbaImage::black(w, h);
                    SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                        w, h, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                    if (scaler) {
                        uint8_t* out[4] = {scaled.pixels.data(), nullptr, nullptr, nullptr};
                        const int strides[4] = {scaled.stride(), 0, 0, 0};
                        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out, strides);
                        sws_freeContext(scaler);
                        // Every fourth byte is alpha: the still becomes opaque and shows the
                        // colours stored under its transparency.
                        for (size_t i = 3; i < scaled.pixels.size(); i += 4) scaled.pixels[i] = 255;
                        // Orientations 5 to 8 turn the picture a quarter; 3 and 4 a half.
                        const int o = result.orientation;
                        const bool sideways = o >= 5;
                        RgbaImage upright = RgbaImage::black(sideways ? h : w, sideways ? w : h);
                        // Goes over the upright picture and looks up the stored pixel for each
                        // place, so no place is left unfilled. With w = 4, h = 3 and orientation 6
                        // the upright picture is 3 × 4 and its top left comes from (0, 2), the
                        // stored bottom left: a quarter turn clockwise.
                        for (int y = 0; y < upright.height; ++y)
                            for (int x = 0; x < upright.width; ++x) {
                                int sx = x, sy = y;
                                switch (o) {
                                case 2: sx = w - 1 - x; break;
                                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                                case 4: sy = h - 1 - y; break;
                                case 5: sx = y, sy = x; break;
                                case 6: sx = y, sy = h - 1 - x; break;
                                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                                case 8: sx = w - 1 - y, sy = x; break;
                                default: break;
                                }
                                std::memcpy(upright.row(y) + x * 4, scaled.row(sy) + sx * 4, 4);
                            }
                        result.picture = std::move(upright);
                    }
                }
                still = std::move(result);
            }
        }
    }
    // These calls accept null, so one clean-up serves however far the decoding came.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return still;
}

Size evenRenderSize(Size shown) {
    // The movie's YUV 4:2:0 pictures need even sides, so each is rounded down: 853 × 480 gives 852
    // × 480. A side below 2 is treated as no usable size and gives 1920 × 1080.
    const auto even = [](double side) { return std::max(2.0, 2.0 * std::floor(side / 2.0)); };
    if (shown.width < 2 || shown.height < 2) return {1920, 1080};
    return {even(shown.width), even(shown.height)};
}

} // namespace

const char* PlaylistMovie::Failure::what() const noexcept {
    // The texts are literals, so the pointer stays valid after the failure is gone.
    switch (kind_) {
    case MovieFailure::noFootage: return "some entries have no usable footage";
    case MovieFailure::exportFailed: return "the export failed";
    case MovieFailure::nothingToExport: return "no entry has a length";
    case MovieFailure::nothingOnFootage: return "nothing of the movie would show footage or a picture";
    case MovieFailure::couldNotAssemble: return "the movie could not be assembled";
    case MovieFailure::diskFull: return "the disk is full";
    case MovieFailure::interrupted: return "the export was interrupted";
    case MovieFailure::cancelled: return "the export was cancelled";
    }
    return "";
}

PlaylistMovie::Entry PlaylistMovie::Entry::footage(std::string gameId, int64_t startMs, int64_t endMs, std::string title,
                                                   std::optional<std::string> caption, std::optional<VoiceOver> voiceOver) {
    return {std::move(gameId), startMs, endMs, std::move(title), std::move(caption), std::nullopt, std::move(voiceOver)};
}

PlaylistMovie::Entry PlaylistMovie::Entry::still(std::filesystem::path image, int64_t durationMs, std::string title,
                                                 std::optional<std::string> caption) {
    // A duration below 1 ms becomes 0, and assemble() drops entries without length. The empty game
    // id is not looked up, since the image marks the entry as a still.
    return {"", 0, durationMs >= 1 ? durationMs : 0, std::move(title), std::move(caption), std::move(image), std::nullopt};
}

PlaylistMovie::Entry PlaylistMovie::Entry::clip(const PlaylistClipWithMetadata& row, std::optional<std::string> caption,
                                                std::optional<VoiceOver> voiceOver) {
    const auto& o = row.override;
    // Each field is overridden on its own: a clip of 5000 to 9000 with a trimmed start of 4000 and
    // no trimmed end runs from 4000 to 9000.
    return footage(row.clip.gameId, o && o->trimStartMs ? *o->trimStartMs : row.clip.startTimeMs,
                   o && o->trimEndMs ? *o->trimEndMs : row.clip.endTimeMs,
                   o && o->customTitle ? *o->customTitle : row.clip.title, std::move(caption), std::move(voiceOver));
}

std::string PlaylistMovie::toString(Quality quality) {
    switch (quality) {
    case Quality::source: return "source";
    case Quality::hd1080: return "hd1080";
    case Quality::hd720: return "hd720";
    case Quality::sd540: return "sd540";
    }
    return "";
}

std::optional<PlaylistMovie::Quality> PlaylistMovie::qualityFromString(std::string_view raw) {
    // Compares through toString(), so the names are kept in one place. A new quality has to join
    // this list as well, or its name is not recognised.
    for (const auto quality : {Quality::source, Quality::hd1080, Quality::hd720, Quality::sd540})
        if (toString(quality) == raw) return quality;
    return std::nullopt;
}

double PlaylistMovie::videoMegabitsPerSecond(Quality quality) {
    // Figures for the size estimate. The export works at a constant quality set in exportMovie(),
    // so changing these does not change the movie.
    switch (quality) {
    case Quality::source: return 16;
    case Quality::hd1080: return 10;
    case Quality::hd720: return 5;
    case Quality::sd540: return 2.5;
    }
    return 0;
}

int64_t PlaylistMovie::estimatedDurationMs(const std::vector<Entry>& entries) {
    int64_t total = 0;
    // Holds can make an entry with a voice-over longer than its clip. No file is opened here, so
    // the finished movie may differ: assemble() cuts clips where their footage ends and drops the
    // holds of an unreadable voice note.
    for (const auto& entry : entries)
        total += entry.voiceOver ? presentationOf(entry, lengthOf(entry)).durationMs() : lengthOf(entry);
    return total;
}

bool PlaylistMovie::producesSound(const std::vector<Entry>& entries, const Options& options) {
    // Voice notes are laid in even when the clips' own sound is off, so one entry with a
    // voice-over is enough.
    return options.includesSound || std::ranges::any_of(entries, [](const Entry& e) { return e.voiceOver.has_value(); });
}

int64_t PlaylistMovie::estimatedByteCount(int64_t durationMs, Quality quality, bool withSound) {
    // Sound adds 0.128 megabits per second, and 0.125 turns bits into bytes. One minute of hd1080
    // with sound gives 10.128 × 1,000,000 × 60 × 0.125 = 75,960,000 bytes. A negative duration
    // counts as 0.
    const double rate = videoMegabitsPerSecond(quality) + (withSound ? 0.128 : 0);
    return static_cast<int64_t>(rate * 1'000'000.0 * (std::max<int64_t>(0, durationMs) / 1000.0) * 0.125);
}

std::optional<Size> PlaylistMovieAssembly::stillPixelSize(const std::filesystem::path& image) {
    // The pixel limit has no effect here, as no picture is asked for and nothing is scaled.
    const auto still = decodeStill(image, 8, false);
    if (!still) return std::nullopt;
    // These orientations lie on their side, so the sides are swapped: 4000 × 3000 stored with
    // orientation 6 is shown as 3000 × 4000.
    if (still->orientation > 4) return Size{double(still->height), double(still->width)};
    return Size{double(still->width), double(still->height)};
}

RgbaImage PlaylistMovieAssembly::stillImage(const std::filesystem::path& image, int maxPixels) {
    const auto still = decodeStill(image, maxPixels, true);
    return still ? still->picture : RgbaImage{};
}

namespace {

// A bar over every frame of each captioned entry, at the caption position; one bar per text.
void addCaptionBars(MovieComposition& composition, const std::vector<const PlaylistMovie::Entry*>& kept,
                    const PlaylistMovie::Options& options, Size render) {
    // Also remembers a text that gave no bar, as null, so it is not tried again for the next entry
    // that has it.
    std::map<std::string, std::shared_ptr<const CaptionBar>> made;
    // One slot for each kept entry, null where there is no bar, so a segment number is the index.
    // Shared because both hooks keep using it after this function has returned.
    auto bars = std::make_shared<std::vector<std::shared_ptr<const CaptionBar>>>(kept.size());
    bool any = false;
    for (size_t index = 0; index < kept.size(); ++index) {
        if (!kept[index]->caption) continue;
        const std::string& text = *kept[index]->caption;
        auto found = made.find(text);
        if (found == made.end()) {
            auto bar = CaptionBar::make(text, render.width, render.height, options.maximumCaptionLines);
            found = made.emplace(text, bar ? std::make_shared<const CaptionBar>(std::move(*bar)) : nullptr).first;
        }
        (*bars)[index] = found->second;
        any = any || found->second;
    }
    // Without any bar the hooks stay unset.
    if (!any) return;
    const bool atBottom = options.captionPosition == OverlayConfig::OverlayPosition::bottom;
    composition.hookWanted = [bars](int segment) {
        return segment >= 0 && static_cast<size_t>(segment) < bars->size() && (*bars)[segment] != nullptr;
    };
    // Indexes and dereferences without a check, so it may run just for segments that hookWanted
    // accepted.
    composition.frameHook = [bars, atBottom](ComposedFrame& frame) {
        const auto& bar = (*bars)[frame.segment];
        // At the bottom, a canvas of 1080 rows and a bar of 120 put the bar's first row at 960.
        bar->drawOver(frame.canvas, atBottom ? frame.canvas.height - bar->image.height : 0);
    };
}

} // namespace

PlaylistMovieAssembly PlaylistMovieAssembly::assemble(const std::vector<PlaylistMovie::Entry>& entries,
                                                      const std::map<std::string, std::vector<std::filesystem::path>>& footage,
                                                      const PlaylistMovie::Options& options,
                                                      const std::filesystem::path& workFolder) {
    (void)workFolder; // black and stills are drawn by the engine itself: no filler movie is needed
    // Pointers into `entries`, which must outlive the assembly work. Segment numbers count in this
    // list, not in `entries`: when the second of three entries is empty, the third is segment 1.
    std::vector<const PlaylistMovie::Entry*> kept;
    for (const auto& entry : entries)
        if (entry.startMs < entry.endMs) kept.push_back(&entry);
    if (kept.empty()) throw PlaylistMovie::Failure(MovieFailure::nothingToExport);

    PlaylistMovieAssembly assembly;
    std::map<std::string, MovieFootage> sources;
    std::vector<std::string> missingGames;
    for (const auto* entry : kept) {
        if (entry->stillImageURL) continue;
        const auto& game = entry->gameId;
        // Each game is probed once, however many clips use it, whether its footage was found or
        // not.
        if (sources.contains(game) || std::ranges::find(missingGames, game) != missingGames.end()) continue;
        const auto files = footage.find(game);
        MovieFootage source;
        if (files != footage.end())
            for (size_t i = 0; i < files->second.size(); ++i) {
                const auto info = probeMedia(files->second[i]);
                // Written as a negated comparison, so a duration that is not a number is refused
                // as well.
                if (!info || !info->hasVideo || !(info->durationSeconds > 0)) {
                    // The index counts in the caller's list of files, including the ones skipped
                    // before it.
                    assembly.unreadableParts[game].push_back(static_cast<int>(i));
                    continue;
                }
                // Rounded down, so a time within the part stays within the file: 10.0009 s gives
                // 10000. The part's offset is the total before it is added, so a skipped file
                // leaves no gap on the game's time line.
                const auto length = static_cast<int64_t>(std::floor(info->durationSeconds * 1000));
                source.parts.push_back({files->second[i], source.durationMs, length, *info});
                source.durationMs += length;
            }
        if (source.parts.empty()) {
            // A game with no readable file at all is reported by the failure below instead of part
            // by part.
            assembly.unreadableParts.erase(game);
            missingGames.push_back(game);
        } else {
            sources.emplace(game, std::move(source));
        }
    }
    // Thrown after all games are probed, so the failure names every kept entry that lacks footage,
    // not just the first.
    if (!missingGames.empty()) {
        std::vector<std::string> titles;
        for (const auto* entry : kept)
            if (!entry->stillImageURL && std::ranges::find(missingGames, entry->gameId) != missingGames.end())
                titles.push_back(entry->title);
        throw PlaylistMovie::Failure(MovieFailure::noFootage, std::move(titles));
    }

    auto& composition = assembly.composition;
    std::optional<Size> footageSize;
    bool anyStill = false;
    std::vector<std::pair<double, double>> voiceRanges;
    // The output time in seconds at which the next piece starts. Whatever adds a piece must move
    // it by that piece's length, as the voices and the final duration are measured from it.
    double cursor = 0;
    for (size_t index = 0; index < kept.size(); ++index) {
        const auto& entry = *kept[index];
        const int segment = static_cast<int>(index);
        const auto addBlack = [&](double seconds) {
            ComposerPiece black;
            black.seconds = seconds;
            black.segment = segment;
            composition.pieces.push_back(std::move(black));
            cursor += seconds;
        };
        if (entry.stillImageURL) {
            const double seconds = lengthOf(entry) / 1000.0;
            // An unreadable still keeps its time as black, so the entries and voices after it do
            // not move. It does not count as a picture for the nothingOnFootage check.
            if (stillPixelSize(*entry.stillImageURL)) {
                ComposerPiece still;
                still.kind = ComposerPiece::Kind::still;
                still.still = stillImage(*entry.stillImageURL, 1920); // read again at the render size below
                still.seconds = seconds;
                still.segment = segment;
                composition.pieces.push_back(std::move(still));
                cursor += seconds;
                anyStill = true;
            } else {
                assembly.unreadableStills.push_back(entry.title);
                addBlack(seconds);
            }
            continue;
        }
        // The game is sure to be found: one without footage has already ended the assembly.
        const MovieFootage& source = sources.at(entry.gameId);
        const int64_t s = entry.startMs, e = entry.endMs, d = source.durationMs;
        // With 60000 ms of footage, a clip of 58000 to 65000 is cut at 60000 and lasts 2000. One
        // of 61000 to 65000 starts past the end and keeps its 4000 as black. Footage that rounds
        // down to 0 ms cuts nothing.
        const bool past = d >= 1 && s >= d;
        const int64_t rangeEnd = d < 1 ? e : std::min(e, d);
        const int64_t clipMs = past ? e - s : rangeEnd - s;
        std::optional<ClipPresentation> presentation;
        std::optional<double> voiceLength;
        // The presentation is made after the voice note proves to have sound. An unreadable note
        // therefore takes its holds with it, and the clip plays straight through.
        if (entry.voiceOver) {
            const auto voice = probeMedia(entry.voiceOver->url);
            if (!voice || !voice->hasAudio) {
                assembly.unreadableVoiceNotes.push_back(entry.title);
            } else {
                presentation = presentationOf(entry, clipMs);
                voiceLength = voice->durationSeconds;
            }
        }
        // Kept because the cursor moves on with the pieces, while the voice is placed from the
        // entry's start.
        const double entryStart = cursor;
        if (past) {
            // With a voice note the black lasts as long as the clip and its holds would, so the
            // voice keeps its place.
            addBlack((presentation ? presentation->durationMs() : e - s) / 1000.0);
            assembly.clipsPastFootage.push_back(entry.title);
        } else {
            // Without a presentation the whole clip is a single Play, so both cases go through the
            // same loop.
            const std::vector<ClipPresentation::Segment> parts =
                presentation ? presentation->segments
                             : std::vector<ClipPresentation::Segment>{ClipPresentation::Play{0, clipMs}};
            for (const auto& part : parts) {
                ComposerPiece piece;
                piece.segment = segment;
                int64_t at = 0;
                if (const auto* play = std::get_if<ClipPresentation::Play>(&part)) {
                    piece.kind = ComposerPiece::Kind::play;
                    at = s + play->fromMs;
                    piece.seconds = (play->toMs - play->fromMs) / 1000.0;
                    piece.sound = options.includesSound;
                } else {
                    const auto& hold = std::get<ClipPresentation::Hold>(part);
                    piece.kind = ComposerPiece::Kind::hold;
                    at = s + hold.atMs;
                    piece.seconds = hold.durMs / 1000.0;
                }
                // Segment times count from the clip's start, so `at` had that start added to
                // become a time on the game's line; here it becomes a file and a time within it.
                const auto [file, local] = source.at(at);
                piece.source = file->file;
                piece.sourceSeconds = local / 1000.0;
                // For a clip of 10000 to 15000 in the first file, a hold at 5000 moves from 15.000
                // to 14.999 s, so it does not show the picture that follows the clip. At the
                // file's start it stops at 0.
                if (piece.kind == ComposerPiece::Kind::hold && std::get<ClipPresentation::Hold>(part).atMs >= clipMs)
                    piece.sourceSeconds = std::max(0.0, piece.sourceSeconds - kHoldSliceSeconds);
                // A file without an audio track turns the sound off for this piece alone.
                piece.sound = piece.sound && file->info.hasAudio;
                // The first footage laid into the movie sets the size for source quality; later
                // files do not change it.
                if (!footageSize)
                    footageSize = Size{double(file->info.displayWidth()), double(file->info.displayHeight())};
                if (piece.seconds > 0) composition.pieces.push_back(std::move(piece));
                // Read again from the segment because `piece` may have been moved away. A piece
                // without length is left out and adds 0, so the cursor still equals the sum of the
                // pieces.
                cursor += std::max(0.0, std::get_if<ClipPresentation::Play>(&part)
                                            ? (std::get<ClipPresentation::Play>(part).toMs -
                                               std::get<ClipPresentation::Play>(part).fromMs) / 1000.0
                                            : std::get<ClipPresentation::Hold>(part).durMs / 1000.0);
            }
        }
        if (presentation && voiceLength) {
            const double skip = presentation->voiceSkipMs / 1000.0;
            // The shorter of the stated and the probed length counts, less what is skipped: 8000
            // ms stated, 7.5 s in the file and 0.5 s skipped leave 7 s. A voice that is skipped
            // completely is not added.
            const double length = std::min(entry.voiceOver->durationMs / 1000.0, *voiceLength) - skip;
            const double start = entryStart + presentation->voiceDelayMs / 1000.0;
            if (length > 0) {
                composition.voices.push_back({entry.voiceOver->url, skip, start, length});
                voiceRanges.emplace_back(start, start + length);
            }
        }
    }
    // Black alone does not make a movie: this is reached when each clip starts past its footage
    // and each still is unreadable.
    if (!footageSize && !anyStill) throw PlaylistMovie::Failure(MovieFailure::nothingOnFootage);

    Size render{1920, 1080};
    // The named qualities have fixed 16:9 sizes whatever the footage's shape. Source follows the
    // footage, and a movie of stills alone falls back to 1920 × 1080.
    switch (options.quality) {
    case PlaylistMovie::Quality::hd1080: break;
    case PlaylistMovie::Quality::hd720: render = {1280, 720}; break;
    case PlaylistMovie::Quality::sd540: render = {960, 540}; break;
    case PlaylistMovie::Quality::source: render = footageSize ? evenRenderSize(*footageSize) : Size{1920, 1080}; break;
    }
    composition.width = static_cast<int>(render.width);
    composition.height = static_cast<int>(render.height);
    const int maxPixels = static_cast<int>(std::max(render.width, render.height));
    // Stills are read a second time because the render size may depend on footage that comes after
    // them. The piece's segment leads back to its entry, as pieces and entries do not match one to
    // one.
    for (size_t i = 0; i < composition.pieces.size(); ++i)
        if (composition.pieces[i].kind == ComposerPiece::Kind::still)
            composition.pieces[i].still = stillImage(*kept[composition.pieces[i].segment]->stillImageURL, maxPixels);
    addCaptionBars(composition, kept, options, render);
    composition.quickTime = false;
    // Made from what will really be heard: silent footage without a voice note gives no sound
    // track even if sound was asked for, so producesSound() can say yes where this says no.
    composition.withSound = !composition.voices.empty() ||
                            std::ranges::any_of(composition.pieces, [](const ComposerPiece& p) { return p.sound; });
    // The dips turn the clips' own sound down under the voices, so they are left out when that
    // sound is off. The ranges are given away here and must not be used after.
    if (options.includesSound) composition.clipVolume = volumeDips(std::move(voiceRanges), PlaylistMovie::voiceOverClipVolume);
    assembly.durationMs = std::llround(cursor * 1000);
    return assembly;
}

PlaylistMovie::Outcome PlaylistMovie::exportMovie(const std::vector<Entry>& entries,
                                                  const std::map<std::string, std::vector<std::filesystem::path>>& footage,
                                                  const Options& options, const std::filesystem::path& destination,
                                                  const std::function<void(double)>& progress,
                                                  const std::atomic<bool>* cancelled) {
    std::error_code ignored;
    // A movie already there stays until the new one is whole: it is written beside and renamed.
    const auto work = std::filesystem::temp_directory_path() / ("playlist-movie-" + newUuidString());
    std::filesystem::create_directories(work, ignored);
    // Removes the folder on every way out, exceptions included. The error code form is used
    // because an exception leaving a destructor would end the program.
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{work};
    PlaylistMovieAssembly assembly;
    try {
        assembly = PlaylistMovieAssembly::assemble(entries, footage, options, work);
    } catch (const Failure&) {
        // Cancelling wins over a failure found at the same time, so the caller is not told of
        // missing footage for a movie it gave up.
        if (cancelled && cancelled->load()) throw Failure(MovieFailure::cancelled);
        throw;
    }
    // assemble() does not read the flag, so a cancellation during the probing takes effect here,
    // before the composer is made.
    if (cancelled && cancelled->load()) throw Failure(MovieFailure::cancelled);
    // The number is the constant quality: a higher one keeps less detail and makes a smaller file,
    // so the smaller sizes are compressed harder.
    switch (options.quality) {
    case Quality::source: assembly.composition.encoding = {"fast", 18}; break;
    case Quality::hd1080: assembly.composition.encoding = {"fast", 20}; break;
    case Quality::hd720: assembly.composition.encoding = {"fast", 21}; break;
    case Quality::sd540: assembly.composition.encoding = {"fast", 23}; break;
    }
    // Just the composition is given away; the duration and the lists stay in `assembly` for the
    // outcome at the end.
    MovieComposer composer(std::move(assembly.composition), destination);
    std::atomic<bool> finished = false;
    // The session is not given the caller's flag, so this thread looks at it every 20 ms and
    // passes a cancellation on. It ends after doing so or once the export is over, and is joined
    // before the composer goes.
    std::thread watcher([&] {
        while (!finished && !(cancelled && cancelled->load())) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!finished) composer.cancelExport();
    });
    const auto status = runMovieExportSession(composer, progress);
    // Set before the join, which would otherwise wait for a cancellation that may not come.
    finished = true;
    watcher.join();
    if (status != MovieExportSession::Status::completed) {
        if (status == MovieExportSession::Status::cancelled) throw Failure(MovieFailure::cancelled);
        // A failure without a reason from the composer still gets a code through this fallback.
        // The code is passed on for the plain failed kind; the other kinds say enough by
        // themselves.
        const auto failure = composer.failure().value_or(MovieWriteFailure::failed(-11800));
        switch (failure.kind()) {
        case MovieWriteFailure::Kind::diskFull: throw Failure(MovieFailure::diskFull);
        case MovieWriteFailure::Kind::interrupted: throw Failure(MovieFailure::interrupted);
        case MovieWriteFailure::Kind::cancelled: throw Failure(MovieFailure::cancelled);
        case MovieWriteFailure::Kind::failed: throw Failure(MovieFailure::exportFailed, {}, failure.code());
        }
    }
    return {assembly.durationMs, assembly.clipsPastFootage, assembly.unreadableStills, assembly.unreadableParts,
            assembly.unreadableVoiceNotes};
}

} // namespace vantorel
