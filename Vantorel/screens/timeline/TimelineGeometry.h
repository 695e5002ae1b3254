#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "screens/timeline/TimelineTrack.h"

namespace vantorel {

// Where things sit on the timeline's track area; every function is pure.
namespace TimelineGeometry {

inline constexpr double kLabelColumnWidth = 100;
inline constexpr double kOuterInset = 16;
inline constexpr double kTakenWidth = kLabelColumnWidth + 2 * kOuterInset;
inline constexpr double kEdgeInset = 30;
inline constexpr double kRulerHeight = 24;
inline constexpr double kRowSpacing = 8;
inline constexpr double kLaneHeight = 18;
inline constexpr double kLaneGap = 3;
inline constexpr double kLanePitch = kLaneHeight + kLaneGap;
inline constexpr double kLaneInset = 6;
inline constexpr double kZoomThreshold = 1.01;
inline constexpr double kMinPlayheadLine = 150;
inline constexpr double kMinBarWidth = 8;
inline constexpr double kMinNumberWidth = 16;
inline constexpr double kMinHitWidth = 18;
inline constexpr const char* kPlayheadHex = "ff5252";

// (m + 1) × 18 + m × 3 + 12.
double rowHeight(int maxLane);
// The rows stacked 8 pt apart; 0 for none.
double rowsHeight(const std::vector<TimelineTrack>& tracks);

struct AxisLayout {
    bool zoomed = false;
    double contentWidth = 0;
};
// The zoom factor of a visible share 1 − 0.98 z; not a number for D = 0.
double zoomFactor(double totalDuration, double zoomLevel);
// The zoom level `notches` of Ctrl and the wheel lead to from `zoomLevel`: each notch towards the
// screen shows a fifth less of the game, each one back a quarter more, so every notch is felt
// alike from the whole game down to the closest zoom; clamped to 0 … 1.
double zoomLevelAfterWheel(double zoomLevel, double notches);
// The content width for a track area `width` wide; zoomed above the 1.01 threshold.
AxisLayout axisLayout(double width, double totalDuration, double zoomLevel);

// A bar's x: 30 + (C − 60) × t / D.
double timeToX(double seconds, double contentWidth, double totalDuration);
// The playhead's and the selection anchor's x, dividing by at least one second.
double playheadX(double seconds, double contentWidth, double totalDuration);
// The time under x, the fraction clamped to 0 … 1.
double timeAtX(double x, double contentWidth, double totalDuration);

// The ruler's ticks: every 5, 30, 60, 300 or 600 s by the visible span, and the end of the axis.
std::vector<double> axisTicks(double totalDuration, double zoomLevel);
// "2:05"; minutes are not folded into hours; none when the time does not fit an integer.
std::optional<std::string> tickLabel(double seconds);
// "00:45:00": the end of the header's time range.
std::string totalDurationText(double totalDuration);

// A bar's placement inside its row strip.
struct BarGeometry {
    double x = 0;          // where the body starts
    double width = 0;      // at least 8
    double hitPadding = 0; // added on each side so a narrow bar takes clicks over 18 pt
    double top = 0;
    bool showsNumber = false;
};
BarGeometry barGeometry(const TimelineSegment& segment, double contentWidth, double totalDuration);

// The moment ids a rectangle dragged from `a` to `b` hits: bars of the rows it crosses whose
// span overlaps its span, whatever their lane.
std::set<std::string> rectangleHits(const std::vector<TimelineTrack>& tracks, QPointF a, QPointF b,
                                    double contentWidth, double rowsTop, double totalDuration);
// A Shift-click at start `s`: every visible bar from the earliest selected start to the latest,
// widened to `s`.
std::set<std::string> rangeSelection(const std::vector<TimelineTrack>& tracks, const std::set<std::string>& selection,
                                     double s);

// The drop-slot rule: how many measured rows lie above y, and the line to draw.
struct DropSlot {
    int index = 0;
    std::optional<double> line;
};
DropSlot dropSlot(const std::vector<std::string>& rows, const std::set<std::string>& excluding,
                  const std::map<std::string, QRectF>& frames, double y);
// Where the dragged row would land among the other displayed rows; none without a slot.
struct RowDrop {
    int index = 0; // among the displayed rows once the dragged one is taken out
    double lineY = 0;
};
std::optional<RowDrop> rowDropSlot(const std::string& dragged, const std::vector<std::string>& visible,
                                   const std::map<std::string, QRectF>& frames, double y);

// The row-drag payload: the timeline's id, a line feed, the row name.
std::string rowDragPayload(const std::string& timelineId, const std::string& row);
// The two parts of a payload; none unless both exist and the first is an id.
std::optional<std::pair<std::string, std::string>> decodeRowDragPayload(const std::string& payload);

} // namespace TimelineGeometry

} // namespace vantorel
