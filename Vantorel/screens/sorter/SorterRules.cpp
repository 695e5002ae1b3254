/*
 * Works out what the sorter's table shows without touching any widget: it filters and orders
 * moments, formats their times and picks the colour of their category. Rows come back as positions
 * in the list passed in, so they hold only while that list stays unchanged. The sort state belongs
 * to the caller and is passed in.
 */
#include "screens/sorter/SorterRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "records/Localized.h"
#include "records/MomentSearch.h"
#include "records/PlaybackRows.h"

namespace vantorel {

namespace {

// A moment still open counts as zero, so it comes first when durations ascend.
double sorterDuration(const Moment& moment) {
    if (!moment.endTimestampMs) return 0;
    return static_cast<double>(*moment.endTimestampMs - moment.startTimestampMs) / 1000.0;
}

std::string_view trimmedSpace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<size_t> SorterRules::rows(const std::vector<Moment>& moments, const std::string& searchText,
                                      SorterColumn column, bool ascending) {
    const MomentSearch::Query query(searchText, Localized::currentLocale(), MomentSearch::Trim::asTyped);
    std::vector<size_t> kept;
    kept.reserve(moments.size());
    for (size_t i = 0; i < moments.size(); ++i) {
        const Moment& m = moments[i];
        if (query.isEmpty() || query.matchesText(m.momentCategory) || (m.notes && query.matchesText(*m.notes)))
            kept.push_back(i);
    }
    // Descending swaps the operands instead of negating the result, so equal rows still compare as
    // equal and keep the list's order in both directions.
    const auto before = [&](size_t a, size_t b) {
        const Moment& x = moments[a];
        const Moment& y = moments[b];
        switch (column) {
        case SorterColumn::category:
            return ascending ? canonicalLess(x.momentCategory, y.momentCategory)
                             : canonicalLess(y.momentCategory, x.momentCategory);
        case SorterColumn::startTime:
            return ascending ? x.startTimestampMs < y.startTimestampMs : y.startTimestampMs < x.startTimestampMs;
        case SorterColumn::duration:
            return ascending ? sorterDuration(x) < sorterDuration(y) : sorterDuration(x) > sorterDuration(y);
        case SorterColumn::notes: {
            // Missing notes sort as empty text; binding to a const reference keeps the temporary
            // string alive to the end of the block.
            const std::string& p = x.notes ? *x.notes : std::string();
            const std::string& q = y.notes ? *y.notes : std::string();
            return ascending ? canonicalLess(p, q) : canonicalLess(q, p);
        }
        }
        return false;
    };
    std::ranges::stable_sort(kept, before);
    return kept;
}

// 5025670 ms is 5025 whole seconds and 67 hundredths, shown as 01:23:45:67; 83450 ms is below an
// hour and gives 01:23:45.
std::string SorterRules::formatTime(int64_t ms) {
    const int64_t s = ms / 1000;
    const int64_t hundredths = (ms % 1000) / 10;
    if (ms < 3600000) return fmt::format("{:02}:{:02}:{:02}", s / 60, s % 60, hundredths);
    return fmt::format("{:02}:{:02}:{:02}:{:02}", ms / 3600000, (s % 3600) / 60, s % 60, hundredths);
}

// Truncates, so 59.9 gives 0:59. Minutes are never carried into hours, and infinity or NaN gives
// 0:00.
std::string SorterRules::formatDuration(double seconds) {
    const int64_t n = std::isfinite(seconds) ? static_cast<int64_t>(std::trunc(seconds)) : 0;
    return fmt::format("{}:{:02}", n / 60, n % 60);
}

std::optional<std::string> SorterRules::categoryColor(const std::string& category,
                                                      const std::set<PossessionSide>& exactSides) {
    // Only the comparison with "transition" uses the trimmed, lowercased copy; the side lookup
    // gets the category as stored.
    std::string lowered(trimmedSpace(category));
    std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered == "transition") return kTransitionColor;
    const auto side = possessionSide(category, exactSides);
    if (!side) return std::nullopt;
    return *side == PossessionSide::offense ? kOffenseColor : kDefenseColor;
}

std::set<PossessionSide> SorterRules::exactSides(const std::vector<Moment>& moments) {
    std::vector<std::string> names;
    names.reserve(moments.size());
    for (const Moment& m : moments) names.push_back(m.momentCategory);
    return exactPossessionSides(names);
}

// A newly chosen column starts ascending, whatever the previous direction was.
std::pair<SorterColumn, bool> SorterRules::afterHeaderClick(SorterColumn current, bool ascending, SorterColumn clicked) {
    if (clicked == current) return {current, !ascending};
    return {clicked, true};
}

} // namespace vantorel
