// The playback screen: a "TagCreated" at 10 000 moments until the rows are read (off the main
// thread) and ordered, with the main thread's share alone; and the next moment on four 1080p30
// angles (players reused) until every angle has drawn its new frame, against one exact seek of
// one player measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include <QApplication>
#include <QElapsedTimer>

#include "../BenchApplication.h"
#include "../media/BenchSupport.h"
#include "database/DatabaseManager.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "screens/playback/PlaybackController.h"
#include "state/MomentsTableData.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// A game of `count` moments with a layer each, and the screen's state over it.
struct Screen {
    // Declared first and so destroyed last: the project file inside this folder outlives the
    // members below that work on it.
    test::TempDir root;
    // Empty until the constructor has made the project file. The stores keep its address, so it
    // has to stay in place for as long as they are used.
    std::optional<DatabaseManager> database;
    // The stores a window would hand the screen, over `database`.
    MomentStore moments{nullptr};
    // Built over no database at first, like its neighbours, because the database opens only in the
    // constructor body. The body then assigns stores that point at it.
    NoteStore notes{nullptr};
    GameStore games{nullptr};
    PlaylistStore playlists{nullptr};
    std::string gameId;
    PlaybackSession session;
    PlaybackSelection selection;
    MomentsTableData table;
    std::unique_ptr<PlaybackController> controller;
    // Raised by each dataReloaded signal. reload() compares it with an earlier reading to learn
    // that its own request has finished.
    int reloads = 0;

    // Order matters here: the project file is made, then opened, then the stores are pointed at
    // it, and only then does the controller receive the addresses of these members.
    explicit Screen(int count, int angles = 0) {
        const auto path = (root / "project.db").string();
        test::makeAnalysisDatabase(path);
        database.emplace(DatabaseManager::leasing(path).value());
        moments = MomentStore(&*database);
        notes = NoteStore(&*database);
        games = GameStore(&*database);
        playlists = PlaylistStore(&*database);
        const auto project = database->createProject("Bench", "basketball", std::nullopt).value();
        gameId = database->createGame(project, "Game", 0, Date::now(), GameVideoMode::angles).value();
        // Each angle is the same one-minute video under its own name. NextMomentOnFourAngles
        // selects by these names, so the two spellings must agree.
        for (int i = 0; i < angles; ++i)
            (void)database->saveVideo(gameId, bench::fullHdMinute().string(), "Angle " + std::to_string(i), 60000, 30,
                                      1920, 1080, "h264", std::nullopt, std::nullopt);
        const char* categories[] = {"Drive", "Post", "Press", "Transition", "Shot"};
        // One transaction around the inserts, so that building 10 000 rows does not pay for a
        // commit per row.
        database->beginTransaction();
        for (int i = 0; i < count; ++i) {
            // Starts lie 5 ms apart to fit many moments into the 60 000 ms video. With 10 000
            // moments the last starts at 50 995 and ends at 52 995.
            const int64_t start = 1000 + static_cast<int64_t>(i) * 5;
            auto moment = database->createTag(newUuidString(), gameId, categories[i % 5], start, start + 2000,
                                              std::nullopt, std::nullopt);
            // Even rows get the layer and odd rows stay without one, so the rows are not uniform.
            if (moment && i % 2 == 0) (void)database->addLayer(moment->id, "Result", std::string("Made"), std::nullopt);
        }
        database->commitTransaction();
        PlaybackController::Environment env;
        env.moments = &moments;
        env.notes = &notes;
        env.games = &games;
        env.playlists = &playlists;
        env.session = &session;
        env.selection = &selection;
        env.tableData = &table;
        // Reads gameId through this when called. The environment is full of such references into
        // the object, so the controller must not outlive it.
        env.currentGameId = [this] { return std::optional(gameId); };
        env.bundlePath = [this] { return std::optional(root.path()); };
        controller = std::make_unique<PlaybackController>(std::move(env));
        QObject::connect(controller.get(), &PlaybackController::dataReloaded, [this] { ++reloads; });
    }
    // Teardown runs against the order of use. The controller goes first because it refers to the
    // stores and the session, then playback stops. The empty sync on the database queue lets work
    // queued ahead of it pass before the database is closed, and the second does the same for
    // whatever closing it queued.
    ~Screen() {
        controller.reset();
        session.tearDownPlayback();
        DatabaseManager::queue().sync([] {});
        database.reset();
        DatabaseManager::queue().sync([] {});
    }
    // Reloading finishes later, through the event loop. The count is read before the request, so
    // even a signal sent during reloadData() itself would end the wait.
    void reload() {
        const int before = reloads;
        controller->reloadData();
        bench::runUntil([&] { return reloads > before; }, 60'000);
    }
};

void TagCreatedToOrderedRows(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Screen screen(static_cast<int>(state.range(0)));
    // A first load outside the timed loop, so the passes measure a repeated reload and not the
    // screen's first one.
    screen.reload();
    double applyMs = 0;
    for (auto _ : state) {
        screen.reload();
        QElapsedTimer apply;
        apply.start();
        // This extra call sits inside the timed loop, so the time per pass contains it on top of
        // the reload. The counter below keeps the slowest call, not the average.
        screen.controller->applyFilters(); // the main thread's share of a reload
        applyMs = std::max(applyMs, apply.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = static_cast<double>(screen.table.tableRows->size());
    state.counters["worst_filter_and_order_ms"] = applyMs;
}
BENCHMARK(TagCreatedToOrderedRows)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(10);

void NextMomentOnFourAngles(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Screen screen(40, 4);
    std::map<std::string, SoftwareVideoRenderer*> pictures;
    // Must be set before the first reload, which is what creates the players. Wrapping the
    // creation gives the benchmark a renderer for each angle whose frame count it can watch; the
    // map only borrows the pointers.
    screen.controller->makePlayer = [&](const std::string& angle, QObject* owner) {
        auto* player = new MediaPlayer({MediaPlayer::VideoOutput::render, QStringLiteral("null")}, owner);
        auto* picture = new SoftwareVideoRenderer(player, player);
        picture->setTargetSize(QSize(480, 270));
        pictures[angle] = picture;
        return player;
    };
    screen.session.selectedAngles = std::set<std::string>{"Angle 0", "Angle 1", "Angle 2", "Angle 3"};
    screen.reload(); // selects and loads the first row: the players now exist
    int loads = 0;
    QObject::connect(screen.controller.get(), &PlaybackController::clipLoaded, [&] { ++loads; });
    bench::runUntil([&] { return loads > 0 || screen.session.anglePlayers.size() == 4; }, 60'000);
    // The condition never holds, so this simply keeps the event loop running for the full time.
    // Frames still arriving from the first load are then not taken for those of the next moment.
    bench::runUntil([] { return false; }, 500);

    const auto& rows = screen.table.tableRows.get();
    size_t row = 0;
    double nextTotal = 0;
    int nextCount = 0;
    for (auto _ : state) {
        // With 40 rows the steps land on 37, 34, 31 and so on down to 10, so the ten passes never
        // select the same row twice.
        row = (row + 37) % rows.size(); // a moment elsewhere in the game: a real seek
        // Counts are taken before the selection, so that only frames drawn after it can end the
        // wait.
        std::map<std::string, quint64> drawn;
        for (auto& [angle, picture] : pictures) drawn[angle] = picture->frameCount();
        const int before = loads;
        QElapsedTimer timer;
        timer.start();
        screen.controller->selectMoment(rows[row]);
        // Both conditions are needed: a frame alone could still belong to the previous clip, and a
        // loaded clip alone has not been drawn yet. The slowest angle decides the time.
        bench::runUntil([&] {
            if (loads <= before) return false;
            for (auto& [angle, picture] : pictures)
                if (picture->frameCount() <= drawn[angle]) return false;
            return true;
        }, 30'000);
        nextTotal += timer.nsecsElapsed() / 1e6;
        ++nextCount;
    }

    // The baseline: one player, one exact seek, until its frame is drawn.
    MediaPlayer single({MediaPlayer::VideoOutput::render, QStringLiteral("null")});
    SoftwareVideoRenderer picture(&single);
    // The same size as the four angles, so scaling a frame costs the same on both sides of the
    // ratio.
    picture.setTargetSize(QSize(480, 270));
    bool loaded = false;
    // Connected before load() so that the signal cannot be missed.
    QObject::connect(&single, &MediaPlayer::loaded, [&] { loaded = true; });
    single.load(QString::fromStdString(bench::fullHdMinute().string()));
    bench::runUntil([&] { return loaded; }, 30'000);
    double seekTotal = 0;
    for (int i = 0; i < nextCount; ++i) {
        const quint64 before = picture.frameCount();
        QElapsedTimer timer;
        timer.start();
        // The position moves on by about 0.9 to 1.1 s each time: 1.0, 2.085, 2.97, up to 9.165 for
        // the tenth. Each seek therefore asks for a different frame, well inside the minute.
        single.seek(1.0 + ((i * 37) % 40) * 0.005 + i * 0.9, MediaPlayer::SeekMode::exact);
        bench::runUntil([&] { return picture.frameCount() > before; }, 30'000);
        seekTotal += timer.nsecsElapsed() / 1e6;
    }
    state.counters["next_moment_ms"] = nextTotal / nextCount;
    state.counters["one_exact_seek_ms"] = seekTotal / nextCount;
    // Both totals cover nextCount samples, so their ratio equals that of the averages. The lower
    // bound keeps the divisor above zero.
    state.counters["ratio"] = nextTotal / std::max(seekTotal, 1e-9);
}
// A fixed count keeps the library from searching for one, which would rebuild the whole screen for
// each attempt.
BENCHMARK(NextMomentOnFourAngles)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
