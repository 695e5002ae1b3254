#pragma once

#include <cstdint>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "records/Moment.h"
#include "screens/playback/table/TableRules.h"

namespace vantorel {

// The playback screen's rules that need no widget: rates, clip clock, layout sizes, titles,
// dialog texts and window rectangles.

enum class PlaybackLayout { threePanel, table };
std::string_view toString(PlaybackLayout layout); // "default" or "table"
PlaybackLayout playbackLayoutFromString(std::string_view raw); // anything else reads as the three panels

// The player rate for a chosen speed: fast speeds play slower than asked so the picture keeps up
// (speed 2 plays at 1.583).
double playbackRate(double speed);

// Time since the clip start shown on the clock, kept within [0, length].
double clipRelativeTime(double footageSeconds, double clipStartSeconds, double clipLengthSeconds);

// Where the clip end is tested, or none when the footage's own end ends the clip: the clip starts
// at or after the footage end, or ends within 0.1 s of it. `footageSeconds` none or not positive:
// the clip end as given.
std::optional<double> effectiveClipEnd(double clipStartSeconds, double clipEndSeconds,
                                       std::optional<double> footageSeconds);
inline constexpr double kClipEndLead = 0.05;     // the end counts as reached this early
inline constexpr double kFootageEndMargin = 0.1; // a clip ending this near the footage end ends with it

// The moments panel's height in the table layout.
double momentsPanelHeight(double available, double stored, bool collapsed, bool poppedOut);
inline constexpr double kMinMomentsTableHeight = 120;
inline constexpr double kMaxMomentsTableHeight = 500;

// Horizontal padding of the event log's header: 8 up to 220 wide, growing to 16 at 280.
double eventLogPadding(double width);
// Horizontal inset of the details panel's header and tabs: 6 up to 220 wide, growing to 12 at 340.
double detailsHeaderInset(double width);

// A category's colour: three known names in any case, else the accent given.
std::string categoryColorHex(std::string_view category, const std::string& accentHex);

// The screen title: the "Showing R of M" form only when the list is narrowed and shows fewer.
QString playbackHeaderTitle(int total, int shown, bool narrowed);

ConfirmationText deleteMomentConfirmation(const Moment& moment);
ConfirmationText deleteSelectionConfirmation(int count);
ConfirmationText clearLayersConfirmation(int count);
ConfirmationText unstarAllConfirmation(int count);

// The four panel windows, placed in a screen's available area (y grows downwards).
enum class PanelWindow { moments, eventLog, details, video };
QRectF panelWindowRect(PanelWindow panel, const QRectF& available);
QSizeF panelWindowMinimumSize(PanelWindow panel);
QString panelWindowTitle(PanelWindow panel);

// "5/12": the selected row's place among the rows; empty when it is not among them.
QString presentationClipLabel(const std::optional<std::string>& selectedId, const std::vector<Moment>& rows);
// The selected clip's bounds in seconds.
std::optional<std::pair<double, double>> presentationClipBounds(std::optional<int64_t> startMs,
                                                               std::optional<int64_t> endMs);

// The current playhead in whole milliseconds (truncated); none when not a usable time.
std::optional<int64_t> playheadMilliseconds(double seconds);

// A layer cell's text split at commas, each piece trimmed, empty pieces dropped; order kept.
std::vector<std::string> splitLayerTokens(std::string_view text);
struct LayerTokenChanges {
    std::set<std::string> added;
    std::set<std::string> removed;
};
LayerTokenChanges layerTokenChanges(std::string_view from, std::string_view to);

// Where a click at x on a bar of the width falls, as a fraction of its length.
double barFraction(double x, double width);
// The progress shown: current ÷ duration within 0…1; 0 without a duration.
double progressFraction(double current, double duration);
// How far right a round thumb of the diameter sits on a bar of the width at the fraction.
double thumbOffset(double width, double fraction, double diameter);
// The footage time a click at the fraction of the progress bar seeks to: inside the clip when one
// is selected, else over the duration; none when there is nowhere to go.
std::optional<double> progressSeekTarget(double fraction, double duration, std::optional<int64_t> clipStartMs,
                                         std::optional<int64_t> clipEndMs);
// "00:01:02:15": hours, minutes, seconds and frames at 30 per second; not finite reads 0.
std::string progressTimeText(double seconds);
// ---- Panels ----
// The speeds offered, slowest first.
inline constexpr double kPlaybackSpeeds[] = {0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8};
// Sound stays on up to this player rate.
inline constexpr double kMaxAudibleRate = 2.5;
bool isAudibleRate(double rate);
// "0.25×", "1×", "1.5×".
QString playbackSpeedLabel(double speed);
// The speaker symbol of a volume: off, then one, two and three waves from 0.33 and 0.66.
QString volumeSymbolName(float volume, bool muted);
// The clock after a seek to the footage time: within the clip, from its start.
double clipPositionAfterSeek(double footageSeconds, int64_t clipStartMs, int64_t clipEndMs);
// The filter popover's size within its limits.
QSizeF clampedFilterPopoverSize(double width, double height);
inline constexpr double kFilterPopoverDefaultWidth = 300;
inline constexpr double kFilterPopoverDefaultHeight = 480;

} // namespace vantorel
