// Reading a game of 100 000 moments and 300 000 layers: two statements whatever the size. The
// plain read steps through the same two statements with the SQLite C API and only touches each
// column; getMoments should stay within twice its time (`x_plain`) and under 300 ms.
#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../BenchGoal.h"
#include "BenchProject.h"

using namespace vantorel;

namespace {

// Measures how much DatabaseManager-level reading of moments costs over bare SQLite on the same
// rows. Both benchmarks go through project(), which fills the database on its first call.
// BM_GetMomentsPlainRead leaves its seconds per iteration in plainSeconds, and BM_GetMoments
// divides its own time by that value, so the plain read has to run first for the ratio to appear.
constexpr int64_t kMoments = 100'000;

// The game, seeded once and shared by both readers; removed again at exit.
bench::BenchProject& project() {
    static bench::BenchProject seeded;
    // The lambda runs once, as the initializer of this static, after the project above it has been
    // constructed. Later calls skip straight to the return.
    static const bool once = [] {
        seeded.onConnection([&](sqlite3* db) {
            (void)Connection::execute(db, "BEGIN");
            // Both statements are prepared once and reused inside a single transaction; without it
            // SQLite would commit after each of the 400,000 inserts.
            Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, "
                              "end_timestamp_ms, duration_ms, created_at) VALUES (?, 'G', 'Offense', ?, ?, 500, 0)");
            Statement label(
                db, "INSERT INTO labels (label_id, tag_id, label_type, value, created_at) VALUES (?, ?, ?, 'v', ?)");
            for (int64_t i = 0; i < kMoments; ++i) {
                const std::string id = "M" + std::to_string(i);
                // SQLite accepts new bindings on a statement that has been stepped only after a
                // reset, so the reset comes before the binds.
                tag.reset();
                tag.bindText(1, id);
                // Moments start one second apart and last the 500 ms written into the SQL: M3 runs
                // from 3000 to 3500.
                tag.bindInt64(2, i * 1000);
                tag.bindInt64(3, i * 1000 + 500);
                tag.step();
                for (int k = 0; k < 3; ++k) {
                    label.reset();
                    label.bindText(1, id + "-" + std::to_string(k));
                    label.bindText(2, id);
                    label.bindText(3, "Layer" + std::to_string(k));
                    label.bindInt64(4, k);
                    label.step();
                }
            }
            (void)Connection::execute(db, "COMMIT");
        });
        return true;
    }();
    (void)once;
    return seeded;
}

// Seconds per iteration of the plain read. It stays 0 when that benchmark did not run, for example
// under a filter, and BM_GetMoments then leaves the ratio out.
double plainSeconds = 0;

// Steps through every row and reads every column, building nothing.
int64_t readPlainly(sqlite3_stmt* st) {
    int64_t touched = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
            // Text is fetched as a pointer and a length; other columns are read as integers, where
            // SQLite gives 0 for NULL. Adding them to the sum makes the result depend on the
            // reads, so the compiler cannot drop them.
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                touched += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) != nullptr);
            else
                touched += sqlite3_column_int64(st, c);
        }
    }
    // Rewinds the statement, so that the next iteration steps through the rows from the first one
    // again without preparing the SQL anew.
    sqlite3_reset(st);
    return touched;
}

void BM_GetMomentsPlainRead(benchmark::State& state) {
    // Makes sure the rows exist before a second, read-only connection opens the same file.
    project();
    sqlite3* db = nullptr;
    sqlite3_open_v2(project().file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* moments = nullptr;
    sqlite3_stmt* layers = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, duration_ms, "
                       "notes, created_at, modified_at, is_starred, color, moment_button_id, star_color FROM tags "
                       "WHERE game_id = 'G' ORDER BY start_timestamp_ms ASC",
                       -1, &moments, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT l.label_id, l.tag_id, l.label_type, l.timestamp_ms, l.value, l.created_at "
                       "FROM tags t INNER JOIN labels l ON l.tag_id = t.tag_id WHERE t.game_id = 'G'",
                       -1, &layers, nullptr);
    // A failed prepare leaves its statement pointer null, so this check covers both statements at
    // once.
    if (moments == nullptr || layers == nullptr) state.SkipWithError("statements did not prepare");
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readPlainly(moments));
        benchmark::DoNotOptimize(readPlainly(layers));
    }
    // The average is taken before the cleanup below, so it covers only the loop.
    plainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
                   static_cast<double>(state.iterations());
    // Statements are finalized before the close because sqlite3_close refuses to close a
    // connection that still has some.
    sqlite3_finalize(moments);
    sqlite3_finalize(layers);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kMoments);
}

void BM_GetMoments(benchmark::State& state) {
    project();
    // A clock of its own is needed because the ratio is computed inside this function, from
    // seconds per iteration.
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto read = project().db().getMoments("G");
        benchmark::DoNotOptimize(read);
        if (static_cast<int64_t>(read.size()) != kMoments) state.SkipWithError("wrong moment count");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
                           static_cast<double>(state.iterations());
    // With 0.08 s for the plain read and 0.12 s here, the counter shows 1.5.
    if (plainSeconds > 0) state.counters["x_plain"] = seconds / plainSeconds;
    bench::goal(state, "goal_x_plain", 1.5);
    bench::goal(state, "goal_ms", 300);
    state.SetItemsProcessed(state.iterations() * kMoments);
}

} // namespace

// Registration order is the default run order, so this line stays above the next one to have
// plainSeconds filled in time. Both use five iterations and wall-clock time, which keeps them
// comparable.
BENCHMARK(BM_GetMomentsPlainRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_GetMoments)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
