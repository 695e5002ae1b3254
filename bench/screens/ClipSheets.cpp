// "Browse Clips" over 50 000 clips in 100 games, and the clip-data documents of 10 000 entries,
// each against its floor measured in the same run: the database reads alone, and the same bytes
// written by a plain loop.
#include <string>

#include <QCoreApplication>
#include <QListView>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "../database/BenchSupport.h"
#include "engines/tagging/MomentStore.h"
#include "engines/videoimport/GameStore.h"
#include "screens/playlists/PlaylistClipDocuments.h"
#include "screens/playlists/PlaylistClipSheets.h"
#include "support/AtomicFile.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Together these make the 50 000 clips, 100 times 500.
constexpr int kBrowserGames = 100;
constexpr int kClipsPerGame = 500;
constexpr int kDocumentEntries = 10'000;

// A project database filled once and used by all the browser benchmarks. The directory is declared
// before the path, because the path is built from it and members initialize in that order.
struct BrowserFixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "project.db";

    BrowserFixture() {
        benchContainer();
        QuietStdout quiet;
        // Opened in create mode first, so the file exists when the manager below connects to it.
        openOnQueue(file, DatabaseManager::OpenMode::create);
        DatabaseManager db(file.string());
        // All rows go in under one transaction, which spares a commit for each of the 50 000
        // clips.
        const auto seeded = db.transaction("seed", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Connection::execute(c, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0)");
            Statement game(c, "INSERT INTO games (game_id, project_id, name, game_date, created_at, modified_at) "
                              "VALUES (?, 'P', ?, ?, 0, 0)");
            Statement clip(c, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, notes, created_at) "
                              "VALUES (?, ?, ?, ?, ?, ?, 0)");
            for (int g = 0; g < kBrowserGames; ++g) {
                const std::string gameId = "G" + std::to_string(g);
                game.reset();
                game.bindText(1, gameId);
                game.bindText(2, "Game " + std::to_string(g));
                // The date rises with the index, so G99 is the newest game.
                game.bindInt64(3, g * 86'400);
                game.step();
                for (int i = 0; i < kClipsPerGame; ++i) {
                    clip.reset();
                    clip.bindText(1, gameId + "-C" + std::to_string(i));
                    clip.bindText(2, gameId);
                    // Clips leave a gap of half a second: clip 1 runs from 4000 to 7500 and clip 2
                    // starts at 8000.
                    clip.bindInt64(3, int64_t{i} * 4000);
                    clip.bindInt64(4, int64_t{i} * 4000 + 3500);
                    // Two titles in three begin with "Pick and roll", so a search for it narrows
                    // the list without emptying it. Every fifth clip has a note.
                    clip.bindText(5, (i % 3 ? "Pick and roll " : "Transition ") + std::to_string(i));
                    clip.bindText(6, i % 5 ? "" : "weak side help");
                    clip.step();
                }
            }
            return {};
        });
        // Numbers from a half-filled database would mean nothing, so a failed seed ends the run.
        if (!seeded) std::abort();
    }
    // The destructor body runs before the members are destroyed, so the database is closed while
    // its directory still exists.
    ~BrowserFixture() { closeOnQueue(file); }
};

// Built on the first call and kept until the program exits, so later benchmarks skip the seeding.
BrowserFixture& browserFixture() {
    static BrowserFixture fixture;
    return fixture;
}

// Sleeps in the event loop until `done`: a loop that polls would take the core from the
// database thread the load waits for, as the run is pinned to one core.
void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The floor for the load below: the project's games and all its clips, read directly on this
// thread with no widgets. The connection is opened outside the timing.
void BM_BrowseClipsBaselineReads(benchmark::State& state) {
    DatabaseManager db(browserFixture().file.string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.getGames("P"));
        benchmark::DoNotOptimize(db.getClipsForProject("P"));
    }
}

// From showing the sheet to the games and the newest game's clips listed.
void BM_BrowseClipsLoad(benchmark::State& state) {
    ensureGuiApplication();
    DatabaseManager db(browserFixture().file.string());
    const GameStore games(&db);
    const MomentStore moments(&db);
    for (auto _ : state) {
        state.PauseTiming(); // the sheet's widgets are built before it shows
        std::unique_ptr<ClipPickerView> browser(
            PlaylistClipSheets::clipBrowser(games, moments, "P", std::nullopt, [](const std::vector<Clip>&) {}, [] {}));
        state.ResumeTiming();
        // Showing the sheet starts the load, and the wait ends at the first listed clip. That
        // relies on the fixture giving every game clips, as an empty list would never end it.
        browser->appear();
        waitUntil([&] { return !browser->filteredClips().empty(); });
        state.PauseTiming(); // and taken down after
        browser.reset();
        state.ResumeTiming();
    }
    goal(state, "goal_x_reads", 1.5);
}

// One keystroke in the search: refilter the game's clips and paint the list again.
void BM_BrowseClipsKeystroke(benchmark::State& state) {
    ensureGuiApplication();
    DatabaseManager db(browserFixture().file.string());
    const GameStore games(&db);
    const MomentStore moments(&db);
    std::unique_ptr<ClipPickerView> browser(
        PlaylistClipSheets::clipBrowser(games, moments, "P", std::nullopt, [](const std::vector<Clip>&) {}, [] {}));
    browser->appear();
    // The first load must finish here, or the first keystrokes would filter an empty list.
    waitUntil([&] { return !browser->filteredClips().empty(); });
    browser->resize(760, 560);
    // Typing narrows the text step by step, and the empty string then brings the whole list back,
    // so each round of four also pays for the widest repaint.
    const QString queries[] = {QStringLiteral("p"), QStringLiteral("pi"), QStringLiteral("pick 1"), QString()};
    size_t at = 0;
    for (auto _ : state) {
        browser->setSearchText(queries[at++ % std::size(queries)]);
        // Grabbing renders the viewport at once, so the painting falls inside the timing instead
        // of waiting for the event loop.
        benchmark::DoNotOptimize(browser->list()->viewport()->grab());
    }
    goal(state, "goal_ms", 16);
}

// The 10 000 entries both document kinds are built from, all in one game, each with its own clip,
// moment and number.
struct DocumentFixture {
    std::optional<Playlist> playlist = Playlist{};
    std::vector<PlaylistClipWithMetadata> entries;
    std::map<std::string, int64_t> numbers;
    std::map<std::string, Game> games;
    test::TempDir dir;

    DocumentFixture() {
        playlist->name = "Season review";
        Game game;
        game.id = "G";
        game.name = "Home opener";
        games["G"] = game;
        for (int i = 0; i < kDocumentEntries; ++i) {
            PlaylistClipWithMetadata e;
            e.clip.id = "C" + std::to_string(i);
            e.clip.gameId = "G";
            // The quotes here and the ampersand in every second note are characters the formats
            // must escape, so the build pays for escaping too.
            e.clip.title = "Pick and roll \"" + std::to_string(i) + "\"";
            e.clip.startTimeMs = i * 1000;
            e.clip.endTimeMs = i * 1000 + 4500;
            e.clip.notes = i % 2 ? "Help from the weak side & rotate" : "";
            Moment m;
            m.id = "M" + std::to_string(i);
            m.momentCategory = "Offense";
            e.moment = m;
            // Numbers start at one, so M0 is number 1.
            numbers[m.id] = i + 1;
            entries.push_back(std::move(e));
        }
    }
    // Hands out pointers to the fixture's own members, so a source is good only as long as the
    // fixture lives.
    PlaylistClipDocuments::Source source() const { return {&playlist, &entries, &numbers, &games}; }
};

DocumentFixture& documentFixture() {
    static DocumentFixture fixture;
    return fixture;
}

// The floor: the finished bytes of the document, appended entry by entry and written the same way.
void plainLoopWrite(PlaylistClipDocuments::Kind kind, benchmark::State& state) {
    const auto& f = documentFixture();
    const std::string full = kind == PlaylistClipDocuments::Kind::csv ? PlaylistClipDocuments::csv(f.source())
                                                                       : PlaylistClipDocuments::xml(f.source());
    std::vector<std::string> lines;
    // Cuts after each newline and keeps it, so joining the pieces gives the document back:
    // "a\nb\n" becomes "a\n" and "b\n".
    for (size_t from = 0; from < full.size();) {
        const size_t to = full.find('\n', from);
        lines.push_back(full.substr(from, to - from + 1));
        from = to + 1;
    }
    for (auto _ : state) {
        // Starts empty each time with nothing reserved, so the string's growth counts towards the
        // floor.
        std::string out;
        for (const auto& line : lines) out += line;
        // A true result means the write failed, and the run stops rather than time a write that
        // did not happen.
        if (writeFileReplacing(f.dir / "plain.txt", out)) std::abort();
    }
}

void BM_ClipDataCsvBaselinePlainLoop(benchmark::State& state) { plainLoopWrite(PlaylistClipDocuments::Kind::csv, state); }
void BM_ClipDataXmlBaselinePlainLoop(benchmark::State& state) { plainLoopWrite(PlaylistClipDocuments::Kind::xml, state); }

// Builds and writes the document in each iteration, always to the same path, so every write after
// the first replaces a file.
void BM_ClipDataCsv(benchmark::State& state) {
    for (auto _ : state)
        PlaylistClipDocuments::write(PlaylistClipDocuments::Kind::csv, documentFixture().source(), documentFixture().dir / "out.csv");
    goal(state, "goal_x_plain", 2);
}

void BM_ClipDataXml(benchmark::State& state) {
    for (auto _ : state)
        PlaylistClipDocuments::write(PlaylistClipDocuments::Kind::xml, documentFixture().source(), documentFixture().dir / "out.xml");
    goal(state, "goal_x_plain", 2);
}

// The document alone, without its write: with the caches as the last build left them (argument
// 0), or emptied first (1), as a write and its fsync leave them; where a change of the build
// shows without the write's noise.
void clipDataBuild(PlaylistClipDocuments::Kind kind, benchmark::State& state) {
    const auto& f = documentFixture();
    // 64 MiB when the argument is set, otherwise empty, which also switches the sweep off below.
    std::vector<char> sweep(state.range(0) ? 64 << 20 : 0);
    for (auto _ : state) {
        if (!sweep.empty()) {
            state.PauseTiming();
            // Writes one byte in every 64, about a million in all, which pulls the whole buffer
            // through the caches and pushes the document's data out. Clobbering memory afterwards
            // keeps the compiler from dropping these stores.
            for (size_t at = 0; at < sweep.size(); at += 64) sweep[at] = static_cast<char>(sweep[at] + 1);
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(kind == PlaylistClipDocuments::Kind::csv ? PlaylistClipDocuments::csv(f.source())
                                                                          : PlaylistClipDocuments::xml(f.source()));
    }
}

void BM_ClipDataCsvBuild(benchmark::State& state) { clipDataBuild(PlaylistClipDocuments::Kind::csv, state); }
void BM_ClipDataXmlBuild(benchmark::State& state) { clipDataBuild(PlaylistClipDocuments::Kind::xml, state); }

} // namespace

// The load's database work runs on another thread while this one sleeps, so CPU time is taken for
// the whole process and the wall clock decides the iterations. The baseline is set up the same way
// to stay comparable.
BENCHMARK(BM_BrowseClipsBaselineReads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BrowseClipsLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BrowseClipsKeystroke)->Unit(benchmark::kMillisecond);
// Each floor is registered just before the benchmark it belongs to, so the two run one after the
// other.
BENCHMARK(BM_ClipDataCsvBaselinePlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipDataCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipDataXmlBaselinePlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipDataXml)->Unit(benchmark::kMillisecond);
// Argument 0 builds with warm caches, 1 after the sweep.
BENCHMARK(BM_ClipDataCsvBuild)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
BENCHMARK(BM_ClipDataXmlBuild)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
