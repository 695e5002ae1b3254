/*
 * Times the holds of a recording and turns its sound levels into a meter value.
 */
#include "records/VoiceNotePauses.h"

#include "records/TimeMath.h"

#include <algorithm>

namespace vantorel {

void VoiceNotePauses::open(int64_t atMs, double since) {
    if (isOpen()) return;
    openAtMs = atMs;
    openSince = since;
}

void VoiceNotePauses::close(double now) {
    if (!isOpen()) return;
    const int64_t lengthMs = roundedMilliseconds(now - openSince);
    // A length that rounds to zero or is negative adds no hold, yet the open one still ends.
    if (lengthMs > 0) holds.push_back({*openAtMs, lengthMs});
    openAtMs.reset();
}

void VoiceNoteLevels::hear(float peakDb, float averageDb) {
    if (peakDb > soundThresholdDb) heardSound = true;
    // An average of -25 dB against the -50 floor gives 0.5.
    const double level = (static_cast<double>(averageDb) - floorDb) / -static_cast<double>(floorDb);
    now = std::clamp(level, 0.0, 1.0);
    // std::clamp lets NaN through, so it is replaced here.
    if (std::isnan(level)) now = 0;
}

} // namespace vantorel
