/*
 * Converts capture times to positions on one time line across successive parts. beginPart must
 * come first, as the placing methods return nothing without an open part. It starts the part at
 * `pictureEnd`, which placing pictures does not move. For sound, placeSound only computes a
 * placement; commitSound must follow with the same frames and rate, or the next buffer is measured
 * against a stale cursor.
 */
#include "records/LiveTimeline.h"

#include "records/TimeMath.h"

#include <cmath>

namespace vantorel {

void LiveTimeline::reset(double newPictureEnd, double newSoundEnd) { *this = LiveTimeline(newPictureEnd, newSoundEnd); }

double LiveTimeline::beginPart(double captureTime) {
    part = Part{captureTime, pictureEnd, std::nullopt};
    // Makes the new part's first sound align against `soundEnd` instead of the previous part's
    // cursor.
    soundCursor.reset();
    return pictureEnd;
}

std::optional<double> LiveTimeline::pictureTime(double captureTime) const {
    if (!part || captureTime < part->origin) return std::nullopt;
    return part->start + (captureTime - part->origin);
}

std::optional<double> LiveTimeline::placePicture(double captureTime) {
    if (!part || captureTime < part->origin) return std::nullopt;
    // The first picture sits exactly at the part's start, however late it arrives. With origin 100
    // and start 8, a first picture at 100.3 goes to 8 and the next at 100.5 to 8.5.
    double position = part->start;
    if (part->lastPicture) {
        position = part->start + (captureTime - part->origin);
        // Written negated so that NaN is refused along with equal and earlier positions.
        if (!(position > *part->lastPicture)) return std::nullopt;
    }
    part->lastPicture = position;
    return position;
}

std::optional<LiveTimeline::SoundPlacement> LiveTimeline::placeSound(int64_t frames, double captureTime,
                                                                     double rate) const {
    if (!part || frames <= 0 || !(rate > 0)) return std::nullopt;
    const double position = captureTime - part->origin + part->start;
    const double reference = soundCursor.value_or(soundEnd);
    const double gap = position - reference;
    // Small jitter is ignored once sound is running, but the first buffer of a part is aligned
    // without tolerance.
    if (soundCursor && std::abs(gap) < soundTolerance) return SoundPlacement{0, 0, reference};
    if (gap >= 0) return SoundPlacement{0, roundedToInt64(rate * gap), reference};
    // At 48000 frames a second, sound 0.02 s early loses 960 frames; 0.02 s late gets 960 frames
    // of silence.
    const int64_t drop = roundedToInt64(rate * -gap);
    if (drop >= frames) return std::nullopt;
    return SoundPlacement{drop, 0, reference};
}

void LiveTimeline::commitSound(const SoundPlacement& placement, int64_t frames, double rate) {
    if (!(rate > 0)) return; // never placed: placeSound refuses such a rate
    // Counts the frames actually laid down, not capture time, so drifts below the tolerance add up
    // in the next gap until they are corrected.
    soundCursor = placement.start + static_cast<double>(placement.silenceFrames + frames - placement.dropFrames) / rate;
}

} // namespace vantorel
