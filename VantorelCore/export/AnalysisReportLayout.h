#pragma once

#include <functional>
#include <string>
#include <vector>

#include "records/Clip.h"
#include "records/Moment.h"

namespace vantorel {

// The one-page PDF report of an export, as lines of text placed on a US Letter page.
namespace AnalysisReportLayout {

inline constexpr double kPageWidth = 612;
inline constexpr double kPageHeight = 792;
inline constexpr size_t kMaxClipLines = 20;
// Nothing is drawn nearer the right or the bottom edge than this.
inline constexpr double kMargin = 50;
// The width in points a text takes in a font of that size, bold or not: what the page is drawn
// with measures it.
using TextWidth = std::function<double(const std::string& text, double pointSize, bool bold)>;

struct TextLine {
    std::string text;
    double pointSize = 12;
    bool bold = false;
    bool gray = false; // 50 % white, else black
    double x = 0;      // the text's lower-left corner, in points from the page's bottom-left
    double y = 0;

    bool operator==(const TextLine&) const = default;
};

// "title - start–end (length)"
std::string clipLine(const Clip& clip);
// "category - start–end (length) · group: value, … — notes"; an open moment shows its start alone.
std::string momentLine(const Moment& moment);
// Title, generation line, then the clips under their count and the moments under theirs (the
// moments' heading only when there are moments), at most twenty items in all, in drawing order.
// `generated` is the date and time already formatted for the user's locale. With `width`, an item
// wider than the page wraps at its spaces onto lines of its own below it, and items that would
// reach the bottom margin are left out like those after the twentieth: everything drawn lies on
// the page.
std::vector<TextLine> lines(const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                            const std::string& generated, const TextWidth& width = {});
// `text` cut at spaces (or, for a word wider than `room` alone, within it, at whole UTF-8
// letters) into pieces no wider than `room`.
std::vector<std::string> wrapped(const std::string& text, double room, const std::function<double(const std::string&)>& width);

} // namespace AnalysisReportLayout
} // namespace vantorel
