#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// How the clip player got to its current clip.
struct ClipNavigationEvent {
    enum class Kind { next, previous, initial, jump };
    Kind kind = Kind::initial;
    bool wrapped = false; // next and previous only: the move went round the end of the list

    static ClipNavigationEvent next(bool wrapped) { return {Kind::next, wrapped}; }
    static ClipNavigationEvent previous(bool wrapped) { return {Kind::previous, wrapped}; }
    static ClipNavigationEvent initial() { return {Kind::initial, false}; }
    static ClipNavigationEvent jump() { return {Kind::jump, false}; }
    bool operator==(const ClipNavigationEvent&) const = default;

    // "next(wrapped: false)", "jump", as the navigation log writes it.
    std::string text() const;
};

// A move through the list: where it lands and how.
struct ClipStep {
    int index = 0;
    ClipNavigationEvent event;
    bool operator==(const ClipStep&) const = default;
};

// The clip before or after `current` in a list of `count` clips, going round at either end.
ClipStep clipStep(int current, int count, bool backward);

// The index a list opens at: `requested` clamped into the list; 0 for an empty list.
int clampedClipIndex(int requested, int count);

// "ClipNav: next(wrapped: false) → clip 3/10".
std::string clipNavigationLogLine(const ClipNavigationEvent& event, int index, int count);

// The position toast after a move: its two numbers and symbol; none for initial and jump.
struct ClipPositionToast {
    int64_t position = 0;
    int64_t count = 0;
    std::string symbol;
    bool operator==(const ClipPositionToast&) const = default;
};
std::optional<ClipPositionToast> clipPositionToast(const ClipNavigationEvent& event, int index, int count);

} // namespace vantorel
