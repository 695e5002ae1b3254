// One clip edit on a 2 000-clip playbook playlist (read the manifest, change a clip, write it
// atomically, republish) against its floor, the bare atomic write of the same manifest. Goal: at
// most twice the floor.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <QSettings>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "engines/playbook/PlaybookManager.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Size of the playlist and also the range in which BM_PlaybookClipEdit picks its clips.
constexpr int kEditClips = 2000;

// A playbook in a temporary folder holding one imported playlist, plus a copy of its manifest as
// loaded. The edit goes through the manager; the floor writes the copy to the same path, so both
// replace the same file.
struct EditFixture {
    test::TempDir dir;
    std::unique_ptr<PlaybookManager> manager;
    std::string playlistId;
    std::filesystem::path manifestURL;
    PlaylistFileManifest manifest;

    EditFixture() {
        ensureGuiApplication();
        // Settings go to a file in the temporary folder, which keeps the run away from the user's
        // own.
        auto defaults = std::make_shared<QSettings>(QString::fromStdString((dir / "defaults.ini").string()),
                                                    QSettings::IniFormat);
        manager = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(dir / "container", defaults));
        if (!manager->saving().createDefaultPlaybook("Bench")) std::abort();
        PlaylistFileManifest file;
        file.type = PlaylistFileManifest::kStandalone;
        file.playlist = {"Season", "Teaching", std::nullopt};
        for (int i = 0; i < kEditClips; ++i) {
            PlaylistFileManifest::ClipInfo clip;
            clip.gameId = "G";
            clip.gameName = "Home v Away";
            clip.title = "Possession " + std::to_string(i);
            clip.notes = "Weak-side help late; the closeout runs past the shooter.";
            clip.tags = {"Transition", "Press", "Zone"};
            // Clips follow each other with a 500 ms gap: clip 1 covers 4000 to 7500 and clip 2
            // starts at 8000.
            clip.startTimeMs = int64_t{i} * 4000;
            clip.endTimeMs = clip.startTimeMs + 3500;
            clip.displayOrder = i;
            clip.mediaFilename = "clip_" + std::to_string(i) + ".mov";
            file.clips.push_back(clip);
        }
        const auto reference = dir / "season.json";
        file.write(reference);
        // Importing a written file takes the playlist through the manager's own path instead of
        // placing it there by hand.
        manager->playlistImport().importPlaylistAt(reference);
        manager->loadPlaylistContent(manager->playlists->front()); // ids stamped
        // Read only after loading, since that step stamps ids. The path and the manifest copy come
        // later still, so they describe the playlist as the manager holds it.
        playlistId = manager->playlists->front().id;
        manifestURL = manager->items().loadItems(playlistId)->manifestURL;
        manifest = manager->items().loadItems(playlistId)->manifest;
    }
};

EditFixture& fixture() {
    // Built on first use and shared by both benchmarks, since the library may call each of them
    // several times while it settles on a count.
    static EditFixture made;
    return made;
}

void BM_PlaybookManifestAtomicWrite(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) f.manifest.write(f.manifestURL);
}

void BM_PlaybookClipEdit(benchmark::State& state) {
    auto& f = fixture();
    int n = 0;
    // The clip number wraps from 1999 to 0, so the edits spread over the whole playlist.
    for (auto _ : state) f.manager->clipEdits().editNote({n++ % kEditClips}, "Edit " + std::to_string(n));
    goal(state, "goal_x_atomic_write", 2);
}

} // namespace

BENCHMARK(BM_PlaybookManifestAtomicWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybookClipEdit)->Unit(benchmark::kMillisecond);
