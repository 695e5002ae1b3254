/*
 * Decides whether the camera angles of one game differ too much in length, and words the warning.
 * mismatch drops unknown lengths, compares the extremes against allowedMs, and returns a value
 * that can produce its own text.
 */
#include "records/AngleLengths.h"

#include <algorithm>
#include <iterator>


#include "records/Localized.h"
#include "records/TimeFormat.h"

namespace vantorel {

int64_t AngleLengths::allowedMs(int64_t longestMs) {
    // A longest angle of 5,400,000 ms allows 540,000; one of 600,000 ms would allow 60,000 and is
    // raised to 120,000.
    return std::max(static_cast<int64_t>(static_cast<double>(longestMs) * kAllowedFraction), kMinimumAllowedMs);
}

std::optional<AngleLengthMismatch> AngleLengths::mismatch(const std::vector<int64_t>& lengthsMs) {
    std::vector<int64_t> known;
    // Zero and negative lengths count as unknown; left in, a zero would become the shortest.
    std::copy_if(lengthsMs.begin(), lengthsMs.end(), std::back_inserter(known), [](int64_t l) { return l > 0; });
    if (known.empty()) return std::nullopt;
    const auto [shortest, longest] = std::minmax_element(known.begin(), known.end());
    const int64_t allowed = allowedMs(*longest);
    // A difference equal to the allowance still passes.
    if (*longest - *shortest > allowed) return AngleLengthMismatch{*shortest, *longest, allowed};
    return std::nullopt;
}

std::string AngleLengthMismatch::lengthsDifferText(const std::string& locale) const {
    return Localized::formatted("footage.lengthsDiffer", locale, {TimeFormat::clock(shortestMs), TimeFormat::clock(longestMs)});
}

std::string AngleLengthMismatch::advice(const std::string& locale) const {
    return lengthsDifferText(locale) + "\n\n" + Localized::string("footage.lengthsDiffer.advice", locale);
}

} // namespace vantorel
