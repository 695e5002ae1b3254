#pragma once

#include <string>
#include <vector>

#include "records/Clip.h"

namespace vantorel {

// The one-page PDF report of an export, as lines of text placed on a US Letter page.
namespace AnalysisReportLayout {

inline constexpr double kPageWidth = 612;
inline constexpr double kPageHeight = 792;
inline constexpr size_t kMaxClipLines = 20;

struct TextLine {
    std::string text;
    double pointSize = 12;
    bool bold = false;
    bool gray = false; // 50 % white, else black
    double x = 0;      // the text's lower-left corner, in points from the page's bottom-left
    double y = 0;

    bool operator==(const TextLine&) const = default;
};

// "title - m:ss (m:ss)"
std::string clipLine(const Clip& clip);
// Title, generation line, clip count and the first twenty clips, in drawing order.
// `generated` is the date and time already formatted for the user's locale.
std::vector<TextLine> lines(const std::vector<Clip>& clips, const std::string& generated);

} // namespace AnalysisReportLayout
} // namespace vantorel
