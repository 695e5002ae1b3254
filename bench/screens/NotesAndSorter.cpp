// The notes screen's filter and search over 100 000 notes, the sorter's search and sort over
// 10 000 moments (a frame, 16 ms, each), the VelView navigator's reload of a 100 000-moment game
// beside a plain read of the same moments in the same run (at most 1.5 times), and one Now
// Playing update over 10 000 moments (under 1 ms).
#include <chrono>

#include <benchmark/benchmark.h>

#include "../BenchGoal.h"
#include "database/DatabaseManager.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/sorter/SorterRules.h"
#include "screens/velview/NavigatorRules.h"
#include "state/MomentFilterModel.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// Fixture rows pick from both lists by index modulo, so the data is the same on each run. Moment
// 0, 8, 16 and so on is a "Drive".
const char* kBenchCategories[] = {"Drive", "Post", "Offense", "Transition", "Shot", "Rebound", "Defense", "Press"};
const char* kBenchWords[] = {"box out", "Spacing on the weak side", "late closeout", "good pass", "sprint back"};

// Builds moments from the index alone, with no random input. For i = 8: game g2, "Drive", start
// 5000, end 5000 + 1500 + 100 = 6600, no notes, layer l8 "Missed".
std::vector<Moment> benchMoments(int count) {
    std::vector<Moment> moments;
    moments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Moment m;
        m.id = "m" + std::to_string(i);
        m.gameId = "g" + std::to_string(i % 3);
        m.momentCategory = kBenchCategories[i % 8];
        m.startTimestampMs = 1000 + static_cast<int64_t>(i) * 500;
        // One moment in 50 keeps no end time, so the code under test also meets open-ended
        // moments. The others last 1500 to 2100 ms while starts lie 500 ms apart, so neighbours
        // overlap.
        if (i % 50 != 0) m.endTimestampMs = m.startTimestampMs + 1500 + (i % 7) * 100;
        if (i % 3 == 0) m.notes = kBenchWords[i % 5];
        m.layers = {Layer{"l" + std::to_string(i), m.id, "Result", {}, i % 2 ? "Made" : "Missed", {}}};
        moments.push_back(std::move(m));
    }
    return moments;
}

// Spreads the notes over half as many moments, so each moment gets two: with 100 000 notes, notes
// 4 and 50 004 both belong to m4. The index is built before the loop and stays out of the timing.
void NotesFilterAndSearch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto moments = benchMoments(count / 2);
    const NotesIndex index(moments);
    std::vector<Note> notes;
    notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Note n;
        n.id = "n" + std::to_string(i);
        n.momentId = moments[static_cast<size_t>(i) % moments.size()].id;
        n.content = std::string(kBenchWords[i % 5]) + " #" + std::to_string(i);
        // The layer number uses the same modulo as momentId, which keeps the layer on the note's
        // own moment: note 50 004 gives l4, the layer of m4.
        if (i % 4 == 0) n.attachedTo = {{NoteAttachmentType::layer, "l" + std::to_string(i % moments.size())}};
        else n.attachedTo = {{NoteAttachmentType::moment, n.momentId}};
        notes.push_back(std::move(n));
    }
    NotesFilter filter;
    // Of the 100 000 notes, those with i % 8 == 0 sit on a "Drive" moment and those with i % 5 ==
    // 1 hold the "Spacing" text. Both hold for 16, 56, 96 and so on, 2 500 notes.
    filter.momentName = "Drive";
    size_t shown = 0;
    for (auto _ : state) {
        // The search is in capitals while the notes say "Spacing". The returned list is a
        // temporary, so freeing it is timed too.
        shown = NoteBrowse::filtered(notes, filter, index, "SPACING").size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
    bench::goal(state, "goal_ms", 16);
}

// Eight categories over 10 000 moments leave 1 250 rows to each, so a sort by category meets long
// runs of equal keys.
void SorterSearchAndSort(benchmark::State& state) {
    const auto moments = benchMoments(static_cast<int>(state.range(0)));
    size_t shown = 0;
    for (auto _ : state) {
        shown = SorterRules::rows(moments, "off", SorterColumn::category, false).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
    bench::goal(state, "goal_ms", 16);
}

// A game of `count` moments with a layer each, in a real analysis file.
struct NavigatorGame {
    // Declared first and so destroyed last: the directory outlives the database whose file it
    // holds.
    test::TempDir root;
    std::optional<DatabaseManager> database;
    std::string gameId;

    explicit NavigatorGame(int count) {
        const auto path = (root / "project.db").string();
        test::makeAnalysisDatabase(path);
        database.emplace(DatabaseManager::leasing(path).value());
        const auto project = database->createProject("Bench", "basketball", std::nullopt).value();
        gameId = database->createGame(project, "Game", 0, Date::now(), GameVideoMode::angles).value();
        // One transaction spans the whole fill, so the inserts don't each commit on their own.
        database->beginTransaction();
        for (int i = 0; i < count; ++i) {
            const int64_t start = 1000 + static_cast<int64_t>(i) * 5;
            const auto m = database->createTag(newUuidString(), gameId, kBenchCategories[i % 8], start, start + 2000,
                                               "ff0000", std::nullopt);
            if (m) (void)database->addLayer(m->id, "Result", i % 2 ? "Made" : "Missed", std::nullopt);
        }
        database->commitTransaction();
    }
    // Closes the database, then waits for the queue to run an empty block, so work queued ahead of
    // it is done while the directory still exists.
    ~NavigatorGame() {
        database.reset();
        DatabaseManager::queue().sync([] {});
    }
};

// Each iteration reads the game twice: plainly, and as the navigator reloads it (the read, the
// category counts, the layer labels and the filter's working set).
void NavigatorReloadAgainstPlainRead(benchmark::State& state) {
    NavigatorGame game(static_cast<int>(state.range(0)));
    MomentFilterModel filter;
    filter.toggleUnion(FilterKey::category("Drive"));
    using Clock = std::chrono::steady_clock;
    double plain = 0, reload = 0;
    for (auto _ : state) {
        // The stamp b ends the plain read and starts the reload, which does its own second read.
        // Results of both live until the iteration ends, so freeing them counts in neither span,
        // though the benchmark's own time includes it.
        const auto a = Clock::now();
        auto read = game.database->getMoments(game.gameId);
        benchmark::DoNotOptimize(read);
        const auto b = Clock::now();
        auto moments = game.database->getMoments(game.gameId);
        const auto counts = NavigatorRules::tagCounts(moments);
        const auto layers = NavigatorRules::layerValues(moments);
        filter.apply(moments);
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(layers);
        const auto c = Clock::now();
        plain += std::chrono::duration<double, std::milli>(b - a).count();
        reload += std::chrono::duration<double, std::milli>(c - b).count();
    }
    state.counters["plain_ms"] = plain / static_cast<double>(state.iterations());
    state.counters["reload_ms"] = reload / static_cast<double>(state.iterations());
    // The iteration count cancels out, so the sums give the same ratio as the means: 300 ms plain
    // and 420 ms reload give 1.4. A zero plain time reports 0 instead of dividing.
    state.counters["x_plain"] = plain > 0 ? reload / plain : 0;
    bench::goal(state, "goal_x_plain", 1.5);
}

void NowPlayingUpdate(benchmark::State& state) {
    const auto moments = benchMoments(static_cast<int>(state.range(0)));
    std::vector<Moment> shown;
    double t = 0;
    for (auto _ : state) {
        t += 0.25;
        auto active = NavigatorRules::nowPlaying(moments, t);
        // The list on show carries over between steps and is replaced only when the ids differ.
        if (!NavigatorRules::sameIds(active, shown)) shown = std::move(active);
        benchmark::DoNotOptimize(shown);
    }
    bench::goal(state, "goal_ms", 1);
}

} // namespace

BENCHMARK(NotesFilterAndSearch)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SorterSearchAndSort)->Arg(10'000)->Unit(benchmark::kMillisecond);
// The fixed count keeps the library from calling the function repeatedly to find one, which would
// refill the 100 000-moment database each time.
BENCHMARK(NavigatorReloadAgainstPlainRead)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NowPlayingUpdate)->Arg(10'000)->Unit(benchmark::kMillisecond);
