/*
 * Sorts a folder's entries into videos and data files. scan lists the folder and each directory
 * directly inside it, then hands both lists to plan, which opens nothing and judges by file name
 * alone. The import tries the data files in the order given here.
 */
#include "import/AnalysisFolderScan.h"

#include <algorithm>
#include <optional>
#include <string>

#include "import/AnalysisFileParser.h"
#include "package/VideoFileTypes.h"
#include "support/FileExtension.h"

namespace vantorel::AnalysisFolderScan {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreferredDataOrder[] = {"xml", "csv", "tsv", "json", "txt"};

// Lower-cased and without its dot, as the type lists hold them.
std::string lowerExtension(const fs::path& path) {
    const std::string extension = lowercasedExtension(path);
    // The empty case has to return first, because substr(1) on an empty string throws.
    return extension.empty() ? extension : extension.substr(1);
}

bool isHidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

// Returns nullopt when the folder cannot be opened, as distinct from an empty folder; an error
// midway keeps the entries read so far.
std::optional<std::vector<fs::path>> list(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        entries.push_back(it->path());
    }
    return VideoFileTypes::naturalOrder(std::move(entries));
}

// The rank is the position in the list: xml gives 0, txt gives 4, and an extension not listed
// gives 5 and sorts last.
size_t dataRank(const fs::path& path) {
    const std::string extension = lowerExtension(path);
    return static_cast<size_t>(std::find(std::begin(kPreferredDataOrder), std::end(kPreferredDataOrder), extension) -
                               std::begin(kPreferredDataOrder));
}

} // namespace

Layout plan(const std::vector<fs::path>& root, const std::vector<fs::path>& sub) {
    const auto isVideo = [](const fs::path& p) {
        return !isHidden(p) && VideoFileTypes::isKnownVideoExtension(lowerExtension(p));
    };
    std::vector<fs::path> top, nested;
    std::copy_if(root.begin(), root.end(), std::back_inserter(top), isVideo);
    std::copy_if(sub.begin(), sub.end(), std::back_inserter(nested), isVideo);
    Layout layout;
    // One level supplies the videos, without mixing: two nested beat five at the top, three at the
    // top beat one nested, and one nested beats one at the top.
    if (nested.size() >= 2) layout.videos = VideoFileTypes::naturalOrder(nested);
    else if (top.size() >= 2) layout.videos = VideoFileTypes::naturalOrder(top);
    else if (nested.size() == 1) layout.videos = nested;
    else layout.videos = top;

    std::vector<fs::path> combined(root);
    combined.insert(combined.end(), sub.begin(), sub.end());
    const auto& data = AnalysisFileParser::dataExtensions();
    for (const auto& p : combined)
        if (!isHidden(p) && data.contains(lowerExtension(p))) layout.dataFiles.push_back(p);
    // The sort is stable, so files of equal rank keep root entries ahead of nested ones.
    std::stable_sort(layout.dataFiles.begin(), layout.dataFiles.end(),
                     [](const fs::path& a, const fs::path& b) { return dataRank(a) < dataRank(b); });
    return layout;
}

Layout scan(const fs::path& folder) {
    const auto entries = list(folder);
    if (!entries) return {};
    std::vector<fs::path> nested;
    for (const auto& entry : *entries) {
        std::error_code ec;
        if (!fs::is_directory(entry, ec) || ec) continue;
        if (const auto inner = list(entry)) nested.insert(nested.end(), inner->begin(), inner->end());
    }
    return plan(*entries, nested);
}

} // namespace vantorel::AnalysisFolderScan
