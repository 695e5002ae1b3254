// One press of a moment button in a blueprint of 500 buttons: exclusions both ways, links,
// triggers and an automatic duration are all looked up.
#include <benchmark/benchmark.h>

#include "engines/tagging/MomentBehaviorEngine.h"
#include "testing/ManualScheduler.h"

namespace {

using namespace vantorel;

// Builds one synthetic blueprint before the timed loop, hands it to an engine driven by a manual
// clock, then times activations that go through the buttons in turn. Buttons refer to each other
// by index offsets that wrap round at the count, so every reference names a button in the
// blueprint. Clean-up between presses runs with timing paused.
Blueprint largeBlueprint(int count) {
    Blueprint b;
    b.id = "bench";
    b.name = "Bench";
    for (int i = 0; i < count; ++i) {
        MomentButton m;
        m.id = "id-" + std::to_string(i);
        m.name = m.category = "Button " + std::to_string(i);
        m.durationType = i % 3 == 0 ? MomentDurationType::autoDuration : MomentDurationType::eventBased;
        m.autoDurationSeconds = 10;
        // The list mixes a name and an id: with 500 buttons, button 499 excludes "Button 0" by
        // name and "id-6" by id.
        m.mutualExclusiveWith = std::vector<std::string>{"Button " + std::to_string((i + 1) % count),
                                                         "id-" + std::to_string((i + 7) % count)};
        m.activationLinks = std::vector<std::string>{"id-" + std::to_string((i + 2) % count)};
        m.activationTrigger = MomentEventTrigger::onMomentStart("id-" + std::to_string((i + 3) % count));
        b.moments.push_back(std::move(m));
    }
    return b;
}

void PressWith500Buttons(benchmark::State& state) {
    auto clock = std::make_shared<test::ManualScheduler>();
    MomentBehaviorEngine engine(clock);
    const auto blueprint = largeBlueprint(500);
    engine.setCurrentBlueprint(blueprint);
    size_t calls = 0;
    int i = 0;
    for (auto _ : state) {
        const auto& pressed = blueprint.moments[static_cast<size_t>(i++ % 500)];
        engine.handleMomentActivation(
            pressed, std::nullopt, "game", 1000, [&](const std::string&, std::optional<int64_t>) { ++calls; },
            [&](const MomentButton&) { ++calls; });
        state.PauseTiming();
        engine.cancelAllAutoDurationTimers();
        clock->advance(1); // runs the delayed starts so they do not pile up
        state.ResumeTiming();
    }
    // The callbacks do nothing but count, and using the count here keeps the compiler from
    // dropping that work.
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(PressWith500Buttons)->Unit(benchmark::kMicrosecond);

} // namespace
