/*
 * Steps an index through a list of clips and words the move for the log and the toast. clipStep
 * returns the new index together with an event that records whether the move wrapped; the log line
 * and the toast take such a pair plus the list's count. Indexes are zero-based going in and
 * one-based in the texts and toasts.
 */
#include "records/ClipNavigation.h"

#include <algorithm>

namespace vantorel {

std::string ClipNavigationEvent::text() const {
    const std::string flag = wrapped ? "(wrapped: true)" : "(wrapped: false)";
    switch (kind) {
    case Kind::next: return "next" + flag;
    case Kind::previous: return "previous" + flag;
    case Kind::initial: return "initial";
    case Kind::jump: return "jump";
    }
    return "initial";
}

ClipStep clipStep(int current, int count, bool backward) {
    if (backward) {
        const int target = current - 1;
        // The max covers an empty list, which would otherwise give index -1; a single clip wraps
        // onto itself in both directions.
        if (target < 0) return {std::max(count - 1, 0), ClipNavigationEvent::previous(true)};
        return {target, ClipNavigationEvent::previous(false)};
    }
    const int target = current + 1;
    if (target >= count) return {0, ClipNavigationEvent::next(true)};
    return {target, ClipNavigationEvent::next(false)};
}

int clampedClipIndex(int requested, int count) {
    if (count <= 0) return 0;
    return std::clamp(requested, 0, count - 1);
}

std::string clipNavigationLogLine(const ClipNavigationEvent& event, int index, int count) {
    return "ClipNav: " + event.text() + " \u2192 clip " + std::to_string(index + 1) + "/" + std::to_string(count);
}

// A wrapped move takes its position from the direction, not from index: among 10 clips, a wrapped
// next shows 1 and a wrapped previous 10.
std::optional<ClipPositionToast> clipPositionToast(const ClipNavigationEvent& event, int index, int count) {
    const int64_t n = count;
    switch (event.kind) {
    case ClipNavigationEvent::Kind::next:
        if (event.wrapped) return ClipPositionToast{1, n, "arrow.counterclockwise"};
        return ClipPositionToast{index + 1, n, "chevron.right"};
    case ClipNavigationEvent::Kind::previous:
        if (event.wrapped) return ClipPositionToast{n, n, "arrow.clockwise"};
        return ClipPositionToast{index + 1, n, "chevron.left"};
    case ClipNavigationEvent::Kind::initial:
    case ClipNavigationEvent::Kind::jump: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vantorel
