// The rows of a 1,000-clip playlist over a game of 10,000 moments, with a teams database of
// 50 teams of 15 players behind the player lookup.
#include <string>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Times getPlaylistClipsWithMetadata for a list of clip ids. ClipsFixture fills a project file
// with moments, one label and one player link for each, and clips laid over the same time line,
// and it keeps the clip ids for the query. It also sets the static DatabaseManager::teamPlayers to
// a function that builds the roster in memory. Links and roster both take their ids from
// playerId(), which is what makes them match.
constexpr int kClipMoments = 10'000;
constexpr int kClips = 1'000;
constexpr int kTeams = 50;
constexpr int kPlayersPerTeam = 15;

// Pads n to 12 digits, so 7 ends in 000000000007 and the text has the 36 characters of a UUID.
// With the terminating zero that is 37 bytes, which fits the buffer of 40.
std::string playerId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return text;
}

struct ClipsFixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "project.db";
    std::vector<std::string> clipIds;

    ClipsFixture() {
        benchContainer();
        QuietStdout quiet;
        openOnQueue(file, DatabaseManager::OpenMode::create);
        DatabaseManager db(file.string());
        // All rows go in as one transaction, which spares a commit for each insert.
        const auto seeded = db.transaction("seed", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Connection::execute(c, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0);"
                                   "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                                   "VALUES ('G', 'P', 0, 0, 0)");
            Statement moment(c, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                                "created_at) VALUES (?, 'G', 'Shot', ?, ?, 0)");
            Statement label(c, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                               "VALUES (?, ?, ?, 0, 'v', 0)");
            Statement link(c, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, 0)");
            for (int i = 0; i < kClipMoments; ++i) {
                const std::string id = "M" + std::to_string(i);
                moment.reset();
                moment.bindText(1, id);
                // A moment starts every 600 ms and lasts 5000 ms, so neighbours overlap. Moment 10
                // runs from 6000 to 11000, exactly the span of clip 1 below; in general clip n has
                // the times of moment 10 * n.
                moment.bindInt64(2, i * 600);
                moment.bindInt64(3, i * 600 + 5000);
                moment.step();
                label.reset();
                label.bindText(1, "L" + std::to_string(i));
                label.bindText(2, id);
                label.bindText(3, i % 2 ? "Made" : "Missed");
                label.step();
                link.reset();
                link.bindText(1, id);
                // The 750 players are handed out in turn, so moment 751 belongs to player 1. The
                // remainder keeps the number inside the roster built below.
                link.bindText(2, playerId(i % (kTeams * kPlayersPerTeam)));
                link.step();
            }
            Statement clip(c, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                              "VALUES (?, 'G', ?, ?, 'Clip', 0)");
            for (int i = 0; i < kClips; ++i) {
                // Kept in the fixture because the benchmark passes the same list to the query.
                clipIds.push_back("C" + std::to_string(i));
                clip.reset();
                clip.bindText(1, clipIds.back());
                clip.bindInt64(2, i * 6000);
                clip.bindInt64(3, i * 6000 + 5000);
                clip.step();
            }
            return {};
        });
        if (!seeded) std::abort();
        // The function captures nothing, so it stays valid wherever it is kept. It builds all 750
        // players anew on a call, and calls made during the query count towards the measured time.
        DatabaseManager::teamPlayers = [] {
            std::vector<PlayerInfo> roster;
            for (int n = 0; n < kTeams * kPlayersPerTeam; ++n) {
                PlayerInfo info;
                info.id = playerId(n);
                info.name = "Player " + std::to_string(n);
                // Numbers run from 0 to 14 and repeat for the next team: player 17 wears 2.
                info.jerseyNumber = n % kPlayersPerTeam;
                roster.push_back(std::move(info));
            }
            return roster;
        };
    }
    ~ClipsFixture() { closeOnQueue(file); }
};

void BM_PlaylistClipsWithMetadata(benchmark::State& state) {
    // Static, so repeated calls of this function reuse one seeded project, which is closed at
    // program exit.
    static ClipsFixture fixture;
    DatabaseManager db(fixture.file.string());
    for (auto _ : state) {
        auto rows = db.getPlaylistClipsWithMetadata(fixture.clipIds);
        // One row is expected for each clip id, so a count other than 1,000 marks the run as
        // failed.
        if (rows.size() != kClips) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_PlaylistClipsWithMetadata)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
