// The roster screen opening on a large teams database, and a large roster import, each against
// plain SQLite doing the same reads or writes in the same run.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../BenchGoal.h"
#include "../database/BenchProject.h"
#include "engines/tagging/MomentStore.h"
#include "screens/roster/RosterScreenModel.h"
#include "state/RosterSession.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/RosterImportPlan.h"
#include "teams/RosterName.h"
#include "testing/TempDir.h"
#include "ui/ToastManager.h"

namespace vantorel::bench {

namespace {

using RosterClock = std::chrono::steady_clock;

// Times a single call on the steady clock, which never jumps backwards. Both sides of a ratio go
// through it, so they carry the same overhead.
double secondsOf(const std::function<void()>& work) {
    const auto start = RosterClock::now();
    work();
    return std::chrono::duration<double>(RosterClock::now() - start).count();
}

// What the screen's opening reads, done by hand: the teams, then every team's players with their
// positions.
void plainRosterReads(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* teams = nullptr;
    // Only the id is kept, because the player query needs nothing else from the team.
    sqlite3_prepare_v2(db, "SELECT team_id, name, short_name, organization, sport_type_id, primary_color FROM teams ORDER BY name",
                       -1, &teams, nullptr);
    std::vector<std::string> ids;
    while (sqlite3_step(teams) == SQLITE_ROW) ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(teams, 0)));
    sqlite3_finalize(teams);
    int64_t rows = 0;
    // Prepares, binds and finalizes a statement for every team, so the floor includes 200
    // prepares. The IS NULL term sorts as 0 or 1, which puts players without a jersey number last.
    for (const auto& id : ids) {
        sqlite3_stmt* players = nullptr;
        sqlite3_prepare_v2(db, "SELECT p.player_id, p.name, p.jersey_number, pos.code, pg.name FROM players p "
                               "LEFT JOIN positions pos ON p.position_id = pos.position_id LEFT JOIN position_groups pg "
                               "ON pos.position_group_id = pg.position_group_id WHERE p.team_id = ? AND p.is_active = 1 "
                               "ORDER BY p.jersey_number IS NULL, p.jersey_number",
                           -1, &players, nullptr);
        sqlite3_bind_text(players, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(players) == SQLITE_ROW) ++rows;
        sqlite3_finalize(players);
    }
    // Uses the count, so the compiler cannot treat the loop's result as dead.
    benchmark::DoNotOptimize(rows);
    // Every statement is finalized by now; sqlite3_close would refuse to close a connection that
    // still has one.
    sqlite3_close(db);
}

// The clip counts the players list shows, done by hand on the project.
void plainClipCounts(const std::string& file, const std::vector<std::string>& players) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // One statement serves all players. It counts only moments that have an end time, each once
    // even if linked twice.
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(DISTINCT t.tag_id) FROM tags t INNER JOIN moment_players mp ON t.tag_id = "
                           "mp.moment_id WHERE mp.player_id = ? AND t.end_timestamp_ms IS NOT NULL",
                       -1, &count, nullptr);
    int64_t total = 0;
    for (const auto& id : players) {
        sqlite3_bind_text(count, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(count) == SQLITE_ROW) total += sqlite3_column_int64(count, 0);
        // A stepped statement must be reset before it takes a new binding, so this has to come
        // before the next player.
        sqlite3_reset(count);
    }
    benchmark::DoNotOptimize(total);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// 200 teams of 20 players, and a project of 100 000 moments each tagged with one of them.
void BM_RosterScreenOpening(benchmark::State& state) {
    // With 4000 players, this gives each of them 25 moments.
    constexpr int64_t kMoments = 100'000;
    // Declared before everything that opens a file in it, so the directory is destroyed last.
    test::TempDir dir;
    const auto file = dir / "teams.db";
    std::vector<std::string> playerIds;
    {
        // Lives in its own scope, so the seeding manager is gone before the measured one opens the
        // same file.
        GlobalTeamsManager seed(file);
        const auto sport = basketballSportTypeId(seed).value();
        for (int t = 0; t < 200; ++t) {
            // Starting at 1000 keeps every name at four digits, so sorting by name matches the
            // order of creation.
            const auto team = seed.createTeam("Team " + std::to_string(1000 + t), std::nullopt, std::nullopt, sport, "#2979ff").value();
            for (int p = 0; p < 20; ++p) {
                PlayerFields fields;
                fields.name = "Player " + std::to_string(p);
                fields.jerseyNumber = p;
                if (auto id = seed.addPlayer(team, fields)) playerIds.push_back(*id);
            }
        }
    }
    BenchProject project;
    project.onConnection([&](sqlite3* db) {
        (void)Connection::execute(db, "PRAGMA foreign_keys = OFF; BEGIN");
        Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                          "duration_ms, created_at) VALUES (?, 'G', 'Offense', ?, ?, 500, 0)");
        Statement link(db, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, 0)");
        for (int64_t i = 0; i < kMoments; ++i) {
            const std::string id = "M" + std::to_string(i);
            tag.reset();
            tag.bindText(1, id);
            // Moments start a second apart and last half of one: M1 runs from 1000 to 1500.
            tag.bindInt64(2, i * 1000);
            tag.bindInt64(3, i * 1000 + 500);
            tag.step();
            link.reset();
            link.bindText(1, id);
            // Deals the moments out in turn: with all 4000 players, M0, M4000 and M8000 go to the
            // first.
            link.bindText(2, playerIds[static_cast<size_t>(i) % playerIds.size()]);
            link.step();
        }
        (void)Connection::execute(db, "COMMIT; PRAGMA foreign_keys = ON");
    });
    GlobalTeamsManager teams(file);
    const MomentStore moments(&project.db());
    double ours = 0, plain = 0;
    int64_t counted = 0;
    // Both sides run in every iteration, so the framework's own time covers the two together and
    // the ratio counter carries the result. Session, toasts and model are new each time, with the
    // model declared last because it points to the others.
    for (auto _ : state) {
        RosterSession session;
        ToastManager toasts;
        RosterScreenModel model({&session, &teams, [&] { return &moments; }, &toasts, {}, nullptr});
        ours += secondsOf([&] {
            // A fresh open reads the teams again, as after a restart.
            (void)teams.renameTeam("none", "none", std::nullopt);
            model.loadTeams();
        });
        // Collected outside both timings. The plain side counts clips for just the players the
        // screen ended up listing, so both do the same amount of work.
        std::vector<std::string> shown;
        for (const auto& player : session.players.get()) shown.push_back(player.id);
        for (const auto& [id, clips] : session.playerClipCounts.get()) counted += clips;
        plain += secondsOf([&] {
            plainRosterReads(file);
            plainClipCounts(project.file(), shown);
        });
    }
    // Divided by the iterations to give the count of one opening, which shows that the screen
    // really did load clip counts.
    state.counters["clips_counted"] = benchmark::Counter(static_cast<double>(counted) / static_cast<double>(state.iterations()));
    state.counters["x_plain"] = benchmark::Counter(ours / plain);
    goal(state, "goal_x_plain", 2.0);
}
BENCHMARK(BM_RosterScreenOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opens no transaction, so each insert commits by itself, and the statement is prepared again for
// every row. That makes this the simple row-by-row import the real one is compared with.
void plainInsertLoop(const std::filesystem::path& file, const std::string& teamId, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO players (player_id, team_id, name, is_active, created_at, modified_at) "
                               "VALUES (?, ?, ?, 1, 0, 0)",
                           -1, &insert, nullptr);
        // The id doubles as the player's name.
        const std::string id = "PLAIN-" + std::to_string(i);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, teamId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
}

void BM_RosterImport5000Rows(benchmark::State& state) {
    constexpr int kRows = 5000;
    std::string csv = "Name,Number\n";
    // Only the first hundred rows carry a number, 0 to 99; later ones end in an empty field, as in
    // "Player 100,".
    for (int i = 0; i < kRows; ++i) csv += "Player " + std::to_string(i) + "," + (i < 100 ? std::to_string(i) : "") + "\n";
    const auto table = RosterCSV::parse(csv).value();
    double ours = 0, plain = 0;
    for (auto _ : state) {
        // A new directory and database per iteration, so no run inserts into tables already filled
        // by an earlier one.
        test::TempDir dir;
        GlobalTeamsManager teams(dir / "teams.db");
        const auto sport = basketballSportTypeId(teams).value();
        const auto target = teams.createTeam("Import", std::nullopt, std::nullopt, sport, "#2979ff").value();
        // Both sides write to the same database file, each into its own team.
        const auto other = teams.createTeam("Plain", std::nullopt, std::nullopt, sport, "#2979ff").value();
        ours += secondsOf([&] {
            // Planning is timed together with the writing, while parsing the CSV was done once
            // before the loop.
            const auto plan = RosterImportPlan::steps(table.rows, {}, RosterImportPlan::positionOptions(teams, sport));
            GlobalRosterWriter writer(teams, {});
            benchmark::DoNotOptimize(RosterImporter::run(plan, target, {}, writer));
        });
        plain += secondsOf([&] { plainInsertLoop(dir / "teams.db", other, kRows); });
    }
    state.counters["x_plain"] = benchmark::Counter(ours / plain);
    goal(state, "goal_x_plain", 3.0);
}
// Two iterations are fixed, since each one imports 5000 rows twice.
BENCHMARK(BM_RosterImport5000Rows)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

} // namespace vantorel::bench
