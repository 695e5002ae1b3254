// Moving 10 000 moments (each with two timed layers) in time, in one transaction.
#include <benchmark/benchmark.h>

#include "BenchProject.h"

using namespace vantorel;

// Times setMomentTimes on a list of shifted times. The moments and their layers are inserted
// directly on the connection, read back with momentTimes, shifted in memory and then written in
// the timed loop, so reading and shifting are not measured.
static void BM_SetMomentTimes(benchmark::State& state) {
    bench::BenchProject project;
    const int64_t count = state.range(0);
    std::vector<std::string> ids;
    project.onConnection([&](sqlite3* db) {
        (void)Connection::execute(db, "BEGIN");
        Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                          "created_at) VALUES (?, 'G', 'Offense', ?, ?, 0)");
        Statement label(
            db, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, created_at) VALUES (?, ?, 'T', ?, 0)");
        for (int64_t i = 0; i < count; ++i) {
            ids.push_back("M" + std::to_string(i));
            tag.reset();
            tag.bindText(1, ids.back());
            tag.bindInt64(2, i * 1000);
            tag.bindInt64(3, i * 1000 + 800);
            tag.step();
            for (int k = 0; k < 2; ++k) {
                label.reset();
                label.bindText(1, ids.back() + "-" + std::to_string(k));
                label.bindText(2, ids.back());
                // The two layers sit 0 and 100 ms after the start of their moment: for M3 at 3000
                // and 3100.
                label.bindInt64(3, i * 1000 + k * 100);
                label.step();
            }
        }
        (void)Connection::execute(db, "COMMIT");
    });
    const auto times = project.db().momentTimes(ids);
    std::vector<MomentTimes> shifted;
    // The shift of 1500 is applied once, to the times first read. All iterations pass this same
    // list, so the moments do not drift further with the iteration count.
    for (const auto& t : times) shifted.push_back(t.shifted(1500));
    for (auto _ : state) {
        const auto moved = project.db().setMomentTimes(shifted);
        // The call has to report all 10,000 moments, also in later iterations, where the times
        // passed are the same as before.
        if (!moved || *moved != count) state.SkipWithError("move failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SetMomentTimes)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();
