/*
 * Cuts export segments into playing and held pieces on one output clock, then paints drawings and
 * a caption bar over the composed frames. timelineOf decides how a segment is cut; compose walks
 * the segments with a running cursor and notes in Placed where each one landed. Overlays takes
 * that list, finds a frame's segment in it by index, and turns output time back into segment time
 * to ask the timeline what is playing or held. Two clocks meet here: the source file's, and the
 * drawings', which is the file's plus clockOffsetMs. Overlays also keeps the last reusable
 * drawings layer, so painting changes its state.
 */
#include "engines/export/PlaylistBurnIn.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTextOption>

#include "engines/annotation/DrawingFrame.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/cutout/VisionPlayerCutter.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RunTimedAnnotation.h"
#include "engines/export/PlaylistSlideMovie.h"
#include "movie/FrameGrabber.h"
#include "movie/MediaProbe.h"

namespace vantorel {

namespace {

double secondsOfMs(int64_t ms) { return static_cast<double>(ms) / 1000.0; }

// Rounds to whole milliseconds. A time that is not finite becomes 0, and the clamp to ±9e18 keeps
// the rounded value inside int64_t, whose limit is about 9.22e18.
int64_t msOf(MediaTime time) {
    const double seconds = time.seconds();
    if (!std::isfinite(seconds)) return 0;
    return static_cast<int64_t>(std::llround(std::clamp(seconds * 1000.0, -9e18, 9e18)));
}

// Counts newlines only: an empty text is one line, a text with one newline two.
int lineCount(const std::string& text) { return 1 + static_cast<int>(std::ranges::count(text, '\n')); }

// The floor of 14 takes over below a height of 560, where 0.025 × 560 = 14; at 1080 the size is
// 27.
double captionFontSize(double height) { return std::max(0.025 * height, 14.0); }

} // namespace

// The 24 is the inset of 12 above and below the text that captionBarImage leaves. Two lines at a
// height of 1080 give 1.3 × 27 × 2 + 24 = 94.2.
double captionBarHeight(const std::string& text, double height) {
    return 1.3 * captionFontSize(height) * lineCount(text) + 24;
}

// `height` is the picture's height, which sets the font, not the height of the image returned.
// That is the band plus `offset`, rounded up so a fractional band still fits: 94.2 with no offset
// gives 95 rows. A width that rounds to 0 or less, or a height of 0 or less, gives a null image,
// which Overlays reads as no bar.
QImage captionBarImage(const std::string& text, double width, double height, double offset) {
    const int w = static_cast<int>(std::lround(width));
    if (w <= 0 || height <= 0) return {};
    const double barHeight = captionBarHeight(text, height);
    QImage image(w, static_cast<int>(std::ceil(barHeight + offset)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, offset, w, barHeight), QColor(0, 0, 0, static_cast<int>(std::lround(0.7 * 255))));
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(captionFontSize(height)))));
    painter.setFont(font);
    painter.setPen(Qt::white);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    painter.drawText(QRectF(12, offset + 12, w - 24, barHeight - 24), QString::fromStdString(text), option);
    return image;
}

// The result is on the drawings' clock. A voice note decides the cut when there is one; the
// drawings' own stops are used only without it. With a source start of 10 s and an offset of 2000
// the range begins at 12000, and compose takes the offset off again to find the frame in the file.
std::optional<AnnotationExportTimeline> PlaylistBurnIn::timelineOf(const PlaylistVideoExporter::Segment& segment) {
    const int64_t startMs = msOf(segment.sourceRange.start);
    const int64_t endMs = msOf(segment.sourceRange.end());
    const int64_t offset = segment.drawings ? segment.drawings->clockOffsetMs : 0;
    if (segment.voiceOver) {
        const auto& presentation = segment.voiceOver->presentation;
        const int64_t base = startMs + offset;
        std::vector<AnnotationExportTimeline::Piece> timeline;
        for (const auto& part : presentation.segments) {
            if (const auto* play = std::get_if<ClipPresentation::Play>(&part))
                timeline.push_back(AnnotationExportTimeline::Play{base + play->fromMs, base + play->toMs});
            else {
                const auto& hold = std::get<ClipPresentation::Hold>(part);
                // A hold at or past the clip's end is pulled back to its last millisecond, so it
                // freezes a frame inside the clip: with clipMs 5000 a hold at 5000 becomes 4999. A
                // clip of no length holds at 0.
                timeline.push_back(AnnotationExportTimeline::Hold{
                    base + std::min(hold.atMs, std::max<int64_t>(presentation.clipMs - 1, 0)), hold.durMs, {}});
            }
        }
        return AnnotationExportTimeline(std::move(timeline));
    }
    if (segment.drawings)
        return AnnotationExportTimeline(segment.drawings->drawings, startMs + offset, endMs + offset,
                                        segment.drawings->animateKeyframes);
    return std::nullopt;
}

// Uses the same timeline that compose lays out, so holds count towards the length. A segment
// without one lasts as long as its source range, with a negative length taken as 0.
int64_t PlaylistBurnIn::outputLengthMs(const PlaylistVideoExporter::Segment& segment) {
    if (const auto timeline = timelineOf(segment)) return timeline->totalMs();
    return std::max<int64_t>(msOf(segment.sourceRange.duration), 0);
}

// `cursor` is the output time reached so far. It grows by each piece's length before that piece is
// split over the segment's parts, so a segment's duration does not depend on how many files it
// spans. A piece with no length neither moves the cursor nor reaches the composition.
PlaylistBurnIn::Composed PlaylistBurnIn::compose(const std::vector<PlaylistVideoExporter::Segment>& segments,
                                                 ClipSoundUnderVoice soundUnderVoice) {
    Composed composed;
    auto& pieces = composed.composition.pieces;
    std::vector<std::pair<double, double>> voiceRanges;
    double cursor = 0;
    for (size_t index = 0; index < segments.size(); ++index) {
        const auto& segment = segments[index];
        Placed placed{segment, cursor, 0, std::nullopt};
        const int64_t offset = segment.drawings ? segment.drawings->clockOffsetMs : 0;
        placed.timeline = timelineOf(segment);
        if (placed.timeline) {
            for (const auto& piece : placed.timeline->pieces) {
                ComposerPiece out;
                out.source = segment.asset;
                out.segment = static_cast<int>(index);
                if (const auto* play = std::get_if<AnnotationExportTimeline::Play>(&piece)) {
                    out.kind = ComposerPiece::Kind::play;
                    // Back from the drawings' clock to the file's: 12000 with an offset of 2000 is
                    // read at 10 s.
                    out.sourceSeconds = secondsOfMs(play->fromMs - offset);
                    out.seconds = secondsOfMs(std::max<int64_t>(play->toMs - play->fromMs, 0));
                    out.sound = segment.carriesSound;
                } else {
                    const auto& hold = std::get<AnnotationExportTimeline::Hold>(piece);
                    out.kind = ComposerPiece::Kind::hold;
                    out.sourceSeconds = secondsOfMs(hold.frameMs - offset);
                    out.seconds = secondsOfMs(hold.durationMs);
                }
                cursor += std::max(0.0, out.seconds);
                if (out.seconds > 0) std::ranges::move(piecesOverParts(out, segment.parts), std::back_inserter(pieces));
            }
        } else {
            // Without a timeline the whole range is one playing piece, taken in seconds directly,
            // with no rounding to milliseconds.
            ComposerPiece out;
            out.kind = ComposerPiece::Kind::play;
            out.source = segment.asset;
            out.sourceSeconds = segment.sourceRange.start.seconds();
            out.seconds = segment.sourceRange.duration.seconds();
            out.sound = segment.carriesSound;
            out.segment = static_cast<int>(index);
            cursor += std::max(0.0, out.seconds);
            if (out.seconds > 0) std::ranges::move(piecesOverParts(out, segment.parts), std::back_inserter(pieces));
        }
        // Taken from the cursor after the last piece, so it includes the holds and leaves out
        // pieces of no length.
        placed.duration = cursor - placed.outputStart;
        if (segment.voiceOver) {
            const auto info = probeMedia(segment.voiceOver->file);
            if (info && info->hasAudio) {
                const double skip = secondsOfMs(segment.voiceOver->presentation.voiceSkipMs);
                const double delay = secondsOfMs(segment.voiceOver->presentation.voiceDelayMs);
                // The voice ends with whichever runs out first, its file after the skip or the
                // segment after the delay. An 8 s file with a skip of 0.5 and a delay of 1 over a
                // 6 s segment gives min(7.5, 5) = 5 s, so it does not run on into the next
                // segment.
                const double length = std::min(info->durationSeconds - skip, placed.duration - delay);
                if (length > 0) {
                    composed.composition.voices.push_back({segment.voiceOver->file, skip, placed.outputStart + delay, length});
                    // The same span in output seconds, kept for the volume dips: the clip sound is
                    // lowered just while the voice is heard, not for the whole segment.
                    voiceRanges.emplace_back(placed.outputStart + delay, placed.outputStart + delay + length);
                }
            }
        }
        // Each segment gets an entry, even one that gave no pieces. Skipping one would shift the
        // list against the segment numbers written into the pieces, and Overlays would paint
        // another segment's drawings.
        composed.placed.push_back(std::move(placed));
    }
    composed.composition.clipVolume = volumeDips(std::move(voiceRanges), clipSoundFactor(soundUnderVoice));
    return composed;
}

namespace {

// A move's cut-out frame holds its start: the frame from `frameMs` − 1 for one frame's length.
bool onCutoutFrame(const PlayerCutoutSource& source, double ms) {
    // With frameMs 1000 and a frame duration of 40, times from 999 up to but not including 1039
    // count as on the frame.
    const double from = ms - static_cast<double>(source.frameMs - 1);
    return from >= 0 && from < source.frameDurationMs.value_or(PlayerCutoutSource::kDefaultFrameDurationMs);
}

// The upright frame on screen at `seconds` of the segment's own time, across its parts.
QImage segmentFrame(const PlaylistVideoExporter::Segment& segment, double seconds) {
    // A segment without parts is read from its asset. Otherwise each part's length is taken off
    // until the time falls inside one: 12 s over parts of 10 s and 20 s is 2 s into the second.
    // The last part takes whatever is left, even a time past its end.
    std::filesystem::path file = segment.asset;
    for (size_t i = 0; i < segment.parts.size(); ++i) {
        file = segment.parts[i].file;
        if (seconds < segment.parts[i].durationSeconds || i + 1 == segment.parts.size()) break;
        seconds -= segment.parts[i].durationSeconds;
    }
    auto grabber = FrameGrabber::open(file);
    if (!grabber) return {};
    auto frame = (*grabber)->frameAt(std::max(seconds, 0.0));
    if (!frame) return {};
    return wrappedImage(*frame).copy(); // its own pixels: the grabbed picture goes with the grabber
}

// The players the segment's moves carry, cut from the frames they start on.
std::map<std::string, PlayerCutout> playerCutouts(const PlaylistVideoExporter::Segment& segment,
                                                  std::shared_ptr<const PlayerCutting>& cutter) {
    // `cutter` is passed by reference so that one made here for the first move is kept for later
    // moves and segments. A move is left out when it does not start on its cut-out frame, when
    // that frame cannot be read or when no cut-out comes back; it then has no picture and the
    // export goes on.
    std::map<std::string, PlayerCutout> cut;
    if (!segment.drawings) return cut;
    for (const auto& drawing : segment.drawings->drawings) {
        const auto* move = dynamic_cast<const PlayerMoveAnnotation*>(drawing.get());
        if (!move || !move->cutout || !onCutoutFrame(*move->cutout, static_cast<double>(move->startTimeMs))) continue;
        // frameMs is on the drawings' clock, while segmentFrame wants time in the segment's files,
        // so the offset comes off first.
        const QImage frame = segmentFrame(segment, secondsOfMs(move->cutout->frameMs - segment.drawings->clockOffsetMs));
        if (frame.isNull()) continue;
        if (!cutter) cutter = std::make_shared<VisionPlayerCutter>();
        if (auto picture = cutter->cutout(PlayerCutRequest::fromSource(*move->cutout), frame))
            cut.emplace(move->id(), std::move(*picture));
    }
    return cut;
}

// A move carries its player only while the export holds the frame the player was cut from.
class HeldFrameCutouts final : public DrawingCutoutSource {
public:
    // Keeps references to both arguments, so it must not outlive them; drawingsLayer builds one on
    // the stack for each painting.
    HeldFrameCutouts(const std::map<std::string, PlayerCutout>& pictures, const AnnotationExportTimeline::Moment& moment)
        : pictures_(pictures), moment_(moment) {}
    const PlayerCutout* cutout(const PlayerMoveAnnotation& move, int64_t) const override {
        // The move must belong to the running stop, and the held frame must be the one its player
        // was cut from. At any other frame the cut-out would not match the picture beneath, so
        // null is returned and no player is carried.
        if (!move.cutout || !moment_.stop || !moment_.heldFrameMs || !moment_.stop->ids.contains(move.id())) return nullptr;
        if (!onCutoutFrame(*move.cutout, static_cast<double>(*moment_.heldFrameMs))) return nullptr;
        const auto it = pictures_.find(move.id());
        return it == pictures_.end() ? nullptr : &it->second;
    }

private:
    const std::map<std::string, PlayerCutout>& pictures_;
    const AnnotationExportTimeline::Moment& moment_;
};

} // namespace

PlaylistBurnIn::Overlays::Overlays(std::vector<Placed> placed, const std::optional<OverlayConfig>& overlay,
                                   Size renderSize, Size frameSize, std::shared_ptr<const PlayerCutting> cutter) {
    // The bar is laid out at the render size and drawn at the size the movie is written at.
    const double scale = renderSize.height > 0 ? frameSize.height / renderSize.height : 1;
    // Items keep the order of `placed`, because paints, render and cutouts look them up by segment
    // number.
    for (auto& segment : placed) {
        Item item{std::move(segment), {}, 0, {}};
        item.cutouts = playerCutouts(item.placed.segment, cutter);
        if (overlay && !overlay->isEmpty() && item.placed.segment.overlayText && !item.placed.segment.overlayText->empty()) {
            const std::string& text = *item.placed.segment.overlayText;
            // With a render height of 1080 and a frame height of 540 the scale is 0.5, so a
            // one-line bar of 59.1 becomes 29.55 and, at the bottom, starts at 510.45. Laying it
            // out at the render size first keeps the font and line breaks the same whatever size
            // is written.
            const double barHeight = captionBarHeight(text, renderSize.height) * scale;
            const double y = overlay->position == OverlayConfig::OverlayPosition::bottom ? frameSize.height - barHeight : 0;
            QImage bar = captionBarImage(text, renderSize.width, renderSize.height);
            if (!bar.isNull() && scale != 1)
                bar = bar.scaled(static_cast<int>(std::lround(frameSize.width)), static_cast<int>(std::ceil(barHeight)),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            item.bar = std::move(bar);
            item.barY = y;
        }
        items_.push_back(std::move(item));
    }
}

// Copying the object alone would leave both copies pointing at the same drawings, so each one is
// cloned. Null entries stay null; the painting code skips them.
PlaylistBurnIn::Overlays PlaylistBurnIn::Overlays::withOwnDrawings() const {
    Overlays copy = *this;
    for (auto& item : copy.items_)
        if (auto& drawings = item.placed.segment.drawings)
            for (auto& drawing : drawings->drawings)
                if (drawing) drawing = drawing->clone();
    return copy;
}

// A timeline alone is not enough: a voice note cuts a segment into pieces without giving it
// anything to draw. A number outside the list answers false, and render leaves such a frame as it
// is.
bool PlaylistBurnIn::Overlays::paints(int segment) const {
    if (segment < 0 || static_cast<size_t>(segment) >= items_.size()) return false;
    const Item& item = items_[segment];
    return !item.bar.isNull() || (item.placed.segment.drawings && item.placed.timeline);
}

namespace {

bool inStop(const AnnotationExportTimeline::Moment& moment, const Annotation& drawing) {
    return moment.stop && moment.stop->ids.contains(drawing.id());
}

// The time at which a drawing is painted, on the drawings' clock. In a stop the clock stands
// still, so the time is made from the stop's progress instead: a drawing from 3000 to 5000 at
// progress 0.5 is painted as at 4000. Outside a stop it follows the clock, apart from the retired
// moves below.
double exportDrawTime(const Annotation& drawing, const AnnotationExportTimeline::Moment& moment) {
    const auto start = static_cast<double>(drawing.startTimeMs);
    const RunTimedAnnotation* move = drawing.runTimed();
    if (move && inStop(moment, drawing)) {
        // A move that starts on its cut-out frame waits out its holdMs before it runs. With a
        // start of 3000, a hold of 1000 and a run of 2000, an elapsed time of 1500 gives 3500, and
        // from 3000 on it stays at 5000.
        const double elapsed = moment.stop->elapsedMs - (move->startsOnCutoutFrame() ? std::max<int64_t>(drawing.holdMs, 0) : 0);
        return start + std::min<double>(move->effectiveRunMs(), std::max(elapsed, 0.0));
    }
    if (inStop(moment, drawing) && drawing.startTimeMs < drawing.endTimeMs)
        return start + moment.stop->progress * static_cast<double>(drawing.endTimeMs - drawing.startTimeMs);
    // Once its stop is over, such a move stays at the end of its run; following the clock would
    // send it back towards its start.
    if (move && move->startsOnCutoutFrame() && moment.retired.contains(drawing.id()))
        return start + static_cast<double>(move->effectiveRunMs());
    return static_cast<double>(moment.clockMs);
}

// None when the frame's drawings must be painted afresh: a hold runs, or one of them moves.
std::optional<std::string> drawingsCacheKey(const std::vector<const Annotation*>& visible,
                                            const AnnotationExportTimeline::Moment& moment, bool animateKeyframes) {
    // In a stop the drawings can change from frame to frame while the clock stands still, so no
    // key could tell those frames apart.
    if (moment.stop) return std::nullopt;
    std::vector<std::string> ids;
    for (const Annotation* drawing : visible) {
        if (animateKeyframes && !drawing->keyframes.empty()) return std::nullopt;
        // A magnifier shows the picture beneath it, which changes even when the drawing does not.
        if (drawing->kind() == AnnotationKind::magnifier) return std::nullopt;
        if (const auto* marked = drawing->floorMarked(); marked && marked->spin() != FloorMarkerSpin::off) return std::nullopt;
        if (const auto* measurable = drawing->measurable(); measurable && measurable->calibration()) return std::nullopt;
        // Both ends of the span count as moving, so the layer kept for reuse is painted strictly
        // outside the animation.
        if (const auto span = animationSpan(*drawing); span && moment.clockMs >= span->first && moment.clockMs <= span->second)
            return std::nullopt;
        ids.push_back(drawing->id());
    }
    // Sorted so that the key depends on which drawings are visible, not on their order in the
    // list. Visible b and a with c retired give "a,b|c". The retired ids belong in it because
    // exportDrawTime places a retired move differently.
    std::ranges::sort(ids);
    std::string key;
    for (const auto& id : ids) key += (key.empty() ? "" : ",") + id;
    key += "|";
    for (const auto& id : moment.retired) key += id; // a set: already sorted
    return key;
}

} // namespace

namespace {

// The smallest rectangle holding every pixel of a premultiplied layer that is not transparent
// (all its bytes zero): only that part needs blending over each frame.
QRect paintedRect(const QImage& layer) {
    // Starts as an inside-out rectangle that the first painted row replaces; `bottom` still at -1
    // afterwards means nothing was painted. Each pixel is compared as one 32-bit value, and the
    // scan from the right needs no bound because the row is known to hold a painted pixel. Both
    // corners are inclusive: columns 10 to 19 make a width of 10.
    int top = layer.height(), bottom = -1, left = layer.width(), right = -1;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(layer.constScanLine(y));
        int first = 0;
        while (first < layer.width() && row[first] == 0) ++first;
        if (first == layer.width()) continue;
        int last = layer.width() - 1;
        while (row[last] == 0) --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Gives nothing when there is nothing to show or the picture is under one pixel on a side.
// Otherwise it returns the kept layer if the key matches, or paints a new one. The layer has the
// size of the picture area, not of the canvas, so render has to shift it by pictureX and pictureY.
std::optional<PlaylistBurnIn::Overlays::Layer> PlaylistBurnIn::Overlays::drawingsLayer(const Item& item, const ComposedFrame& frame,
                                                              double localMs) {
    const auto& drawings = item.placed.segment.drawings;
    if (!drawings || !item.placed.timeline || frame.pictureWidth < 1 || frame.pictureHeight < 1) return std::nullopt;
    const auto moment = item.placed.timeline->moment(localMs);
    std::vector<const Annotation*> visible;
    for (const auto& drawing : drawings->drawings)
        if (drawing && drawing->isShown(moment.clockMs)) visible.push_back(drawing.get());
    if (visible.empty()) return std::nullopt;
    const auto key = drawingsCacheKey(visible, moment, drawings->animateKeyframes);
    std::string fullKey;
    if (key) {
        // The segment's output start keeps equal ids in two segments apart, as when one clip
        // appears twice in a playlist: "12.500000|a,b|c".
        fullKey = std::to_string(item.placed.outputStart) + "|" + *key;
        if (fullKey == lastKey_ && !lastLayer_.image.isNull()) return lastLayer_;
    }
    const QSize size(static_cast<int>(std::lround(frame.pictureWidth)), static_cast<int>(std::lround(frame.pictureHeight)));
    // A magnifier enlarges the exported picture itself, as it stands under the drawings.
    std::optional<FrameImageLensSource> lens;
    // Copied out of the canvas before render blends anything over it, so the lens has its own
    // pixels, free of drawings and caption.
    if (std::ranges::any_of(visible, [](const Annotation* d) { return d->kind() == AnnotationKind::magnifier; }))
        lens.emplace(wrappedImage(frame.canvas)
                         .copy(QRectF(frame.pictureX, frame.pictureY, frame.pictureWidth, frame.pictureHeight).toAlignedRect()));
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawings are laid out on a 1920 × 1080 plane whatever the picture's size; a layer of 960
        // × 540 scales them by 0.5 on both axes.
        painter.scale(size.width() / 1920.0, size.height() / 1080.0);
        DrawingFrame drawingFrame;
        drawingFrame.clockMs = moment.clockMs;
        // Made from the output time rather than the system clock, so anything drawn by date
        // follows the movie however fast the export runs.
        drawingFrame.date = Date::fromReferenceSeconds(frame.outputSeconds);
        drawingFrame.animateKeyframes = drawings->animateKeyframes;
        drawingFrame.drawTime = [&moment](const Annotation& drawing) { return exportDrawTime(drawing, moment); };
        const HeldFrameCutouts cutouts(item.cutouts, moment);
        for (const Annotation* drawing : visible)
            PlaylistDrawingBurnIn::draw(*drawing, painter, drawingFrame, &cutouts, lens ? &*lens : nullptr, QSizeF(size));
    }
    ++drawingsRenders_;
    Layer drawn{std::move(layer), {}};
    drawn.painted = paintedRect(drawn.image);
    // Layers without a key are not kept, so the last reusable one survives a hold and can serve
    // again if the same drawings stand after it.
    if (key) {
        lastKey_ = fullKey;
        lastLayer_ = drawn;
    }
    return drawn;
}

void PlaylistBurnIn::Overlays::render(ComposedFrame& frame) {
    if (frame.segment < 0 || static_cast<size_t>(frame.segment) >= items_.size()) return;
    const Item& item = items_[frame.segment];
    // Wraps the frame's own pixels, so the painter writes straight into the frame. A second QImage
    // sharing this one would make Qt detach on painting, and the overlay would land in a copy.
    QImage canvas = wrappedImage(frame.canvas);
    QPainter painter(&canvas);
    const double localMs = (frame.outputSeconds - item.placed.outputStart) * 1000.0;
    // The layer must be fetched before anything is painted, since a magnifier reads the canvas.
    // Only the painted part is blended, moved by its own corner within the layer. The bar comes
    // last and so covers drawings that reach under it.
    if (const auto layer = drawingsLayer(item, frame, localMs); layer && !layer->painted.isEmpty())
        painter.drawImage(QPointF(frame.pictureX, frame.pictureY) + layer->painted.topLeft(), layer->image, layer->painted);
    if (!item.bar.isNull()) painter.drawImage(QPointF(0, item.barY), item.bar);
}

} // namespace vantorel
