// Writing 100k imported events in one transaction, against a plain sqlite3 insert loop over the
// same rows measured in the same run (goal: within 3× of it).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../database/BenchProject.h"
#include "import/AnalysisFileParser.h"
#include "import/AnalysisImportWriter.h"
#include "support/Uuid.h"

namespace vantorel {
namespace {

// Times the same generated events on two roads into the database: the import writer, and a bare
// loop over prepared sqlite3 statements. The events come from CSV text parsed once and shared by
// both. Each iteration gets a project of its own, constructed with timing paused, so neither road
// writes into tables filled by an earlier pass. Both report items per second over the event count,
// which makes their figures comparable.
constexpr int kEvents = 100'000;

const AnalysisImportResult& events() {
    static const AnalysisImportResult result = [] {
        std::string csv = "Start,Code,Result\n";
        // Row 21 reads 21,Code1,Made. There is no End column, so the end times that the baseline
        // writes are the ones the parser gave the events.
        for (int i = 0; i < kEvents; ++i)
            csv += std::to_string(i) + ",Code" + std::to_string(i % 20) + "," + (i % 2 ? "Made" : "Miss") + "\n";
        return *AnalysisFileParser::parseDelimited(csv, ',');
    }();
    return result;
}

void ApplyAnalysisImport(benchmark::State& state) {
    bench::QuietStdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchProject project;
        state.ResumeTiming();
        auto summary = AnalysisImportWriter::apply(project.db(), events(), "G", false, "", AnalysisRosterPolicy::ignore(),
                                                   {}, std::nullopt, nullptr);
        if (!summary || summary->momentsCreated != kEvents) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(ApplyAnalysisImport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the same tags and labels rows through bare prepared statements.
void PlainSqliteLoop(benchmark::State& state) {
    bench::QuietStdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchProject project;
        state.ResumeTiming();
        project.onConnection([&](sqlite3* db) {
            // One transaction holds all the rows. Without it sqlite would commit after every
            // insert, and the loop would mostly measure commits.
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* tag = nullptr;
            sqlite3_stmt* label = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, "
                                   "end_timestamp_ms, duration_ms, created_at) VALUES (?, 'G', ?, 'FF6B6B', ?, ?, ?, 0)",
                               -1, &tag, nullptr);
            sqlite3_prepare_v2(db, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                                   "VALUES (?, ?, ?, ?, ?, 0)",
                               -1, &label, nullptr);
            for (const auto& e : events().events) {
                // The id is made inside the loop, so its cost counts towards the baseline, and it
                // is kept because the label rows below refer to their tag by it.
                const std::string id = newUuidString();
                // SQLITE_TRANSIENT makes sqlite take its own copy of the text during the call, and
                // -1 means the length runs up to the terminating null.
                sqlite3_bind_text(tag, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(tag, 2, e.category.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(tag, 3, e.startMs);
                sqlite3_bind_int64(tag, 4, e.endMs);
                sqlite3_bind_int64(tag, 5, e.endMs - e.startMs);
                sqlite3_step(tag);
                // A stepped statement must be reset before it takes new bindings; otherwise the
                // binds of the next event are refused.
                sqlite3_reset(tag);
                // Writes one label row per layer, stamped with the event's start. An event with no
                // layers adds a tag row alone.
                for (const auto& layer : e.layers) {
                    const std::string layerId = newUuidString();
                    sqlite3_bind_text(label, 1, layerId.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(label, 2, id.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(label, 3, layer.group.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(label, 4, e.startMs);
                    sqlite3_bind_text(label, 5, layer.value.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(label);
                    sqlite3_reset(label);
                }
            }
            // Both statements are finalized while the connection is still open, since
            // sqlite3_close refuses to close one that has statements left.
            sqlite3_finalize(tag);
            sqlite3_finalize(label);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(PlainSqliteLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vantorel
