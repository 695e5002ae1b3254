#include "export/AnalysisReportLayout.h"

#include "export/DataExportText.h"
#include "records/MinutesSeconds.h"

#include <algorithm>

namespace vantorel::AnalysisReportLayout {

namespace {

std::string clockOf(int64_t ms) { return minutesSecondsText(std::max<int64_t>(0, ms) / 1000); }

} // namespace

std::string clipLine(const Clip& clip) {
    return clip.title + " - " + clip.formattedStart() + " (" + clip.formattedDuration() + ")";
}

std::string momentLine(const Moment& moment) {
    std::string text = moment.momentCategory + " - " + clockOf(moment.startTimestampMs);
    if (moment.endTimestampMs)
        text += "\u2013" + clockOf(*moment.endTimestampMs) + " (" + DataExportText::momentDurationText(moment) + ")";
    std::string labels;
    for (const auto& layer : moment.layers) {
        if (!labels.empty()) labels += ", ";
        labels += layer.value && !layer.value->empty() ? layer.layerType + ": " + *layer.value : layer.layerType;
    }
    if (!labels.empty()) text += " \u00b7 " + labels;
    return text;
}

std::vector<TextLine> lines(const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                            const std::string& generated) {
    std::vector<TextLine> out{
        {"Vantorel Analysis Report", 24, true, false, 50, 720},
        {"Generated: " + generated, 12, false, true, 50, 695},
    };
    size_t listed = 0;
    double y = 650;
    const auto section = [&](const std::string& heading, const auto& items, const auto& lineOf) {
        out.push_back({heading + " (" + std::to_string(items.size()) + ")", 16, true, false, 50, y});
        y -= 25;
        for (const auto& item : items) {
            if (listed == kMaxClipLines) break;
            out.push_back({lineOf(item), 11, false, false, 70, y});
            y -= 20;
            ++listed;
        }
        y -= 10;
    };
    if (!clips.empty() || moments.empty()) section("Clips", clips, clipLine);
    if (!moments.empty()) section("Moments", moments, momentLine);
    return out;
}

} // namespace vantorel::AnalysisReportLayout
