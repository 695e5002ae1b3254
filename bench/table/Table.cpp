// The moments table: a layer-cell commit at 10 000 moments until its row shows the new value
// (100 000 reported), beside the same change shown through a reload of the whole game, as the
// commit once did; a click on a row until it is drawn selected, and until its clip is loaded
// from a real video; painting the visible viewport of
// twelve columns; colouring a column of 10 000 cells against a plain sqlite3 loop in one
// transaction, measured in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <sqlite3.h>

#include "../BenchGoal.h"
#include "../BenchApplication.h"
#include "../media/BenchSupport.h"
#include "database/DatabaseManager.h"
#include "platform/media/MediaPlayer.h"
#include "screens/playback/PlaybackView.h"
#include "screens/playback/table/MomentTableModel.h"
#include "screens/playback/table/MomentsTableView.h"
#include "screens/playback/table/TableColumnOperations.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"
#include "state/PlaybackSession.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// A game of `count` moments, each with layers in four types, and the playback screen over it in
// its table layout.
struct Table {
    test::TempDir root;
    std::string path;
    std::optional<DatabaseManager> database;
    // The stores a window would hand the screen, over `database`.
    MomentStore moments{nullptr};
    NoteStore notes{nullptr};
    GameStore games{nullptr};
    PlaylistStore playlists{nullptr};
    std::string gameId;
    PlaybackSession session;
    PlaybackSelection selection;
    MomentsTableData data;
    std::unique_ptr<PlaybackView> view;
    int reloads = 0;

    explicit Table(int count) {
        path = (root / "project.db").string();
        test::makeAnalysisDatabase(path);
        database.emplace(DatabaseManager::leasing(path).value());
        moments = MomentStore(&*database);
        notes = NoteStore(&*database);
        games = GameStore(&*database);
        playlists = PlaylistStore(&*database);
        const auto project = database->createProject("Bench", "basketball", std::nullopt).value();
        gameId = database->createGame(project, "Game", 0, Date::now(), GameVideoMode::angles).value();
        const char* categories[] = {"Drive", "Post", "Press", "Transition", "Shot"};
        const char* types[] = {"Result", "Play", "Zone", "Defense"};
        database->beginTransaction();
        for (int i = 0; i < count; ++i) {
            const int64_t start = 1000 + static_cast<int64_t>(i) * 5;
            auto moment = database->createTag(newUuidString(), gameId, categories[i % 5], start, start + 2000,
                                              std::nullopt, std::nullopt);
            if (moment)
                for (const char* type : types)
                    (void)database->addLayer(moment->id, type, std::string(type) + " " + std::to_string(i % 7),
                                             std::nullopt);
        }
        database->commitTransaction();
        PlaybackController::Environment env;
        env.moments = &moments;
        env.notes = &notes;
        env.games = &games;
        env.playlists = &playlists;
        env.session = &session;
        env.selection = &selection;
        env.tableData = &data;
        env.currentGameId = [this] { return std::optional(gameId); };
        env.bundlePath = [this] { return std::optional(root.path()); };
        QSettings().setValue(PlaybackView::kLayoutKey, QStringLiteral("table"));
        view = std::make_unique<PlaybackView>(std::move(env), nullptr);
        QObject::connect(&view->controller(), &PlaybackController::dataReloaded, [this] { ++reloads; });
        view->resize(1600, 900);
        view->show();
        reload();
    }
    ~Table() {
        view.reset();
        session.tearDownPlayback();
        DatabaseManager::queue().sync([] {});
        database.reset();
        DatabaseManager::queue().sync([] {});
    }
    // Until the table shows the game read again and the window has settled. The reload's rows
    // reach the grid through a rebuild the table posts, which may still wait when the reload is
    // announced, and more work may follow it: timed work starts once the event loop has stood
    // idle a while, so that a timed click never pays for what the reload left to do.
    void reload() {
        const int before = reloads;
        view->controller().reloadData();
        bench::runUntil([&] { return reloads > before; }, 120'000);
        const auto* grid = view->dockedTable();
        bench::runUntil([&] { return grid->model()->rowCount() == static_cast<int>(data.tableRows->size()); }, 120'000);
        settle();
    }
    // Runs the event loop until 200 ms pass in which no slice of it took long (5 s at most).
    static void settle() {
        QElapsedTimer idle, overall;
        idle.start();
        overall.start();
        while (idle.elapsed() < 200 && overall.elapsed() < 5'000) {
            QElapsedTimer slice;
            slice.start();
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
            if (slice.elapsed() > 10) idle.restart();
        }
    }
};

void LayerCellCommitToRedrawnRow(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Table table(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        const Moment moment = table.data.tableRows->front();
        const std::string token = "New " + std::to_string(round++);
        auto* grid = table.view->dockedTable();
        const int columnIndex = [&] {
            const auto& order = table.data.columnOrder.get();
            return static_cast<int>(std::ranges::find(order, std::string("layer:Result"), &TableColumnDef::id) -
                                    order.begin());
        }();
        grid->openCell(moment, columnIndex);
        const auto& edit = std::get<TableCellEdit::Layer>(grid->editState().editing->content);
        grid->updateDraft(TableCellEdit::Layer{"Result", LayerDraft{edit.draft.original, {}, edit.draft.original + ", " + token}});
        grid->commitCellEdit();
        bench::runUntil(
            [&] {
                const MomentRowData* row = grid->model()->row(0);
                return row && row->layerText("Result").find(token) != std::string::npos;
            },
            120'000);
    }
    state.counters["rows"] = static_cast<double>(table.data.tableRows->size());
    bench::goal(state, "goal_ms", 16);
}

// A click on another row until the table draws it selected: the rows it leaves and enters redraw.
void RowClickToRedrawnRow(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Table table(static_cast<int>(state.range(0)));
    auto* grid = table.view->dockedTable();
    int round = 0;
    for (auto _ : state) {
        const int row = 1 + round++ % 20;
        const Moment moment = table.data.tableRows.get()[static_cast<size_t>(row)];
        table.view->controller().handleRowTap(moment, false, false);
        bench::runUntil(
            [&] {
                const MomentRowData* shown = grid->model()->row(row);
                return shown && shown->isSelected;
            },
            120'000);
    }
    state.counters["rows"] = static_cast<double>(table.data.tableRows->size());
    bench::goal(state, "goal_ms", 16);
}

// A click on another row of a game with a video until the row's clip is loaded into the players:
// the whole time, and the longest the main thread went without serving its events (the largest
// gap between the rounds of a 1 ms timer).
void RowClickLoadsItsClip(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Table table(static_cast<int>(state.range(0)));
    const std::string file = test::TestMedia::standardClip().string();
    (void)table.database->saveVideo(table.gameId, file, "baseline", 5000, 30, 640, 360, "h264", std::nullopt,
                                    std::nullopt);
    auto& controller = table.view->controller();
    controller.makePlayer = [](const std::string&, QObject* owner) {
        return new MediaPlayer({MediaPlayer::VideoOutput::discard, QStringLiteral("null")}, owner);
    };
    int loaded = 0;
    QObject::connect(&controller, &PlaybackController::clipLoaded, [&loaded] { ++loaded; });
    QElapsedTimer sinceTick;
    double worstGapMs = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        worstGapMs = std::max(worstGapMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    int round = 0;
    for (auto _ : state) {
        const int row = 1 + round++ % 20;
        const Moment moment = table.data.tableRows.get()[static_cast<size_t>(row)];
        const int before = loaded;
        sinceTick.start();
        ticks.start();
        controller.handleRowTap(moment, false, false);
        bench::runUntil([&] { return loaded > before; }, 120'000);
        ticks.stop();
    }
    state.counters["rows"] = static_cast<double>(table.data.tableRows->size());
    state.counters["worst_main_thread_ms"] = worstGapMs;
    bench::goal(state, "goal_worst_ms", 100);
}

// The baseline: the layer is stored and the whole game read again and shown.
void WholeGameReloadToRedrawnRow(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Table table(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        const Moment moment = table.data.tableRows->front();
        const std::string token = "Reloaded " + std::to_string(round++);
        auto* grid = table.view->dockedTable();
        (void)table.database->addLayer(moment.id, "Result", token, std::nullopt);
        table.view->controller().reloadData();
        bench::runUntil(
            [&] {
                const MomentRowData* row = grid->model()->row(0);
                return row && row->layerText("Result").find(token) != std::string::npos;
            },
            120'000);
    }
    state.counters["rows"] = static_cast<double>(table.data.tableRows->size());
}

void PaintVisibleViewport(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Table table(10'000);
    auto* grid = table.view->dockedTable()->tableView();
    bench::runUntil([&] { return grid->viewport()->height() > 100 && grid->model()->rowCount() > 0; }, 60'000);
    int visible = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) visible += grid->isColumnHidden(c) ? 0 : 1;
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        grid->viewport()->render(&painter);
    }
    state.counters["columns"] = visible;
    state.counters["viewport_w"] = image.width();
    state.counters["viewport_h"] = image.height();
}

// One transaction writing one row per moment, the statement reset between ids.
double plainSqliteColumnColourMs(const std::string& path, const std::vector<std::string>& ids) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO cell_text_colors (id, tag_id, column_key, color_hex) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT(tag_id, column_key) DO UPDATE SET color_hex = excluded.color_hex",
                       -1, &st, nullptr);
    for (const std::string& id : ids) {
        sqlite3_reset(st);
        const std::string rowId = newUuidString();
        sqlite3_bind_text(st, 1, rowId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, "moment", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "2979ff", -1, SQLITE_STATIC);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

void ColourColumnAgainstSqliteLoop(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    Table table(10'000);
    std::vector<std::string> ids;
    for (const Moment& m : table.session.allMoments.get()) ids.push_back(m.id);
    auto& ops = table.view->columnOperations();
    double ours = 0, plain = 0;
    int rounds = 0;
    int finished = 0;
    QObject::connect(&ops, &TableColumnOperations::finished, [&finished] { ++finished; });
    for (auto _ : state) {
        const int before = finished;
        QElapsedTimer timer;
        timer.start();
        ops.applyColumnColor("notes", rounds % 2 ? "ff5252" : "4caf50");
        bench::runUntil([&] { return finished > before; }, 120'000);
        ours += timer.nsecsElapsed() / 1e6;
        plain += plainSqliteColumnColourMs(table.path, ids);
        ++rounds;
    }
    state.counters["ours_ms"] = ours / rounds;
    state.counters["sqlite_loop_ms"] = plain / rounds;
    state.counters["ratio"] = ours / plain;
}

} // namespace

BENCHMARK(LayerCellCommitToRedrawnRow)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RowClickToRedrawnRow)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RowClickLoadsItsClip)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WholeGameReloadToRedrawnRow)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PaintVisibleViewport)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ColourColumnAgainstSqliteLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
