// The playlist screen over a playlist of 2 000 entries, each against its floor measured in the same
// run: opening it until the list and stage are painted (floor: the manager's load alone), a change of
// the selected row (one frame, 16 ms), and moving a block of 20 rows stored and repainted (floor: the
// manager storing the same order alone).
#include <string>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "PlaylistScreenFixture.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/PlaylistItemList.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "state/PlaylistSession.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kMovedBlock = 20;

ScreenFixture& screenFixture() {
    static ScreenFixture* fixture = new ScreenFixture; // released by the shutdown step
    return *fixture;
}

void BM_PlaylistScreenOpenBaselineLoad(benchmark::State& state) {
    ScreenFixture& f = screenFixture();
    for (auto _ : state) f.view->manager().loadPlaylist(f.playlist);
}

void BM_PlaylistScreenOpen(benchmark::State& state) {
    ScreenFixture& f = screenFixture();
    f.paint(); // what the floor's loads left queued is not the screen's opening
    for (auto _ : state) {
        f.view->selectPlaylist(f.playlist);
        f.paint();
    }
    goal(state, "goal_x_load", 1.5);
}

void BM_PlaylistScreenSelectionChange(benchmark::State& state) {
    ScreenFixture& f = screenFixture();
    f.view->selectPlaylist(f.playlist);
    f.paint();
    int64_t row = 0;
    for (auto _ : state) {
        row = (row + 997) % kScreenEntries;
        f.view->showRow(row, false);
        f.paint();
    }
    goal(state, "goal_ms", 16);
}

// The rows' ids with a block of 20 ticked from row 100, and the two rows the block moves onto in turn.
struct BlockMove {
    std::vector<std::string> ids;
    std::set<std::string> block;
    std::string dragged, there, back;
};

BlockMove blockMove(PlaylistManager& manager) {
    BlockMove move;
    for (const auto& row : manager.orderedItems()) move.ids.push_back(row.id());
    for (int i = 0; i < kMovedBlock; ++i) move.block.insert(move.ids[static_cast<size_t>(100 + i * 3)]);
    move.dragged = move.ids[100];
    move.there = move.ids[1500];
    move.back = move.ids[50];
    return move;
}

void BM_PlaylistScreenBlockMoveBaselineApplyOrder(benchmark::State& state) {
    ScreenFixture& f = screenFixture();
    PlaylistManager& manager = f.view->manager();
    manager.loadPlaylist(f.playlist);
    const BlockMove move = blockMove(manager);
    bool out = true;
    for (auto _ : state) {
        std::vector<std::string> ids;
        const auto& rows = manager.orderedItems();
        for (const auto& row : rows) ids.push_back(row.id());
        const auto moved = PlaylistScreenRules::reorderedIds(ids, move.block, move.dragged, out ? move.there : move.back);
        std::vector<PlaylistItemKind> ordered;
        for (const std::string& id : *moved)
            ordered.push_back(*std::ranges::find(rows, id, &PlaylistItemKind::id));
        manager.applyItemOrder(ordered);
        out = !out;
    }
}

void BM_PlaylistScreenBlockMove(benchmark::State& state) {
    ScreenFixture& f = screenFixture();
    f.view->selectPlaylist(f.playlist);
    const BlockMove move = blockMove(f.view->manager());
    f.view->session().multiSelectedItemIds = move.block;
    f.paint();
    bool out = true;
    for (auto _ : state) {
        f.view->items().reorderItem(move.dragged, out ? move.there : move.back);
        f.paint();
        out = !out;
    }
    f.view->session().multiSelectedItemIds = {};
    goal(state, "goal_x_apply_order", 1.5);
}

} // namespace

BENCHMARK(BM_PlaylistScreenOpenBaselineLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlaylistScreenOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlaylistScreenSelectionChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlaylistScreenBlockMoveBaselineApplyOrder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlaylistScreenBlockMove)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
