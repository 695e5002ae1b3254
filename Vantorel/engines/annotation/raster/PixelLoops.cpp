/*
 * Chooses at run time which instruction set's pixel loops do the blending, and gives callers entry
 * points that need not know the choice. The widest set the processor runs is taken at start-up and
 * kept in one atomic, which each blend reads again when called. The blends clear the upper
 * register halves, then hand the run to a matching loop or work it pixel by pixel, with
 * premultiplied colours throughout.
 */
#include "engines/annotation/raster/PixelLoops.h"

#include <algorithm>

#include <QColor>
#include <QPoint>
#include <QRgba64>
#include <QSize>

#include "engines/annotation/raster/CoverageFill.h"
#include "engines/annotation/raster/LitPixels.h"

namespace vantorel {

Loops widestLoops() {
    __builtin_cpu_init();
    // The AVX2 sweep steps through rows' bits with BMI2's shifts, which processors with AVX2
    // have alongside it.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2")) return Loops::sse2;
    // Both features are needed, since the AVX-512 loops are compiled for the two together.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? Loops::avx512 : Loops::avx2;
}

std::atomic<Loops> chosenLoops = widestLoops();

// Kept apart from the chosen loops: the registers need clearing even when SSE2 or scalar loops are
// picked on a processor with AVX.
const bool hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}();

__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }

namespace {

template <bool taking>
void blendFaded(uint* target, FadedSource<taking> source, int count, uint alpha) {
    freshRegisters();
    if (avx2Loops()) return blendFadedAvx2<taking>(target, source, count, alpha);
    if (!scalarLoops()) return blendFadedSse2<taking>(target, source, count, alpha);
    for (int i = 0; i < count; ++i) {
        target[i] = overAt(target[i], source[i], alpha);
        // Cleared only after the blend above has read it.
        if constexpr (taking) source[i] = 0;
    }
}

} // namespace

void usePixelLoops(PixelLoops loops) {
    const Loops widest = widestLoops();
    Loops chosen = widest;
    switch (loops) {
    case PixelLoops::widest: break;
    // The enum runs in order of width, so the smaller value never exceeds what the processor can
    // run.
    case PixelLoops::avx2: chosen = std::min(widest, Loops::avx2); break;
    case PixelLoops::sse2: chosen = Loops::sse2; break;
    case PixelLoops::scalar: chosen = Loops::scalar; break;
    }
    chosenLoops.store(chosen, std::memory_order_relaxed);
}

void blendPixels(uint* target, const uint* source, int count) {
    freshRegisters();
    if (avx512Loops()) return blendPixelsAvx512(target, source, count);
    if (avx2Loops()) return blendPixelsAvx2(target, source, count);
    if (!scalarLoops()) return blendPixelsSse2(target, source, count);
    // The sum cannot carry between channels, as no premultiplied channel exceeds its alpha: source
    // 0x80800000 over white keeps 127 of 255, giving 0xffff7f7f.
    for (int i = 0; i < count; ++i) target[i] = source[i] + byteMul(target[i], qAlpha(~source[i]));
}

void blendLitPixels(uint* pixels, qsizetype line, const QSize& size, const QPoint& origin, const LitPixels& lit) {
    // With AVX-512 the runs go one by one through blendPixels instead, which picks the wider loop.
    if (avx2Loops() && !avx512Loops()) {
        freshRegisters();
        return blendLitPixelsAvx2(pixels, line, size, origin, lit);
    }
    lit.forEachRun([&](const LitPixels::Run& run, const QRgb* from) {
        if (const LitPixels::Placed p = LitPixels::placed(run, origin, size, line); p.count > 0)
            blendPixels(pixels + p.at, from + p.skip, p.count);
    });
}

void blendSolid(uint* target, int count, uint solid) {
    if (qAlpha(solid) == 255) {
        std::fill_n(target, count, solid);
        return;
    }
    freshRegisters();
    blendRun(target, count, solid, qAlpha(~solid));
}

void blendSolidOverFlat(uint* target, qsizetype count, uint solid) {
    if (count <= 0) return;
    if (!avx2Loops() || qAlpha(solid) == 255 || count < 16) return blendSolid(target, static_cast<int>(count), solid);
    freshRegisters();
    blendRunOverFlatAvx2(target, count, solid, qAlpha(~solid));
}

bool widePixelLoops() { return avx2Loops(); }

uint pixelOver(uint target, uint source, uint coverage) { return overAt(target, source, coverage); }

uint painterSolid(const QColor& colour, double opacity) {
    // The raster engine keeps the painter's opacity in 256ths, cut short, and works the colour
    // out at 16 bits a channel.
    QRgba64 c = colour.rgba64();
    // An opacity of 0.5 becomes 128, which takes a full alpha of 65535 to 32767; 0.999 is cut to
    // 255, not rounded to 256.
    const auto opacity256 = static_cast<uint>(std::clamp(opacity, 0.0, 1.0) * 256);
    if (opacity256 != 256) c.setAlpha(static_cast<quint16>((uint(c.alpha()) * opacity256) >> 8));
    return c.premultiplied().toArgb32();
}

void blendPixelsFaded(uint* target, const uint* source, int count, uint alpha) {
    blendFaded<false>(target, source, count, alpha);
}

void blendPixelsFadedTaking(uint* target, uint* source, int count, uint alpha) {
    blendFaded<true>(target, source, count, alpha);
}

} // namespace vantorel
