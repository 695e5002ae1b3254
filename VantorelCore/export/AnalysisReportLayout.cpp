#include "export/AnalysisReportLayout.h"

#include <algorithm>

namespace vantorel::AnalysisReportLayout {

std::string clipLine(const Clip& clip) {
    return clip.title + " - " + clip.formattedStart() + " (" + clip.formattedDuration() + ")";
}

std::vector<TextLine> lines(const std::vector<Clip>& clips, const std::string& generated) {
    std::vector<TextLine> out{
        {"Vantorel Analysis Report", 24, true, false, 50, 720},
        {"Generated: " + generated, 12, false, true, 50, 695},
        {"Clips (" + std::to_string(clips.size()) + ")", 16, true, false, 50, 650},
    };
    const size_t listed = std::min(clips.size(), kMaxClipLines);
    for (size_t i = 0; i < listed; ++i) {
        out.push_back({clipLine(clips[i]), 11, false, false, 70, 625.0 - 20.0 * static_cast<double>(i)});
    }
    return out;
}

} // namespace vantorel::AnalysisReportLayout
