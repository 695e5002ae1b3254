// Listing the recent analyses from a registry of 1,000 entries, each with a bookmark and a bundle
// on disk. The home screen lists through listProjectsAsync, so this cost is paid off the UI thread.
#include <fstream>

#include <benchmark/benchmark.h>

#include "project/ProjectBookmark.h"
#include "project/ProjectManager.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 1000;

struct Registry {
    test::TempDir root;
    std::unique_ptr<ProjectManager> manager;
    Registry() {
        manager = std::make_unique<ProjectManager>(root.path(), root / "Vantorel");
        std::vector<ProjectRegistryEntry> entries;
        for (int i = 0; i < kEntries; ++i) {
            const std::string id = "PROJECT-" + std::to_string(i);
            const fs::path bundle = manager->projectsDirectory() / (id + ".vantorel");
            fs::create_directories(bundle / "thumbnails");
            std::ofstream(bundle / "metadata.json") << R"({"project_id":")" << id << R"(","name":"x","sport":"b"})";
            std::error_code error;
            entries.push_back({id, bundle.string(), "Game " + std::to_string(i), Date::fromReferenceSeconds(i),
                               ProjectBookmark::make(bundle, id, error), "1h 2m"});
        }
        manager->saveProjectRegistry(entries);
    }
};

Registry& registry() {
    static Registry shared;
    return shared;
}

void BM_ReadRegistry(benchmark::State& state) {
    auto& r = registry();
    for (auto _ : state) benchmark::DoNotOptimize(r.manager->readRegistry());
}
BENCHMARK(BM_ReadRegistry)->Unit(benchmark::kMillisecond);

void BM_ListTenOfAThousand(benchmark::State& state) {
    auto& r = registry();
    for (auto _ : state) benchmark::DoNotOptimize(r.manager->listProjects(10));
}
BENCHMARK(BM_ListTenOfAThousand)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantorel
