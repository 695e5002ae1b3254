#include <benchmark/benchmark.h>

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

} // namespace

// One frame of the whole canvas with 300 buttons and 1,000 links (goal: 8 ms, a frame's budget).
static void BM_BlueprintCanvasFrame(benchmark::State& state) {
    bench::ensureGuiApplication();
    const auto model = busyModel();
    QImage frame(2000, 1500, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        BlueprintCanvasSurface::paintCanvas(p, model->state(), true);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    bench::goal(state, "goal_ms", 8);
}
BENCHMARK(BM_BlueprintCanvasFrame)->Unit(benchmark::kMillisecond);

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
