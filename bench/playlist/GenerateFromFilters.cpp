// "Generate from Filters" (matching, then one entry per moment) against the same writes in a plain
// loop: each moment's clip found, its entry row written, the list stored. The argument is how many
// of the 5 000 moments the filters take (a category of their own).
#include <string>

#include <benchmark/benchmark.h>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "../database/BenchSupport.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/playlist/PlaylistManager.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kFilteredMoments = 5000;

// The first 1 000 moments are "Drill A", the rest "Drill B" (so the filters can take 1 000 or all).
std::string categoryOf(int i) { return i < 1000 ? "Drill A" : "Drill B"; }
// Must agree with categoryOf: 1000 takes the first category, and anything larger takes both, hence
// all 5000 moments. An argument such as 2000 would also match 5000 and fail the count check at the
// end.
std::vector<std::string> categoriesFor(int64_t count) {
    return count <= 1000 ? std::vector<std::string>{"Drill A"} : std::vector<std::string>{"Drill A", "Drill B"};
}

// Moments "T<i>" over the clips' ranges, so that both sides find their clip rows stored.
struct FiltersFixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "project.db";

    FiltersFixture() {
        benchContainer();
        QuietStdout quiet;
        openOnQueue(file, DatabaseManager::OpenMode::create);
        // Seeds the clips but no playlists; each iteration makes its own empty one.
        seedClipsAndPlaylists(file, kFilteredMoments, 0, {});
        DatabaseManager db(file.string());
        // One transaction around all 5000 inserts, which spares a commit for every row.
        const auto seeded = db.transaction("seed moments", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Statement tag(c, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                             "created_at) VALUES (?, 'G', ?, ?, ?, 0)");
            for (int i = 0; i < kFilteredMoments; ++i) {
                // The statement is reused, and SQLite refuses new bindings on a stepped statement
                // until it is reset.
                tag.reset();
                tag.bindText(1, "T" + std::to_string(i));
                tag.bindText(2, categoryOf(i));
                // Moment 7 runs from 7000 to 7500 ms. Widening before the multiplication keeps the
                // product in 64 bits.
                tag.bindInt64(3, int64_t{i} * 1000);
                tag.bindInt64(4, int64_t{i} * 1000 + 500);
                tag.step();
            }
            return {};
        });
        if (!seeded) std::abort();
    }
    ~FiltersFixture() { closeOnQueue(file); }
};

FiltersFixture& filtersFixture() {
    static FiltersFixture fixture;
    return fixture;
}

// A fresh playlist for each iteration, so entries never pile up or count as already present.
Playlist emptyPlaylist(DatabaseManager& db) {
    auto made = db.createPlaylist("P", "Generated", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt,
                                  std::nullopt, {});
    if (!made) std::abort();
    return *made;
}

void BM_GenerateFromFiltersBaselinePlainWrites(benchmark::State& state) {
    DatabaseManager db(filtersFixture().file.string());
    // Reading and filtering happen before the loop, so the floor holds the writes alone, while the
    // generating side is also timed on its matching.
    std::vector<Moment> moments = db.getMomentsForProject("P");
    const auto taken = categoriesFor(state.range(0));
    std::erase_if(moments, [&](const Moment& m) { return std::ranges::find(taken, m.momentCategory) == taken.end(); });
    const PlaylistClipOverrideStore store{&db};
    for (auto _ : state) {
        state.PauseTiming();
        Playlist playlist = emptyPlaylist(db);
        state.ResumeTiming();
        for (const Moment& m : moments) {
            // Dereferencing the end time relies on the seeding, which gives every moment one.
            const auto clip = db.createClip(m.gameId, m.startTimestampMs, *m.endTimestampMs, m.momentCategory, "",
                                            {m.momentCategory});
            if (!clip) std::abort();
            // Taken before the id is appended, so the first entry gets order 0, the second 1, and
            // so on.
            const auto order = static_cast<int64_t>(playlist.clipIds.size());
            if (!store.replace(playlist.id, clip->id, order, {})) std::abort();
            playlist.clipIds.push_back(clip->id);
            // The playlist is stored after every entry, not once at the end, with a list one id
            // longer each time.
            if (!db.updatePlaylist(playlist)) std::abort();
        }
    }
    // Shows how many moments the filter kept; it should equal the argument, as the other benchmark
    // checks for its own entries.
    state.counters["entries"] = static_cast<double>(moments.size());
}

void BM_GenerateFromFilters(benchmark::State& state) {
    ensureGuiApplication();
    DatabaseManager db(filtersFixture().file.string());
    PlaylistManager manager(db);
    PlaylistFilters filters;
    filters.momentCategories = categoriesFor(state.range(0));
    int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Playlist playlist = emptyPlaylist(db);
        state.ResumeTiming();
        // Inside the timing on purpose: matching is part of what the user waits for.
        const auto moments = manager.momentsMatching(filters, "P");
        const auto results = manager.addMoments(moments, playlist.id, "P", false, true, [&](const Moment& m) {
            return PlaylistManager::storedPlayerIds([&] { return manager.momentPlayerIds(m); }, filters.playerIds);
        });
        // Reset for each iteration, so the check after the loop compares one pass with the
        // argument and not a running total.
        added = 0;
        // A moment without counts adds nothing, so a failed one leaves the sum short and the run
        // is reported as an error.
        for (const auto& [moment, counts] : results) added += counts ? counts->added : 0;
    }
    if (added != state.range(0)) state.SkipWithError("not every moment became an entry");
    // Allows twice the plain loop's time, matching included: 3 s of plain writes permit 6 s.
    goal(state, "goal_x_plain", 2.0);
}

} // namespace

// Both sides run the same two sizes once each, so their times can be compared pair by pair.
BENCHMARK(BM_GenerateFromFiltersBaselinePlainWrites)->Arg(1000)->Arg(kFilteredMoments)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GenerateFromFilters)->Arg(1000)->Arg(kFilteredMoments)->Unit(benchmark::kMillisecond)->Iterations(1);
