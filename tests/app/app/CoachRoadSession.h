#pragma once

// A coach's session through the application's own objects: an analysis of one game whose angles
// are the given videos, its window's services (drawings, then playlists), the playlist screen
// shown, and "My Playbook" open in the playbook window. The road's test and the memory
// benchmark drive it.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playbook/PlaybookManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playlists/PlaylistView.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/NavigationState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/Alerts.h"
#include "window/AnnotationWindowServices.h"
#include "window/PlaylistWindowServices.h"

namespace vantorel::test {

struct CoachRoadAngle {
    std::filesystem::path file;
    std::string name;
    int64_t durationMs = 0;
    double fps = 25;
    int width = 320, height = 180;
};

struct CoachRoadSession {
    TempDir root;
    std::filesystem::path bundle = root / "Road.vantorel";
    std::string projectId, gameId;
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;
    std::unique_ptr<PlaylistView> view;
    std::shared_ptr<QSettings> defaults =
        std::make_shared<QSettings>(QString::fromStdString((root / "defaults.ini").string()), QSettings::IniFormat);
    std::unique_ptr<PlaybookManager> open;
    std::unique_ptr<PlaybookController> controller;
    // The playbook windows, where the session shows them (else the controller opens none).
    std::vector<QPointer<PlaybookWindow>> windows;
    std::function<int(const Alert&)> savedAlerts = Alerts::present;

    // `showPlaybookWindows`: each playbook the controller opens gets its window, as the
    // application shows it.
    explicit CoachRoadSession(const std::vector<CoachRoadAngle>& angles, bool showPlaybookWindows = false) {
        std::filesystem::create_directories(bundle);
        {
            auto made = makeAnalysisGame(bundle / "project.db", "Road", "Basketball");
            projectId = made.projectId;
            gameId = made.gameId;
            for (const auto& angle : angles)
                if (!made.database.saveVideo(gameId, angle.file.string(), angle.name, angle.durationMs, angle.fps,
                                             angle.width, angle.height, "h264", std::nullopt, std::nullopt))
                    throw std::runtime_error("the game's video was not saved");
        }
        Alerts::present = [](const Alert&) { return 0; };
        // The window's services as the application joins them: drawings, then playlists.
        context = openedWindowContext(projectId, "Road", bundle,
                                      std::make_unique<AnnotationWindowServices>(std::make_unique<PlaylistWindowServices>()));
        navigation = NavigationState::of(context->navigationState());
        context->services().loadProject(projectId);
        navigation->navigate(AppScreen::playlist);
        AnnotationHoldRuntime::isProjectingToAudience = [] { return ExternalDisplayController::shared().isProjectingToAudience(); };

        // "My Playbook" is open in the playbook window when the playlist is sent on.
        open = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(root / "container", defaults));
        if (!open->createPlaybook("My Playbook", root / "My Playbook")) throw std::runtime_error("no playbook");
        controller = std::make_unique<PlaybookController>();
        controller->sharedManager = [this]() -> PlaybookManager& { return *open; };
        controller->makeManager = [this] {
            return std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(root / "container", defaults));
        };
        if (showPlaybookWindows)
            controller->installSceneOpener([this](const QUuid& id) {
                auto* window = new PlaybookWindow(*controller->entry(id), *controller);
                window->resize(1400, 900);
                window->show();
                windows.emplace_back(window);
            });
        else
            controller->installSceneOpener([](const QUuid&) {});
        controller->showPrimaryWindow();

        view = std::make_unique<PlaylistView>(*context, *navigation);
        view->playbooks = [this]() -> PlaybookManager& { return controller->sharedManager(); };
        view->createPlaybook = [this](std::function<void(PlaybookManager&)> onCreated) {
            controller->createNewPlaybook(std::move(onCreated));
        };
        view->resize(1400, 900);
        view->show();
        // Waited for without the test library: the memory benchmark drives this too.
        const QDeadlineTimer shown(5000);
        while (!(view->windowHandle() && view->windowHandle()->isExposed()) && !shown.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!view->windowHandle() || !view->windowHandle()->isExposed())
            throw std::runtime_error("the playlist screen was not shown");
    }
    ~CoachRoadSession() {
        if (view) context->playerManager().pause();
        view.reset();
        for (auto& window : windows) delete window.data();
        controller.reset();
        open.reset();
        Alerts::present = savedAlerts;
        context.reset();
        DatabaseManager::queue().sync([] {});
    }
    CoachRoadSession(const CoachRoadSession&) = delete;
    CoachRoadSession& operator=(const CoachRoadSession&) = delete;

    PlaylistManager& playlists() { return view->manager(); }
    SyncedVideoPlayerManager& players() { return context->playerManager(); }
    AnnotationManager& drawings() { return windowAnnotationManager(*context); }

    // A new playlist of `moments`, selected on the screen.
    Playlist playlistOf(const std::string& name, const std::vector<Moment>& moments) {
        view->createPlaylist(name, PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
        const Playlist made = *playlists().currentPlaylist.get();
        playlists().addMomentEntries(moments, made.id, projectId, false);
        for (const Playlist& p : playlists().loadPlaylists(projectId))
            if (p.id == made.id) view->selectPlaylist(p);
        return *playlists().currentPlaylist.get();
    }

    // The library's first playlist through "Add to Playbook ▸ New Playbook…", the new playbook
    // made at `folder`: true when a second playbook window opened.
    bool sendToNewPlaybook(const std::filesystem::path& folder) {
        AnsweredFilePanels panels;
        panels.answer = folder;
        QListWidget* library = view->library();
        if (library->count() == 0) return false;
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions())
                if (action->menu() && action->text() == localized("Add to Playbook"))
                    for (QAction* inner : action->menu()->actions())
                        if (inner->text() == localized("New Playbook...")) inner->trigger();
            menu->close();
        });
        emit library->customContextMenuRequested(library->visualItemRect(library->item(0)).center());
        return controller->openWindows().size() == 2;
    }
};

} // namespace vantorel::test
