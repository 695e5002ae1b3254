#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/MomentSpan.h"

namespace vantorel {

struct AnalysisImportError;

// Where on the video the first imported moment happens, when the file's clock cannot be placed
// unaided. Shifts are subtracted from the file's times.
struct SyncPointQuestion {
    int64_t anchorStartMs = 0;
    int64_t earliestShiftMs = 0;
    int64_t latestShiftMs = 0;
    bool operator==(const SyncPointQuestion&) const = default;

    int64_t latestVideoTimeMs() const;
    static std::string title(std::string_view locale);
    static std::string example(std::string_view locale);
    std::string prompt(std::string_view locale) const;

    // "95", "1:35", "01:35.5", "0:01:35"; none when the text is not a time.
    static std::optional<int64_t> videoTimeMs(std::string_view answer);
    std::optional<int64_t> shift(int64_t videoTimeMs) const;
    bool accepts(int64_t shiftMs) const;
};

struct SyncPointAnswerProblem {
    enum class Kind { notATime, pastTheEnd };
    Kind kind = Kind::notATime;
    std::string answer;            // notATime: as typed
    int64_t latestVideoTimeMs = 0; // pastTheEnd
    bool operator==(const SyncPointAnswerProblem&) const = default;

    std::string message(std::string_view locale) const;
};

std::expected<int64_t, SyncPointAnswerProblem> shiftForAnswer(const SyncPointQuestion& question,
                                                              std::string_view answer);

// Whether imported moments fit the game's footage, and how far to move them when they do not.
struct MomentPlacement {
    struct Shift {
        int64_t byMs = 0;
    };
    struct BeyondFootage {
        int64_t momentsSpanMs = 0;
        int64_t footageMs = 0;
    };
    struct Fits {};
    std::variant<Shift, SyncPointQuestion, BeyondFootage, Fits> decision;

    static constexpr int64_t kKnownWithinMs = 2000;

    static MomentPlacement place(const std::vector<MomentSpan>& spans, int64_t footageMs);
    // The shift to apply (none when nothing moves), or needsSyncPoint / momentsBeyondFootage.
    static std::expected<std::optional<int64_t>, AnalysisImportError>
    importShift(const std::vector<MomentSpan>& spans, int64_t footageMs, std::optional<int64_t> answer);
    static std::vector<MomentSpan> shifted(std::vector<MomentSpan> spans, int64_t byMs);
    // The sentence reporting a shift; none for none or 0.
    static std::optional<std::string> note(std::optional<int64_t> shiftMs, std::string_view locale);
};

// a − b held inside int64.
int64_t subtractSaturating(int64_t a, int64_t b);

} // namespace vantorel
