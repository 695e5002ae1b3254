// The playback screen's table work over a game of 100k moments with 3 layers and 2 notes each,
// through the rules its controller runs: chip filtering (200 chips) with a search, a search
// keystroke and a chip click, sorting with the original numbering, and the main thread's part of
// a full reload, which stores a game's data, filters it and orders its rows (the read and the
// chip caches are built on a worker). The database reads of a reload are measured in
// bench/database.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../BenchGoal.h"
#include "records/PlaybackRows.h"
#include "state/MomentTableFeed.h"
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

// The chips applied to the moments, and the row filter they and the search give.
PlaybackRowFilter rowFilter(MomentFilterModel& chips, const std::vector<Moment>& moments, const std::string& search) {
    chips.apply(moments);
    PlaybackRowFilter filter;
    filter.chipsActive = chips.isActive();
    filter.workingSet = &chips.workingSetIds.get();
    filter.workingMask = &chips.workingSetMask();
    filter.search = search;
    return filter;
}

// The rows that pass 199 union chips, one reference chip and the search.
std::vector<Moment> filtered(MomentFilterModel& chips, const std::vector<Moment>& moments, const NotesByMoment& notes,
                             const std::string& search) {
    return filterPlaybackRows(moments, rowFilter(chips, moments, search), notes, "en");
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

// A screen holding the game as a reload leaves it: the moments, their notes and the chip caches,
// the search texts built beside the read.
struct Screen {
    PlaybackSession session;
    MomentsTableData data;
    MomentTableFeed feed;

    Screen() {
        const Game& g = game();
        session.allMoments = g.moments;
        data.momentNotesCache = g.notes;
        auto caches = PlaybackFilterCaches::build(g.moments, {}, {});
        data.cachedAvailableCategories = std::move(caches.categories);
        data.cachedAvailableLayerValues = std::move(caches.layerLabels);
        data.originalMomentNumbers = std::move(caches.originalNumbers);
        feed.adoptSearchIndex(PlaybackSearchIndex::build(g.moments, g.notes), session.allMoments,
                              data.momentNotesCache);
        feed.filter(session, data, "en");
        feed.sort(session, data);
    }
};

// A keystroke in the search field with no chip on, through the controller's filter pass: every
// moment is searched, the rows, the chip counts and the event log's rows brought up to date.
// `sorted`: the table's sort after it as well, the whole of the keystroke.
void searchKeystroke(benchmark::State& state, bool sorted) {
    Screen screen;
    const char* queries[] = {"s", "sp", "spa", "spac", "spaci", "spacin", "spacing"};
    size_t typed = 0;
    for (auto _ : state) {
        screen.session.searchText = std::string(queries[typed++ % 7]);
        screen.feed.filter(screen.session, screen.data, "en");
        if (sorted) screen.feed.sort(screen.session, screen.data);
        benchmark::DoNotOptimize(screen.data.eventLogRows->size());
    }
    state.counters["rows"] = static_cast<double>(screen.data.eventLogRows->size());
    bench::goal(state, "goal_ms", sorted ? 100 : 16);
}
void SearchKeystroke(benchmark::State& state) { searchKeystroke(state, false); }
void SearchKeystrokeWithSort(benchmark::State& state) { searchKeystroke(state, true); }
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchKeystrokeWithSort)->Unit(benchmark::kMillisecond);

// A keystroke over 2,000 moments of 2,000 categories of their own in Spanish: the categories'
// shown names are looked up once for the list, not on every keystroke (about 29 µs a name).
void SearchKeystrokeOverManyCategories(benchmark::State& state) {
    constexpr int kOwnCategories = 2'000;
    PlaybackSession session;
    MomentsTableData data;
    MomentTableFeed feed;
    std::vector<Moment> moments;
    for (int i = 0; i < kOwnCategories; ++i) {
        Moment m;
        m.id = "C" + std::to_string(i);
        m.gameId = "G";
        m.momentCategory = "Kind " + std::to_string(i);
        m.startTimestampMs = static_cast<int64_t>(i) * 1000;
        m.endTimestampMs = m.startTimestampMs + 4000;
        moments.push_back(std::move(m));
    }
    session.allMoments = moments;
    auto caches = PlaybackFilterCaches::build(moments, {}, {});
    data.cachedAvailableCategories = std::move(caches.categories);
    feed.filter(session, data, "es");
    const char* queries[] = {"f", "fa", "fal", "falt", "falta"};
    size_t typed = 0;
    for (auto _ : state) {
        session.searchText = std::string(queries[typed++ % 5]);
        feed.filter(session, data, "es");
        benchmark::DoNotOptimize(data.eventLogRows->size());
    }
    bench::goal(state, "goal_ms", 5);
}
BENCHMARK(SearchKeystrokeOverManyCategories)->Unit(benchmark::kMillisecond);

// A click on a chip with a search in the field, through the controller's filter pass.
void ChipClickWithSearch(benchmark::State& state) {
    Screen screen;
    setChips(screen.session.filterModel);
    screen.session.searchText = std::string("spacing");
    for (auto _ : state) {
        screen.session.filterModel.toggleUnion(FilterKey::category("Category 7"));
        screen.feed.filter(screen.session, screen.data, "en");
        benchmark::DoNotOptimize(screen.data.eventLogRows->size());
    }
    bench::goal(state, "goal_ms", 16);
}
BENCHMARK(ChipClickWithSearch)->Unit(benchmark::kMillisecond);

// A click on the original number's header over every moment, as the controller sorts: positions,
// then the rows the table holds moved into their new places; each round turns the direction. The
// original numbers are read from the caches a reload builds on its worker (OriginalNumbering).
void SortingWithOriginalNumbering(benchmark::State& state) {
    Screen screen;
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        screen.data.sortStack = {{PlaybackTableColumn::of(PlaybackTableColumn::Kind::originalMomentNum), ascending},
                                 {PlaybackTableColumn::of(PlaybackTableColumn::Kind::momentName), true}};
        screen.feed.sort(screen.session, screen.data);
        benchmark::DoNotOptimize(screen.data.tableRows->size());
    }
    bench::goal(state, "goal_ms", 100); // on the main thread
}
BENCHMARK(SortingWithOriginalNumbering)->Unit(benchmark::kMillisecond);

// The original numbers of every moment, built with a reload's chip caches off the main thread.
void OriginalNumbering(benchmark::State& state) {
    const Game& g = game();
    for (auto _ : state) benchmark::DoNotOptimize(originalMomentNumbers(g.moments));
}
BENCHMARK(OriginalNumbering)->Unit(benchmark::kMillisecond);

// The search texts of every moment, built on a reload's worker, and again on the main thread by
// the first search after moments or notes changed.
void SearchTextsBuilt(benchmark::State& state) {
    const Game& g = game();
    for (auto _ : state) benchmark::DoNotOptimize(PlaybackSearchIndex::build(g.moments, g.notes));
}
BENCHMARK(SearchTextsBuilt)->Unit(benchmark::kMillisecond);

// The main thread's part of a full reload, as the controller runs it: the read, the chip caches,
// the search texts and, for a game not on screen yet, the copies its rows take come built from
// the worker; the rows replaced go to a worker to be freed.
// `again`: the game is on screen already, as on a reload after an edit elsewhere.
void reloadOnMainThread(benchmark::State& state, bool filtered, bool again = false) {
    const Game& g = game();
    size_t shown = 0;
    std::unique_ptr<PlaybackSession> session;
    std::unique_ptr<MomentsTableData> table;
    std::unique_ptr<MomentTableFeed> feed;
    for (auto _ : state) {
        state.PauseTiming();
        if (!again || !session) {
            session = std::make_unique<PlaybackSession>();
            table = std::make_unique<MomentsTableData>();
            feed = std::make_unique<MomentTableFeed>();
        }
        session->allMoments.modify([](std::vector<Moment>& held) { std::vector<Moment>().swap(held); });
        std::vector<Moment> read = g.moments;
        NotesByMoment notes = g.notes;
        auto links = g.links;
        auto caches = PlaybackFilterCaches::build(read, {}, {});
        auto searchIndex = PlaybackSearchIndex::build(read, notes);
        // A game not on screen yet comes with the copies its rows will take.
        const bool newGame = !session->momentsLoadedForGameId->has_value();
        std::vector<Moment> eventLogSpares, tableSpares;
        if (newGame) eventLogSpares = tableSpares = read;
        if (filtered && !session->filterModel.isActive()) {
            setChips(session->filterModel);
            session->searchText = std::string("spacing");
        }
        auto chips = MomentFilterModel::work(session->filterModel.reference, session->filterModel.union_, read);
        chips.buildSets(read);
        state.ResumeTiming();

        table->momentNotesCache = std::move(notes);
        table->momentPlayerIds = std::move(links);
        session->allMoments = std::move(read);
        feed->adoptSearchIndex(std::move(searchIndex), session->allMoments, table->momentNotesCache);
        feed->adoptSpareRows(std::move(eventLogSpares), std::move(tableSpares), session->allMoments);
        feed->adoptAppliedChips(std::move(chips), session->filterModel, session->allMoments);
        table->allPlayers = g.players;
        table->rebuildPlayersById();
        table->cachedAvailableCategories = std::move(caches.categories);
        table->cachedAvailableLayerTypes = std::move(caches.layerGroups);
        table->cachedAvailableLayerValues = std::move(caches.layerLabels);
        table->originalMomentNumbers = std::move(caches.originalNumbers);
        feed->filter(*session, *table, "en");
        feed->sort(*session, *table);
        auto leftOver = feed->takeSpareRows(); // freed on a worker
        session->momentsLoadedForGameId = std::string("G");
        benchmark::DoNotOptimize(table->tableRows.get());

        state.PauseTiming();
        leftOver.clear();
        shown = table->tableRows->size();
        if (!again) {
            feed.reset();
            table.reset();
            session.reset();
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(shown);
    bench::goal(state, "goal_ms", 100); // on the main thread
}

// 200 chips and a search narrow the game to a few thousand rows.
void FullReload(benchmark::State& state) { reloadOnMainThread(state, true); }
// No filter: every moment becomes a row of the event log and of the table.
void FullReloadUnfiltered(benchmark::State& state) { reloadOnMainThread(state, false); }
// The same with the game's rows on screen from the reload before.
void FullReloadUnfilteredAgain(benchmark::State& state) { reloadOnMainThread(state, false, true); }
BENCHMARK(FullReloadUnfiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(FullReloadUnfilteredAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(FullReload)->Unit(benchmark::kMillisecond);

} // namespace
