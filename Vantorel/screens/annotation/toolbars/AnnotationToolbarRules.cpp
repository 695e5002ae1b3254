/*
 * Turns tools, drawing kinds and numeric settings into the symbols, short texts and small
 * decisions that the annotation bars and editors share. Apart from ToolClickTimer, which remembers
 * the last single press, the functions keep no changing state and work from their arguments, with
 * the magnification text also reading the current language. Texts that come back as plain keys are
 * left for the caller to look up.
 */
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "records/TimeFormat.h"
#include "services/AppLanguage.h"

namespace vantorel::AnnotationToolbarRules {

using T = AnnotationToolType;

const char* toolName(AnnotationToolType tool) { return rawValue(tool); }

// A tool missing from the switch gets an empty symbol name.
const char* toolSymbol(AnnotationToolType tool) {
    switch (tool) {
    case T::select: return "cursorarrow";
    case T::arrow: return "arrow.up.right";
    case T::pen: return "pencil";
    case T::circle: return "circle";
    case T::rectangle: return "rectangle";
    case T::ruler: return "ruler";
    case T::grid1: return "grid";
    case T::grid2: return "square.grid.2x2";
    case T::grid3: return "square.grid.3x3";
    case T::polygon: return "pentagon";
    case T::curve: return "arrow.turn.right.up";
    case T::text: return "textformat";
    case T::spotlight: return "sun.max.fill";
    case T::playerIcon: return "person.circle";
    case T::playerLink: return "person.line.dotted.person";
    case T::magnifier: return "scope";
    case T::lineOfSight: return "eye.trianglebadge.exclamationmark";
    case T::playerMove: return "figure.walk.motion";
    case T::highlight: return "light.max";
    }
    return "";
}

// Kept apart from toolSymbol() because a drawing may carry another symbol than its tool: the curve
// tool shows "arrow.turn.right.up", a finished curve "scribble.variable".
const char* annotationSymbolName(const Annotation& a) {
    switch (a.kind()) {
    case AnnotationKind::arrow: return "arrow.up.right";
    case AnnotationKind::circle: return "circle";
    case AnnotationKind::rectangle: return "rectangle";
    case AnnotationKind::freehand: return "pencil.line";
    case AnnotationKind::text: return "textformat";
    case AnnotationKind::ruler: return "ruler";
    case AnnotationKind::grid:
        // The cast is unchecked and relies on kind() reporting grid for GridAnnotation objects
        // alone.
        switch (static_cast<const GridAnnotation&>(a).gridType) {
        case GridAnnotation::GridType::grid2x2: return "square.grid.2x2";
        case GridAnnotation::GridType::grid3x3: return "square.grid.3x3";
        case GridAnnotation::GridType::grid4x4: return "grid";
        }
        return "grid";
    case AnnotationKind::polygon: return "pentagon";
    case AnnotationKind::curve: return "scribble.variable";
    case AnnotationKind::spotlight: return "light.max";
    case AnnotationKind::highlight: return "highlighter";
    case AnnotationKind::playerIcon: return "person.circle";
    case AnnotationKind::playerLink: return "person.line.dotted.person";
    case AnnotationKind::magnifier: return "magnifyingglass";
    case AnnotationKind::lineOfSight: return "eye";
    case AnnotationKind::playerMove: return "figure.walk";
    }
    return "questionmark";
}

const std::vector<AnnotationToolType>& toolGroup(int index) {
    static const std::vector<AnnotationToolType> groups[3] = {
        {T::arrow, T::pen, T::circle, T::rectangle, T::ruler, T::grid1, T::grid2, T::grid3},
        {T::polygon, T::curve, T::text},
        {T::spotlight, T::highlight, T::playerIcon, T::playerLink, T::magnifier, T::lineOfSight, T::playerMove}};
    // An index out of range is pulled to the nearest group, so -1 gives the first and 7 the last.
    // The table is static, which keeps the returned reference valid. The select tool is in none of
    // the groups.
    return groups[std::clamp(index, 0, 2)];
}

// Expects the ideal widths from widest to narrowest, as the first that fits wins. With {900, 700,
// 500, 300} and a width of 720, 900 is too wide and 700 fits at i = 1, so two groups are inline.
// If none fits, the answer is 0, the narrowest layout.
int inlineGroupsFor(double width, const std::array<double, 4>& idealWidths) {
    for (int i = 0; i < 4; ++i)
        if (idealWidths[static_cast<size_t>(i)] <= width) return 3 - i;
    return 0;
}

// Clearing the time after a double click keeps a third quick press from counting as another:
// presses at 0, 0.2 and 0.4 s give single, double, single. A gap of exactly 0.3 s is two single
// clicks. The times must come from a clock that doesn't run backwards, as a negative gap would
// also pass for a double click.
ToolClickTimer::Click ToolClickTimer::press(double nowSeconds) {
    if (lastClick_ && nowSeconds - *lastClick_ < kDoubleClickSeconds) {
        lastClick_.reset();
        return Click::doubleClick;
    }
    lastClick_ = nowSeconds;
    return Click::single;
}

std::string opacityPercentText(double opacity) {
    // A hair of tolerance so that 0.29 × 100 (28.999…) still reads 29.
    return fmt::format("{}%", static_cast<long long>(std::trunc(opacity * 100 + 1e-9)));
}

// Written as a negated comparison so that NaN reads "No" too, along with zero and negative values.
std::string pauseValueText(double seconds) {
    if (!(seconds > 0)) return "No";
    return fmt::format("{:.1f}s", seconds);
}

double nearestFillOption(double fill) {
    static constexpr double kOptions[] = {0, 0.2, 0.4};
    double best = kOptions[0];
    for (double o : kOptions)
        if (std::abs(o - fill) < std::abs(best - fill) - 1e-12) best = o;
    return best;
}

// The limits lie halfway between the options 0, 0.2 and 0.4, so a stored value slightly off its
// option still gets that option's title.
const char* fillTitle(double fill) {
    if (fill < 0.1) return "None";
    if (fill < 0.3) return "Light";
    return "Strong";
}

// The seconds are padded to five characters, so 5000 ms reads "0:05.00". Minutes aren't split into
// hours.
std::string keyframeTimeText(double ms) {
    const double seconds = ms / 1000;
    const auto minutes = static_cast<long long>(std::trunc(seconds)) / 60;
    return fmt::format("{}:{:05.2f}", minutes, std::fmod(seconds, 60.0));
}

// The order of the two replacements matters. "2.00s" first becomes "2.0s" and then "2s"; the other
// way round, ".0s" wouldn't be found in "2.00s" and the result would stop at "2.0s". "1.50s" needs
// just the first step, and "1.25s" passes unchanged.
QString runTimeText(double seconds) {
    return QString::asprintf("%.2fs", seconds).replace(QStringLiteral("0s"), QStringLiteral("s")).replace(QStringLiteral(".0s"), QStringLiteral("s"));
}

bool linkOffersShape(size_t nodes) { return nodes >= 3; }

QString magnificationText(double factor) {
    if (factor <= 1) return AppLanguage::string("Off");
    return QString::fromStdString(PlaybackSpeed::label(static_cast<float>(factor), AppLanguage::currentLocale()));
}

} // namespace vantorel::AnnotationToolbarRules
