#pragma once

#include <string>

#include <benchmark/benchmark.h>

namespace vantorel::bench {

// Prints a benchmark's goal beside its figures, as a counter named for what it bounds ("goal_ms"
// for the time per iteration, "goal_worst_ms", "goal_x_plain" …), so that a reader of the table
// sees at once whether it holds.
inline void goal(benchmark::State& state, const std::string& name, double value) {
    state.counters[name] = benchmark::Counter(value);
}

} // namespace vantorel::bench
