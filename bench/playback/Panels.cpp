// The playback screen's panels at size: a search keystroke over 10 000 moments (3 layers and 2
// notes each) until the rows are filtered and ordered and the chips counted (goal 16 ms), the
// copying way against the screen's way by positions; a
// three-key sort of 100 000 rows against a plain stable sort by start in the same run (goal
// within 10x); the event log painting one frame while scrolling through 10 000 rows (goal 16 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>

#include "../BenchApplication.h"
#include "records/MomentFilterEngine.h"
#include "records/PlaybackRows.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/PlaybackController.h"
#include "state/MomentsTableData.h"

using namespace vantorel;

namespace {

struct Game {
    std::vector<Moment> moments;
    NotesByMoment notes;
};

const Game& game(int count) {
    static std::map<int, Game> made;
    auto [it, fresh] = made.try_emplace(count);
    if (!fresh) return it->second;
    const char* categories[] = {"Drive", "Post", "Press", "Transition", "Shot", "Rebound", "Block"};
    const char* results[] = {"Made", "Missed", "Foul", "Turnover"};
    const char* zones[] = {"Left", "Right", "Middle"};
    for (int i = 0; i < count; ++i) {
        Moment m;
        m.id = "moment-" + std::to_string(i);
        m.momentCategory = categories[(i * 3 + i / 5) % 7];
        m.startTimestampMs = static_cast<int64_t>((i * 7919) % count) * 100;
        m.endTimestampMs = m.startTimestampMs + 1000 + (i % 9) * 250;
        m.isStarred = i % 11 == 0;
        for (auto [type, value] : {std::pair<std::string, std::string>{"Result", results[i % 4]},
                                   {"Zone", zones[i % 3]},
                                   {"Ungrouped", ""}}) {
            Layer layer;
            layer.id = m.id + type;
            layer.layerType = type == "Ungrouped" ? "Fast break" : type;
            if (!value.empty()) layer.value = value;
            m.layers.push_back(layer);
        }
        for (int n = 0; n < 2; ++n) {
            Note note;
            note.id = m.id + "-note-" + std::to_string(n);
            note.momentId = m.id;
            note.content = n == 0 ? "Weak side help late" : "Talk about the screen " + std::to_string(i % 50);
            it->second.notes[m.id].push_back(note);
        }
        it->second.moments.push_back(std::move(m));
    }
    return it->second;
}

// Keystrokes that every row matches (argument 0), and keystrokes that narrow and widen the rows
// by turns (argument 1).
const std::vector<const char*>& keystrokes(int64_t kind) {
    static const std::vector<const char*> allMatch = {"t", "ta", "tal", "talk", "talk ", "talk a"};
    static const std::vector<const char*> changing = {"talk about the screen 1", "talk about the screen 12",
                                                      "talk about the screen 1", "t"};
    return kind == 0 ? allMatch : changing;
}

struct Keystrokes {
    const Game& g = game(10'000);
    PlaybackFilterCaches caches = PlaybackFilterCaches::build(g.moments, {}, {});
    std::unordered_set<std::string> all;
    std::vector<std::string> recorded;

    Keystrokes() {
        for (const Moment& m : g.moments) all.insert(m.id);
        PlaybackSortSettings sort;
        sort.stack = {{PlaybackTableColumn::of(PlaybackTableColumn::Kind::startTime), true}};
        for (const Moment& m : sortPlaybackRows(g.moments, sort)) recorded.push_back(m.id);
    }
};

// One keystroke of the search field: filter, count the chips, lay out the recorded order, each
// step copying the moments (the baseline of the next case).
void BM_SearchKeystroke(benchmark::State& state) {
    const Keystrokes k;
    const auto& queries = keystrokes(state.range(0));
    size_t q = 0, shown = 0;
    for (auto _ : state) {
        PlaybackRowFilter filter;
        filter.search = queries[q++ % queries.size()];
        auto rows = filterPlaybackRows(k.g.moments, filter, k.g.notes, "en_US");
        auto counts = playbackChipCounts(k.g.moments, k.all, k.caches.categories, k.caches.layerLabels);
        auto ordered = rowsInRecordedOrder(rows, k.recorded);
        shown = ordered.size();
        benchmark::DoNotOptimize(counts);
    }
    state.counters["rows"] = static_cast<double>(shown);
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The screen's way: filter and order as positions, then bring the two held row lists up to
// date, copying only the moments they do not hold yet.
void BM_SearchKeystrokeByPositions(benchmark::State& state) {
    const Keystrokes k;
    const auto& queries = keystrokes(state.range(0));
    std::vector<Moment> eventLog, table;
    size_t q = 0;
    for (auto _ : state) {
        PlaybackRowFilter filter;
        filter.search = queries[q++ % queries.size()];
        const auto rows = filterPlaybackRowIndices(k.g.moments, filter, k.g.notes, "en_US");
        auto counts = playbackChipCounts(k.g.moments, k.all, k.caches.categories, k.caches.layerLabels);
        if (!rowsMatch(eventLog, k.g.moments, rows)) syncRows(eventLog, k.g.moments, rows);
        std::vector<size_t> positions(eventLog.size());
        std::iota(positions.begin(), positions.end(), size_t{0});
        const auto ordered = rowIndicesInRecordedOrder(eventLog, positions, k.recorded);
        if (!rowsMatch(table, eventLog, ordered)) syncRows(table, eventLog, ordered);
        benchmark::DoNotOptimize(counts);
    }
    state.counters["rows"] = static_cast<double>(table.size());
}
BENCHMARK(BM_SearchKeystrokeByPositions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Category by frequency, a layer column, then start; against a plain stable sort by start.
void BM_ThreeKeySort(benchmark::State& state) {
    const Game& g = game(100'000);
    PlaybackSortSettings settings;
    settings.stack = {{PlaybackTableColumn::of(PlaybackTableColumn::Kind::momentName), false},
                      {PlaybackTableColumn::layer("Result"), true},
                      {PlaybackTableColumn::of(PlaybackTableColumn::Kind::startTime), true}};
    settings.isFrequency = [](const std::string& key) { return key == "momentName"; };
    settings.notes = &g.notes;
    for (auto _ : state) benchmark::DoNotOptimize(sortPlaybackRows(g.moments, settings));
}
BENCHMARK(BM_ThreeKeySort)->Unit(benchmark::kMillisecond);

void BM_PlainStableSortByStart(benchmark::State& state) {
    const Game& g = game(100'000);
    for (auto _ : state) {
        auto rows = g.moments;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Moment& a, const Moment& b) { return a.startTimestampMs < b.startTimestampMs; });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_PlainStableSortByStart)->Unit(benchmark::kMillisecond);

// One frame of the event log: scroll by a page and paint, over 10 000 rows.
void BM_EventLogScrollFrame(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    PlaybackSession session;
    PlaybackSelection selection;
    MomentsTableData table;
    PlaybackController::Environment env;
    env.session = &session;
    env.selection = &selection;
    env.tableData = &table;
    PlaybackController controller(std::move(env));
    const Game& g = game(10'000);
    table.momentNotesCache = g.notes;
    table.eventLogRows = g.moments;
    EventLogPanel panel(controller);
    panel.resize(320, 900);
    panel.show();
    QCoreApplication::processEvents();
    QImage frame(panel.size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = panel.list()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 700) % std::max(1, bar->maximum()));
        panel.render(&frame);
    }
    state.counters["rows"] = static_cast<double>(panel.list()->model()->rowCount());
}
BENCHMARK(BM_EventLogScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
