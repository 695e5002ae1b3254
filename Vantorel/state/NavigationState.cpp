/*
 * Moves one window between screens and keeps its project, games, current game and clip focus in
 * step. openProject stores the project first, because loading the games reads it from there, and
 * leaves the screen change to a later pass of the event loop. A screen change ends in
 * runNavigation on this object's thread: playback stops, the clip focus settles, then the new
 * screen is stored and announced. Setters change their field before they emit, so a slot that
 * reads back finds the new value.
 */
#include "state/NavigationState.h"

#include <cassert>
#include <filesystem>
#include <system_error>

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "database/DatabaseManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "project/OpenWindows.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "services/MainThread.h"
#include "state/AudienceDisplay.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

// The default for `where` is evaluated at the call, so an entry carries the place in this file
// that logged it and not this wrapper.
void log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
         std::optional<std::string> hint = std::nullopt,
         std::source_location where = std::source_location::current()) {
    ProjectLog::log(severity, subsystem, std::move(message), std::move(hint), where);
}

// The first file the thumbnails folder lists, as a picture; null on any failure.
QImage firstThumbnail(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // An empty folder gives the end iterator without an error, and that must not be dereferenced.
    // The order of entries is unspecified, so the picture need not be the first by name.
    if (error || it == std::filesystem::directory_iterator()) return {};
    return QImage(QString::fromStdString(it->path().string()));
}

} // namespace

NavigationState::NavigationState(QObject* parent) : QObject(parent) {}

NavigationState::~NavigationState() = default;

// Out of line: the pointer's conversion needs the whole engine type, which the header leaves out.
SyncedVideoPlayerManager* NavigationState::playerManager() const { return playerManager_; }

// Answers null when the navigation is of another class, so callers must check.
NavigationState* NavigationState::of(WindowNavigation& navigation) {
    return dynamic_cast<NavigationState*>(&navigation);
}

// Not owned: the QPointer turns null when the manager is destroyed, which
// stopPlaybackForNavigation checks for.
void NavigationState::usePlayerManager(SyncedVideoPlayerManager* manager) { playerManager_ = manager; }

// Replaces the project alone; the games and the current game stay until loadGamesForCurrentProject
// or clearProject changes them.
void NavigationState::setCurrentProject(std::optional<OpenedProject> project) {
    assert(onMainThread());
    currentProject_ = std::move(project);
    emit currentProjectChanged();
}

void NavigationState::setSelectedAngleIndex(int index) {
    assert(onMainThread());
    selectedAngleIndex_ = index;
    emit selectedAngleIndexChanged();
}

std::optional<std::string> NavigationState::footageGameId() const {
    if (annotationClip_) return annotationClip_->gameId;
    if (currentGame_) return currentGame_->id;
    return std::nullopt;
}

// Emits even for an equal focus, which is why runNavigation compares first.
void NavigationState::setAnnotationClip(std::optional<AnnotationClipFocus> focus) {
    assert(onMainThread());
    annotationClip_ = std::move(focus);
    emit annotationClipChanged();
}

void NavigationState::setCurrentGame(std::optional<Game> game) {
    currentGame_ = std::move(game);
    emit currentGameChanged();
}

DatabaseManager& NavigationState::gamesDatabase() const {
    return database_ != nullptr ? *database_ : OpenWindows::activeDatabase();
}

std::optional<std::string> NavigationState::currentGameId() const {
    if (currentGame_) return currentGame_->id;
    if (!currentProject_) return std::nullopt;
    // Read afresh: the games last loaded may have lost the one they begin with.
    return gamesDatabase().getFirstGameId(currentProject_->id);
}

// On this object's thread the screen has changed when this returns; from another thread the change
// is only queued, so the caller must not read the new screen back at once.
void NavigationState::navigate(AppScreen screen, std::optional<AnnotationClipFocus> annotating) {
    if (QThread::currentThread() == thread()) {
        runNavigation(screen, std::move(annotating));
        return;
    }
    // The focus is captured by value because the caller's argument is gone when the queued call
    // runs. With `this` as context, Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, screen, focus = std::move(annotating)] { runNavigation(screen, focus); }, Qt::QueuedConnection);
}

void NavigationState::stopPlaybackForNavigation() {
    SyncedVideoPlayerManager* manager = playerManager_;
    if (manager == nullptr) return;
    AnglePlayer* projected = AudienceDisplay::shared().currentPlayer();
    // Cleared before the audience check, so the mark goes even when playback is left running.
    if (manager->stoppedBySwitch()) manager->clearStoppedBySwitch();
    AnglePlayer* active = manager->player(manager->activePlayerIndex());
    // The audience keeps watching this window's active angle; everything else stops.
    if (projected != nullptr && active != nullptr && projected == active) return;
    manager->pause();
    manager->releasePicture(); // not playing any more, so the hold just ends
    manager->setPlaybackRate(1.0);
}

void NavigationState::runNavigation(AppScreen screen, std::optional<AnnotationClipFocus> annotating) {
    arrivalScreen_.reset();
    stopPlaybackForNavigation();
    log(DiagnosticSeverity::info, DiagnosticSubsystem::navigation, "screen -> " + std::string(toString(screen)));

    std::optional<AnnotationClipFocus> focus = screen == AppScreen::annotation ? std::move(annotating) : std::nullopt;
    // Going to a screen other than annotation leaves `focus` empty, so this also clears the clip
    // of the annotation screen being left.
    if (focus != annotationClip_) setAnnotationClip(focus);
    arrivalPending_ = focus.has_value();
    if (focus) {
        // Counts arrivals, not changes: sending the same clip twice emits no second
        // annotationClipChanged, but the count still rises, say from 3 to 4, and listeners hear of
        // it.
        ++clipArrivals_;
        emit clipArrivalsChanged();
    }

    const AppScreen previous = currentScreen_;
    currentScreen_ = screen;
    // From annotation to home this stores annotation; going back, `previous` is home and the value
    // stays, so returnToLastProjectScreen finds the screen last left inside the project.
    if (previous != AppScreen::home && previous != AppScreen::createAnalysisWizard) lastProjectScreen_ = previous;
    emit screenDidChange(screen);
}

// Both failures log, show a toast and return before any state changes, so the window keeps the
// project and screen it had.
void NavigationState::openProject(const std::string& projectId) {
    assert(onMainThread());
    if (OpenWindows::focus(projectId)) return;

    ProjectManager& projects = ProjectManager::shared();
    const auto location = projects.findProjectBundlePath(projectId);
    if (!location) {
        log(DiagnosticSeverity::error, DiagnosticSubsystem::project, ToastText::key(kProjectNotFoundToast).logText(),
            "the project is no longer at its recorded location; open it from Finder once to refresh the path");
        postGlobalToast(ToastText::key(kProjectNotFoundToast), DiagnosticSeverity::error);
        return;
    }
    const auto bundle = projects.openProject(*location);
    if (!bundle) {
        log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
            "project open failed: ProjectError " + std::to_string(static_cast<int>(bundle.error().kind())));
        postGlobalToast(ToastText::key(kProjectOpenFailedToast, {bundle.error().message()}), DiagnosticSeverity::error);
        return;
    }

    setCurrentProject(OpenedProject{bundle->projectId, bundle->name, bundle->sport, bundle->season,
                                    firstThumbnail(bundle->thumbnailsPath)});
    if (database_ == nullptr) loadGamesForCurrentProject();
    QPointer<NavigationState> self(this);
    // A zero timer waits for the event loop, so the caller finishes before the screen changes.
    QTimer::singleShot(0, this, [self] {
        if (self) self->navigate(self->arrivalScreen_.value_or(AppScreen::velView));
    });
}

void NavigationState::loadGamesForCurrentProject() {
    if (!currentProject_) {
        log(DiagnosticSeverity::warning, DiagnosticSubsystem::navigation, "loadGamesForCurrentProject: No current project");
        projectGames_.clear();
        emit projectGamesChanged();
        setCurrentGame(std::nullopt);
        return;
    }
    auto games = gamesDatabase().getGames(currentProject_->id);
    // A failed read counts as an empty list, so it also ends with no current game below.
    projectGames_ = games ? std::move(*games) : std::vector<Game>();
    emit projectGamesChanged();

    // A current game that is still listed is kept without a signal. With g2 current, a list of g1
    // and g2 keeps g2, while g1 and g3 moves on to g1.
    if (currentGame_)
        for (const Game& game : projectGames_)
            if (game.id == currentGame_->id) return;
    if (projectGames_.empty()) {
        setCurrentGame(std::nullopt);
        log(DiagnosticSeverity::warning, DiagnosticSubsystem::navigation, "No games in project - currentGame is nil");
        return;
    }
    setCurrentGame(projectGames_.front());
}

void NavigationState::selectGame(const Game& game) {
    assert(onMainThread());
    // Comes before the same-game test on purpose of order: with g1 current and a clip of g2 in
    // focus, choosing g1 must still drop the focus, or footageGameId would go on answering g2.
    if (annotationClip_ && annotationClip_->gameId != game.id) setAnnotationClip(std::nullopt);
    if (currentGame_ && currentGame_->id == game.id) return;
    setCurrentGame(game);
}

void NavigationState::selectGame(const std::string& gameId) {
    assert(onMainThread());
    for (const Game& game : projectGames_)
        if (game.id == gameId) {
            selectGame(game);
            return;
        }
}

std::optional<std::string> NavigationState::currentProjectId() const {
    if (!currentProject_) return std::nullopt;
    return currentProject_->id;
}

std::optional<std::string> NavigationState::currentProjectName() const {
    if (!currentProject_) return std::nullopt;
    return currentProject_->name;
}

bool NavigationState::isOnHomeScreen() const {
    return currentScreen_ == AppScreen::home || currentScreen_ == AppScreen::createAnalysisWizard;
}

void NavigationState::returnToLastProjectScreen() { navigate(lastProjectScreen_); }

// The project goes first, so slots told of the lost game already find no project and currentGameId
// answers none. The screen and clip focus are left to the next navigation.
void NavigationState::clearProject() {
    assert(onMainThread());
    setCurrentProject(std::nullopt);
    setCurrentGame(std::nullopt);
    projectGames_.clear();
    emit projectGamesChanged();
}

} // namespace vantorel
