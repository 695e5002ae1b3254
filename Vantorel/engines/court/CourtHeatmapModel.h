#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "database/DatabaseManager.h"
#include "project/ProjectBundle.h"
#include "support/Date.h"

namespace vantorel {

// The court heatmaps of the game a window shows: whether the court is calibrated, whether
// heatmaps were made, and the progress of a running generation. Main thread only.
class CourtHeatmapModel : public QObject {
    Q_OBJECT
public:
    struct HeatmapResult {
        std::vector<std::string> teams;
        int coveragePct = 0;
        int anchorFrames = 0;
        Date generatedAt;
        std::optional<int> generationSeconds;
        std::vector<std::filesystem::path> imageURLs;
        bool calibrationStale = false;
        bool operator==(const HeatmapResult&) const = default;
    };
    struct Phase {
        enum class Kind { readyToGenerate, ready, unavailable, needsCalibration, generating };
        Kind kind = Kind::unavailable;
        int anchorCount = 0;                // readyToGenerate
        std::optional<HeatmapResult> result; // ready
        bool operator==(const Phase&) const = default;
    };

    // Beside the video: "<video file name>.anchors.json", a JSON array of calibration anchors.
    static constexpr const char* kAnchorsSuffix = ".anchors.json";
    // In the bundle: "heatmaps/<game id>/meta.json".
    static constexpr const char* kHeatmapsFolder = "heatmaps";
    static constexpr const char* kMetaFile = "meta.json";

    explicit CourtHeatmapModel(QObject* parent = nullptr);

    const Phase& phase() const { return phase_; }
    const QString& progress() const { return progress_; }
    const std::optional<std::string>& runningGameId() const { return runningGameId_; }
    const std::optional<std::string>& loadedGameId() const { return loadedGameId_; }

    // Loads what is known of `gameId`'s heatmaps.
    void refresh(const std::optional<std::string>& gameId, const std::optional<std::filesystem::path>& videoFile,
                 const std::optional<ProjectBundle>& bundle);
    void setGenerating(std::optional<std::string> gameId, QString progress);

    // The file of a game's first video (by sequence order, videos without one last, stored order
    // among equals) inside the bundle's videos folder; none without a video, or for a stored path
    // that climbs out of the folder.
    static std::optional<std::filesystem::path> gameVideoFile(const ProjectBundle& bundle,
                                                              std::vector<DatabaseManager::VideoInfo> videos);
    static std::filesystem::path anchorsFile(const std::filesystem::path& videoFile);
    static std::filesystem::path resultFolder(const ProjectBundle& bundle, const std::string& gameId);

signals:
    void changed();

private:
    Phase phase_;
    QString progress_;
    std::optional<std::string> runningGameId_;
    std::optional<std::string> loadedGameId_;
};

} // namespace vantorel
