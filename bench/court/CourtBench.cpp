// The measuring panel's fit and agreement check on every redraw, and the drafting of a game's
// possessions in one transaction against a plain SQLite loop writing the same rows.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../BenchGoal.h"
#include "../database/BenchSupport.h"
#include "court/Homography.h"
#include "engines/annotation/AnnotationManager.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Every landmark of the court clicked where a side camera shows it, and a 40-node player link.
CourtCalibrationSession sixteenClicks() {
    // Read row by row, court x moves the image point vertically and court y horizontally, while
    // 0.002 makes the scale shrink as y grows. Court (0, 0) lands at (300, 700).
    const Homography::Matrix camera = {0, 14, 300, -9, 0, 700, 0, 0.002, 1};
    const auto seen = [&](CourtPoint c) {
        const auto p = *Homography::apply(camera, {c.x, c.y});
        return QPointF(p.x, p.y);
    };
    CourtCalibrationSession s;
    s.rules = CourtRules::nba;
    for (const auto& l : s.catalogue()) {
        // Each click is shifted by the same 0.3 and -0.2 from its projected place. The link's
        // nodes below are projected without this shift.
        s.placed[l.id] = seen(l.court) + QPointF(0.3, -0.2);
        s.order.push_back(l.id);
    }
    std::vector<QPointF> link;
    // A zigzag over the court: x runs from -20 to 19 while y climbs from 10 to 40 in steps of 5
    // and starts again every seven nodes.
    for (int i = 0; i < 40; ++i) link.push_back(seen({-20.0 + i, 10.0 + (i % 7) * 5}));
    s.spans = {link};
    return s;
}

constexpr int kPossessions = 1000;
constexpr int kLayersEach = 3;

// Holds two databases with the same schema and seed rows, one written through DatabaseManager and
// one through a bare SQLite handle, plus the drafts both sides write. The destructor body closes
// both connections before dir, a member, is destroyed.
struct DraftFixture {
    test::TempDir dir;
    std::filesystem::path managed = dir / "managed.db";
    std::filesystem::path plain = dir / "plain.db";
    sqlite3* raw = nullptr;
    std::vector<DatabaseManager::DraftMoment> drafts;

    DraftFixture() {
        // Called first so that the container's static folder is complete before this fixture is,
        // and is therefore destroyed after it at exit.
        benchContainer();
        QuietStdout quiet;
        for (const auto& file : {managed, plain}) {
            openOnQueue(file, DatabaseManager::OpenMode::create);
            DatabaseManager(file.string())
                .write("INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0)", "seed")
                .value();
            DatabaseManager(file.string())
                .write("INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G', 'P', 0, 0, 0)",
                       "seed")
                .value();
        }
        // DatabaseManager was needed here only to create the schema and the seed rows; from now on
        // the plain file is written through raw.
        closeOnQueue(plain);
        sqlite3_open(plain.c_str(), &raw);
        // foreign_keys and synchronous belong to the connection, so they are set on this handle,
        // and before any BEGIN because foreign_keys cannot change inside a transaction.
        sqlite3_exec(raw, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr,
                     nullptr, nullptr);
        for (int i = 0; i < kPossessions; ++i) {
            // Possessions start 30 s apart and last 20 s, so they do not overlap. Number 1 is "AI
            // Defense" from 30,000 to 50,000 ms, with layers at 49,000, 35,000 and 39,000 ms.
            DatabaseManager::DraftMoment d{"M-" + std::to_string(i), i % 2 ? "AI Defense" : "AI Offense", i * 30000LL,
                                           i * 30000LL + 20000, std::string("3298ff"), std::nullopt, {}};
            d.layers = {{"Result (AI)", std::string("Made Basket +2"), i * 30000LL + 19000},
                        {"Off. Rebound (AI)", std::nullopt, i * 30000LL + 5000},
                        {"Off. Rebound (AI)", std::nullopt, i * 30000LL + 9000}};
            drafts.push_back(std::move(d));
        }
    }
    ~DraftFixture() {
        sqlite3_close(raw);
        closeOnQueue(managed);
    }
};

DraftFixture& drafts() {
    static DraftFixture f;
    return f;
}

void draftThroughManager() {
    QuietStdout quiet; // the insert logs a console line per moment
    DatabaseManager manager(drafts().managed.string());
    // A failed write aborts the run, so that it cannot pass for a fast one.
    if (!manager.replaceMoments("G", {"AI Offense", "AI Defense"}, drafts().drafts)) std::abort();
}

void draftPlain() {
    sqlite3* db = drafts().raw;
    // The same ids are written every round, so the previous set has to go first. Deleting a tag
    // also triggers whatever the schema declares for rows that refer to it, as foreign keys are on
    // for this handle.
    sqlite3_exec(db, "BEGIN; DELETE FROM tags WHERE game_id = 'G' AND tag_category IN ('AI Offense', 'AI Defense');",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* tag = nullptr;
    sqlite3_stmt* label = nullptr;
    // Both statements are prepared once a round and reused for 1,000 tags and 3,000 labels, which
    // keeps SQL parsing out of the loop.
    sqlite3_prepare_v2(db, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, end_timestamp_ms, "
                           "duration_ms, notes, created_at) VALUES (?, 'G', ?, ?, ?, ?, ?, NULL, 0)", -1, &tag, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                           "VALUES (?, ?, ?, ?, ?, 0)", -1, &label, nullptr);
    // Counts across all possessions, keeping label ids distinct: possession 0 gets L-0 to L-2 and
    // possession 1 gets L-3 to L-5.
    int n = 0;
    for (const auto& d : drafts().drafts) {
        // A statement that has been stepped must be reset before new values can be bound; on the
        // first pass this does nothing.
        sqlite3_reset(tag);
        sqlite3_bind_text(tag, 1, d.id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(tag, 2, d.category.c_str(), -1, SQLITE_TRANSIENT);
        // Dereferenced without a check because the fixture gives every draft a colour.
        sqlite3_bind_text(tag, 3, d.color->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(tag, 4, d.startTime);
        sqlite3_bind_int64(tag, 5, d.endTime);
        sqlite3_bind_int64(tag, 6, d.endTime - d.startTime);
        if (sqlite3_step(tag) != SQLITE_DONE) std::abort();
        for (const auto& l : d.layers) {
            const std::string id = "L-" + std::to_string(n++);
            sqlite3_reset(label);
            sqlite3_bind_text(label, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(label, 2, d.id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(label, 3, l.layerType.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(label, 4, l.timestampMs);
            // A reset keeps the old bindings, so a layer without a value must bind NULL; otherwise
            // the rebound layers would inherit "Made Basket +2" from the result before them.
            if (l.value) sqlite3_bind_text(label, 5, l.value->c_str(), -1, SQLITE_TRANSIENT);
            else sqlite3_bind_null(label, 5);
            if (sqlite3_step(label) != SQLITE_DONE) std::abort();
        }
    }
    sqlite3_finalize(tag);
    sqlite3_finalize(label);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

// What the calibration panel computes on every redraw: the fit and its leave-one-out check.
static void BM_CalibrationPanelFitAndCheck(benchmark::State& state) {
    const auto session = sixteenClicks();
    for (auto _ : state) {
        // The session is built once outside the loop, so only the fit and the check are timed.
        const auto built = session.calibration();
        if (!built) std::abort();
        benchmark::DoNotOptimize(session.check(*built));
    }
    goal(state, "goal_ms", 2);
}
BENCHMARK(BM_CalibrationPanelFitAndCheck)->Unit(benchmark::kMillisecond);

// Both ways of drafting 1,000 possessions of 3 layers, alternating, in one run; `x_plain` is the
// manager's time over the plain loop's (goal: 2 or less). Each round replaces the previous set.
static void BM_PossessionDraftRatio(benchmark::State& state) {
    // Builds the fixture before any clock starts.
    drafts();
    using Clock = std::chrono::steady_clock;
    Clock::duration managed{}, plain{};
    // Alternating the two within each round lets a slow spell of the machine fall on both sides
    // rather than on one.
    for (auto _ : state) {
        auto start = Clock::now();
        draftThroughManager();
        managed += Clock::now() - start;
        start = Clock::now();
        draftPlain();
        plain += Clock::now() - start;
    }
    // A ratio of the totals over all rounds: 300 ms against 200 ms gives 1.5, within the goal of
    // 2.
    state.counters["x_plain"] = std::chrono::duration<double>(managed).count() / std::chrono::duration<double>(plain).count();
    goal(state, "goal_x_plain", 2);
}
// The time reported for an iteration is both ways added together; the comparison itself is in
// x_plain.
BENCHMARK(BM_PossessionDraftRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
