#include "state/AnnotationHoldRuntime.h"

#include <algorithm>

namespace vantorel {

double AnnotationHoldRuntime::ActiveHold::elapsed(double at) const {
    const double counted = static_cast<double>(elapsedMs);
    const double total = static_cast<double>(totalMs);
    if (!countedAt || isFrozen) return counted;
    const double sinceMs = (at - *countedAt) * 1000.0;
    if (sinceMs < 0) return std::min(counted, total);
    return std::min(counted + std::min(sinceMs, kLongestCountMs), total);
}

double AnnotationHoldRuntime::progress(double at) const {
    if (!hold->has_value()) return 0;
    const ActiveHold& h = *hold.get();
    if (h.totalMs < 1) return 1;
    return std::clamp(h.elapsed(at) / static_cast<double>(h.totalMs), 0.0, 1.0);
}

void AnnotationHoldRuntime::dismissHold() {
    if (!hold->has_value()) return;
    const ActiveHold ended = *hold.get();
    alreadyStopped.modify([&](auto& stopped) { stopped.insert(ended.ids.begin(), ended.ids.end()); });
    hold = std::nullopt;
    previousClockMs = ended.frameMs;
}

void AnnotationHoldRuntime::reset() {
    if (hold->has_value()) hold = std::nullopt;
    if (!alreadyStopped->empty()) alreadyStopped = {};
    previousClockMs.reset();
}

bool AnnotationHoldRuntime::isFrozen(const std::string& annotationId, int64_t) const {
    return hold->has_value() && hold.get()->ids.contains(annotationId);
}

const PlayerCutout* AnnotationHoldRuntime::heldCutout(const PlayerMoveAnnotation&) const {
    return nullptr; // no cut-outs are made until the player cutter exists
}

} // namespace vantorel
