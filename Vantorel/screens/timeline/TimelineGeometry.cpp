/*
 * Holds the timeline's arithmetic: row heights, zoom, the mapping between seconds and x, tick and
 * duration texts, bar shapes, selection by rectangle or range, and row dragging. The mapping runs
 * linearly between two edge insets, and bars, playhead, clicks and rectangle hits share it, so a
 * change to one direction must be made in the other. Apart from the segment id counter, results
 * depend on the arguments alone.
 */
#include "screens/timeline/TimelineGeometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include <QUuid>

namespace vantorel {

// Ids start at 1, and the atomic counter keeps them distinct when segments are made on several
// threads.
uint64_t TimelineSegment::nextId() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

namespace TimelineGeometry {

// Lanes count from zero: a maxLane of 2 means three lanes with two gaps between them, plus the
// inset above and below.
double rowHeight(int maxLane) { return (maxLane + 1) * kLaneHeight + maxLane * kLaneGap + 2 * kLaneInset; }

double rowsHeight(const std::vector<TimelineTrack>& tracks) {
    // Besides giving no height, this keeps the unsigned size() - 1 below from wrapping.
    if (tracks.empty()) return 0;
    double height = kRowSpacing * static_cast<double>(tracks.size() - 1);
    for (const auto& track : tracks) height += rowHeight(track.maxLane);
    return height;
}

// The visible share falls from 1 at level 0 to 0.02 at level 1, so the factor runs from 1 to 50. A
// zero duration gives NaN, which fails axisLayout's threshold test and leaves the axis unzoomed.
double zoomFactor(double totalDuration, double zoomLevel) {
    const double visibleShare = 1 - 0.98 * zoomLevel;
    return totalDuration / (visibleShare * totalDuration);
}

// Works on the visible share rather than the level, so that a notch magnifies by the same 1.25 at
// any zoom until a limit is reached. One notch from level 0 gives a share of 0.8 and a level of
// 0.2 / 0.98, about 0.204; negative notches zoom out.
double zoomLevelAfterWheel(double zoomLevel, double notches) {
    constexpr double kShareByNotch = 1.25;
    constexpr double kClosestShare = 1 - 0.98;
    const double share = std::clamp((1 - 0.98 * zoomLevel) / std::pow(kShareByNotch, notches), kClosestShare, 1.0);
    return std::clamp((1 - share) / 0.98, 0.0, 1.0);
}

AxisLayout axisLayout(double width, double totalDuration, double zoomLevel) {
    // A track area narrower than the label column and insets gets no content rather than a
    // negative width.
    const double available = std::max(0.0, width - kTakenWidth);
    const double factor = zoomFactor(totalDuration, zoomLevel);
    if (factor > kZoomThreshold) return {true, factor * available};
    return {false, available};
}

double timeToX(double seconds, double contentWidth, double totalDuration) {
    return kEdgeInset + (contentWidth - 2 * kEdgeInset) * seconds / totalDuration;
}

double playheadX(double seconds, double contentWidth, double totalDuration) {
    // The floor of 1 keeps the division defined when the duration is zero.
    return kEdgeInset + (contentWidth - 2 * kEdgeInset) * seconds / std::max(1.0, totalDuration);
}

double timeAtX(double x, double contentWidth, double totalDuration) {
    double fraction = (x - kEdgeInset) / (contentWidth - 2 * kEdgeInset);
    // With no usable width an x right on the inset gives 0 / 0, and clamp would let that NaN
    // through.
    if (std::isnan(fraction)) fraction = 0;
    return std::clamp(fraction, 0.0, 1.0) * totalDuration;
}

std::vector<double> axisTicks(double totalDuration, double zoomLevel) {
    // Spacing follows the visible span, not the whole length: 600 s unzoomed has a tick every 60
    // s, while at full zoom 12 s are visible and the ticks come every 5 s.
    const double span = (1 - 0.98 * zoomLevel) * totalDuration;
    double interval = 600;
    if (span <= 60) interval = 5;
    else if (span <= 300) interval = 30;
    else if (span <= 600) interval = 60;
    else if (span <= 1800) interval = 300;
    std::vector<double> ticks;
    // An infinite duration would never end the loop below.
    if (!std::isfinite(totalDuration)) return ticks;
    for (double tick = 0; tick <= totalDuration; tick += interval) ticks.push_back(tick);
    // The end gets its own tick unless the last step landed on it: 130 s gives 0, 30, 60, 90, 120
    // and 130.
    if (totalDuration >= 0 && (ticks.empty() || ticks.back() != totalDuration)) ticks.push_back(totalDuration);
    return ticks;
}

std::optional<std::string> tickLabel(double seconds) {
    // The bound lies just under the largest long long; converting a greater double is undefined.
    // Within it fractions are cut off, so 125.7 reads 2:05.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) return std::nullopt;
    const auto whole = static_cast<long long>(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, std::llabs(whole % 60));
    return std::string(text);
}

std::string totalDurationText(double totalDuration) {
    const double msValue = totalDuration * 1000;
    // A NaN, infinite or oversized duration is shown as zero. For 3725.9 s the parts are 1 hour,
    // (3725 - 3600) / 60 = 2 minutes and 3725 - 62 * 60 = 5 seconds.
    const long long ms = std::isfinite(msValue) && std::fabs(msValue) < 9.2e18 ? static_cast<long long>(msValue) : 0;
    const long long hours = ms / 3'600'000;
    const long long minutes = (ms / 1000 - hours * 3600) / 60;
    const long long seconds = ms / 1000 - (ms / 60'000) * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    return text;
}

BarGeometry barGeometry(const TimelineSegment& segment, double contentWidth, double totalDuration) {
    BarGeometry bar;
    bar.x = timeToX(segment.startTime, contentWidth, totalDuration);
    const double end = timeToX(segment.endTime, contentWidth, totalDuration);
    bar.width = std::max(kMinBarWidth, end - bar.x);
    if (!std::isfinite(bar.width)) bar.width = kMinBarWidth;
    // Short bars stay clickable: one that is 6 px under kMinHitWidth gets 3 px of padding on
    // either side.
    bar.hitPadding = std::max(0.0, (kMinHitWidth - bar.width) / 2);
    bar.top = kLaneInset + segment.lane * kLanePitch;
    bar.showsNumber = bar.width >= kMinNumberWidth;
    return bar;
}

std::set<std::string> rectangleHits(const std::vector<TimelineTrack>& tracks, QPointF a, QPointF b,
                                    double contentWidth, double rowsTop, double totalDuration) {
    const double usable = contentWidth - 2 * kEdgeInset;
    // The corners may come in any order. They become a time span, cut off at the ends of the axis,
    // and a vertical span measured from the top of the rows.
    const double t0 = (std::min(a.x(), b.x()) - kEdgeInset) / usable;
    const double t1 = (std::max(a.x(), b.x()) - kEdgeInset) / usable;
    const double start = std::max(t0, 0.0) * totalDuration;
    const double end = t1 < 1 ? t1 * totalDuration : totalDuration;
    const double top = std::min(a.y(), b.y()) - rowsTop;
    const double bottom = std::max(a.y(), b.y()) - rowsTop;
    std::set<std::string> hits;
    double y = 0;
    for (const auto& track : tracks) {
        const double h = rowHeight(track.maxLane);
        // Height is tested against the whole row, so touching a row reaches segments in all its
        // lanes. The strict comparisons mean that merely meeting an edge is no hit, and the
        // spacing between rows belongs to none.
        if (top < y + h && y < bottom)
            for (const auto& segment : track.segments)
                if (segment.momentId && segment.startTime < end && segment.endTime > start)
                    hits.insert(*segment.momentId);
        y += h + kRowSpacing;
    }
    return hits;
}

std::set<std::string> rangeSelection(const std::vector<TimelineTrack>& tracks, const std::set<std::string>& selection,
                                     double s) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const auto& track : tracks)
        for (const auto& segment : track.segments)
            if (segment.momentId && selection.contains(*segment.momentId)) {
                lo = std::min(lo, segment.startTime);
                hi = std::max(hi, segment.startTime);
            }
    // Stretches the selected start times to include s: selected starts of 10 and 40 with s at 60
    // give 10 to 60. With nothing selected the infinities give way to s, leaving just segments
    // that start exactly there.
    lo = std::min(lo, s);
    hi = std::max(hi, s);
    std::set<std::string> range;
    for (const auto& track : tracks)
        for (const auto& segment : track.segments)
            if (segment.momentId && segment.startTime >= lo && segment.startTime <= hi) range.insert(*segment.momentId);
    return range;
}

DropSlot dropSlot(const std::vector<std::string>& rows, const std::set<std::string>& excluding,
                  const std::map<std::string, QRectF>& frames, double y) {
    std::vector<QRectF> measured;
    for (const auto& row : rows) {
        if (excluding.contains(row)) continue;
        if (const auto it = frames.find(row); it != frames.end()) measured.push_back(it->second);
    }
    if (measured.empty()) return {0, std::nullopt};
    int index = 0;
    // The slot is the number of frames whose centre lies above y, which relies on rows being
    // listed from top to bottom. For frames 0 to 20 and 30 to 50, y 25 passes the first centre
    // only: index 1, line at 30.
    for (const auto& frame : measured)
        if (frame.center().y() < y) ++index;
    const double line = index < static_cast<int>(measured.size()) ? measured[static_cast<size_t>(index)].top()
                                                                  : measured.back().bottom();
    return {index, line};
}

std::optional<RowDrop> rowDropSlot(const std::string& dragged, const std::vector<std::string>& visible,
                                   const std::map<std::string, QRectF>& frames, double y) {
    std::vector<std::string> others;
    for (const auto& row : visible)
        if (row != dragged) others.push_back(row);
    std::vector<size_t> measured; // positions in `others`
    for (size_t i = 0; i < others.size(); ++i)
        if (frames.contains(others[i])) measured.push_back(i);
    if (measured.empty()) return std::nullopt;
    const DropSlot slot = dropSlot(visible, {dragged}, frames, y);
    if (!slot.line) return std::nullopt;
    const auto k = static_cast<size_t>(slot.index);
    // Translates a slot among measured rows into a position among all rows but the dragged one.
    // With A, B and C where B has no frame, measured is {0, 2}: slot 1 becomes 2, and slot 2, past
    // the end, becomes 3.
    const size_t index = k < measured.size() ? measured[k] : measured.back() + 1;
    return RowDrop{static_cast<int>(index), *slot.line};
}

std::string rowDragPayload(const std::string& timelineId, const std::string& row) { return timelineId + "\n" + row; }

std::optional<std::pair<std::string, std::string>> decodeRowDragPayload(const std::string& payload) {
    // Cutting at the first newline lets a row name contain further ones, since the id before it
    // must parse as a UUID.
    const auto cut = payload.find('\n');
    if (cut == std::string::npos) return std::nullopt;
    std::string id = payload.substr(0, cut);
    std::string name = payload.substr(cut + 1);
    if (id.empty() || name.empty()) return std::nullopt;
    // Dropped text that merely happens to contain a newline is turned away here; fromString gives
    // a null id for what it cannot parse.
    if (QUuid::fromString(QString::fromStdString(id)).isNull()) return std::nullopt;
    return std::pair{std::move(id), std::move(name)};
}

} // namespace TimelineGeometry

} // namespace vantorel
