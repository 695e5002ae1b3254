// A selection change in a playbook window over a 2 000-item playlist: the content selects the row
// and the window redraws its list, header and stage before the next frame, also while it presents
// (the audience pushed). Goal: within 16 ms.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QPointer>
#include <QSettings>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "PlaybookBenchWindow.h"
#include "engines/playbook/PlaybookManager.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kWindowItems = 2000;

struct WindowFixture {
    test::TempDir dir;
    std::shared_ptr<QSettings> defaults;
    std::unique_ptr<PlaybookManager> manager;
    std::unique_ptr<PlaybookBenchWindow> opened;
    QPointer<PlaybookWindow> window;

    WindowFixture() {
        ensureGuiApplication();
        defaults = std::make_shared<QSettings>(QString::fromStdString((dir / "defaults.ini").string()), QSettings::IniFormat);
        manager = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(dir / "container", defaults));
        if (!manager->saving().createDefaultPlaybook("Bench")) std::abort();
        PlaylistFileManifest file;
        file.type = PlaylistFileManifest::kStandalone;
        file.playlist = {"Season", "Teaching", std::nullopt};
        // Slides every fifth row: a selection shows a picture or a clip's missing-video card, no player.
        for (int i = 0; i < kWindowItems; ++i) {
            if (i % 5 == 0) {
                PlaylistFileManifest::CustomItemInfo slide;
                slide.itemType = "slide";
                slide.title = "Slide " + std::to_string(i);
                slide.notes = "Ball side: deny the wing.";
                slide.durationSeconds = 5;
                slide.displayOrder = i;
                file.customItems.push_back(slide);
                continue;
            }
            PlaylistFileManifest::ClipInfo clip;
            clip.gameId = "G";
            clip.title = "Possession " + std::to_string(i);
            clip.startTimeMs = int64_t{i} * 4000;
            clip.endTimeMs = clip.startTimeMs + 3500;
            clip.displayOrder = i;
            file.clips.push_back(clip);
        }
        const auto reference = dir / "season.json";
        file.write(reference);
        manager->playlistImport().importPlaylistAt(reference);
        opened = std::make_unique<PlaybookBenchWindow>(*manager);
        window = opened->window;
    }
};

WindowFixture& windowFixture() {
    static WindowFixture made;
    return made;
}

void BM_PlaybookWindowSelectionChange(benchmark::State& state) {
    auto& f = windowFixture();
    int n = 0;
    for (auto _ : state) {
        n = (n + 37) % kWindowItems;
        f.window->content().selectItem(n, false);
        QApplication::processEvents();
    }
    goal(state, "goal_ms", 16);
}
BENCHMARK(BM_PlaybookWindowSelectionChange)->Unit(benchmark::kMillisecond);

// The same while the window presents on the (single) display: the audience picture, its position
// and its controls follow each selection too.
void BM_PlaybookWindowSelectionChangePresenting(benchmark::State& state) {
    auto& f = windowFixture();
    PlaybookContent& content = f.window->content();
    content.selectItem(0, false);
    if (!content.isPresenting()) content.togglePresenting();
    if (!content.isPresenting()) std::abort();
    int n = 0;
    for (auto _ : state) {
        n = (n + 37) % kWindowItems;
        content.selectItem(n, false);
        QApplication::processEvents();
    }
    content.togglePresenting();
    goal(state, "goal_ms", 16);
}
BENCHMARK(BM_PlaybookWindowSelectionChangePresenting)->Unit(benchmark::kMillisecond);

} // namespace
