#include <benchmark/benchmark.h>

#include <functional>

#include <QImage>
#include <QPainter>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "screens/blueprints/BlueprintCanvasSurface.h"

using namespace vantorel;

namespace {

// 300 placed buttons on a 20 × 15 grid, linked to their neighbours: 1,000 links in all.
Blueprint busyBlueprint() {
    Blueprint b;
    b.id = "bench";
    b.name = "Bench";
    int links = 0;
    for (int i = 0; i < 300; ++i) {
        MomentButton m;
        m.id = "m" + std::to_string(i);
        m.name = "Button " + std::to_string(i);
        m.category = "Offense";
        m.color = i % 2 ? "2979ff" : "ffd24c";
        m.hotkey = std::string(1, static_cast<char>('A' + i % 26));
        m.x = 60 + (i % 20) * 96;
        m.y = 40 + (i / 20) * 96;
        b.moments.push_back(m);
    }
    for (int i = 0; i < 300 && links < 1000; ++i) {
        auto& m = b.moments[static_cast<size_t>(i)];
        const auto link = [&](int j) { return "m" + std::to_string((i + j) % 300); };
        m.activationLinks = std::vector<std::string>{link(1), link(20)};
        m.deactivationLinks = std::vector<std::string>{link(21)};
        links += 3;
        if (links < 1000) {
            m.mutualExclusiveWith = std::vector<std::string>{link(2)};
            ++links;
        }
    }
    return b;
}

std::unique_ptr<BlueprintEditorViewModel> busyModel() {
    auto model = std::make_unique<BlueprintEditorViewModel>(nullptr, false, busyBlueprint(), BlueprintStore{});
    model->edit([](auto& s) { s.showGrid = true; });
    return model;
}

// Paints the whole canvas once an iteration, each after `step` with the iteration's number (a
// drag's move, or nothing); through a backdrop unless `cached` is false.
void paintFrames(benchmark::State& state, BlueprintEditorViewModel& model, bool cached,
                 const std::function<void(double)>& step) {
    bench::ensureGuiApplication();
    QImage frame(2000, 1500, QImage::Format_ARGB32_Premultiplied);
    BlueprintCanvasSurface::Backdrop backdrop;
    double n = 0;
    for (auto _ : state) {
        step(++n);
        QPainter p(&frame);
        BlueprintCanvasSurface::paintCanvas(p, model, true, cached ? &backdrop : nullptr);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}

} // namespace

// One frame of the whole canvas with 300 buttons and 1,000 links, nothing moved since the last
// frame, as while hovering, selecting or repainting (goal: 8 ms, a frame's budget).
static void BM_BlueprintCanvasFrame(benchmark::State& state) {
    const auto model = busyModel();
    paintFrames(state, *model, true, [](double) {});
    bench::goal(state, "goal_ms", 8);
}
BENCHMARK(BM_BlueprintCanvasFrame)->Unit(benchmark::kMillisecond);

// The same frame while a button is dragged: every frame moves it and its links.
static void BM_BlueprintCanvasFrameWhileDragging(benchmark::State& state) {
    const auto model = busyModel();
    paintFrames(state, *model, true, [&](double n) { model->dragButton("m45", true, {n, n}); });
    bench::goal(state, "goal_ms", 8);
}
BENCHMARK(BM_BlueprintCanvasFrameWhileDragging)->Unit(benchmark::kMillisecond);

// A frame while a group of 20 buttons (a row of the grid, 80 of whose links move) is dragged.
static void BM_BlueprintCanvasFrameWhileDraggingAGroup(benchmark::State& state) {
    const auto model = busyModel();
    std::set<std::string> row;
    for (int i = 100; i < 120; ++i) row.insert("m" + std::to_string(i));
    model->edit([&](auto& s) { s.selectedIds = row; });
    paintFrames(state, *model, true, [&](double n) { model->updateGroupDrag({n, n}); });
    bench::goal(state, "goal_ms", 8);
}
BENCHMARK(BM_BlueprintCanvasFrameWhileDraggingAGroup)->Unit(benchmark::kMillisecond);

// The whole canvas drawn afresh each frame, without the backdrop, the way every frame was drawn
// before it.
static void BM_BlueprintCanvasFrameWithoutBackdrop(benchmark::State& state) {
    const auto model = busyModel();
    paintFrames(state, *model, false, [](double) {});
}
BENCHMARK(BM_BlueprintCanvasFrameWithoutBackdrop)->Unit(benchmark::kMillisecond);

// One step of a group drag of 100 selected buttons (goal: within 2 × of moving the same
// selection through moveButton alone, measured below in the same run).
static void BM_BlueprintGroupDragStep(benchmark::State& state) {
    const auto model = busyModel();
    std::set<std::string> selected;
    for (int i = 0; i < 100; ++i) selected.insert("m" + std::to_string(i));
    model->edit([&](auto& s) { s.selectedIds = selected; });
    model->updateGroupDrag({1, 1}); // the drag begins: snapshot and start positions
    double step = 0;
    for (auto _ : state) {
        step += 1;
        model->updateGroupDrag({step, step});
    }
    bench::goal(state, "goal_x_moveButton", 2);
}
BENCHMARK(BM_BlueprintGroupDragStep)->Unit(benchmark::kMicrosecond);

static void BM_BlueprintMoveButtonStep(benchmark::State& state) {
    const auto model = busyModel();
    std::set<std::string> selected;
    for (int i = 0; i < 100; ++i) selected.insert("m" + std::to_string(i));
    model->edit([&](auto& s) { s.selectedIds = selected; });
    double step = 0;
    for (auto _ : state) {
        step += 1;
        model->moveButton("m0", {60 + step, 40 + step});
    }
}
BENCHMARK(BM_BlueprintMoveButtonStep)->Unit(benchmark::kMicrosecond);
