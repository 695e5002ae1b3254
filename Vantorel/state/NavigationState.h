#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>

#include "engines/assistant/AssistantNavigation.h"
#include "records/Game.h"
#include "records/OpenedProject.h"
#include "state/WindowNavigation.h"
#include "engines/annotation/AnnotationClipFocus.h"
#include "state/AppScreen.h"

namespace vantorel {

class DatabaseManager;
class SyncedVideoPlayerManager;

// For one window: which screen is shown, which analysis and game are open, and which clip the
// annotation screen was sent to. Each project window's context owns one; the Welcome window and the
// capture studio keep their own. Main thread only.
class NavigationState : public QObject, public WindowNavigation, public AssistantNavigation {
    Q_OBJECT
public:
    static constexpr const char* kProjectNotFoundToast =
        "Couldn't find that project \u2014 it may have been moved or renamed.";
    static constexpr const char* kProjectOpenFailedToast = "Couldn't open the project \u2014 %@";

    explicit NavigationState(QObject* parent = nullptr);
    ~NavigationState() override;

    // The window's navigation state, when its context's navigation is one (callers pass
    // `context.navigationState()`).
    static NavigationState* of(WindowNavigation& navigation);

    // Games are read here; empty: the active context's database.
    DatabaseManager* database() const { return database_; }
    SyncedVideoPlayerManager* playerManager() const;

    AppScreen currentScreen() const { return currentScreen_; }
    AppScreen lastProjectScreen() const { return lastProjectScreen_; } // for tests
    const std::optional<OpenedProject>& currentProject() const { return currentProject_; }
    const std::optional<Game>& currentGame() const { return currentGame_; }
    const std::vector<Game>& projectGames() const { return projectGames_; }
    int selectedAngleIndex() const { return selectedAngleIndex_; }
    const std::optional<AnnotationClipFocus>& annotationClip() const { return annotationClip_; }
    int clipArrivals() const { return clipArrivals_; } // for tests
    // The clip focus's game, else the current game.
    std::optional<std::string> footageGameId() const;
    // Set by a navigation that arrives with a clip focus, until the video grid has loaded its game.
    bool arrivalPending() const { return arrivalPending_; }

    void setCurrentProject(std::optional<OpenedProject> project);
    void setSelectedAngleIndex(int index);
    void setAnnotationClip(std::optional<AnnotationClipFocus> focus);
    void setArrivalPending(bool pending) { arrivalPending_ = pending; }

    // The current game; without one, the first game in display order of the open analysis (the one
    // the window would show); none without an analysis or when it has no game, and callers refuse.
    std::optional<std::string> currentGameId() const override;

    // Stops the window's playback (unless the audience display shows this window's active angle),
    // logs, settles the clip focus and shows `screen`. The focus counts only for annotation.
    void navigate(AppScreen screen, std::optional<AnnotationClipFocus> annotating = std::nullopt);
    // Opens a registered analysis here, or brings forward the window that already shows it; the move
    // to the first project screen happens after this returns.
    void openProject(const std::string& projectId) override;
    void loadGamesForCurrentProject() override;
    void selectGame(const Game& game);
    // Nothing happens when `gameId` is not among the analysis's games.
    void selectGame(const std::string& gameId) override;
    // The "Refresh" command.
    void requestRefresh() { emit refreshRequested(); }

    // ---- What the window's context asks ----
    std::optional<std::string> currentProjectId() const override;
    std::optional<std::string> currentProjectName() const override;
    bool isOnHomeScreen() const override;
    void returnToLastProjectScreen() override;
    void clearProject() override;
    bool hasSeveralGames() const override { return projectGames_.size() > 1; }
    void useDatabase(DatabaseManager& database) override { database_ = &database; }
    void usePlayerManager(SyncedVideoPlayerManager* manager) override;

    // ---- What the assistant's actions ask ----
    void showBlueprints() override { navigate(AppScreen::blueprints); }
    QObject* notificationObject() override { return this; }

signals:
    void screenDidChange(vantorel::AppScreen screen);
    void refreshRequested();
    void currentProjectChanged();
    void currentGameChanged();
    void projectGamesChanged();
    void selectedAngleIndexChanged();
    void annotationClipChanged();
    void clipArrivalsChanged();

private:
    void runNavigation(AppScreen screen, std::optional<AnnotationClipFocus> annotating);
    void stopPlaybackForNavigation();
    void setCurrentGame(std::optional<Game> game);
    DatabaseManager& gamesDatabase() const;

    DatabaseManager* database_ = nullptr;
    QPointer<SyncedVideoPlayerManager> playerManager_;
    AppScreen currentScreen_ = AppScreen::home;
    AppScreen lastProjectScreen_ = AppScreen::velView;
    std::optional<OpenedProject> currentProject_;
    std::optional<Game> currentGame_;
    std::vector<Game> projectGames_;
    int selectedAngleIndex_ = 0;
    std::optional<AnnotationClipFocus> annotationClip_;
    int clipArrivals_ = 0;
    bool arrivalPending_ = false;
};

} // namespace vantorel
