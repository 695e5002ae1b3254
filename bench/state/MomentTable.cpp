// The playback screen's table work over a game of 100k moments with 3 layers and 2 notes each:
// chip filtering (200 chips) with a search, sorting with the original numbering, and the full
// reload that stores a game's data and rebuilds every cache, filter and row order. The database
// reads of a reload are measured in bench/database.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

void ChipFilteringWithSearch(benchmark::State& state) {
    const Game& g = game();
    MomentsTableData table;
    table.momentNotesCache = g.notes;
    MomentFilterModel chips;
    setChips(chips);
    PlaybackFilterInputs inputs{chips.reference, chips.union_, std::nullopt, "All", false, "SPACING"};
    for (auto _ : state) {
        chips.apply(g.moments);
        auto rows = inputs.filter(g.moments, chips.workingSetIds, [&](const Moment& m) { return table.searchableTexts(m); });
        benchmark::DoNotOptimize(rows);
    }
    state.counters["kept"] = static_cast<double>(
        inputs.filter(g.moments, chips.workingSetIds, [&](const Moment& m) { return table.searchableTexts(m); }).size());
}
BENCHMARK(ChipFilteringWithSearch)->Unit(benchmark::kMillisecond);

void SortingWithOriginalNumbering(benchmark::State& state) {
    const Game& g = game();
    MomentsTableData table;
    table.eventLogRows = g.moments;
    table.sortStack = std::vector<MomentsTableData::SortKey>{
        {PlaybackTableColumn::of(PlaybackTableColumn::Kind::originalMomentNum), false},
        {PlaybackTableColumn::of(PlaybackTableColumn::Kind::momentName), true}};
    for (auto _ : state) {
        table.originalMomentNumbers = originalNumbers(g.moments);
        std::vector<std::string> snapshot;
        table.orderRows(snapshot, g.moments, 0);
        benchmark::DoNotOptimize(snapshot);
    }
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
        table.refreshCaches(session.allMoments);
        setChips(session.filterModel);
        session.searchText = std::string("spacing");
        const PlaybackFilterInputs inputs{session.filterModel.reference, session.filterModel.union_,
                                          session.playerFilterMomentIds, session.filterCategory, table.showOnlyStarred,
                                          session.searchText};
        std::vector<std::string> snapshot;
        table.applyFilters(session.allMoments, session.filterModel, inputs, session.sortStarredFirst, snapshot, false);
        session.sortedOrderSnapshot = std::move(snapshot);
        session.momentsLoadedForGameId = std::string("G");
        benchmark::DoNotOptimize(table.tableRows.get());
    }
}
BENCHMARK(FullReload)->Unit(benchmark::kMillisecond);

} // namespace
