#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "engines/assistant/EngineProcess.h"

namespace vantorel {

class DatabaseManager;

// Possession analysis of a game video by the local analysis engine: the job's phase and progress
// line, which the assistant button and the insights sheet show. Main thread only.
class PossessionAnalysisModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, running, failed };

    static constexpr const char* kEngineDirSetting = "PossessionEngineDir";
    static constexpr const char* kScript = "analyze_game.py";
    static constexpr const char* kStarted = "Analyzing possessions \u2014 first run on a video takes a few minutes";
    static constexpr const char* kAnalysisClosed =
        "Possession analysis finished after its analysis was closed \u2014 nothing was drafted";

    explicit PossessionAnalysisModel(QObject* parent = nullptr);

    Phase phase() const { return phase_; }
    const QString& progress() const { return progress_; }
    void setPhase(Phase phase);
    void setProgress(QString progress);

    // The folder of an installed engine, looked up on every call: the "PossessionEngineDir"
    // setting when it holds an interpreter, else the newest installed pack's "engine" folder.
    static std::optional<std::filesystem::path> engineDirectory(
        const std::optional<std::filesystem::path>& engineRoot = std::nullopt);

    // One drafted possession of the engine's output: "POSSESSION offense|defense <startMs> <endMs>".
    struct Segment {
        bool offense = true;
        int64_t startMs = 0;
        int64_t endMs = 0;
    };
    static std::optional<Segment> segment(const std::string& line);
    // The progress line for an engine line "PROGRESS detecting|<percent>|refining"; none otherwise.
    static std::optional<QString> progressText(const std::string& line);

    // Runs the engine on `videoFile` and drafts the game's possessions; nothing while one runs or
    // without an engine. Returns at once; the outcome is toasted.
    void analyze(const std::filesystem::path& videoFile, const std::string& gameId, DatabaseManager& database);
    // The database a run was given is closing: the run goes on, but drafts nothing into it.
    void forgetDatabase() { ++databaseGeneration_; }

signals:
    void changed();

private:
    void finish(Phase phase);
    // `database` is null when the run's analysis was closed meanwhile.
    void finishRun(const EngineProcess::Output& output, const std::string& gameId, DatabaseManager* database);

    Phase phase_ = Phase::idle;
    uint64_t databaseGeneration_ = 0;
    QString progress_;
};

} // namespace vantorel
