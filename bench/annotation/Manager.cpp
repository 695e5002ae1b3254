// The annotation manager with 5 000 drawings of a project. Goals: a clock tick's visibility check
// under 1 ms; an undo snapshot under 20 ms (beside it, the rows of every drawing that snapshots
// once were); a save under 100 ms, its encoding no slower than the database write alone (both
// measured here); a load under 100 ms; a pick under 1 ms.
#include "../BenchApplication.h"
#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationDataText.h"
#include "engines/annotation/AnnotationManager.h"
#include "services/SettingsManager.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <memory>
#include <random>

#include <QGuiApplication>
#include <QSettings>
#include <benchmark/benchmark.h>

namespace vantorel::bench {

constexpr int kDrawings = 5000;

const AnnotationToolType kTools[] = {AnnotationToolType::arrow,     AnnotationToolType::circle,
                                     AnnotationToolType::rectangle, AnnotationToolType::curve,
                                     AnnotationToolType::ruler,     AnnotationToolType::grid2,
                                     AnnotationToolType::spotlight, AnnotationToolType::magnifier,
                                     AnnotationToolType::lineOfSight, AnnotationToolType::highlight,
                                     AnnotationToolType::playerIcon};

// A project with 5 000 drawings over ten minutes of video, one in ten keyframed.
struct Project {
    test::TempDir dir;
    std::optional<DatabaseManager> db;
    std::string projectId;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<AnnotationManager> manager;

    Project() {
        test::makeAnalysisDatabase(dir / "project.db");
        db.emplace(std::move(*DatabaseManager::leasing((dir / "project.db").string())));
        projectId = *db->createProject("Bench", "basketball", std::nullopt);
        settings = std::make_unique<SettingsManager>(
            std::make_unique<QSettings>(QString::fromStdString((dir / "s.ini").string()), QSettings::IniFormat));
        manager = std::make_unique<AnnotationManager>(&*db, settings.get());
        manager->setCurrentProjectId(projectId);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, 1920), y(0, 1080), t(0, 600000);
        std::vector<AnnotationPtr> drawings;
        for (int i = 0; i < kDrawings; ++i) {
            manager->setCurrentTool(kTools[i % std::size(kTools)]);
            manager->setCurrentTimeMs(static_cast<int64_t>(t(random)));
            const QPointF from(x(random), y(random));
            auto a = manager->createAnnotation("angle_" + std::to_string(i % 2), from, from + QPointF(60, 40));
            if (i % 10 == 0)
                a->keyframes = {{"k1", double(a->startTimeMs), AnnotationProperties::neutral(from)},
                                {"k2", double(a->startTimeMs) + 2000, AnnotationProperties::neutral(from + QPointF(200, 0))}};
            drawings.push_back(std::move(a));
        }
        manager->setAnnotations(std::move(drawings));
    }
};

std::unique_ptr<Project>& sharedProject() {
    static std::unique_ptr<Project> shared;
    return shared;
}

Project& project() {
    if (!sharedProject()) {
        sharedProject() = std::make_unique<Project>();
        atShutdown([] { sharedProject().reset(); }); // before the database queue and the application go
    }
    return *sharedProject();
}

void ClockTick(benchmark::State& state) {
    auto& m = *project().manager;
    int64_t time = 300000;
    for (auto _ : state) m.setCurrentTimeMs(time += 33);
}
BENCHMARK(ClockTick)->Unit(benchmark::kMicrosecond);

void UndoSnapshot(benchmark::State& state) {
    auto& m = *project().manager;
    for (auto _ : state) m.pushUndoSnapshot(m.snapshot());
}
BENCHMARK(UndoSnapshot)->Unit(benchmark::kMillisecond);

// The baseline: a snapshot made of every drawing's row, as the history once kept it.
void UndoSnapshotAsRows(benchmark::State& state) {
    auto& m = *project().manager;
    std::vector<std::vector<AnnotationRow>> history;
    for (auto _ : state) {
        history.push_back(m.encodeAnnotations(m.annotations()));
        if (history.size() > AnnotationManager::kUndoLimit) history.erase(history.begin());
    }
}
BENCHMARK(UndoSnapshotAsRows)->Unit(benchmark::kMillisecond);

// A drag's one step: the edit opened, one drawing among them moved, the edit closed (which
// compares the state with the one it opened on).
void DragStep(benchmark::State& state) {
    auto& m = *project().manager;
    m.setSelectedAnnotationId(m.annotations()[kDrawings / 2]->id());
    for (auto _ : state) {
        m.beginEdit();
        m.moveSelected(1, 0);
        m.endEdit();
    }
}
BENCHMARK(DragStep)->Unit(benchmark::kMillisecond);

// An undo and its redo: each swaps the shown state with a stored one.
void UndoRedo(benchmark::State& state) {
    auto& m = *project().manager;
    m.pushUndoSnapshot(m.snapshot());
    for (auto _ : state) {
        m.undo(DrawingHost::annotationTab);
        m.redo(DrawingHost::annotationTab);
    }
}
BENCHMARK(UndoRedo)->Unit(benchmark::kMillisecond);

// The whole guarded save: encoding and the database write.
void Save(benchmark::State& state) {
    auto& p = project();
    for (auto _ : state)
        if (!p.manager->saveAnnotations(p.projectId)) state.SkipWithError("save failed");
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

// Its two halves, for the ratio: encoding alone, then the database write of rows made once.
void SaveEncodingOnly(benchmark::State& state) {
    auto& m = *project().manager;
    for (auto _ : state) benchmark::DoNotOptimize(m.encodeAnnotations(m.annotations()));
}
BENCHMARK(SaveEncodingOnly)->Unit(benchmark::kMillisecond);

// The data texts alone: written directly, and through a JSON object per drawing as saves once
// did (the same bytes; the test compares them).
void SaveDataTexts(benchmark::State& state) {
    auto& m = *project().manager;
    for (auto _ : state)
        for (const auto& a : m.annotations()) benchmark::DoNotOptimize(AnnotationDataText::text(*a));
}
BENCHMARK(SaveDataTexts)->Unit(benchmark::kMillisecond);

void SaveDataTextsThroughObjects(benchmark::State& state) {
    auto& m = *project().manager;
    for (auto _ : state)
        for (const auto& a : m.annotations()) benchmark::DoNotOptimize(AnnotationDataText::object(*a).dump());
}
BENCHMARK(SaveDataTextsThroughObjects)->Unit(benchmark::kMillisecond);

void SaveDatabaseWriteOnly(benchmark::State& state) {
    auto& p = project();
    const auto rows = p.manager->encodeAnnotations(p.manager->annotations());
    for (auto _ : state)
        if (!p.db->saveAnnotations(rows, p.projectId)) state.SkipWithError("write failed");
}
BENCHMARK(SaveDatabaseWriteOnly)->Unit(benchmark::kMillisecond);

// The write of a save after one drawing changed, beside the baseline: every drawing moved in the
// stacking order, which rewrites all rows (as every save once did).
void SaveDatabaseWriteOneChanged(benchmark::State& state) {
    auto& p = project();
    auto rows = p.manager->encodeAnnotations(p.manager->annotations());
    int64_t start = 0;
    for (auto _ : state) {
        rows[kDrawings / 2]["startTimeMs"] = ++start;
        if (!p.db->saveAnnotations(rows, p.projectId)) state.SkipWithError("write failed");
    }
}
BENCHMARK(SaveDatabaseWriteOneChanged)->Unit(benchmark::kMillisecond);

void SaveDatabaseWriteAllMoved(benchmark::State& state) {
    auto& p = project();
    auto rows = p.manager->encodeAnnotations(p.manager->annotations());
    for (auto _ : state) {
        std::reverse(rows.begin(), rows.end());
        if (!p.db->saveAnnotations(rows, p.projectId)) state.SkipWithError("write failed");
    }
}
BENCHMARK(SaveDatabaseWriteAllMoved)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
    auto& p = project();
    (void)p.manager->saveAnnotations(p.projectId);
    for (auto _ : state) p.manager->loadAnnotations(p.projectId);
    if (p.manager->annotations().size() != kDrawings) state.SkipWithError("load lost drawings");
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void Pick(benchmark::State& state) {
    auto& m = *project().manager;
    m.setCurrentTimeMs(300000);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, 1920), y(0, 1080);
    for (auto _ : state) benchmark::DoNotOptimize(m.annotation(QPointF(x(random), y(random)), "angle_0", std::nullopt));
}
BENCHMARK(Pick)->Unit(benchmark::kMicrosecond);

} // namespace vantorel::bench

