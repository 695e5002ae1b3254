// Key-to-handler latency: a window whose current screen has 50 registered handlers, each asking
// the keymap what the key means in its scope the way screens do; 100k keys per run, through the
// router alone and through the application's event filter (a key press sent by code is offered
// as a shortcut override first, as the platform's are).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "keys/KeyDispatcher.h"
#include "keys/ShortcutStore.h"
#include "testing/TempDir.h"

namespace {

using namespace vantorel;

constexpr int kEntries = 50;
constexpr int kKeys = 100'000;
const AppScreen kScreen = static_cast<AppScreen>(4);

struct Fixture {
    QWidget window;
    WindowKeyRouter router{[] { return std::optional(kScreen); }};
    int consumed = 0;

    Fixture() {
        for (int i = 0; i < kEntries; ++i) {
            WindowKeyRouter::Entry entry;
            entry.token = QUuid::createUuid();
            const KeyScope scope = static_cast<KeyScope>(i % kKeyScopeCount);
            const bool last = i == kEntries - 1;
            entry.handle = [this, scope, last](const RoutedKey& key) {
                const auto action = key.keymap.action(key.chord, scope);
                if (!last) return false;
                ++consumed;
                benchmark::DoNotOptimize(action);
                return true;
            };
            router.addScreenEntry(std::move(entry), kScreen);
        }
        KeyDispatcher::install(*qApp);
        KeyDispatcher::registerWindow(&window, &router);
    }
};

const int kQtKeys[] = {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_M, Qt::Key_I, Qt::Key_O, Qt::Key_K};

void RouteOnly(benchmark::State& state) {
    Fixture f;
    RoutedKey key;
    key.window = &f.window;
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) {
            key.chord = *KeyChord::fromQtKey(kQtKeys[i % 7], 0, "", "");
            key.keymap = ShortcutStore::shared().keymap();
            benchmark::DoNotOptimize(f.router.route(key, kScreen));
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(RouteOnly)->Unit(benchmark::kMillisecond);

void ThroughTheEventFilter(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) {
            const int key = kQtKeys[i % 7];
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&f.window, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&f.window, &release);
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    state.counters["consumed"] = f.consumed;
}
BENCHMARK(ThroughTheEventFilter)->Unit(benchmark::kMillisecond);

} // namespace

