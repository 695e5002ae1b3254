#pragma once

#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "database/DatabaseManager.h"
#include "engines/playback/ConfigurationFootage.h"
#include "project/ProjectBundle.h"
#include "records/CameraAngle.h"
#include "records/Game.h"

namespace vantorel {

class ProjectManager;
class WindowUndoStack;
class WizardState;

// What the configuration screen of an open analysis works on: its games, each game's videos and
// footage, and every edit the screen offers. Each result is logged and then announced through
// `toast`; nothing here paints.
class ProjectConfigurationModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSuccessIcon = "checkmark.circle.fill";
    static constexpr const char* kSuccessColor = "5adc8c";
    static constexpr const char* kWarningIcon = "exclamationmark.triangle.fill";
    static constexpr const char* kWarningColor = "f5c14e";
    static constexpr const char* kFailureIcon = "exclamationmark.octagon.fill";
    static constexpr const char* kFailureColor = "ff5252";

    // How a game's arrangement menu looks and what it allows.
    struct ArrangementControl {
        bool merged = false;
        bool enabled = false;      // a game without videos cannot be switched
        bool mergeEnabled = false; // one merged timeline needs two videos
        QString label;             // "Timeline" or "Angles"
        const char* symbol = "";
        QString tip;
    };

    ProjectConfigurationModel(DatabaseManager& database, std::string projectId,
                              std::function<std::optional<ProjectBundle>()> bundle, WindowUndoStack* undo,
                              std::string locale, QObject* parent = nullptr);
    ~ProjectConfigurationModel() override;

    std::vector<Game> games;
    std::map<std::string, std::vector<DatabaseManager::VideoInfo>> videosByGame;
    std::map<std::string, ConfigurationFootage> footage;
    // The game whose name is being edited in its card, and the field's text.
    std::optional<std::string> editingGameId;
    std::string editingGameName;
    // The import sheet's model, and which of its games stand for existing games (by index).
    std::unique_ptr<WizardState> importWizard;
    std::map<int, std::string> importWizardGameIds;
    // Where imports stage and record (the shared manager by default).
    ProjectManager* projects = nullptr;

    void loadGames();
    void loadVideos(const std::string& gameId);
    bool isMerged(const std::string& gameId);
    std::vector<std::string> problems(const std::string& gameId) const;
    int videoCount(const std::string& gameId) const;

    void deleteGame(const std::string& gameId);
    void deleteVideo(const DatabaseManager::VideoInfo& video, const std::string& gameId);
    // Starts the inline rename: the stored name (even an empty one), else the display name.
    void startRename(const std::string& gameId);
    // Ends the rename; writes only a non-empty name, exactly as typed.
    void saveGameName(const std::string& gameId);
    void renameGame(const std::string& gameId, const std::string& name);
    bool addGame(const std::string& name, Date date);
    void updateVideoAngle(const DatabaseManager::VideoInfo& video, CameraAngle angle, const std::string& gameId);
    void moveVideo(const DatabaseManager::VideoInfo& video, const std::string& fromGameId, const std::string& toGameId);
    void setArrangement(const std::string& gameId, bool sequential);
    ArrangementControl arrangementControl(const std::string& gameId, int videoCount);

    // ---- The import sheet ----
    // Prepares the sheet for adding videos to one game: no files, that game as its only game.
    void prepareImport(const std::string& gameId);
    // "Adding to <game> — camera angles" while the sheet's only game is an existing one.
    std::optional<std::string> importTargetLine();
    // The sheet's games that are not existing games, in index order.
    std::vector<int> newImportGames() const;
    // Read: the first new game's arrangement (false without one). Write: every new game's.
    bool newGamesArrangement() const;
    void setNewGamesArrangement(bool sequential);
    // Adds the files of the sheet. `done` runs once every file has been handled.
    void confirmImportWizard(std::function<void()> done = nullptr);
    // Imports whose files are still being added.
    int importsRunning() const { return importsRunning_; }
    // The window's undo stack, none when the screen has none.
    WindowUndoStack* undoStack() const { return undo_; }

    // Adds the files of an import: `gameIds` maps the sheet's game indices to existing games, the
    // other games are created. Refuses up front when new angles would not fit a game.
    void confirmImport(WizardState& wizard, const std::map<int, std::string>& gameIds, std::function<void()> done);

signals:
    void toast(const QString& text, const QString& icon, const QString& color);
    void changed();
    // The import has started its work: the sheet closes.
    void importStarted();
    // The lengths of the chosen files do not fit their game; the sheet comes back with them.
    void importRefused(const QString& message);
    // An import has handled its last file.
    void importFinished();

private:
    void report(bool success, const std::string& englishKey, const std::string& function,
                DiagnosticSubsystem area = DiagnosticSubsystem::app);
    void post(const char* name);
    void finishImport(struct ImportRun& run);

    DatabaseManager& database_;
    std::string projectId_;
    std::function<std::optional<ProjectBundle>()> bundle_;
    WindowUndoStack* undo_;
    std::string locale_;
    int importsRunning_ = 0;
};

} // namespace vantorel
