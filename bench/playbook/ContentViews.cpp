// The playbook item list's hot paths against their floors in the same run: one pointer move over
// a 2 000-item playlist (insertion index and parting) against a bare scan of the 2 000 row frames
// (goal: at most 2×), and the drag's start within a frame; every row model after a reorder
// (goal: within a 16 ms frame); and the 1920 × 1080 text slide against a plain fill of a picture
// that size (goal: at most 20×).
#include <map>
#include <set>
#include <vector>

#include <benchmark/benchmark.h>
#include <QImage>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "screens/playbook/PlaybookDropInsertion.h"
#include "screens/playbook/PlaybookRowMenus.h"
#include "ui/SlideTextImage.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kBenchRows = 2000;

struct RowFrames {
    std::vector<PlaybookItemID> rows;
    std::map<PlaybookItemID, QRectF> frames;
    RowFrames() {
        for (int i = 0; i < kBenchRows; ++i) {
            const PlaybookItemID id{i % 5 == 0 ? PlaybookItemID::Kind::custom : PlaybookItemID::Kind::clip, i};
            rows.push_back(id);
            frames[id] = QRectF(0, 44.0 * i, 320, 40);
        }
    }
};

// A pointer move of a running drag: the drag's geometry was taken when it started.
void BM_PointerMove(benchmark::State& state) {
    static const RowFrames list;
    const std::set<PlaybookItemID> moving{list.rows[3]};
    PlaybookDropInsertion::Partition<PlaybookItemID> partition(list.rows, moving, list.frames, 4);
    double y = 0;
    for (auto _ : state) {
        y = y > 44.0 * kBenchRows ? 0 : y + 37;
        const auto at = partition.insertion(y);
        const auto& parted = partition.parted(at->index);
        benchmark::DoNotOptimize(parted);
    }
    goal(state, "goal_x_scan", 2);
}
BENCHMARK(BM_PointerMove);

// Taking the geometry once when a drag starts, and the parting's first value.
void BM_DragStart(benchmark::State& state) {
    static const RowFrames list;
    const std::set<PlaybookItemID> moving{list.rows[3]};
    for (auto _ : state) {
        PlaybookDropInsertion::Partition<PlaybookItemID> partition(list.rows, moving, list.frames, 4);
        benchmark::DoNotOptimize(partition.parted(0));
    }
    goal(state, "goal_ms", 16);
}
BENCHMARK(BM_DragStart)->Unit(benchmark::kMicrosecond);

void BM_PointerMoveFloorScan(benchmark::State& state) {
    static const RowFrames list;
    double y = 0;
    for (auto _ : state) {
        y = y > 44.0 * kBenchRows ? 0 : y + 37;
        size_t above = 0;
        for (const auto& row : list.rows) above += list.frames.at(row).center().y() < y;
        benchmark::DoNotOptimize(above);
    }
}
BENCHMARK(BM_PointerMoveFloorScan);

void BM_RowModelsAfterReorder(benchmark::State& state) {
    std::vector<PlaylistFileManifest::CustomItemInfo> items(kBenchRows);
    for (int i = 0; i < kBenchRows; ++i) {
        items[static_cast<size_t>(i)].id = "item-" + std::to_string(i);
        items[static_cast<size_t>(i)].itemType = i % 2 ? "video" : "slide";
        items[static_cast<size_t>(i)].title = "Item " + std::to_string(i);
        items[static_cast<size_t>(i)].durationSeconds = 5.5;
        items[static_cast<size_t>(i)].notes = "Keep the help side low.";
    }
    for (auto _ : state) {
        std::vector<PlaybookSlideRowModel> models;
        models.reserve(items.size());
        for (int64_t at = 0; at < kBenchRows; ++at)
            models.push_back(PlaybookRowMenus::slideRowModel(items[static_cast<size_t>(kBenchRows - 1 - at)],
                                                             PlaybookRowMenus::PlanContent::noMedia, at == 3, false, at,
                                                             kBenchRows));
        benchmark::DoNotOptimize(models);
    }
    goal(state, "goal_ms", 16);
}
BENCHMARK(BM_RowModelsAfterReorder)->Unit(benchmark::kMillisecond);

void BM_SlideTextImage(benchmark::State& state) {
    ensureGuiApplication();
    for (auto _ : state) {
        auto picture = renderSlideTextImage("Defensive emphasis", "Ball side: deny the wing. Help side: be in the lane.",
                                            {1920, 1080});
        benchmark::DoNotOptimize(picture);
    }
    goal(state, "goal_x_fill", 20);
}
BENCHMARK(BM_SlideTextImage)->Unit(benchmark::kMillisecond);

void BM_SlideTextImageFloorFill(benchmark::State& state) {
    for (auto _ : state) {
        QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor::fromRgbF(0.05f, 0.05f, 0.05f));
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_SlideTextImageFloorFill)->Unit(benchmark::kMillisecond);

} // namespace
