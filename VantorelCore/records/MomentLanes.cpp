#include "records/MomentLanes.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vantorel {

namespace {

// Minimum lane end over lane indices, to find the first lane free at a time in O(log n) even
// when every moment overlaps every other.
class LaneEnds {
public:
    explicit LaneEnds(size_t capacity) {
        while (size_ < capacity) size_ *= 2;
        tree_.assign(2 * size_, kUnopened);
    }

    // The lowest lane index whose end is at or before `start`. Unopened lanes are free at any
    // time and lanes open in index order, so this is an open lane or the next one to open.
    size_t firstFree(int64_t start) const {
        if (tree_[1] > start) return size_;
        size_t node = 1;
        while (node < size_) node = tree_[2 * node] <= start ? 2 * node : 2 * node + 1;
        return node - size_;
    }

    void set(size_t lane, int64_t end) {
        size_t node = lane + size_;
        tree_[node] = end;
        for (node /= 2; node >= 1; node /= 2) tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
    }

private:
    static constexpr int64_t kUnopened = std::numeric_limits<int64_t>::min();
    size_t size_ = 1;
    std::vector<int64_t> tree_;
};

int64_t effectiveEnd(const MomentLanes::Entry& entry) {
    const int64_t end = entry.endMs.value_or(entry.startMs);
    const int64_t oneAfterStart =
        entry.startMs == std::numeric_limits<int64_t>::max() ? entry.startMs : entry.startMs + 1;
    return std::max(end, oneAfterStart);
}

} // namespace

MomentLanes::Assignment MomentLanes::assign(const std::vector<Entry>& entries) {
    if (entries.empty()) return Assignment::empty();
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return entries[a].startMs < entries[b].startMs; });

    LaneEnds ends(entries.size());
    Assignment result;
    result.lanes.reserve(entries.size());
    for (const size_t index : order) {
        const auto& entry = entries[index];
        const size_t lane = std::min(ends.firstFree(entry.startMs), static_cast<size_t>(result.laneCount));
        if (lane == static_cast<size_t>(result.laneCount)) ++result.laneCount;
        ends.set(lane, effectiveEnd(entry));
        result.lanes[entry.id] = static_cast<int>(lane);
    }
    return result;
}

std::unordered_map<std::string, int> MomentNumbering::numbers(const std::vector<Entry>& entries) {
    return numbers(
        entries, [](const Entry& e) -> const std::string& { return e.id; },
        [](const Entry& e) -> const std::string& { return e.group; }, [](const Entry& e) { return e.startMs; });
}

std::string MomentNumbering::label(const std::string& name, int64_t number) {
    return name + " " + std::to_string(number);
}

} // namespace vantorel
