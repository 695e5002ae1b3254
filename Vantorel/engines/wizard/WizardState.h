#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QObject>

#include "engines/blueprints/BlueprintStore.h"
#include "engines/blueprints/ProjectBlueprintChoices.h"
#include "project/StagedVideo.h"
#include "engines/wizard/ProjectRosterChoices.h"
#include "project/ProjectBundle.h"
#include "records/Game.h"
#include "records/LocalizedFailure.h"
#include "support/Date.h"

namespace vantorel {

class DatabaseManager;
class ProjectManager;

enum class WizardStep { analysisDetails = 1, importVideos = 2, templateRoster = 3 };

// One video file chosen in the wizard, listed once its length and thumbnail have been read.
struct VideoFile {
    std::string id;
    std::string name;
    int64_t durationMs = 0;
    std::filesystem::path url;
    QImage thumbnail; // null when no frame could be made
    int assignedGameIndex = 0;
};

// One game planned in the wizard.
struct WizardGame {
    std::string id;
    std::string name;
    Date date;
    std::string opponent;
    bool isSequential = false; // its videos are consecutive parts of one timeline, not angles
};

// The failure of saving a new analysis; its text is already in the user's language.
class ProjectSaveError : public LocalizedFailure {
public:
    explicit ProjectSaveError(std::string message);
    std::string message(std::string_view locale) const override;
    using LocalizedFailure::message;
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The model behind the create-analysis wizard and the configuration screen's import sheet: what
// the user entered, the videos being read, the game plan, and the save of a new analysis. Lives on
// the main thread; `changed` tells the views to redraw.
class WizardState : public QObject {
    Q_OBJECT
public:
    using SaveResult = std::expected<std::string, ProjectSaveError>;
    // What reading one chosen file learnt: its length and thumbnail, and the codec of a picture
    // no decoder here reads (empty when it decodes).
    struct ReadVideo {
        int64_t durationMs = 0;
        QImage thumbnail;
        std::string undecodableCodec;
    };
    // Reads one file, none when the probe cannot read it as media; runs off the main thread.
    using VideoReader = std::function<std::optional<ReadVideo>(const std::filesystem::path&)>;

    explicit WizardState(QObject* parent = nullptr);
    ~WizardState() override;

    // ---- Entries ----
    WizardStep currentStep = WizardStep::analysisDetails;
    std::string analysisName;
    std::string sport = "Basketball";
    std::string competition;
    std::optional<std::filesystem::path> saveLocation;
    std::string saveLocationName;
    std::unique_ptr<DatabaseManager> creationDB;
    std::optional<BlueprintStore> blueprintStore;
    ProjectBlueprintChoices blueprintChoices;
    std::vector<VideoFile> importedVideos;
    int videosBeingRead = 0;
    int videoChoice = 0;
    std::vector<std::string> angleAssignments;
    VideoImportMode videoImportMode = VideoImportMode::copy;
    ProjectGameMode gameMode = ProjectGameMode::multipleGames;
    MultiGameOrganization multiGameOrganization = MultiGameOrganization::separate;
    std::vector<WizardGame> games;
    std::vector<int> videoGameAssignments;
    int selectedTemplate = 0; // 0 the sport's template, 1 a new blueprint, 2 an existing one
    std::optional<std::string> selectedBlueprintId;
    bool attachRoster = false;
    std::optional<std::string> rosterTeamId;
    ProjectRosterChoices rosterChoices;
    double creationProgress = 0;
    std::string creationStatus;

    // Where the save creates the analysis and stages its videos (the shared manager by default).
    ProjectManager* projects = nullptr;
    VideoReader readVideo;

    static const std::optional<std::filesystem::path>& defaultSaveLocation();
    std::optional<std::string> chosenRosterTeamId() const;

    // ---- Operations ----
    void goToNextStep();
    void goToPreviousStep();
    bool canCreate() const;
    bool canAdvance() const;
    void reset();
    void addVideos(const std::vector<std::filesystem::path>& urls);
    void clearVideos();
    void removeVideo(const std::string& id);
    void moveVideo(int from, int to);
    // Game index → (video index, video), in list order.
    std::map<int, std::vector<std::pair<int, VideoFile>>> videosByGame() const;
    // The warning for the first game whose camera angles differ too much in length.
    std::optional<std::string> footageWarning(const std::map<int, std::vector<int64_t>>& existingLengths,
                                              const std::string& locale) const;
    // A new game's name in the user's language: "Game 2", "Match 2" …
    static std::string gameName(int number);
    void addGame();
    void removeGame(int index);
    void assignVideo(int videoIndex, int gameIndex);
    // Tells the views that fields were written directly.
    void notify() { emit changed(); }

    // ---- Blueprint of a new analysis (WizardState+Blueprint.cpp) ----
    // The library the wizard reads: its own store, else that of its creation database, else the
    // active window's.
    BlueprintStore store();
    std::optional<std::string> blueprintForNewAnalysis();
    Blueprint newScratchBlueprint();

    // ---- Saving (WizardState+Save.cpp) ----
    // Creates the analysis: footage check, bundle, staging, games and videos in one transaction,
    // blueprint, commit, choices. `done` gets the new project id or the failure, on this thread.
    void saveProject(const std::string& locale, std::function<void(SaveResult)> done);

signals:
    void changed();
    // A chosen file was not added because it holds no video that can be played; `message` names it.
    void videoRefused(const QString& message);
    // A chosen file was added, but no decoder here reads its picture; `message` names it and why.
    void videoWithoutPicture(const QString& message);

private:
    struct SaveRun;
    // The video list's generation, readable by the threads that read files.
    std::shared_ptr<std::atomic<int>> choiceToken_ = std::make_shared<std::atomic<int>>(0);
    void stagedForSave(std::shared_ptr<SaveRun> run, std::vector<StagedVideo> staged);
    void abandonSave(std::shared_ptr<SaveRun> run, const std::vector<std::string>& gameIds, std::string message);
    std::optional<std::string> writeGameVideos(SaveRun& run, int gameIndex, const std::string& gameId,
                                               const std::vector<std::pair<int, VideoFile>>& entries);
};

} // namespace vantorel
