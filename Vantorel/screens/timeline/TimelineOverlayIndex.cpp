/*
 * Answers which moment covers a given time among the rows it was built from. The constructor
 * copies names, starts, ends and ids, so later changes to the tracks need a new index. momentAt
 * asks one row after another, and firstContaining joins a binary search over the starts with a
 * descent through the tree of ends. The search needs bars sorted by start, as assignLanes leaves
 * them.
 */
#include "screens/timeline/TimelineOverlayIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {
constexpr double kNoBar = -std::numeric_limits<double>::infinity();
}

TimelineOverlayIndex::TimelineOverlayIndex(const std::vector<TimelineTrack>& tracks) {
    size_t total = 0;
    for (const auto& track : tracks) total += track.segments.size();
    idStore_.reserve(total); // stable addresses for `ids`
    for (const auto& track : tracks) {
        Row row;
        row.name = track.name;
        const size_t n = track.segments.size();
        while (row.capacity < n) row.capacity *= 2;
        // Capacity is a power of two: 5 bars give 8 leaves, at 8 to 15. Spare leaves and those of
        // bars without a moment stay at minus infinity, so no finite time finds them.
        row.tree.assign(2 * row.capacity, kNoBar);
        row.starts.reserve(n);
        row.ids.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const auto& segment = track.segments[i];
            row.starts.push_back(segment.startTime);
            if (segment.momentId) {
                idStore_.push_back(*segment.momentId);
                row.ids.push_back(&idStore_.back());
                row.tree[row.capacity + i] = segment.endTime;
            } else {
                row.ids.push_back(nullptr);
            }
        }
        // Goes from the last inner node up to the root, so both children are ready when a node is
        // computed.
        for (size_t node = row.capacity - 1; node >= 1; --node)
            row.tree[node] = std::max(row.tree[2 * node], row.tree[2 * node + 1]);
        rows_.push_back(std::move(row));
    }
}

std::optional<size_t> TimelineOverlayIndex::Row::firstContaining(double seconds) const {
    // Bars are in start order but their starts may not be sorted after filtering changes nothing
    // of that; the first `limit` bars are those starting at or before the time.
    const size_t limit = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), seconds) - starts.begin());
    if (limit == 0 || tree.size() < 2 || tree[1] < seconds) return std::nullopt;
    // Leftmost leaf below `limit` whose end reaches the time.
    size_t node = 1, lo = 0, width = capacity;
    // Bars left of lo ended before the time, so reaching limit means that none fits. With bars
    // 0–15, 10–12 and 20–25 and a time of 22, limit is 3; the left half peaks at 15, so the
    // descent goes right to lo = 2 and returns 2.
    while (node < capacity) {
        width /= 2;
        const size_t left = 2 * node;
        if (tree[left] >= seconds && lo < limit) {
            node = left;
        } else {
            node = left + 1;
            lo += width;
            if (lo >= limit || tree[node] < seconds) return std::nullopt;
        }
    }
    return lo < limit ? std::optional(lo) : std::nullopt;
}

std::optional<std::string> TimelineOverlayIndex::momentAt(double seconds, const std::optional<std::string>& firstRow) const {
    // NaN fails the comparisons that would reject a bar, so a row with a single bar would wrongly
    // return it.
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    auto search = [&](const Row& row) -> std::optional<std::string> {
        if (auto index = row.firstContaining(seconds); index && row.ids[*index]) return *row.ids[*index];
        return std::nullopt;
    };
    const Row* preferred = nullptr;
    if (firstRow)
        for (const auto& row : rows_)
            if (row.name == *firstRow) {
                preferred = &row;
                break;
            }
    if (preferred)
        if (auto found = search(*preferred)) return found;
    for (const auto& row : rows_) {
        if (&row == preferred) continue;
        if (auto found = search(row)) return found;
    }
    return std::nullopt;
}

} // namespace vantorel
