#include "engines/court/CourtHeatmapModel.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace vantorel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::optional<json> readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    json value = json::parse(in, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// The heatmaps made for a game; none when its folder holds no readable record.
std::optional<CourtHeatmapModel::HeatmapResult> readResult(const fs::path& folder, const fs::path& anchors) {
    const auto meta = readJson(folder / CourtHeatmapModel::kMetaFile);
    if (!meta || !meta->is_object()) return std::nullopt;
    CourtHeatmapModel::HeatmapResult result;
    result.coveragePct = meta->value("coverage_pct", 0);
    result.anchorFrames = meta->value("anchor_frames", 0);
    if (const auto it = meta->find("generation_seconds"); it != meta->end() && it->is_number_integer())
        result.generationSeconds = it->get<int>();
    if (const auto it = meta->find("teams"); it != meta->end() && it->is_array())
        for (const auto& team : *it)
            if (team.is_string()) {
                result.teams.push_back(team.get<std::string>());
                result.imageURLs.push_back(folder / (team.get<std::string>() + ".png"));
            }
    std::error_code error;
    const auto made = fs::last_write_time(folder / CourtHeatmapModel::kMetaFile, error);
    const auto calibrated = fs::last_write_time(anchors, error);
    result.calibrationStale = !error && calibrated > made;
    return result;
}

} // namespace

CourtHeatmapModel::CourtHeatmapModel(QObject* parent) : QObject(parent) {}

std::optional<fs::path> CourtHeatmapModel::gameVideoFile(const ProjectBundle& bundle,
                                                         std::vector<DatabaseManager::VideoInfo> videos) {
    std::stable_sort(videos.begin(), videos.end(), [](const auto& a, const auto& b) {
        if (a.sequenceOrder && b.sequenceOrder) return *a.sequenceOrder < *b.sequenceOrder;
        return a.sequenceOrder.has_value() && !b.sequenceOrder.has_value();
    });
    if (videos.empty()) return std::nullopt;
    std::string stored = videos.front().filePath;
    for (size_t at; (at = stored.find("videos/")) != std::string::npos;) stored.erase(at, 7);
    stored.erase(0, std::min(stored.find_first_not_of('/'), stored.size()));
    const fs::path relative(stored);
    // A database from elsewhere must not point the engine at files outside the bundle.
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    return bundle.videosPath / relative;
}

fs::path CourtHeatmapModel::anchorsFile(const fs::path& videoFile) {
    fs::path file = videoFile;
    file += kAnchorsSuffix;
    return file;
}

fs::path CourtHeatmapModel::resultFolder(const ProjectBundle& bundle, const std::string& gameId) {
    return bundle.bundlePath / kHeatmapsFolder / gameId;
}

void CourtHeatmapModel::setGenerating(std::optional<std::string> gameId, QString progress) {
    runningGameId_ = std::move(gameId);
    progress_ = std::move(progress);
    if (runningGameId_ && runningGameId_ == loadedGameId_) phase_ = {Phase::Kind::generating, 0, std::nullopt};
    emit changed();
}

void CourtHeatmapModel::refresh(const std::optional<std::string>& gameId, const std::optional<fs::path>& videoFile,
                                const std::optional<ProjectBundle>& bundle) {
    loadedGameId_ = gameId;
    phase_ = [&]() -> Phase {
        if (gameId && runningGameId_ == gameId) return {Phase::Kind::generating, 0, std::nullopt};
        if (!gameId || !videoFile || !bundle) return {Phase::Kind::unavailable, 0, std::nullopt};
        const fs::path anchors = anchorsFile(*videoFile);
        const auto anchorList = readJson(anchors);
        if (!anchorList) return {Phase::Kind::needsCalibration, 0, std::nullopt};
        if (auto result = readResult(resultFolder(*bundle, *gameId), anchors))
            return {Phase::Kind::ready, 0, std::move(result)};
        return {Phase::Kind::readyToGenerate, anchorList->is_array() ? static_cast<int>(anchorList->size()) : 0,
                std::nullopt};
    }();
    emit changed();
}

} // namespace vantorel
