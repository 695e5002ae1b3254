// Recognising a finished pen stroke. Goal: a 10 000-point stroke under 5 ms.
#include "geometry/ShapeRecognizer.h"

#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

namespace vantorel {
namespace {

std::vector<GeoPoint> stroke(int count, double turns) {
    std::vector<GeoPoint> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * turns * i / count;
        const double wobble = 4 * std::sin(i * 0.37);
        points.push_back({900 + (300 + wobble) * std::cos(a), 500 + (300 + wobble) * std::sin(a)});
    }
    return points;
}

void RecognizeCircle(benchmark::State& state) {
    const auto points = stroke(10000, 1.1);
    for (auto _ : state) benchmark::DoNotOptimize(ShapeRecognizer::recognize(points));
}
BENCHMARK(RecognizeCircle)->Unit(benchmark::kMillisecond);

void RecognizeScribble(benchmark::State& state) {
    // Dense enough that thinning keeps every point: the worst case for the closed-stroke tests.
    auto points = stroke(10000, 3.3);
    for (size_t i = 0; i < points.size(); ++i) points[i].x += static_cast<double>(i % 7) * 3;
    for (auto _ : state) benchmark::DoNotOptimize(ShapeRecognizer::recognize(points));
}
BENCHMARK(RecognizeScribble)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantorel
