// One rebuild of a project window's menu bar, as a selection change asks for it: an analysis of
// 500 moments open on the playback screen, all of them selected (so the counted titles are
// computed), the window active. The bar follows the selection only while this stays well under
// a frame (16 ms).
#include <benchmark/benchmark.h>

#include <optional>
#include <set>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>

#include "../BenchApplication.h"
#include "../media/BenchSupport.h"
#include "app/Application.h"
#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WelcomeWindow.h"
#include "app/WindowManager.h"
#include "app/commands/MenuBar.h"
#include "database/DatabaseManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "screens/playback/PlaybackView.h"
#include "state/NavigationState.h"
#include "support/Uuid.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// Settings, the registry and the analysis go to a private folder, never the user's own.
test::TempDir& privateHome() {
    // One folder per process, made at the first call and kept until the program exits, because the
    // environment variables set below point into it.
    static test::TempDir home;
    return home;
}

void ensurePrivateApplication() {
    // The folders and the identity have to be in place before the application object is made,
    // since Qt derives its standard paths from them.
    if (!QCoreApplication::instance()) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qputenv(name, QByteArray::fromStdString((privateHome() / name).string()));
        Application::configureIdentity();
    }
    bench::ensureGuiApplication();
    // The project window closes at the end of the benchmark's inner block; without this, Qt would
    // take that as a request to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Sets up the window, moments and selection untimed, then times only the direct calls to
// MenuBar::refresh. Any setup step that fails skips the run with an error.
void RebuildWithSelectedMoments(benchmark::State& state) {
    ensurePrivateApplication();
    const int count = static_cast<int>(state.range(0));
    const auto bundle = ProjectManager::shared().createProject("Bench", "Basketball", std::nullopt);
    if (!bundle) {
        state.SkipWithError("could not make the analysis");
        return;
    }
    {
        // The inner block destroys the windows before the deferred deletes are flushed and the
        // analysis folder is removed.
        WindowManager windows;
        ProjectWindow& window = windows.openProjectWindow(bundle->projectId);
        ContentView& content = window.content();
        NavigationState& navigation = content.navigationState();
        bench::runUntil([&] { return navigation.currentProject().has_value(); }, 30'000);
        DatabaseManager& db = content.context().database();
        const auto game = db.createGame(bundle->projectId, "Game", 0, Date::now(), GameVideoMode::angles).value();
        const char* categories[] = {"Drive", "Post", "Press", "Transition", "Shot"};
        std::set<std::string> ids;
        db.beginTransaction();
        for (int i = 0; i < count; ++i) {
            // Moments overlap: the first runs from 1000 to 3000 ms, the second from 1500 to 3500.
            const int64_t start = 1000 + static_cast<int64_t>(i) * 500;
            auto moment = db.createTag(newUuidString(), game, categories[i % 5], start, start + 2000, std::nullopt,
                                       std::nullopt);
            // A moment that could not be made leaves the total below count, so the wait further
            // down times out and the run is skipped instead of measuring a smaller menu.
            if (!moment) continue;
            ids.insert(moment->id);
            if (i % 2 == 0) (void)db.addLayer(moment->id, "Result", std::string("Made"), std::nullopt);
        }
        db.commitTransaction();
        navigation.selectGame(db.getGame(game).value());
        navigation.navigate(AppScreen::playback);
        auto* view = qobject_cast<PlaybackView*>(content.builtView(AppScreen::playback));
        window.activateWindow();
        // Waits for both conditions at once: this window is the active one, and the session has
        // read all the moments. A null view fails at once without waiting.
        const bool ready = view && bench::runUntil([&] {
            return QApplication::activeWindow() == &window &&
                   view->controller().session().allMoments->size() == static_cast<size_t>(count);
        }, 60'000);
        if (!ready) {
            state.SkipWithError("the window never became active with its moments read");
        } else {
            view->controller().selection().selectedMomentIds = ids;
            // The condition is never true, so this just runs the event loop for 200 ms and keeps
            // that queued work out of the timed loop.
            bench::runUntil([] { return false; }, 200); // the rebuild the selection asked for
            double worstMs = 0;
            for (auto _ : state) {
                QElapsedTimer timer;
                timer.start();
                MenuBar::refresh(window.menuBar());
                // The benchmark's own time is an average over the iterations; this keeps the
                // slowest single rebuild, which an average would hide.
                worstMs = std::max(worstMs, timer.nsecsElapsed() / 1e6);
            }
            state.counters["worst_ms"] = worstMs;
            state.counters["actions"] = static_cast<double>(window.menuBar()->findChildren<QAction*>().size());
        }
    }
    // Deferred deletes are normally carried out by a running event loop, and none is running here,
    // so they are flushed by hand before the folder goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::error_code ignored;
    std::filesystem::remove_all(bundle->bundlePath, ignored);
}
BENCHMARK(RebuildWithSelectedMoments)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
