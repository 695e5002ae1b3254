#pragma once

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QPointer>

#include "engines/playbook/PlaybookManager.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playbook/PlaybookWindowController.h"

namespace vantorel::bench {

// A playbook window over `manager`, opened by a controller of its own as the primary window,
// with the manager's first playlist open. The window goes with it: left behind, it outlived its
// controller's state and the next fixture's events painted it.
struct PlaybookBenchWindow {
    std::unique_ptr<PlaybookController> controller = std::make_unique<PlaybookController>();
    QPointer<PlaybookWindow> window;

    explicit PlaybookBenchWindow(PlaybookManager& manager) {
        controller->sharedManager = [&manager]() -> PlaybookManager& { return manager; };
        controller->makeManager = [] { return std::unique_ptr<PlaybookManager>(); };
        controller->installSceneOpener([this](const QUuid& id) {
            window = new PlaybookWindow(*controller->entry(id), *controller);
            window->resize(1400, 900);
            window->show();
        });
        controller->showPrimaryWindow();
        if (!window) std::abort();
        window->content().selectPlaylist(manager.playlists->front().id);
        QApplication::processEvents();
    }

    PlaybookBenchWindow(const PlaybookBenchWindow&) = delete;
    PlaybookBenchWindow& operator=(const PlaybookBenchWindow&) = delete;

    // One kept to the process's exit is left to it: the application is gone by then.
    ~PlaybookBenchWindow() {
        if (QCoreApplication::instance()) delete window.data();
    }
};

} // namespace vantorel::bench
