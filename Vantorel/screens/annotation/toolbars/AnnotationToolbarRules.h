#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engines/annotation/AnnotationToolType.h"

namespace vantorel {

class Annotation;

// The tool kinds' names and symbols, and the small rules the bars and editors share.
namespace AnnotationToolbarRules {

// The label key of a tool ("Curved Arrow").
const char* toolName(AnnotationToolType tool);
// The toolbar symbol of a tool ("arrow.up.right").
const char* toolSymbol(AnnotationToolType tool);
// The symbol of an existing drawing's kind (the grid's follows its size).
const char* annotationSymbolName(const Annotation& annotation);

// The three fixed groups of drawing tools, in toolbar order.
const std::vector<AnnotationToolType>& toolGroup(int index); // 0, 1, 2
// Which of the four layouts fits: the number of groups shown inline (3, 2, 1, 0) for the width
// given and the ideal widths of the bar with 3, 2, 1 and 0 groups inline.
int inlineGroupsFor(double width, const std::array<double, 4>& idealWidths);

// A tool button tells a double click from a single click by time alone: a press less than
// 0.3 s after the last single click is a double click, and resets the clock.
class ToolClickTimer {
public:
    static constexpr double kDoubleClickSeconds = 0.3;
    enum class Click { single, doubleClick };
    Click press(double nowSeconds);

private:
    std::optional<double> lastClick_;
};

// "55%" for 0.555: truncated, never rounded.
std::string opacityPercentText(double opacity);
// "No" for no pause, else "2.5s".
std::string pauseValueText(double seconds);
// The link fill choice nearest the value (0, 0.2, 0.4; the earlier on a tie), and its title.
double nearestFillOption(double fill);
const char* fillTitle(double fill); // "None", "Light", "Strong"
// A keyframe's time: "1:23.46" for 83 456 ms.
std::string keyframeTimeText(double ms);
// A player move's run: "1.5s", "2s", "1.25s".
QString runTimeText(double seconds);
// A player link has a Shape (open or closed) from three nodes on.
bool linkOffersShape(size_t nodes);
// A magnifier's factor: "Off" (looked up) at 1× or less, else "2.5×" in the language's numbers.
QString magnificationText(double factor);

} // namespace AnnotationToolbarRules
} // namespace vantorel
