#include "records/AngleLengths.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "records/Localized.h"
#include "records/TimeFormat.h"

namespace vantorel {

namespace {

// Fills the "%1$@"/"%@"/"%lld" placeholders of a translated text in order.
std::string fillPlaceholders(std::string text, const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        for (const std::string& placeholder :
             {fmt::format("%{}$@", i + 1), fmt::format("%{}$lld", i + 1), std::string("%@"), std::string("%lld")}) {
            if (const auto at = text.find(placeholder); at != std::string::npos) {
                text.replace(at, placeholder.size(), arguments[i]);
                break;
            }
        }
    }
    return text;
}

} // namespace

int64_t AngleLengths::allowedMs(int64_t longestMs) {
    return std::max(static_cast<int64_t>(static_cast<double>(longestMs) * kAllowedFraction), kMinimumAllowedMs);
}

std::optional<AngleLengthMismatch> AngleLengths::mismatch(const std::vector<int64_t>& lengthsMs) {
    std::vector<int64_t> known;
    std::copy_if(lengthsMs.begin(), lengthsMs.end(), std::back_inserter(known), [](int64_t l) { return l > 0; });
    if (known.empty()) return std::nullopt;
    const auto [shortest, longest] = std::minmax_element(known.begin(), known.end());
    const int64_t allowed = allowedMs(*longest);
    if (*longest - *shortest > allowed) return AngleLengthMismatch{*shortest, *longest, allowed};
    return std::nullopt;
}

std::string AngleLengthMismatch::lengthsDifferText(const std::string& locale) const {
    return fillPlaceholders(Localized::string("footage.lengthsDiffer", locale),
                            {TimeFormat::clock(shortestMs), TimeFormat::clock(longestMs)});
}

std::string AngleLengthMismatch::advice(const std::string& locale) const {
    return lengthsDifferText(locale) + "\n\n" + Localized::string("footage.lengthsDiffer.advice", locale);
}

} // namespace vantorel
