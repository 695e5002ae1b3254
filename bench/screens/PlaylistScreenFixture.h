#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "../BenchApplication.h"
#include "../database/BenchSupport.h"
#include "screens/playlists/PlaylistView.h"
#include "state/NavigationState.h"
#include "testing/WindowContext.h"
#include "window/PlaylistWindowServices.h"

namespace vantorel::bench {

constexpr int kScreenEntries = 2000;

// The playlist screen shown over one playlist of 2 000 entries, entry i a clip of game "G" from
// i s to i.5 s; with footage, the game plays that file.
struct ScreenFixture {
    test::TempDir dir;
    std::filesystem::path bundle = dir / "Bench.vantorel";
    std::filesystem::path file = bundle / "project.db";
    std::unique_ptr<ProjectContext> context;
    std::unique_ptr<PlaylistView> view;
    Playlist playlist;

    explicit ScreenFixture(const std::optional<std::filesystem::path>& footage = std::nullopt) {
        ensureGuiApplication();
        benchContainer();
        QuietStdout quiet;
        std::filesystem::create_directories(bundle);
        openOnQueue(file, DatabaseManager::OpenMode::create);
        std::vector<std::string> ids;
        for (int i = 0; i < kScreenEntries; ++i) ids.push_back("C" + std::to_string(i));
        seedClipsAndPlaylists(file, kScreenEntries, 1, ids);
        if (footage && !DatabaseManager(file.string())
                             .saveVideo("G", footage->string(), "Main", 3'600'000, 30, 1920, 1080, "h264", std::nullopt,
                                        std::nullopt))
            std::abort();
        context = test::openedWindowContext("P", "Bench", bundle, std::make_unique<PlaylistWindowServices>());
        NavigationState* navigation = NavigationState::of(context->navigationState());
        navigation->navigate(AppScreen::playlist);
        view = std::make_unique<PlaylistView>(*context, *navigation);
        view->resize(1400, 900);
        view->show();
        settle();
        playlist = context->database().getPlaylists("P").front();
        atShutdown([this] {
            view.reset();
            context.reset();
            closeOnQueue(file);
        });
    }
    void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
    // One frame after a change, as the event loop gives it: what the change left queued (refreshes,
    // row widgets, deferred deletes) runs and the whole screen, list and stage, is painted once.
    void paint() {
        view->update();
        QCoreApplication::processEvents();
    }
};

} // namespace vantorel::bench
