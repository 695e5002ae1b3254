// The playback screen's table work over a game of 100k moments with 3 layers and 2 notes each,
// through the rules its controller runs: chip filtering (200 chips) with a search, sorting with
// the original numbering, and the full reload that stores a game's data and rebuilds every cache,
// filter and row order. The database reads of a reload are measured in bench/database.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../BenchGoal.h"
#include "records/PlaybackRows.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSession.h"

namespace {

using namespace vantorel;

constexpr int kMoments = 100'000;
constexpr int kCategories = 100;
constexpr int kLayerValues = 100;

struct Game {
    std::vector<Moment> moments;
    std::unordered_map<std::string, std::vector<Note>> notes;
    std::unordered_map<std::string, std::vector<std::string>> links;
    std::vector<PlayerInfo> players;
};

const Game& game() {
    static const Game made = [] {
        Game g;
        g.moments.reserve(kMoments);
        for (int i = 0; i < kMoments; ++i) {
            Moment m;
            m.id = "M" + std::to_string(i);
            m.gameId = "G";
            m.momentCategory = "Category " + std::to_string(i % kCategories);
            m.startTimestampMs = static_cast<int64_t>(i) * 700 % 5'400'000;
            m.endTimestampMs = m.startTimestampMs + 4000;
            m.isStarred = i % 17 == 0;
            for (int l = 0; l < 3; ++l) {
                const int value = (i * 7 + l * 31) % kLayerValues;
                m.layers.push_back(Layer{m.id + "-L" + std::to_string(l), m.id, "Type " + std::to_string(l), std::nullopt,
                                         l == 2 && i % 5 == 0 ? std::nullopt
                                                              : std::optional<std::string>("Value " + std::to_string(value)),
                                         {}});
            }
            for (int n = 0; n < 2; ++n)
                g.notes[m.id].push_back(
                    Note{m.id + "-N" + std::to_string(n), m.id, "G", "note " + std::to_string(i % 977) + " on spacing",
                         {}, std::nullopt, {}, std::nullopt});
            g.links[m.id] = {"P" + std::to_string(i % 15)};
            g.moments.push_back(std::move(m));
        }
        for (int p = 0; p < 15; ++p) {
            PlayerInfo player;
            player.id = "P" + std::to_string(p);
            player.name = "Player " + std::to_string(p);
            g.players.push_back(std::move(player));
        }
        return g;
    }();
    return made;
}

// 200 chips: 199 in the union (categories and layer values), one in the reference set.
void setChips(MomentFilterModel& chips) {
    for (int c = 0; c < kCategories; ++c) chips.toggleUnion(FilterKey::category("Category " + std::to_string(c)));
    for (int v = 0; v < kLayerValues - 1; ++v) chips.toggleUnion(FilterKey::layerValue("Value " + std::to_string(v)));
    chips.toggleReference(FilterKey::layerValue("Value 99"));
}

// The rows that pass 199 union chips, one reference chip and the search.
std::vector<Moment> filtered(MomentFilterModel& chips, const std::vector<Moment>& moments, const NotesByMoment& notes,
                             const std::string& search) {
    chips.apply(moments);
    PlaybackRowFilter filter;
    filter.chipsActive = chips.isActive();
    filter.workingSet = &chips.workingSetIds.get();
    filter.search = search;
    return filterPlaybackRows(moments, filter, notes, "en");
}

void ChipFilteringWithSearch(benchmark::State& state) {
    const Game& g = game();
    MomentFilterModel chips;
    setChips(chips);
    for (auto _ : state) benchmark::DoNotOptimize(filtered(chips, g.moments, g.notes, "SPACING"));
    state.counters["kept"] = static_cast<double>(filtered(chips, g.moments, g.notes, "SPACING").size());
    bench::goal(state, "goal_ms", 16);
}
BENCHMARK(ChipFilteringWithSearch)->Unit(benchmark::kMillisecond);

void SortingWithOriginalNumbering(benchmark::State& state) {
    const Game& g = game();
    PlaybackSortSettings settings;
    settings.stack = {{PlaybackTableColumn::of(PlaybackTableColumn::Kind::originalMomentNum), false},
                      {PlaybackTableColumn::of(PlaybackTableColumn::Kind::momentName), true}};
    for (auto _ : state) {
        const auto numbers = originalMomentNumbers(g.moments);
        settings.originalNumbers = &numbers;
        benchmark::DoNotOptimize(sortPlaybackRows(g.moments, settings));
    }
    bench::goal(state, "goal_ms", 100); // on the main thread
}
BENCHMARK(SortingWithOriginalNumbering)->Unit(benchmark::kMillisecond);

void FullReload(benchmark::State& state) {
    const Game& g = game();
    for (auto _ : state) {
        PlaybackSession session;
        MomentsTableData table;
        session.allMoments = g.moments;
        table.momentNotesCache = g.notes;
        table.momentPlayerIds = g.links;
        table.allPlayers = g.players;
        table.rebuildPlayersById();
        auto caches = PlaybackFilterCaches::build(session.allMoments, {}, {});
        table.cachedAvailableCategories = std::move(caches.categories);
        table.cachedAvailableLayerTypes = std::move(caches.layerGroups);
        table.cachedAvailableLayerValues = std::move(caches.layerLabels);
        table.originalMomentNumbers = std::move(caches.originalNumbers);
        setChips(session.filterModel);
        session.searchText = std::string("spacing");
        auto rows = filtered(session.filterModel, session.allMoments, g.notes, session.searchText);
        auto counts = playbackChipCounts(session.allMoments, session.filterModel.workingSetIds,
                                         table.cachedAvailableCategories, table.cachedAvailableLayerValues);
        table.cachedCategoryCounts = std::move(counts.categories);
        table.cachedLayerValueCounts = std::move(counts.labels);
        PlaybackSortSettings settings;
        settings.stack = table.sortStack.get();
        settings.originalNumbers = &table.originalMomentNumbers.get();
        settings.notes = &table.momentNotesCache.get();
        auto sorted = sortPlaybackRows(rows, settings);
        std::vector<std::string> order;
        for (const Moment& m : sorted) order.push_back(m.id);
        table.eventLogRows = std::move(rows);
        table.tableRows = std::move(sorted);
        session.sortedOrderSnapshot = std::move(order);
        session.momentsLoadedForGameId = std::string("G");
        benchmark::DoNotOptimize(table.tableRows.get());
    }
    bench::goal(state, "goal_ms", 100); // on the main thread
}
BENCHMARK(FullReload)->Unit(benchmark::kMillisecond);

} // namespace
