#pragma once

#include <optional>
#include <string>

#include "movie/RgbaImage.h"

namespace vantorel {

// The strip a playlist movie shows over an entry with a caption: white bold text, left aligned, on
// black at 70 % across the whole frame. Its font shrinks (and at last its final line ends in "…")
// to keep within a number of lines.
struct CaptionBar {
    RgbaImage image;     // premultiplied RGBA, the render width wide
    double fontSize = 0; // in pixels, as the text was set
    int lineCount = 0;

    // None when there is nothing to draw: a text of only white space, a width of 24 or less, or a
    // failure to lay it out. `maximumLines` none, 0 or less: no limit. Safe on any thread.
    static std::optional<CaptionBar> make(const std::string& text, double width, double height,
                                          std::optional<int> maximumLines);
    // 2.5 % of the render height, at least 14.
    static double baseFontSize(double height);
    // Lays the bar over `canvas` (straight RGBA) with its top `y` pixels down.
    void drawOver(RgbaImage& canvas, int y) const;
};

} // namespace vantorel
