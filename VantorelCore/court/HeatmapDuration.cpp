/*
 * Cuts a time span into two whole units and has ICU write them in the locale's narrow style.
 */
#include "court/HeatmapDuration.h"

#include <cmath>
#include <memory>
#include <vector>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

namespace vantorel {

std::string abbreviatedDuration(double seconds, std::string_view locale) {
    // A NaN, an infinity or a negative span becomes 0, and fractions are cut off: 192.9 gives 192,
    // shown as 3 minutes and 12 seconds.
    const int64_t total = seconds > 0 && std::isfinite(seconds) ? static_cast<int64_t>(seconds) : 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(std::string(locale).c_str());
    icu::MeasureFormat format(where, UMEASFMT_WIDTH_NARROW, status);
    if (U_FAILURE(status)) return {};
    std::vector<std::pair<int64_t, icu::MeasureUnit*>> parts;
    if (total >= 3600) {
        parts = {{total / 3600, icu::MeasureUnit::createHour(status)}, {total % 3600 / 60, icu::MeasureUnit::createMinute(status)}};
    } else {
        parts = {{total / 60, icu::MeasureUnit::createMinute(status)}, {total % 60, icu::MeasureUnit::createSecond(status)}};
    }
    // The units are raw pointers owned here until a `Measure` adopts them, so this exit must free
    // them itself.
    if (U_FAILURE(status)) {
        for (auto& p : parts) delete p.second;
        return {};
    }
    // Leading zero units go; the last one always stays (0 shows as "0s").
    std::vector<icu::Measure> measures;
    for (size_t i = 0; i < parts.size(); ++i) {
        // 45 s loses its zero minutes, but 3600 s keeps both units, 1 and 0. A dropped unit has no
        // `Measure` to adopt it, hence the delete.
        if (measures.empty() && parts[i].first == 0 && i + 1 < parts.size()) {
            delete parts[i].second;
            continue;
        }
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(parts[i].first)), parts[i].second, status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status)) return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace vantorel
