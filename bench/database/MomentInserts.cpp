// 100k moment rows in one transaction through the database layer, against a plain SQLite C
// loop on the same schema and pragmas. The layer should keep at least 0.8x the plain rate.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchSupport.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Compares inserting moments through DatabaseManager::transaction with the same inserts made
// directly on a SQLite handle. One shared InsertFixture holds two database files, one for each
// way, created alike and given the same parent rows. Two benchmarks time the ways separately, and
// a third alternates them to report a ratio. After an iteration the tables are emptied with the
// timer paused, so the next one starts from an empty table.
constexpr int kInsertedMoments = 100'000;
// Both loops prepare this same text, so a difference in time cannot come from the SQL. The nine
// placeholders are bound by position, 1 to 9, and a change in the column list has to be followed
// in both loops.
constexpr const char* kInsert = "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, "
                                "end_timestamp_ms, duration_ms, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Owns the folder, the two files and the raw handle. The folder is declared first because the two
// paths are built from it, and members are initialized in declaration order.
struct InsertFixture {
    test::TempDir dir;
    std::filesystem::path managed = dir / "managed.db";
    std::filesystem::path plain = dir / "plain.db";
    sqlite3* raw = nullptr;

    InsertFixture() {
        benchContainer();
        QuietStdout quiet;
        // Both files are created through the manager, so the plain one gets its schema from the
        // same place. The project row goes in before the game row that names it, and both exist
        // before moments of game G are inserted.
        for (const auto& file : {managed, plain}) {
            openOnQueue(file, DatabaseManager::OpenMode::create);
            DatabaseManager(file.string())
                .write("INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0)", "seed")
                .value();
            DatabaseManager(file.string())
                .write("INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                       "VALUES ('G', 'P', 0, 0, 0)",
                       "seed")
                .value();
        }
        // The manager's connection to the plain file is closed before the raw one opens, so the
        // plain loop does not share its file with it.
        closeOnQueue(plain);
        sqlite3_open(plain.c_str(), &raw);
        // Waits up to 5 seconds for a lock instead of failing with SQLITE_BUSY at once.
        sqlite3_busy_timeout(raw, 5000);
        // SQLite keeps foreign_keys and synchronous per connection, so they have to be set again
        // on this handle; the WAL mode is stored in the file.
        sqlite3_exec(raw, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr,
                     nullptr, nullptr);
    }
    // Both connections are closed in the destructor body, before the members, and with them the
    // folder, are destroyed.
    ~InsertFixture() {
        sqlite3_close(raw);
        closeOnQueue(managed);
    }
};

// Built on the first call and shared by the three benchmarks until the program exits.
InsertFixture& fixture() {
    static InsertFixture f;
    return f;
}

// Round 2, row 7 gives "M-2-7". The benchmarks count rounds from 0 again, but the tables are
// emptied between iterations, so repeated ids meet no earlier rows.
std::string momentId(int round, int i) { return "M-" + std::to_string(round) + "-" + std::to_string(i); }

void insertThroughManager(int round) {
    DatabaseManager manager(fixture().managed.string());
    auto done = manager.transaction("insert moments", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        Statement st(db, kInsert);
        for (int i = 0; i < kInsertedMoments; ++i) {
            st.reset();
            st.bindText(1, momentId(round, i));
            st.bindText(2, "G");
            st.bindText(3, "Offense");
            st.bindText(4, "5adc8c");
            st.bindInt64(5, int64_t{i} * 1000);
            st.bindInt64(6, int64_t{i} * 1000 + 4000);
            st.bindInt64(7, 4000);
            // The empty optional stands for a moment without notes and matches the
            // sqlite3_bind_null in insertPlain.
            st.bindText(8, std::optional<std::string>{});
            st.bindInt64(9, 1'700'000'000'000);
            if (st.step() != SQLITE_DONE)
                return std::unexpected(DatabaseError::executionFailed(Connection::errorMessage(db)));
        }
        // An empty expected reports success; the error returned above ends the loop early and
        // reaches the abort below through done.
        return {};
    });
    if (!done) std::abort();
}

void insertPlain(int round) {
    sqlite3* db = fixture().raw;
    sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr);
    for (int i = 0; i < kInsertedMoments; ++i) {
        sqlite3_reset(st);
        const std::string id = momentId(round, i);
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, which id needs because it
        // is destroyed at the end of the pass. The length -1 means up to the terminating zero.
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "G", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, "Offense", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, "5adc8c", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 5, int64_t{i} * 1000);
        sqlite3_bind_int64(st, 6, int64_t{i} * 1000 + 4000);
        sqlite3_bind_int64(st, 7, 4000);
        sqlite3_bind_null(st, 8);
        sqlite3_bind_int64(st, 9, 1'700'000'000'000);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// value() throws if the delete failed, so a run cannot go on with old rows in the table.
void clearManaged() {
    DatabaseManager(fixture().managed.string()).write("DELETE FROM tags", "clear").value();
}

void clearPlain() { sqlite3_exec(fixture().raw, "DELETE FROM tags", nullptr, nullptr, nullptr); }

} // namespace

static void BM_MomentInsertsThroughTheManager(benchmark::State& state) {
    // Builds the fixture before the loop, so creating the databases is not timed.
    fixture();
    int round = 0;
    for (auto _ : state) {
        insertThroughManager(round++);
        state.PauseTiming();
        clearManaged();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertedMoments);
}
BENCHMARK(BM_MomentInsertsThroughTheManager)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_MomentInsertsPlainSQLite(benchmark::State& state) {
    fixture();
    int round = 0;
    for (auto _ : state) {
        insertPlain(round++);
        state.PauseTiming();
        clearPlain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertedMoments);
}
BENCHMARK(BM_MomentInsertsPlainSQLite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both loops, alternating, in one run: `ratio` is the manager's rate over the plain rate (goal: 0.8 or more).
static void BM_MomentInsertRateRatio(benchmark::State& state) {
    fixture();
    using Clock = std::chrono::steady_clock;
    Clock::duration managed{};
    Clock::duration plain{};
    int round = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // Both ways can take the same round number because they write to different files.
        insertThroughManager(round);
        managed += Clock::now() - start;
        start = Clock::now();
        insertPlain(round);
        plain += Clock::now() - start;
        ++round;
        state.PauseTiming();
        clearManaged();
        clearPlain();
        state.ResumeTiming();
    }
    // Both sides insert equally many rows, so the ratio of rates is the inverse ratio of times:
    // 0.4 s plain over 0.5 s managed gives 0.8.
    state.counters["ratio"] = std::chrono::duration<double>(plain).count() /
                              std::chrono::duration<double>(managed).count();
}
BENCHMARK(BM_MomentInsertRateRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
