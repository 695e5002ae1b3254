#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "court/PossessionCsv.h"
#include "engines/assistant/EngineProcess.h"

namespace vantorel {

class DatabaseManager;

// Possession analysis of a game video by the local analysis engine: the run's phase and progress
// line, which the assistant button and the insights sheet show, and the drafting of the engine's
// possessions as "AI Offense" and "AI Defense" moments. Main thread only.
class PossessionAnalysisModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, running, failed };

    static constexpr const char* kEngineDirSetting = "PossessionEngineDir";
    static constexpr const char* kScript = "analyze_game.py";
    static constexpr const char* kStarted = "Analyzing possessions \u2014 first run on a video takes a few minutes";
    static constexpr const char* kAnalysisClosed =
        "Possession analysis finished after its analysis was closed \u2014 nothing was drafted";
    static constexpr const char* kOffenseColor = "3298ff";
    static constexpr const char* kDefenseColor = "ff6532";

    explicit PossessionAnalysisModel(QObject* parent = nullptr);
    // A run still going is ended with its model.
    ~PossessionAnalysisModel() override;

    Phase phase() const { return phase_; }
    const QString& progress() const { return progress_; }
    void setPhase(Phase phase);
    void setProgress(QString progress);

    // The folder of an installed engine, looked up on every call: the "PossessionEngineDir"
    // setting when it holds an interpreter, else the newest installed pack's "engine" folder.
    static std::optional<std::filesystem::path> engineDirectory(
        const std::optional<std::filesystem::path>& engineRoot = std::nullopt);

    // Of the files an engine folder needs (its interpreter and both scripts), those `folder` lacks.
    static std::vector<std::string> missingEngineFiles(const std::filesystem::path& folder);
    // Makes `folder` the engine's when it holds every file; answers what it lacks otherwise.
    static std::vector<std::string> useEngineFolder(const std::filesystem::path& folder);

    // The progress line for an engine line: "PROGRESS <n>", "[1/5]", "[4/5]", "[5/5]"; none otherwise.
    static std::optional<QString> progressText(const std::string& line);
    // The possessions of the engine's CSV file; empty when it cannot be read.
    static std::vector<PossessionSegment> readSegments(const std::filesystem::path& csvFile);
    // Replaces the game's earlier AI moments with the segments', in one transaction: on failure
    // nothing changes. The number written, or none on failure.
    static std::optional<int64_t> writeMoments(const std::vector<PossessionSegment>& segments, const std::string& gameId,
                                               DatabaseManager& database);

    // Runs the engine on `videoFile` and drafts the game's possessions; nothing while one runs.
    // Returns at once; the outcome is toasted.
    void analyze(const std::filesystem::path& videoFile, const std::string& gameId, DatabaseManager& database);
    // The database a run was given is closing: the run goes on, but drafts nothing into it.
    void forgetDatabase() { ++databaseGeneration_; }
    // Ends the running engine and everything it started; the run drafts nothing and says nothing.
    void cancel();

signals:
    void changed();

private:
    void finish(Phase phase);
    // `database` is null when the run's analysis was closed meanwhile.
    void finishRun(const EngineProcess::Output& output, const std::filesystem::path& csvFile,
                   const std::string& gameId, DatabaseManager* database);

    void processArrived(long long pid);

    Phase phase_ = Phase::idle;
    uint64_t databaseGeneration_ = 0;
    std::optional<long long> process_;
    bool cancelRequested_ = false;
    QString progress_;
};

} // namespace vantorel
