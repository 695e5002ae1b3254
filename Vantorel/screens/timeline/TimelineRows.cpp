/*
 * Turns moments into the rows of bars the timeline draws and answers questions about those rows.
 * build groups the moments by category, picks a colour per row, sends each row's bars through
 * assignLanes and settles the length of the axis. visibleTracks then narrows and orders such
 * tracks without laying them out again. The functions return new values and leave what they were
 * given unchanged.
 */
#include "screens/timeline/TimelineRows.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "records/ListReorder.h"
#include "services/AppLanguage.h"
#include "ui/HexColor.h"

namespace vantorel::TimelineRows {

namespace {

// The lowest lane whose last end is at most a start, in O(log lanes): a min tree over the lanes'
// last ends, descended leftmost-first.
class LaneIndex {
public:
    // Returns -1 when every open lane is still busy. An end equal to the start counts as free, so
    // bars that touch can share a lane. Leaves of lanes not yet opened hold infinity, which keeps
    // the descent away from them.
    int firstFree(double start) const {
        if (size_ == 0 || tree_[1] > start) return -1;
        // The root has shown that a free lane exists; going left whenever the left minimum allows
        // it finds the lowest one.
        size_t node = 1;
        while (node < capacity_) node = tree_[2 * node] <= start ? 2 * node : 2 * node + 1;
        return static_cast<int>(node - capacity_);
    }
    // Grows first because set needs a leaf for the new lane; size_ rises afterwards, so the number
    // returned is the lane just set.
    int open(double end) {
        if (size_ == capacity_) grow();
        set(size_, end);
        return static_cast<int>(size_++);
    }
    // Rewrites the leaf and then the minima above it: with a capacity of 16, lane 3 is leaf 19,
    // followed by nodes 9, 4, 2 and 1.
    void set(size_t lane, double end) {
        size_t node = lane + capacity_;
        tree_[node] = end;
        for (node /= 2; node >= 1; node /= 2) tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
    }

private:
    // A leaf sits at capacity plus lane, so a new capacity moves every leaf and the inner minima
    // have to be computed again. The capacity goes from 0 to 16 and then doubles.
    void grow() {
        const size_t old = capacity_;
        capacity_ = std::max<size_t>(16, capacity_ * 2);
        std::vector<double> tree(2 * capacity_, std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < old; ++i) tree[capacity_ + i] = tree_[old + i];
        tree_ = std::move(tree);
        for (size_t node = capacity_ - 1; node >= 1; --node)
            tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
    }

    size_t size_ = 0;
    size_t capacity_ = 0;
    std::vector<double> tree_;
};

} // namespace

// Bars 0–10, 5–8, 8–12 and 10–11 get lanes 0, 1, 1 and 0. Handling them in start order is what
// makes a lane's last end enough to decide; the stable sort keeps equal starts in their incoming
// order. The result stays sorted by start, which the binary search in TimelineOverlayIndex relies
// on.
std::vector<TimelineSegment> assignLanes(std::vector<TimelineSegment> segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const TimelineSegment& a, const TimelineSegment& b) { return a.startTime < b.startTime; });
    LaneIndex lanes;
    for (auto& segment : segments) {
        int lane = lanes.firstFree(segment.startTime);
        if (lane < 0) lane = lanes.open(segment.endTime);
        else lanes.set(static_cast<size_t>(lane), segment.endTime);
        segment.lane = lane;
    }
    return segments;
}

// One video with a sequenceOrder switches the whole list to summing, and those without one then
// count for nothing; otherwise the longest decides. Videos of 60,000 and 40,000 ms give 100 s when
// both are sequenced and 60 s when neither is. An empty list gives 0.
double videoLengthSeconds(const std::vector<GameStore::VideoInfo>& videos) {
    const bool sequenced = std::ranges::any_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); });
    int64_t total = 0;
    for (const auto& video : videos) {
        if (sequenced) {
            if (video.sequenceOrder) total += video.durationMs;
        } else {
            total = std::max(total, video.durationMs);
        }
    }
    return static_cast<double>(total) / 1000;
}

// Chooses between sum and longest as videoLengthSeconds does, but stays in milliseconds and sums
// only positive durations.
int64_t footageLengthMs(const std::vector<GameStore::VideoInfo>& videos) {
    const bool sequenced = std::ranges::any_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); });
    int64_t total = 0;
    for (const auto& video : videos) {
        if (!sequenced) total = std::max(total, video.durationMs);
        else if (video.sequenceOrder && video.durationMs > 0) total += video.durationMs;
    }
    return total;
}

Build build(const std::vector<Moment>& moments, const std::vector<MomentButton>& buttons, double videoSeconds) {
    // The map puts the rows in order of category name. Its pointers refer into `moments`, which
    // must not change while they are in use.
    std::map<std::string, std::vector<const Moment*>> byCategory;
    std::optional<int64_t> latestEnd;
    for (const auto& moment : moments) {
        byCategory[moment.momentCategory].push_back(&moment);
        if (moment.endTimestampMs) latestEnd = std::max(latestEnd.value_or(*moment.endTimestampMs), *moment.endTimestampMs);
    }
    std::unordered_map<std::string, std::string> colors;
    for (const auto& [category, list] : byCategory)
        for (const Moment* moment : list)
            if (moment->color) {
                // The first moment with a colour, in incoming order, decides for its category.
                colors.emplace(category, *moment->color);
                break;
            }
    if (colors.size() < byCategory.size())
        for (const auto& button : buttons) {
            // try_emplace never replaces an entry, so a moment's colour wins over a button's and
            // an earlier button over a later one. Categories matched by neither fall back to
            // kDefaultRowHex below.
            colors.try_emplace(button.name, button.color);
            colors.try_emplace(button.category, button.color);
        }

    Build result;
    for (const auto& [category, list] : byCategory) {
        const auto hex = colors.find(category);
        const QColor color = HexColor::color(QString::fromStdString(hex != colors.end() ? hex->second : kDefaultRowHex));
        std::vector<TimelineSegment> segments;
        for (const Moment* moment : list) {
            // A moment without an end gets no bar, and a category holding only such moments gets
            // no row.
            if (!moment->endTimestampMs) continue;
            TimelineSegment segment;
            segment.id = TimelineSegment::nextId();
            segment.startTime = static_cast<double>(moment->startTimestampMs) / 1000;
            segment.endTime = static_cast<double>(*moment->endTimestampMs) / 1000;
            segment.color = color;
            segment.momentId = moment->id;
            segment.momentName = moment->momentCategory;
            segments.push_back(std::move(segment));
        }
        if (segments.empty()) continue;
        TimelineTrack track{category, assignLanes(std::move(segments)), 0};
        for (const auto& segment : track.segments) track.maxLane = std::max(track.maxLane, segment.lane);
        result.tracks.push_back(std::move(track));
    }
    // Adds 5 % after the latest end: moments up to 100 s give 105 s, unless the videos are longer.
    // If neither gives a positive length, the duration Build starts with stays.
    const double fromMoments = latestEnd ? static_cast<double>(*latestEnd) / 1000 * 1.05 : 0;
    const double candidate = std::max(fromMoments, videoSeconds);
    if (candidate > 0) result.duration = candidate;
    return result;
}

std::vector<TimelineTrack> defaultTracks() {
    return {{"Offense", {}, 0},
            {AppLanguage::utf8("Defence"), {}, 0},
            {"Transition", {}, 0},
            {AppLanguage::utf8("Outcomes"), {}, 0}};
}

std::vector<TimelineTrack> visibleTracks(const std::vector<TimelineTrack>& tracks, const std::vector<Moment>& moments,
                                         const Filters& filters, const std::vector<std::string>& order) {
    std::vector<TimelineTrack> shown;
    if (!filters.narrows()) {
        shown = tracks;
    } else {
        std::unordered_set<std::string> layerMatches;
        if (!filters.activeLayers.empty())
            for (const auto& moment : moments)
                if (std::ranges::any_of(moment.layers,
                                        [&](const Layer& l) { return filters.activeLayers.contains(l.layerType); }))
                    layerMatches.insert(moment.id);
        // When only row names are filtered, a row is kept whole, even without bars; once bars are
        // filtered too, rows left empty are dropped.
        const bool filterBars = !filters.activeLayers.empty() || filters.chipsActive;
        for (const auto& track : tracks) {
            if (!filters.activeMoments.empty() && !filters.activeMoments.contains(track.name)) continue;
            if (!filterBars) {
                shown.push_back(track);
                continue;
            }
            TimelineTrack kept{track.name, {}, 0};
            for (const auto& segment : track.segments) {
                if (!segment.momentId) continue;
                if (!filters.activeLayers.empty() && !layerMatches.contains(*segment.momentId)) continue;
                // Active chips without a working set hide every bar.
                if (filters.chipsActive && (filters.workingSet == nullptr || !filters.workingSet->contains(*segment.momentId)))
                    continue;
                // Lanes are not assigned again: if bars in lanes 0 and 2 remain, maxLane is 2 and
                // lane 1 stays empty, so a bar does not change lanes under a filter.
                kept.maxLane = std::max(kept.maxLane, segment.lane);
                kept.segments.push_back(segment);
            }
            if (!kept.segments.empty()) shown.push_back(std::move(kept));
        }
    }
    return ListReorder::apply(shown, order, [](const TimelineTrack& t) { return t.name; });
}

// Takes the lowest free number from 2 up: with "New Row" and "New Row 3" present, it returns "New
// Row 2".
std::string newRowName(const std::set<std::string>& existing) {
    const std::string base = "New Row";
    if (!existing.contains(base)) return base;
    for (long long n = 2;; ++n)
        if (auto name = base + " " + std::to_string(n); !existing.contains(name)) return name;
}

// Names without a track add nothing, and bars without a moment are skipped.
std::set<std::string> momentIds(const std::vector<TimelineTrack>& tracks, const std::set<std::string>& rows) {
    std::set<std::string> ids;
    for (const auto& track : tracks)
        if (rows.contains(track.name))
            for (const auto& segment : track.segments)
                if (segment.momentId) ids.insert(*segment.momentId);
    return ids;
}

} // namespace vantorel::TimelineRows
