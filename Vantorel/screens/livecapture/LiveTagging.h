#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "engines/live/RecordingStore.h"
#include "engines/tagging/MomentStore.h"
#include "engines/videoimport/GameStore.h"
#include "keys/RoutedKey.h"
#include "project/ProjectBundle.h"
#include "records/Blueprint.h"
#include "records/CaptureModel.h"
#include "records/Moment.h"
#include "ui/GlobalToast.h"

namespace vantorel {

class LiveCaptureSession;
class LiveRecordingManager;
class MomentBehaviorEngine;
class ProjectBlueprint;
class StandaloneSessionDatabase;
class ToastManager;

// The window's stores while an analysis is open; each unbound otherwise.
struct LiveProjectStores {
    MomentStore moments{nullptr};
    GameStore games{nullptr};
    RecordingStore recordings{nullptr};
};

// What the live capture screen reads of its window; every member may be empty ("nothing there").
struct LiveTaggingEnvironment {
    // Studio mode exactly when set: moments go into the studio's session database.
    StandaloneSessionDatabase* studio = nullptr;
    std::function<LiveProjectStores()> stores;                  // project mode
    std::function<std::optional<std::string>()> projectId;      // the window's open analysis
    // The game the window shows (else the analysis's first): where presses go when the take has none.
    std::function<std::optional<std::string>()> currentGameId;
    std::function<std::optional<ProjectBundle>()> bundle;
    std::function<bool(const QString& title, const QString& text, const QString& action)> confirm;
    std::function<bool()> confirmBeforeDelete;
    std::function<std::optional<std::filesystem::path>()> chooseImportFile;
    std::function<std::optional<std::filesystem::path>(const Blueprint&)> chooseExportFile;
    // The recorder's clock at this instant and its state (tests replace them); empty: the recorder's.
    std::function<int64_t()> clock;
    std::function<RecordingState()> recorderState;
    // The studio's post-recording handler: the movie, the take's moments, the blueprint in force.
    std::function<void(std::optional<std::filesystem::path>, std::vector<Moment>, std::optional<Blueprint>)>
        onRecordingFinished;
};

// What the live capture screen does: it starts and stops takes with their game, turns presses of
// the blueprint's buttons (or their hotkeys) into moments, clips and layers stamped with the
// recorder's clock at the instant of the press, applies the blueprint's links, exclusions and
// automatic durations, and settles a finished take. Widgets only forward to it. Main thread only.
class LiveTagging : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kNewMomentPlaceholderId = "new-moment-placeholder";

    LiveTagging(LiveCaptureSession& session, LiveRecordingManager& recorder, MomentBehaviorEngine& engine,
                ProjectBlueprint& blueprint, LiveTaggingEnvironment environment, QObject* parent = nullptr);

    LiveCaptureSession& session() const { return session_; }
    ToastManager& toasts() const;
    bool isStudio() const { return env_.studio != nullptr; }
    const LiveTaggingEnvironment& environment() const { return env_; }

    // "Live Recording 07-03-2026 18.45"
    static std::string liveGameName(const QDateTime& local);

    // ---- The take ----
    void toggleRecording();
    void startLiveTake();
    void endActiveLiveMoments(int64_t atMs);
    void finishProjectTake(const LiveTake& take, const std::optional<std::string>& gameId);
    void finishStudioTake(const LiveTake& take, const std::optional<std::string>& gameId);

    // ---- Tagging ----
    void toggleLiveTag(const std::string& category);
    void activateLiveMoment(const std::string& category, const std::string& gameId, int64_t timestamp);
    void deactivateLiveMoment(const std::string& category, const std::string& gameId, int64_t timestamp);
    void applyLiveLayer(const LayerButton& button);
    void reloadLiveMoments(const std::string& gameId);
    bool handleLiveCaptureKey(const RoutedKey& key);

    // ---- The moments panel ----
    std::vector<MomentButton> filteredMomentButtons() const;
    std::vector<LayerButton> filteredLayerButtons() const;
    void importLiveBlueprint();
    void exportLiveBlueprint();
    void clearAllLiveTags();
    void deleteLiveMomentButton(const MomentButton& button);
    // Inserts or replaces the button; false (with the logged error toast) when it was not stored.
    bool saveToBlueprint(const MomentButton& button);
    static MomentButton newMomentPlaceholder();

signals:
    void editMomentRequested(const vantorel::MomentButton& button);

private:
    void toast(const ToastText& message, DiagnosticSeverity severity, double seconds = 2.5,
               std::optional<std::string> logLine = std::nullopt);
    LiveProjectStores stores() const;
    std::optional<std::string> createLiveGame(const std::string& name);
    void discardLiveGame(const std::string& gameId);
    void afterStart(bool started, const std::optional<std::string>& gameId);
    int64_t nowMs() const;
    // The game a moment button press tags: the take's, else (in an analysis window) the window's.
    std::optional<std::string> momentGame() const;
    RecordingState recorderState() const;

    LiveCaptureSession& session_;
    LiveRecordingManager& recorder_;
    MomentBehaviorEngine& engine_;
    ProjectBlueprint& blueprint_;
    LiveTaggingEnvironment env_;
};

} // namespace vantorel
