/*
 * Works out the playback screen's values as free functions that keep no state: rates, clip times,
 * panel sizes, dialog texts and layer changes. Callers pass in everything needed and get back a
 * number, a text or a rectangle, with an empty optional or string where there is no answer.
 * Footage and clip positions are mostly seconds as doubles, while stored moment bounds are whole
 * milliseconds, divided by 1000 on the way in. Guards against zero widths and non-finite times sit
 * here, so the painting code can use the fractions directly.
 */
#include "screens/playback/PlaybackRules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engines/playback/PlaybackTime.h"
#include "records/TimeFormat.h"
#include "records/TimeMath.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

constexpr double kFastRateShare = 0.583;

} // namespace

std::string_view toString(PlaybackLayout layout) {
    return layout == PlaybackLayout::table ? "table" : "default";
}

PlaybackLayout playbackLayoutFromString(std::string_view raw) {
    return raw == "table" ? PlaybackLayout::table : PlaybackLayout::threePanel;
}

// Both branches give 1 at speed 1, so the rate has no jump there. Speed 3 plays at 2.166, still
// audible by isAudibleRate, and speed 4 at 2.749, which is not.
double playbackRate(double speed) { return speed <= 1 ? speed : 1 + (speed - 1) * kFastRateShare; }

double clipRelativeTime(double footageSeconds, double clipStartSeconds, double clipLengthSeconds) {
    // Footage time 12 in a clip starting at 10 with length 5 gives 2; 9 gives 0 and 30 gives 5.
    return std::max(0.0, std::min(clipLengthSeconds, footageSeconds - clipStartSeconds));
}

std::optional<double> effectiveClipEnd(double clipStartSeconds, double clipEndSeconds,
                                       std::optional<double> footageSeconds) {
    // An unknown, infinite or zero footage length cannot limit the clip, so its own end is used.
    if (footageSeconds && std::isfinite(*footageSeconds) && *footageSeconds > 0) {
        if (clipStartSeconds >= *footageSeconds) return std::nullopt;
        // With footage of 60 s, a clip ending at 59.95 gives none and one ending at 59 gives 59. A
        // test at an end so close to the footage's might not be reached before playback stops.
        if (clipEndSeconds >= *footageSeconds - kFootageEndMargin) return std::nullopt;
    }
    return clipEndSeconds;
}

double momentsPanelHeight(double available, double stored, bool collapsed, bool poppedOut) {
    // Popped out wins over collapsed, since the panel then takes no room in this layout.
    if (poppedOut) return 0;
    if (collapsed) return 44;
    // The stored height gives way to the space: 700 available caps it at 468, and 300 available
    // caps it at 120 rather than 68. A stored height below the cap is returned unchanged.
    return std::min(stored, std::max(available - 232, kMinMomentsTableHeight));
}

double eventLogPadding(double width) {
    if (width < 220) return 8;
    // Width 250 is halfway through the 60-wide ramp and gives 12.
    return 8 + 8 * std::min((width - 220) / 60, 1.0);
}

// Width 280 is halfway through the 120-wide ramp and gives 9.
double detailsHeaderInset(double width) { return 6 + 6 * std::clamp((width - 220) / 120, 0.0, 1.0); }

std::string categoryColorHex(std::string_view category, const std::string& accentHex) {
    std::string lower(category);
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the unsigned char.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "offense") return "5adc8c";
    if (lower == "defense") return "ff5252";
    if (lower == "transition") return "ffd24c";
    return accentHex;
}

// The plural form follows the total, not the number shown. A narrowed list that still shows
// everything gets the plain title.
QString playbackHeaderTitle(int total, int shown, bool narrowed) {
    if (narrowed && shown != total)
        return AppLanguage::string(countedKey(total, "Playback Review \u2022 Showing %lld of %lld moment",
                                              "Playback Review \u2022 Showing %lld of %lld moments"),
                                   std::nullopt, {static_cast<long long>(shown), static_cast<long long>(total)});
    return localizedCount(total, "Playback Review \u2022 %lld moment", "Playback Review \u2022 %lld moments");
}

// The deletes these dialogs ask about can be undone, so they do not say otherwise.
ConfirmationText deleteMomentConfirmation(const Moment& moment) {
    // The numbered placeholders let a translation put the time before the category.
    return {localized("Delete Moment"),
            localized("Delete \u201c%1$@\u201d at %2$@?", {moment.momentCategory, TimeFormat::clock(moment.startTimestampMs)}),
            localized("Delete")};
}

// One text per number form, so that each language words its own plural.
ConfirmationText deleteSelectionConfirmation(int count) {
    // Widened to match the %lld placeholder in the text.
    const long long n = count;
    const bool one = count == 1;
    return {localized(one ? "Delete %lld Moment?" : "Delete %lld Moments?", {n}),
            localized(one ? "This will delete the selected moment." : "This will delete the selected moments."), localized("Delete")};
}

ConfirmationText clearLayersConfirmation(int count) {
    const long long n = count;
    const bool one = count == 1;
    return {localized(one ? "Clear layers on %lld moment?" : "Clear layers on %lld moments?", {n}),
            localized(one ? "This removes every layer on the selected moment. The moment stays. This cannot be undone."
                   : "This removes every layer on the selected moments. The moments stay. This cannot be undone."),
            localized("Clear")};
}

ConfirmationText unstarAllConfirmation(int count) {
    const long long n = count;
    return {localized(count == 1 ? "Unstar all %lld moment?" : "Unstar all %lld moments?", {n}),
            localized("This clears the star and its color on every starred moment in this game, including any hidden by "
               "the current filters. The moments stay. This cannot be undone."),
            localized("Unstar All")};
}

// Places each panel relative to the area's own left and top, so it also works on a screen that
// does not start at the origin.
QRectF panelWindowRect(PanelWindow panel, const QRectF& available) {
    const double x0 = available.left();
    const double W = available.width();
    const double H = available.height();
    // Worked out with y growing upwards from the area's bottom edge, then turned over.
    double w = 0, h = 0, x = 0, yUp = 0;
    switch (panel) {
    case PanelWindow::moments:
        w = std::min(1200.0, 0.8 * W), h = 400, x = x0 + (W - w) * 0.5, yUp = 50;
        break;
    case PanelWindow::eventLog:
        w = 320, h = std::min(600.0, 0.7 * H), x = x0 + 50, yUp = (H - h) * 0.5;
        break;
    case PanelWindow::details:
        w = 340, h = std::min(600.0, 0.7 * H), x = x0 + W - 340 - 50, yUp = (H - h) * 0.5;
        break;
    case PanelWindow::video:
        w = std::min(1000.0, 0.7 * W), h = std::min(700.0, 0.7 * H), x = x0 + (W - w) * 0.5, yUp = (H - h) * 0.5;
        break;
    }
    // Turns the bottom-based offset into a top edge. In a 1600 by 1000 area at the origin, the
    // moments window is 1200 by 400 at x 200, with yUp 50 giving a top of 1000 - 50 - 400 = 550.
    return {x, available.top() + H - yUp - h, w, h};
}

QSizeF panelWindowMinimumSize(PanelWindow panel) {
    switch (panel) {
    case PanelWindow::moments: return {600, 300};
    case PanelWindow::eventLog:
    case PanelWindow::details: return {280, 300};
    case PanelWindow::video: return {500, 400};
    }
    return {};
}

QString panelWindowTitle(PanelWindow panel) {
    switch (panel) {
    case PanelWindow::moments: return localized("Moments");
    case PanelWindow::eventLog: return localized("Event Log");
    case PanelWindow::details: return localized("Details");
    case PanelWindow::video: return localized("Video Player");
    }
    return {};
}

QString presentationClipLabel(const std::optional<std::string>& selectedId, const std::vector<Moment>& rows) {
    if (!selectedId) return {};
    const auto it = std::ranges::find(rows, *selectedId, &Moment::id);
    // A selection that is not among the rows gets no label rather than a wrong position.
    if (it == rows.end()) return {};
    return QStringLiteral("%1/%2").arg(it - rows.begin() + 1).arg(rows.size());
}

std::optional<std::pair<double, double>> presentationClipBounds(std::optional<int64_t> startMs,
                                                               std::optional<int64_t> endMs) {
    // One bound alone does not make a clip.
    if (!startMs || !endMs) return std::nullopt;
    return std::pair{static_cast<double>(*startMs) / 1000, static_cast<double>(*endMs) / 1000};
}

std::optional<int64_t> playheadMilliseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    // Kept below the largest int64_t, about 9.22e18, because converting a double beyond that range
    // is undefined.
    constexpr double kLimit = 9e18;
    return static_cast<int64_t>(std::min(seconds * 1000, kLimit));
}

std::vector<std::string> splitLayerTokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t from = 0;
    // The <= allows one last pass at the very end of the text, where the piece is empty and
    // dropped. After the final piece, from is size + 1 and the loop ends.
    while (from <= text.size()) {
        // Without a further comma, find returns npos and min turns it into the end of the text.
        const size_t comma = std::min(text.find(',', from), text.size());
        std::string_view piece = text.substr(from, comma - from);
        const auto first = piece.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos) {
            const auto last = piece.find_last_not_of(" \t\r\n");
            tokens.emplace_back(piece.substr(first, last - first + 1));
        }
        from = comma + 1;
    }
    return tokens;
}

LayerTokenChanges layerTokenChanges(std::string_view from, std::string_view to) {
    const auto before = splitLayerTokens(from);
    const auto after = splitLayerTokens(to);
    // Sets make order and repeats irrelevant and give set_difference the sorted input it needs.
    // From "A, B" to "B, C, C", added is {C} and removed is {A}.
    const std::set<std::string> a(before.begin(), before.end()), b(after.begin(), after.end());
    LayerTokenChanges changes;
    std::ranges::set_difference(b, a, std::inserter(changes.added, changes.added.end()));
    std::ranges::set_difference(a, b, std::inserter(changes.removed, changes.removed.end()));
    return changes;
}

double barFraction(double x, double width) {
    // Written as a negation so that a NaN width gives 0 as well.
    if (!(width > 0)) return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

double progressFraction(double current, double duration) {
    // clamp would pass a NaN through, so a current time that is not finite is caught first.
    if (!(duration > 0) || !std::isfinite(current)) return 0;
    return std::clamp(current / duration, 0.0, 1.0);
}

double thumbOffset(double width, double fraction, double diameter) {
    // Centres the thumb on the fraction, then keeps it inside the bar: for width 200 and diameter
    // 10, fraction 0.5 gives 95 and fraction 1 gives 190, not 195. The outer max gives 0 when the
    // bar is narrower than the thumb.
    return std::max(0.0, std::min(width * fraction - diameter / 2, width - diameter));
}

std::optional<double> progressSeekTarget(double fraction, double duration, std::optional<int64_t> clipStartMs,
                                         std::optional<int64_t> clipEndMs) {
    const double p = std::clamp(fraction, 0.0, 1.0);
    // A selected clip takes precedence and the duration is then ignored: a clip from 10000 to
    // 20000 ms at fraction 0.25 gives 12.5 s.
    if (clipStartMs && clipEndMs)
        return static_cast<double>(*clipStartMs) / 1000 + p * static_cast<double>(*clipEndMs - *clipStartMs) / 1000;
    if (duration > 0) return p * duration;
    return std::nullopt;
}

std::string progressTimeText(double seconds) {
    // Replaced before rounding, since NaN and infinity have no whole number of milliseconds.
    const double shown = std::isfinite(seconds) ? seconds : 0;
    return timecodeText(roundedMilliseconds(shown));
}

// ---- Panels ----

bool isAudibleRate(double rate) { return rate <= kMaxAudibleRate; }

// The default number format of arg drops trailing zeros, so speed 1 reads as 1 and not 1.0.
QString playbackSpeedLabel(double speed) { return QStringLiteral("%1\u00d7").arg(speed); }

QString volumeSymbolName(float volume, bool muted) {
    // Muting wins over any volume. The later limits are strict, so exactly 0.33 already shows two
    // waves.
    if (muted || volume <= 0) return QStringLiteral("speaker.slash.fill");
    if (volume < 0.33f) return QStringLiteral("speaker.wave.1.fill");
    if (volume < 0.66f) return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

double clipPositionAfterSeek(double footageSeconds, int64_t clipStartMs, int64_t clipEndMs) {
    const double start = static_cast<double>(clipStartMs) / 1000;
    const double length = static_cast<double>(clipEndMs - clipStartMs) / 1000;
    // The same clamping as clipRelativeTime, from millisecond bounds: a seek to 12.5 s in a clip
    // from 10000 to 15000 ms gives 2.5.
    return std::max(0.0, std::min(length, footageSeconds - start));
}

QSizeF clampedFilterPopoverSize(double width, double height) {
    // Width is held to 260 to 520 and height to 220 to 720, so 100 by 900 becomes 260 by 720.
    return {std::min(520.0, std::max(260.0, width)), std::min(720.0, std::max(220.0, height))};
}

} // namespace vantorel
