#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

namespace vantorel {

// The local analysis engine behind possession analysis and court heatmaps: where installed packs
// live and which one is newest, and the one-line status the insights sheet shows.
//
// The service's pack ("ai-engine-pack-arm64") is a ready-made interpreter environment built for
// one other desktop platform; none exists for this one, so here the installer reports the engine
// as unavailable, downloads nothing and runs nothing. An engine folder set by hand under the
// "PossessionEngineDir" setting still works (PossessionAnalysis::engineDirectory). Main thread only.
class AIEnginePackInstaller : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { idle, downloading, installing, failed };
        Kind kind = Kind::idle;
        std::optional<double> fraction; // downloading: 0…1, none before the first report
        QString message;                // failed: already in the application's language
        bool operator==(const Phase&) const = default;
    };

    static constexpr const char* kArtifactName = "ai-engine-pack-arm64";
    static constexpr const char* kEngineRoot = "Vantorel/AIEngine";
    static constexpr const char* kInterpreter = "engine/.venv/bin/python";
    static constexpr const char* kUnavailable = "Video analysis isn't available on this computer";

    // `packRunsHere`: whether the service's pack can run on this machine; never true on this
    // platform, tests say otherwise to see the other states.
    explicit AIEnginePackInstaller(QObject* parent = nullptr, bool packRunsHere = packRunsOnThisMachine());

    const Phase& phase() const { return phase_; }
    const std::optional<std::string>& availableUpdate() const { return availableUpdate_; }
    bool packRunsHere() const { return packRunsHere_; }
    QString statusText() const;

    // Starts an installation; nothing happens where the pack cannot run or while one runs.
    void install();
    // Stops a running download.
    void cancel();
    // Notes a newer pack offered by the service; never fails, and asks nothing where the pack
    // cannot run.
    void checkForUpdate();
    // For the sheet's tests: the state an installation would publish.
    void setPhase(Phase phase);
    void setAvailableUpdate(std::optional<std::string> version);

    static bool packRunsOnThisMachine() { return false; }
    // The engine root under `applicationSupport`, or under the application's own.
    static std::optional<std::filesystem::path> engineRoot(
        const std::optional<std::filesystem::path>& applicationSupport = std::nullopt);
    // The newest version folder under `root` that holds the interpreter; none without one.
    static std::optional<std::string> installedVersion(const std::optional<std::filesystem::path>& root = engineRoot());
    // Digit runs compare by value (1.10 is newer than 1.9), other characters one by one.
    static bool isNewer(const std::string& version, const std::string& than);
    // Newest first.
    static void sortNewestFirst(std::vector<std::string>& versions);

signals:
    void changed();

private:
    bool packRunsHere_;
    Phase phase_;
    std::optional<std::string> availableUpdate_;
};

} // namespace vantorel
