#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "court/HeatmapMeta.h"
#include "database/DatabaseManager.h"
#include "project/ProjectBundle.h"
#include "support/Date.h"
#include "ui/GlobalToast.h"

namespace vantorel {

// The court heatmaps of the game a window shows: whether its video still needs a court
// calibration, whether maps can be generated or are on disk, and a running generation by the
// analysis engine with its progress and cancel. Main thread only.
class CourtHeatmapModel : public QObject {
    Q_OBJECT
public:
    struct HeatmapResult {
        std::vector<HeatmapMeta::Team> teams;
        int64_t coveragePct = 0;
        int64_t anchorFrames = 0;
        Date generatedAt;
        std::optional<int64_t> generationSeconds;
        std::vector<std::filesystem::path> imageURLs; // one per team, in team order
        bool calibrationStale = false; // the calibration changed after the maps were made
        bool operator==(const HeatmapResult&) const = default;
    };
    struct Phase {
        enum class Kind { readyToGenerate, ready, unavailable, needsCalibration, generating };
        Kind kind = Kind::unavailable;
        int anchorCount = 0;                // readyToGenerate
        std::optional<HeatmapResult> result; // ready
        bool operator==(const Phase&) const = default;
    };
    struct CandidateTimes {
        std::vector<double> times; // seconds, in the engine's order
        bool uniformSampling = false;
    };
    struct EngineFailure {
        ToastText message;
    };
    using CandidateAnswer = std::expected<CandidateTimes, EngineFailure>;

    static constexpr const char* kScript = "analyze_heatmap.py";
    // In the bundle: "analysis/heatmaps/<game id>/".
    static constexpr const char* kAnalysisFolder = "analysis";
    static constexpr const char* kHeatmapsFolder = "heatmaps";

    explicit CourtHeatmapModel(QObject* parent = nullptr);
    // A generation still running is ended: its completion finds no model.
    ~CourtHeatmapModel() override;

    const Phase& phase() const { return phase_; }
    const QString& progress() const { return progress_; }
    const std::optional<Date>& generationStartedAt() const { return generationStartedAt_; }
    const std::optional<std::string>& runningGameId() const { return runningGameId_; }
    const std::optional<std::string>& loadedGameId() const { return loadedGameId_; }
    bool cancelRequested() const { return cancelRequested_; }

    // Reads what the disk holds of `gameId`'s heatmaps (the running game's are `generating`).
    void refresh(const std::optional<std::string>& gameId, const std::optional<std::filesystem::path>& videoFile,
                 const std::optional<ProjectBundle>& bundle);
    // Runs the engine's heatmap script; nothing while any generation runs. Without an engine the
    // user is told so.
    void generate(const std::string& gameId, const std::filesystem::path& videoFile, const ProjectBundle& bundle);
    // Ends the running generation (SIGTERM); a process id that arrives later is ended on arrival.
    void cancel();
    // For views and tests that show a generation without an engine.
    void setGenerating(std::optional<std::string> gameId, QString progress);

    // Proposes calibration frames; `done` is called on the main thread unless `context` is gone.
    static void candidateTimes(const std::filesystem::path& videoFile, int count, QObject* context,
                               std::function<void(CandidateAnswer)> done);
    // The answer to a finished candidate run's output.
    static CandidateAnswer candidateAnswer(bool ok, const std::string& stdoutText,
                                           const std::optional<std::string>& errorMessage);

    static std::optional<HeatmapResult> loadResult(const std::filesystem::path& folder,
                                                   const std::filesystem::path& anchorsFile);
    static int countAnchorFrames(const std::filesystem::path& anchorsFile);
    static std::optional<QString> progressText(const std::string& line);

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
    void processArrived(long long pid);
    void finishRun(bool ok, const std::optional<std::string>& errorMessage, const std::string& gameId,
                   const std::filesystem::path& videoFile, const ProjectBundle& bundle);

    Phase phase_;
    QString progress_;
    std::optional<Date> generationStartedAt_;
    std::optional<std::string> runningGameId_;
    std::optional<std::string> loadedGameId_;
    std::optional<long long> process_;
    bool cancelRequested_ = false;
};

} // namespace vantorel
