// The day's backup of a container whose application database holds 200 MB.
#include <benchmark/benchmark.h>

#include "container/ContainerBackup.h"
#include "database/Connection.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

struct Container {
    // Declared before folder, which is built from it, and so destroyed after it.
    test::TempDir root;
    fs::path folder = root / "Vantorel";
    Container() {
        fs::create_directories(folder);
        auto db = Connection::open((folder / "vantorel.db").string(), Connection::Mode::create);
        // 200 rows of 1 MiB: about 200 MB of pages to copy.
        (void)Connection::execute(db->handle(),
                                  "PRAGMA journal_mode = WAL; CREATE TABLE media (data BLOB);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                  "INSERT INTO media SELECT randomblob(1048576) FROM n;");
    }
};

void BM_BackupOf200MB(benchmark::State& state) {
    // Built on the first call, before the timed loop, so filling the database is not measured.
    static Container container;
    int day = 0;
    for (auto _ : state) {
        // A fresh name for each iteration gives every backup an empty target: "Backups 0", then
        // "Backups 1". Its removal below happens with the timer paused.
        const fs::path backups = container.root / ("Backups " + std::to_string(day++));
        ContainerBackup::perform(container.folder, backups);
        state.PauseTiming();
        fs::remove_all(backups);
        state.ResumeTiming();
    }
    // Has to match the rows inserted above: 200 × 1,048,576 = 209,715,200 bytes an iteration, so
    // 629,145,600 over the three iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 200 * 1048576);
}
BENCHMARK(BM_BackupOf200MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace vantorel
