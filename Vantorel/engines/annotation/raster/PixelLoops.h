#pragma once

#include <atomic>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>

#include <immintrin.h>

#include <QRgb>
#include <QtGlobal>

class QPoint;
class QSize;

namespace vantorel {

struct LitPixels;

// The pixel loops of the drawings' rasteriser (CoverageFill.h), shared by its files: the
// rounding they all keep, which of them the processor runs, and the loops themselves, one file
// of them per instruction set (PixelLoopsSse2.cpp, PixelLoopsAvx2.cpp, PixelLoopsAvx512.cpp).

inline uint byteMul(uint x, uint a) {
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return uint(t) | uint(t >> 24);
}

// An area sum's coverage by the fill rule, 0…255.
[[gnu::always_inline]] inline uint coverageOf(float sum, bool winding) {
    float c = std::fabs(sum);
    if (winding) {
        c = std::min(c, 1.f);
    } else {
        if (c >= 2) c = std::fmod(c, 2.f); // the same below two, without the division
        if (c > 1) c = 2 - c;
    }
    return static_cast<uint>(c * 255 + 0.5f);
}

// The solid colour at a coverage put over a pixel, as the painter blends a span.
inline uint overAt(uint target, uint solid, uint coverage) {
    const uint s = byteMul(solid, coverage);
    return s + byteMul(target, qAlpha(~s));
}

// The pixel loops are built for baseline x86-64 and again for AVX2 and AVX-512, picked by the
// processor the program runs on; all of them round alike, so that every processor draws the same
// pixels. In order of width, so that a loop with no AVX-512 build takes the AVX2 one.
enum class Loops { scalar, sse2, avx2, avx512 };

Loops widestLoops();
extern std::atomic<Loops> chosenLoops;

inline bool avx2Loops() { return chosenLoops.load(std::memory_order_relaxed) >= Loops::avx2; }
inline bool avx512Loops() { return chosenLoops.load(std::memory_order_relaxed) == Loops::avx512; }

extern const bool hasAvx;
__attribute__((target("avx"))) void zeroUpper();

// SSE instructions, the baseline build's arithmetic, run several times slower while the upper
// halves of the AVX registers hold anything (left there by other code or by a switch of threads):
// each entry clears them first where the processor has them.
inline void freshRegisters() {
    if (hasAvx) zeroUpper();
}
inline bool scalarLoops() { return chosenLoops.load(std::memory_order_relaxed) == Loops::scalar; }

// target = s + target × keep / 255 over a run, rounded as byteMul rounds.
inline void blendRunScalar(uint* target, int count, uint s, uint keep) {
    for (int i = 0; i < count; ++i) target[i] = s + byteMul(target[i], keep);
}

#define VANTOREL_AVX2 __attribute__((target("avx2")))
#define VANTOREL_AVX2_BMI2 __attribute__((target("avx2,bmi2")))

// AVX-512 brings FMA along, with which the compiler may fuse a product and the sum after it into
// other floats: such products go through product().
#define VANTOREL_AVX512 __attribute__((target("avx512f,avx512bw")))

// Widens [lit, past) to the lanes set in `set`, lane 0 being pixel x.
inline void noteLit(uint set, int x, int& lit, int& past) {
    if (set == 0) return;
    lit = std::min(lit, x + std::countr_zero(set));
    past = x + 32 - std::countl_zero(set);
}

// With `taking`, the source pixels put down are cleared (a picture drawn for the purpose, cleared
// while its rows are at hand instead of in a pass of its own).
template <bool taking> using FadedSource = std::conditional_t<taking, uint*, const uint*>;

// The loops of each instruction set.
void blendRunSse2(uint* target, int count, uint s, uint keep);
VANTOREL_AVX2 void blendRunAvx2(uint* target, int count, uint s, uint keep);
VANTOREL_AVX512 void blendRunAvx512(uint* target, int count, uint s, uint keep);
VANTOREL_AVX2 void blendRunOverFlatAvx2(uint* target, qsizetype count, uint s, uint keep);
void blendPixelsSse2(uint* target, const uint* source, int count);
VANTOREL_AVX2 void blendPixelsAvx2(uint* target, const uint* source, int count);
VANTOREL_AVX512 void blendPixelsAvx512(uint* target, const uint* source, int count);
VANTOREL_AVX2 void blendLitPixelsAvx2(uint* pixels, qsizetype line, const QSize& size, const QPoint& origin, const LitPixels& lit);
template <bool clear>
void blendCoveredSse2(uint* target, float* sums, int count, uint solid, bool winding);
template <bool clear>
VANTOREL_AVX2 void blendCoveredAvx2(uint* target, float* sums, int count, uint solid, bool winding);
template <bool clear>
VANTOREL_AVX512 void blendCoveredAvx512(uint* target, float* sums, int count, uint solid, bool winding);
void blendShadedSse2(uint* target, const uint* source, const float* sums, int count, bool winding);
VANTOREL_AVX2 void blendShadedAvx2(uint* target, const uint* source, const float* sums, int count, bool winding);
VANTOREL_AVX512 void blendShadedAvx512(uint* target, const uint* source, const float* sums, int count, bool winding);
void blendClippedSse2(uint* target, const float* sums, uint coverage, const uchar* inside, int count, uint solid,
                      bool winding, bool clear);
VANTOREL_AVX2 void blendClippedAvx2(uint* target, const float* sums, uint coverage, const uchar* inside, int count,
                                    uint solid, bool winding, bool clear);
template <bool taking>
void blendFadedSse2(uint* target, FadedSource<taking> source, int count, uint alpha);
template <bool taking>
VANTOREL_AVX2 void blendFadedAvx2(uint* target, FadedSource<taking> source, int count, uint alpha);
std::pair<int, int> clipBytesSse2(uchar* bytes, const float* sums, int count, bool winding);
VANTOREL_AVX2 std::pair<int, int> clipBytesAvx2(uchar* bytes, const float* sums, int count, bool winding);

// The loops of the instructions in use.
inline void blendRun(uint* target, int count, uint s, uint keep) {
    if (avx512Loops()) return blendRunAvx512(target, count, s, keep);
    if (avx2Loops()) return blendRunAvx2(target, count, s, keep);
    if (scalarLoops()) return blendRunScalar(target, count, s, keep);
    blendRunSse2(target, count, s, keep);
}

// The blendCovered loop of the instructions in use, picked once for a shape's many spans.
template <bool clear>
auto coveredLoop() {
    if (avx512Loops()) return &blendCoveredAvx512<clear>;
    if (avx2Loops()) return &blendCoveredAvx2<clear>;
    return &blendCoveredSse2<clear>;
}

[[gnu::always_inline]] inline void blendCovered(uint* target, float* sums, int count, uint solid, bool winding) {
    coveredLoop<false>()(target, sums, count, solid, winding);
}

inline void blendShaded(uint* target, const uint* source, const float* sums, int count, bool winding) {
    if (avx512Loops()) return blendShadedAvx512(target, source, sums, count, winding);
    if (avx2Loops()) return blendShadedAvx2(target, source, sums, count, winding);
    blendShadedSse2(target, source, sums, count, winding);
}

} // namespace vantorel
