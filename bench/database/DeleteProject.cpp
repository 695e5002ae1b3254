// Deleting a whole analysis: 100k moments, 300k layers and 50k notes go with its games.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Moment i belongs to game i % 10 and lasts 4 s from second i: T123 is in G3 from 123,000 to
// 127,000 ms. The cross join gives each moment three labels, such as T123-Shot, and the
// even-numbered moments get a note. All ids are fixed, so the script relies on the previous
// round's rows being gone.
constexpr const char* kPopulate = R"sql(
BEGIN;
INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'Season', 0, 0);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) SELECT 'G' || i, 'P', i, 0, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, duration_ms, created_at)
SELECT 'T' || i, 'G' || (i % 10), 'Offense', i * 1000, i * 1000 + 4000, 4000, 0 FROM n;
INSERT INTO labels (label_id, tag_id, label_type, created_at)
SELECT tag_id || '-' || kind, tag_id, kind, 0 FROM tags, (SELECT 'Shot' AS kind UNION ALL SELECT 'Made' UNION ALL SELECT 'Assist');
INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at)
SELECT 'N' || tag_id, tag_id, game_id, 'note', '[]', 0 FROM tags WHERE CAST(substr(tag_id, 2) AS INTEGER) % 2 = 0;
INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) VALUES ('PL', 'P', 'Film', 'teach', '[]', 0);
COMMIT;
)sql";

} // namespace

static void BM_DeleteProjectWithAHundredThousandMoments(benchmark::State& state) {
    benchContainer();
    test::TempDir dir;
    const auto file = dir / "project.db";
    QuietStdout quiet;
    openOnQueue(file, DatabaseManager::OpenMode::create);
    DatabaseManager manager(file.string());
    for (auto _ : state) {
        // Refilling the database is needed before every deletion but is kept out of the measured
        // time.
        state.PauseTiming();
        DatabaseManager::queue().sync([&] {
            if (!Connection::execute(DatabaseManager::openConnection(file.string()), kPopulate)) std::abort();
        });
        state.ResumeTiming();
        // Has to succeed for the next round too, which inserts the same project again.
        if (!manager.deleteProject("P")) std::abort();
    }
    // Closed before dir goes out of scope.
    closeOnQueue(file);
}
// Three fixed iterations limit the untimed refills, each of which writes over 450,000 rows.
BENCHMARK(BM_DeleteProjectWithAHundredThousandMoments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
