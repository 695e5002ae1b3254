// A theme change from dark to light and back across 20 windows of 5,000 kit widgets each (100
// rows of 50, as screens nest them): the roles resolved, the application palette set, every
// widget told and the windows repainted.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QBoxLayout>
#include <QWidget>

#include "../BenchApplication.h"
#include "ui/Badges.h"
#include "ui/SystemAppearance.h"
#include "ui/ThemeManager.h"

namespace {

constexpr int kWindows = 20;
constexpr int kWidgetsPerWindow = 5000;
constexpr int kColumns = 50;

void BM_ThemeChangeAcrossWindows(benchmark::State& state) {
    vantorel::bench::ensureGuiApplication();
    using namespace vantorel;
    MemoryThemeInputs settings({"Dark", "silver", "2979ff", 0});
    FixedSystemAppearance system(false);
    ThemeManager theme(settings, system, AppAppearance::qt());
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int w = 0; w < kWindows; ++w) {
        auto window = std::make_unique<QWidget>();
        auto* rows = new QVBoxLayout(window.get());
        for (int r = 0; r < kWidgetsPerWindow / kColumns; ++r) {
            auto* row = new QWidget();
            auto* cells = new QHBoxLayout(row);
            cells->setContentsMargins(0, 0, 0, 0);
            for (int i = 0; i < kColumns; ++i) cells->addWidget(new MomentBadge("5adc8c", "Fast break", &theme));
            rows->addWidget(row);
        }
        window->resize(1440, 900);
        window->show();
        windows.push_back(std::move(window));
    }
    QApplication::processEvents();
    bool light = false;
    for (auto _ : state) {
        light = !light;
        settings.set({light ? "Light" : "Dark", "silver", "2979ff", 0});
        if (state.range(0) == 1) QApplication::processEvents(); // the layout and repaint it asked for
    }
    QApplication::processEvents();
    state.counters["widgets"] = kWindows * kWidgetsPerWindow;
}
// Argument 0: the change alone (roles, palette, every widget told); 1: with the repaint.
BENCHMARK(BM_ThemeChangeAcrossWindows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
