// A theme change from dark to light and back across 20 windows of 5,000 kit widgets each:
// the roles resolved, the application palette set, every widget told and the windows repainted.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QGridLayout>
#include <QWidget>

#include "ui/Badges.h"
#include "ui/SystemAppearance.h"
#include "ui/ThemeManager.h"

namespace {

constexpr int kWindows = 20;
constexpr int kWidgetsPerWindow = 5000;
constexpr int kColumns = 50;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
}

void BM_ThemeChangeAcrossWindows(benchmark::State& state) {
    ensureApplication();
    using namespace vantorel;
    MemoryThemeInputs settings({"Dark", "silver", "2979ff", 0});
    FixedSystemAppearance system(false);
    ThemeManager theme(settings, system, AppAppearance::qt());
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int w = 0; w < kWindows; ++w) {
        auto window = std::make_unique<QWidget>();
        auto* grid = new QGridLayout(window.get());
        for (int i = 0; i < kWidgetsPerWindow; ++i)
            grid->addWidget(new MomentBadge("5adc8c", "Fast break", &theme), i / kColumns, i % kColumns);
        window->resize(1440, 900);
        window->show();
        windows.push_back(std::move(window));
    }
    QApplication::processEvents();
    bool light = false;
    for (auto _ : state) {
        light = !light;
        settings.set({light ? "Light" : "Dark", "silver", "2979ff", 0});
        QApplication::processEvents(); // the repaint the change asked for
    }
    state.counters["widgets"] = kWindows * kWidgetsPerWindow;
}
BENCHMARK(BM_ThemeChangeAcrossWindows)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
