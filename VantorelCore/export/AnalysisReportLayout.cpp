/*
 * Turns clips and moments into positioned text lines for one page, working downwards from a fixed
 * title. Each record becomes one string through clipLine or momentLine, then `wrapped` splits it
 * when a measuring function is given. The clip and moment sections share the height `y` and the
 * count `listed`, so clips use up room before moments get any.
 */
#include "export/AnalysisReportLayout.h"

#include "export/DataExportText.h"
#include "records/MinutesSeconds.h"

#include <algorithm>

namespace vantorel::AnalysisReportLayout {

namespace {

// Clamping comes before the integer division, which drops the rest: 65999 ms counts as 65 seconds,
// and a negative time as 0.
std::string clockOf(int64_t ms) { return minutesSecondsText(std::max<int64_t>(0, ms) / 1000); }

} // namespace

std::string clipLine(const Clip& clip) {
    return clip.title + " - " + clockOf(clip.startTimeMs) + "\u2013" + clockOf(clip.endTimeMs) + " (" +
           clip.formattedDuration() + ")";
}

std::string momentLine(const Moment& moment) {
    std::string text = moment.momentCategory + " - " + clockOf(moment.startTimestampMs);
    // Tests whether an end is present, not its value, so an end of 0 still prints as a range.
    if (moment.endTimestampMs)
        text += "\u2013" + clockOf(*moment.endTimestampMs) + " (" + DataExportText::momentDurationText(moment) + ")";
    std::string labels;
    for (const auto& layer : moment.layers) {
        if (!labels.empty()) labels += ", ";
        // A missing and an empty value read alike: the layer type stands alone, without a colon.
        labels += layer.value && !layer.value->empty() ? layer.layerType + ": " + *layer.value : layer.layerType;
    }
    if (!labels.empty()) text += " \u00b7 " + labels;
    if (moment.notes && !moment.notes->empty()) text += " \u2014 " + *moment.notes;
    return text;
}

std::vector<std::string> wrapped(const std::string& text, double room, const std::function<double(const std::string&)>& width) {
    std::vector<std::string> pieces;
    std::string line;
    const auto fits = [&](const std::string& candidate) { return width(candidate) <= room; };
    // A word wider than the whole line is cut between letters, never inside one.
    const auto cutWord = [&](std::string word) {
        std::string part;
        for (size_t i = 0; i < word.size();) {
            size_t length = 1;
            while (i + length < word.size() && (static_cast<unsigned char>(word[i + length]) & 0xC0) == 0x80) ++length;
            const std::string letter = word.substr(i, length);
            // The first letter is taken even when it is wider than the room, so the loop advances
            // and no empty piece is pushed.
            if (!part.empty() && !fits(part + letter)) {
                pieces.push_back(std::move(part));
                part.clear();
            }
            part += letter;
            i += length;
        }
        return part;
    };
    size_t start = 0;
    while (start <= text.size()) {
        const size_t space = text.find(' ', start);
        const std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // With room for five equally wide letters, "ab cd efghijk" gives "ab cd", "efghi" and
        // "jk"; a later word may still join "jk".
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (fits(candidate)) {
            line = candidate;
        } else {
            // The waiting line must go out first, because cutWord pushes its own pieces straight
            // into the result.
            if (!line.empty()) pieces.push_back(std::move(line));
            line = fits(word) ? word : cutWord(word);
        }
        if (space == std::string::npos) break;
        start = space + 1;
    }
    // Empty text still yields one empty piece, which keeps `pieces.size() - 1` in `lines` from
    // wrapping around.
    if (!line.empty() || pieces.empty()) pieces.push_back(std::move(line));
    return pieces;
}

std::vector<TextLine> lines(const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                            const std::string& generated, const TextWidth& width) {
    std::vector<TextLine> out{
        {"Vantorel Analysis Report", 24, true, false, 50, 720},
        {"Generated: " + generated, 12, false, true, 50, 695},
    };
    constexpr double kItemSize = 11;
    constexpr double kItemStep = 20;        // from one item to the next
    constexpr double kContinuationStep = 14; // from a wrapped item's line to its next
    size_t listed = 0;
    double y = 650;
    const auto itemLines = [&](const std::string& text, double x) {
        if (!width) return std::vector<std::string>{text};
        return wrapped(text, kPageWidth - kMargin - x,
                       [&](const std::string& piece) { return width(piece, kItemSize, false); });
    };
    const auto section = [&](const std::string& heading, const auto& items, const auto& lineOf) {
        out.push_back({heading + " (" + std::to_string(items.size()) + ")", 16, true, false, 50, y});
        y -= 25;
        for (const auto& item : items) {
            // The limit spans both sections: after twenty clips the moments' heading still appears
            // with its full count, but no items follow.
            if (listed == kMaxClipLines) break;
            const auto pieces = itemLines(lineOf(item), 70);
            // Tests the item's lowest line, so an item is placed whole or not at all: at y = 70
            // two pieces end at 56 and fit, three would end at 42.
            if (y - kContinuationStep * static_cast<double>(pieces.size() - 1) < kMargin) break;
            for (size_t i = 0; i < pieces.size(); ++i)
                out.push_back({pieces[i], kItemSize, false, false, 70, y - kContinuationStep * static_cast<double>(i)});
            y -= kItemStep + kContinuationStep * static_cast<double>(pieces.size() - 1);
            ++listed;
        }
        y -= 10;
    };
    if (!clips.empty() || moments.empty()) section("Clips", clips, clipLine);
    if (!moments.empty()) section("Moments", moments, momentLine);
    return out;
}

} // namespace vantorel::AnalysisReportLayout
