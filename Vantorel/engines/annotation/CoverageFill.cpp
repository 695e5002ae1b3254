#include "engines/annotation/CoverageFill.h"

#include "engines/annotation/BitRuns.h"
#include "engines/annotation/FlatOutlines.h"
#include "engines/annotation/Hairline.h"
#include "engines/annotation/LitPixels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <immintrin.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRgba64>

namespace vantorel {

QImage* plainPicture(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1) return nullptr;
    if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !painter.testRenderHint(QPainter::Antialiasing))
        return nullptr;
    return image;
}

namespace {

// The picture a painter draws into when the plain case holds. With `inside` (the painter's
// placement), only for a shape that lies, `reach` round its outline, wholly within the picture.
QImage* plainTarget(QPainter& painter, const QPainterPath& path, const QTransform* inside = nullptr, double reach = 0) {
    QImage* image = plainPicture(painter);
    if (!image) return nullptr;
    if (inside && !QRectF(image->rect()).contains(inside->mapRect(path.controlPointRect().adjusted(-reach, -reach, reach, reach))))
        return nullptr;
    return image;
}

uint byteMul(uint x, uint a) {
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
uint overAt(uint target, uint solid, uint coverage) {
    const uint s = byteMul(solid, coverage);
    return s + byteMul(target, qAlpha(~s));
}

// The pixel loops are built for baseline x86-64 and again for AVX2 and AVX-512, picked by the
// processor the program runs on; all of them round alike, so that every processor draws the same
// pixels. In order of width, so that a loop with no AVX-512 build takes the AVX2 one.
enum class Loops { scalar, sse2, avx2, avx512 };

Loops widestLoops() {
    __builtin_cpu_init();
    // The AVX2 sweep steps through rows' bits with BMI2's shifts, which processors with AVX2
    // have alongside it.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2")) return Loops::sse2;
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? Loops::avx512 : Loops::avx2;
}

std::atomic<Loops> chosenLoops = widestLoops();

bool avx2Loops() { return chosenLoops.load(std::memory_order_relaxed) >= Loops::avx2; }
bool avx512Loops() { return chosenLoops.load(std::memory_order_relaxed) == Loops::avx512; }

const bool hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}();

__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }

// SSE instructions, the baseline build's arithmetic, run several times slower while the upper
// halves of the AVX registers hold anything (left there by other code or by a switch of threads):
// each entry clears them first where the processor has them.
void freshRegisters() {
    if (hasAvx) zeroUpper();
}
bool scalarLoops() { return chosenLoops.load(std::memory_order_relaxed) == Loops::scalar; }

// target = s + target × keep / 255 over a run, rounded as byteMul rounds.
void blendRunScalar(uint* target, int count, uint s, uint keep) {
    for (int i = 0; i < count; ++i) target[i] = s + byteMul(target[i], keep);
}

#define VANTOREL_AVX2 __attribute__((target("avx2")))
#define VANTOREL_AVX2_BMI2 __attribute__((target("avx2,bmi2")))

// 16-bit lanes x × f / 255, rounded as byteMul rounds.
__m128i mulRound(__m128i x, __m128i f) {
    x = _mm_mullo_epi16(x, f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(0x80)), 8);
}

// Always inlined: in a function as large as the gradient's sweep the compiler would otherwise
// make it a call for every eight pixels, which costs more than its arithmetic.
[[gnu::always_inline]] inline VANTOREL_AVX2 __m256i mulRound(__m256i x, __m256i f) {
    x = _mm256_mullo_epi16(x, f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), _mm256_set1_epi16(0x80)), 8);
}

// The first `count` of eight 32-bit lanes, for loads and stores that must not reach past a row.
VANTOREL_AVX2 __m256i firstLanes(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight pixels d × keep / 255 + s in each channel (`factor` holds keep in 16-bit lanes), as
// blendRun puts a solid colour down. Always inlined, as its sibling below: the loops that use
// them would otherwise make a call for every eight pixels.
[[gnu::always_inline]] inline VANTOREL_AVX2 __m256i overSolid(__m256i d, __m256i factor, __m256i s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = mulRound(_mm256_unpacklo_epi8(d, zero), factor), hi = mulRound(_mm256_unpackhi_epi8(d, zero), factor);
    return _mm256_add_epi32(_mm256_packus_epi16(lo, hi), s);
}

// AVX-512 brings FMA along, with which the compiler may fuse a product and the sum after it into
// other floats: such products go through product().
#define VANTOREL_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12 takes the undefined registers that AVX-512 intrinsics start from for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

VANTOREL_AVX512 __m512i mulRound(__m512i x, __m512i f) {
    x = _mm512_mullo_epi16(x, f);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(x, _mm512_srli_epi16(x, 8)), _mm512_set1_epi16(0x80)), 8);
}

// a × b, rounded on its own.
VANTOREL_AVX512 __m512 product(__m512 a, float b) {
    return _mm512_mul_round_ps(a, _mm512_set1_ps(b), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

// The first `count` (fewer than sixteen) of sixteen 32-bit lanes.
VANTOREL_AVX512 __mmask16 firstLanes16(int count) { return static_cast<__mmask16>((1u << count) - 1); }

void blendRunSse2(uint* target, int count, uint s, uint keep) {
    const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi16(static_cast<short>(keep)),
                  source = _mm_set1_epi32(static_cast<int>(s));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i lo = mulRound(_mm_unpacklo_epi8(d, zero), factor), hi = mulRound(_mm_unpackhi_epi8(d, zero), factor);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_add_epi32(_mm_packus_epi16(lo, hi), source));
    }
    blendRunScalar(target + i, count - i, s, keep);
}

VANTOREL_AVX2 void blendRunAvx2(uint* target, int count, uint s, uint keep) {
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(keep)), source = _mm256_set1_epi32(static_cast<int>(s));
    const auto blend = [&](__m256i d) VANTOREL_AVX2 { return overSolid(d, factor, source); };
    int i = 0;
    // A run of eight or more ends on the last eight blended from their pixels as they were,
    // read before the blocks before them overwrite any: no masked loads and stores.
    const bool whole = count >= 8;
    auto* last = reinterpret_cast<__m256i*>(target + count - (whole ? 8 : 0));
    const __m256i lastPixels = whole ? _mm256_loadu_si256(last) : _mm256_setzero_si256();
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        _mm256_storeu_si256(at, blend(_mm256_loadu_si256(at)));
    }
    if (i < count && whole) return _mm256_storeu_si256(last, blend(lastPixels));
    if (i < count) {
        const __m256i lanes = firstLanes(count - i);
        auto* at = reinterpret_cast<int*>(target + i);
        _mm256_maskstore_epi32(at, lanes, blend(_mm256_maskload_epi32(at, lanes)));
    }
}

VANTOREL_AVX512 void blendRunAvx512(uint* target, int count, uint s, uint keep) {
    const __m512i zero = _mm512_setzero_si512(), factor = _mm512_set1_epi16(static_cast<short>(keep)),
                  source = _mm512_set1_epi32(static_cast<int>(s));
    const auto blend = [&](__m512i d) VANTOREL_AVX512 {
        const __m512i lo = mulRound(_mm512_unpacklo_epi8(d, zero), factor), hi = mulRound(_mm512_unpackhi_epi8(d, zero), factor);
        return _mm512_add_epi32(_mm512_packus_epi16(lo, hi), source);
    };
    int i = 0;
    for (; i + 16 <= count; i += 16) _mm512_storeu_si512(target + i, blend(_mm512_loadu_si512(target + i)));
    if (i < count) {
        const __mmask16 lanes = firstLanes16(count - i);
        _mm512_mask_storeu_epi32(target + i, lanes, blend(_mm512_maskz_loadu_epi32(lanes, target + i)));
    }
}

// blendRun over a run of a picture that is mostly flat (clear, or darkened before): pixels alike
// the last one worked out take its result without the arithmetic.
VANTOREL_AVX2 void blendRunOverFlatAvx2(uint* target, qsizetype count, uint s, uint keep) {
    if (count < 8) return blendRunAvx2(target, static_cast<int>(count), s, keep);
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(keep)), source = _mm256_set1_epi32(static_cast<int>(s)),
                  last = _mm256_set1_epi32(7), all = _mm256_set1_epi32(-1);
    // A head or tail of fewer than eight is put down last, as the eight pixels at the run's start
    // or end were before the loop: those blended twice come out the same, with no masked stores.
    auto* const runStart = reinterpret_cast<__m256i*>(target);
    auto* const runEnd = reinterpret_cast<__m256i*>(target + count - 8);
    const __m256i firstPixels = _mm256_loadu_si256(runStart), lastPixels = _mm256_loadu_si256(runEnd);
    // From a cache line's start on: a picture's pixels start 16 bytes into one (malloc's own
    // header), where every other load and store of eight pixels would straddle two lines.
    const int head = static_cast<int>(std::min(count, qsizetype((-reinterpret_cast<uintptr_t>(target) & 63) / 4)));
    if (head >= 8) blendRunAvx2(target, head, s, keep);
    target += head;
    count -= head;
    if (count == 0) return; // a head of eight or more was the whole run
    __m256i before = _mm256_set1_epi32(static_cast<int>(target[0])), after = overSolid(before, factor, source);
    const auto blend8 = [&](__m256i* at, __m256i d) VANTOREL_AVX2 {
        if (_mm256_testc_si256(_mm256_cmpeq_epi32(d, before), all)) return _mm256_storeu_si256(at, after);
        const __m256i r = overSolid(d, factor, source);
        _mm256_storeu_si256(at, r);
        before = _mm256_permutevar8x32_epi32(d, last);
        after = _mm256_permutevar8x32_epi32(r, last);
    };
    qsizetype i = 0;
    for (; i + 32 <= count; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i d0 = _mm256_load_si256(at), d1 = _mm256_load_si256(at + 1), d2 = _mm256_load_si256(at + 2),
                      d3 = _mm256_load_si256(at + 3);
        const __m256i alike = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(d0, before), _mm256_cmpeq_epi32(d1, before)),
                                               _mm256_and_si256(_mm256_cmpeq_epi32(d2, before), _mm256_cmpeq_epi32(d3, before)));
        if (_mm256_testc_si256(alike, all)) {
            for (int k = 0; k < 4; ++k) _mm256_storeu_si256(at + k, after);
            continue;
        }
        // Where the picture is not flat the arithmetic costs less than guessing which eight
        // pixels of the 32 it could be spared for: each eight alike the last give its result anyway.
        const __m256i r3 = overSolid(d3, factor, source);
        _mm256_storeu_si256(at, overSolid(d0, factor, source));
        _mm256_storeu_si256(at + 1, overSolid(d1, factor, source));
        _mm256_storeu_si256(at + 2, overSolid(d2, factor, source));
        _mm256_storeu_si256(at + 3, r3);
        before = _mm256_permutevar8x32_epi32(d3, last);
        after = _mm256_permutevar8x32_epi32(r3, last);
    }
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        blend8(at, _mm256_loadu_si256(at));
    }
    if (i < count) _mm256_storeu_si256(runEnd, overSolid(lastPixels, factor, source));
    if (head > 0 && head < 8) _mm256_storeu_si256(runStart, overSolid(firstPixels, factor, source));
}

void blendRun(uint* target, int count, uint s, uint keep) {
    if (avx512Loops()) return blendRunAvx512(target, count, s, keep);
    if (avx2Loops()) return blendRunAvx2(target, count, s, keep);
    if (scalarLoops()) return blendRunScalar(target, count, s, keep);
    blendRunSse2(target, count, s, keep);
}

// Sixteen-bit lanes of four pixels' 255 - alpha, from the same pixels' sixteen-bit lanes.
__m128i keepOf16(__m128i s) {
    return _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff));
}

template <int at, bool high>
VANTOREL_AVX2 inline __m256i spread(__m256i bytes);

// Eight premultiplied pixels s put over d, as the painter puts a picture down.
[[gnu::always_inline]] inline VANTOREL_AVX2 __m256i overPixels(__m256i d, __m256i s) {
    // 255 less each alpha, spread from the inverted pixels: a shuffle a half.
    const __m256i zero = _mm256_setzero_si256(), keeps = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
    const __m256i lo = mulRound(_mm256_unpacklo_epi8(d, zero), spread<3, false>(keeps));
    const __m256i hi = mulRound(_mm256_unpackhi_epi8(d, zero), spread<3, true>(keeps));
    return _mm256_add_epi32(_mm256_packus_epi16(lo, hi), s);
}

VANTOREL_AVX512 __m512i keepOf16(__m512i s) {
    return _mm512_sub_epi16(_mm512_set1_epi16(255), _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xff), 0xff));
}

void blendPixelsSse2(uint* target, const uint* source, int count) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i lo = mulRound(_mm_unpacklo_epi8(d, zero), keepOf16(_mm_unpacklo_epi8(s, zero)));
        const __m128i hi = mulRound(_mm_unpackhi_epi8(d, zero), keepOf16(_mm_unpackhi_epi8(s, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_add_epi32(_mm_packus_epi16(lo, hi), s));
    }
    for (; i < count; ++i) target[i] = source[i] + byteMul(target[i], qAlpha(~source[i]));
}

// Inlined into the loop over a kept picture's runs, which are mostly a few dozen pixels long.
[[gnu::always_inline]] inline VANTOREL_AVX2 void overPixelsAvx2(uint* target, const uint* source, int count) {
    const auto blend = [](__m256i d, __m256i s) VANTOREL_AVX2 { return overPixels(d, s); };
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000));
    // A run of eight or more ends with its last eight, read before any pixel goes down and put
    // down last: each pixel's blend depends on it alone, so those the loop put down already come
    // out the same, without a masked store (several times a plain one's cost on some processors).
    const bool whole = count >= 8;
    auto* last = reinterpret_cast<__m256i*>(target + count - (whole ? 8 : 0));
    const __m256i lastSource = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + count - 8)) : __m256i{},
                  lastTarget = whole ? _mm256_loadu_si256(last) : __m256i{};
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        // Eight opaque pixels cover what is there, as the blend would work out.
        if (_mm256_testc_si256(s, alphas)) _mm256_storeu_si256(at, s);
        else _mm256_storeu_si256(at, blend(_mm256_loadu_si256(at), s));
    }
    if (i < count && whole) return _mm256_storeu_si256(last, blend(lastTarget, lastSource));
    if (i < count) {
        const __m256i lanes = firstLanes(count - i);
        auto* at = reinterpret_cast<int*>(target + i);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(source + i), lanes);
        _mm256_maskstore_epi32(at, lanes, blend(_mm256_maskload_epi32(at, lanes), s));
    }
}

VANTOREL_AVX2 void blendPixelsAvx2(uint* target, const uint* source, int count) { overPixelsAvx2(target, source, count); }

VANTOREL_AVX512 void blendPixelsAvx512(uint* target, const uint* source, int count) {
    const __m512i zero = _mm512_setzero_si512();
    const auto blend = [&](__m512i d, __m512i s) VANTOREL_AVX512 {
        const __m512i lo = mulRound(_mm512_unpacklo_epi8(d, zero), keepOf16(_mm512_unpacklo_epi8(s, zero)));
        const __m512i hi = mulRound(_mm512_unpackhi_epi8(d, zero), keepOf16(_mm512_unpackhi_epi8(s, zero)));
        return _mm512_add_epi32(_mm512_packus_epi16(lo, hi), s);
    };
    const __m512i alphas = _mm512_set1_epi32(static_cast<int>(0xff000000));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i s = _mm512_loadu_si512(source + i);
        // Sixteen opaque pixels cover what is there, as the blend would work out.
        if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(s, alphas), alphas) == 0) _mm512_storeu_si512(target + i, s);
        else _mm512_storeu_si512(target + i, blend(_mm512_loadu_si512(target + i), s));
    }
    if (i < count) {
        const __mmask16 lanes = firstLanes16(count - i);
        const __m512i s = _mm512_maskz_loadu_epi32(lanes, source + i);
        _mm512_mask_storeu_epi32(target + i, lanes, blend(_mm512_maskz_loadu_epi32(lanes, target + i), s));
    }
}

// Four area sums' coverage by the fill rule, as coverageOf works it out.
__m128i coverageOf(__m128 sums, bool winding) {
    __m128 c = _mm_andnot_ps(_mm_set1_ps(-0.f), sums);
    if (winding) {
        c = _mm_min_ps(c, _mm_set1_ps(1));
    } else {
        // c - 2 × trunc(c / 2) is fmod's exact answer, and c itself below two.
        const __m128 halves = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(c, _mm_set1_ps(0.5f))));
        c = _mm_sub_ps(c, _mm_mul_ps(halves, _mm_set1_ps(2)));
        c = _mm_min_ps(c, _mm_sub_ps(_mm_set1_ps(2), c));
    }
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(255)), _mm_set1_ps(0.5f)));
}

[[gnu::always_inline]] inline VANTOREL_AVX2 __m256i coverageOf(__m256 sums, bool winding) {
    __m256 c = _mm256_andnot_ps(_mm256_set1_ps(-0.f), sums);
    if (winding) {
        // Held to 255 after the product, not to 1 before: the same floats, one constant fewer.
        return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_min_ps(_mm256_mul_ps(c, _mm256_set1_ps(255)), _mm256_set1_ps(255)), _mm256_set1_ps(0.5f)));
    } else {
        const __m256 halves = _mm256_round_ps(_mm256_mul_ps(c, _mm256_set1_ps(0.5f)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        c = _mm256_sub_ps(c, _mm256_mul_ps(halves, _mm256_set1_ps(2)));
        c = _mm256_min_ps(c, _mm256_sub_ps(_mm256_set1_ps(2), c));
    }
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, _mm256_set1_ps(255)), _mm256_set1_ps(0.5f)));
}

VANTOREL_AVX512 __m512i coverageOf(__m512 sums, bool winding) {
    __m512 c = _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(sums), _mm512_set1_epi32(0x7fffffff)));
    if (winding) {
        c = _mm512_min_ps(c, _mm512_set1_ps(1));
    } else {
        const __m512 halves = _mm512_roundscale_ps(product(c, 0.5f), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        c = _mm512_sub_ps(c, product(halves, 2));
        c = _mm512_min_ps(c, _mm512_sub_ps(_mm512_set1_ps(2), c));
    }
    return _mm512_cvttps_epi32(_mm512_add_ps(product(c, 255), _mm512_set1_ps(0.5f)));
}

// Four pixels d under brush pixels (sixteen-bit lanes, two pixels a half) at coverages c,
// source over, as overAt() rounds.
[[gnu::always_inline]] inline __m128i overCovered(__m128i d, __m128i brushLo, __m128i brushHi, __m128i c) {
    const __m128i zero = _mm_setzero_si128(), both = _mm_or_si128(c, _mm_slli_epi32(c, 16));
    const __m128i sLo = mulRound(brushLo, _mm_unpacklo_epi32(both, both)), sHi = mulRound(brushHi, _mm_unpackhi_epi32(both, both));
    const __m128i lo = mulRound(_mm_unpacklo_epi8(d, zero), keepOf16(sLo)), hi = mulRound(_mm_unpackhi_epi8(d, zero), keepOf16(sHi));
    return _mm_add_epi32(_mm_packus_epi16(lo, hi), _mm_packus_epi16(sLo, sHi));
}

// Byte `at` of each of pixels 0 and 1 (`high`: 2 and 3) of each half of eight 32-bit lanes, put
// in the four sixteen-bit lanes of that pixel's channels: one shuffle where shifts and unpacks
// take three.
template <int at, bool high>
[[gnu::always_inline]] VANTOREL_AVX2 inline __m256i spread(__m256i bytes) {
    alignas(32) static constexpr std::array<unsigned char, 32> table = [] {
        std::array<unsigned char, 32> t{};
        for (int i = 0; i < 32; ++i) t[i] = i % 2 ? 0x80 : static_cast<unsigned char>(at + (high ? 8 : 0) + (i % 16 >= 8 ? 4 : 0));
        return t;
    }();
    return _mm256_shuffle_epi8(bytes, _mm256_load_si256(reinterpret_cast<const __m256i*>(table.data())));
}

[[gnu::always_inline]] VANTOREL_AVX2 inline __m256i overCovered(__m256i d, __m256i brushLo, __m256i brushHi, __m256i c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sLo = mulRound(brushLo, spread<0, false>(c)), sHi = mulRound(brushHi, spread<0, true>(c));
    // The inverted alphas of the brush at its coverage: 255 less each.
    const __m256i s = _mm256_packus_epi16(sLo, sHi), keeps = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
    const __m256i lo = mulRound(_mm256_unpacklo_epi8(d, zero), spread<3, false>(keeps)),
                  hi = mulRound(_mm256_unpackhi_epi8(d, zero), spread<3, true>(keeps));
    return _mm256_add_epi32(_mm256_packus_epi16(lo, hi), s);
}

[[gnu::always_inline]] VANTOREL_AVX512 inline __m512i overCovered(__m512i d, __m512i brushLo, __m512i brushHi, __m512i c) {
    const __m512i zero = _mm512_setzero_si512(), both = _mm512_or_si512(c, _mm512_slli_epi32(c, 16));
    const __m512i sLo = mulRound(brushLo, _mm512_unpacklo_epi32(both, both)),
                  sHi = mulRound(brushHi, _mm512_unpackhi_epi32(both, both));
    const __m512i lo = mulRound(_mm512_unpacklo_epi8(d, zero), keepOf16(sLo)),
                  hi = mulRound(_mm512_unpackhi_epi8(d, zero), keepOf16(sHi));
    return _mm512_add_epi32(_mm512_packus_epi16(lo, hi), _mm512_packus_epi16(sLo, sHi));
}

// Puts `solid` over `count` pixels, each at the coverage of its area sum; `sums` may be read up
// to seven floats past its end. With `clear`, the sums are cleared as they are read, which
// spares the rasteriser a pass over them.
template <bool clear>
void blendCoveredSse2(uint* target, float* sums, int count, uint solid, bool winding) {
    const __m128i zero = _mm_setzero_si128(), colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(solid)), zero);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), overCovered(d, colour, colour, coverageOf(_mm_loadu_ps(sums + i), winding)));
        if (clear) _mm_storeu_ps(sums + i, _mm_setzero_ps());
    }
    for (; i < count; ++i) {
        target[i] = overAt(target[i], solid, coverageOf(sums[i], winding));
        if (clear) sums[i] = 0;
    }
}

template <bool clear>
VANTOREL_AVX2 void blendCoveredAvx2(uint* target, float* sums, int count, uint solid, bool winding) {
    const __m256i zero = _mm256_setzero_si256(), colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(solid)), zero);
    const auto blend = [&](__m256i d, __m256 sum) VANTOREL_AVX2 { return overCovered(d, colour, colour, coverageOf(sum, winding)); };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        _mm256_storeu_si256(at, blend(_mm256_loadu_si256(at), _mm256_loadu_ps(sums + i)));
        if (clear) _mm256_storeu_ps(sums + i, _mm256_setzero_ps());
    }
    if (i < count) {
        const __m256i lanes = firstLanes(count - i);
        auto* at = reinterpret_cast<int*>(target + i);
        _mm256_maskstore_epi32(at, lanes, blend(_mm256_maskload_epi32(at, lanes), _mm256_loadu_ps(sums + i)));
        if (clear) _mm256_maskstore_ps(sums + i, lanes, _mm256_setzero_ps());
    }
}

template <bool clear>
VANTOREL_AVX512 void blendCoveredAvx512(uint* target, float* sums, int count, uint solid, bool winding) {
    const __m512i zero = _mm512_setzero_si512(), colour = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(solid)), zero);
    const auto blend = [&](__m512i d, __m512 sum) VANTOREL_AVX512 { return overCovered(d, colour, colour, coverageOf(sum, winding)); };
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm512_storeu_si512(target + i, blend(_mm512_loadu_si512(target + i), _mm512_loadu_ps(sums + i)));
        if (clear) _mm512_storeu_ps(sums + i, _mm512_setzero_ps());
    }
    if (i < count) {
        const __mmask16 lanes = firstLanes16(count - i);
        _mm512_mask_storeu_epi32(target + i, lanes, blend(_mm512_maskz_loadu_epi32(lanes, target + i), _mm512_maskz_loadu_ps(lanes, sums + i)));
        if (clear) _mm512_mask_storeu_ps(sums + i, lanes, _mm512_setzero_ps());
    }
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

// Four cells' running sums from `carry` (in every lane) on: the sums of their prefixes, worked
// out in two steps, each added to the carry. Rounding apart from adding one by one, the same
// floats whatever the loops in use. The cells move up a lane by shuffles, which unoptimised
// builds compile where byte shifts of the vector do not.
inline __m128 runningSums4(__m128 cells, __m128 carry) {
    const __m128 zero = _mm_setzero_ps();
    __m128 v = _mm_add_ps(cells, _mm_shuffle_ps(_mm_movelh_ps(zero, cells), cells, _MM_SHUFFLE(2, 1, 2, 1)));
    v = _mm_add_ps(v, _mm_movelh_ps(zero, v));
    return _mm_add_ps(v, carry);
}

// Each half's lanes `lanes` up, zeros below: one shuffle where others take two. Not the byte
// shift, whose count the sanitizer build's checks keep from being the constant it must be.
template <int lanes>
[[gnu::always_inline]] VANTOREL_AVX2 inline __m256 lanesUp(__m256 x) {
    alignas(32) static constexpr std::array<unsigned char, 32> table = [] {
        std::array<unsigned char, 32> t{};
        for (int i = 0; i < 32; ++i) t[i] = i % 16 < 4 * lanes ? 0x80 : static_cast<unsigned char>(i % 16 - 4 * lanes);
        return t;
    }();
    return _mm256_castsi256_ps(_mm256_shuffle_epi8(_mm256_castps_si256(x), _mm256_load_si256(reinterpret_cast<const __m256i*>(table.data()))));
}

// The last lane of half `half` of x in every lane: shuffles of lanes fixed in the instruction,
// which keep no index in a register, as the loops over cells are short of them.
template <int half>
[[gnu::always_inline]] VANTOREL_AVX2 inline __m256 lastOfHalf(__m256 x) {
    const __m256 last = _mm256_permute_ps(x, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_permute2f128_ps(last, last, half ? 0x11 : 0x00);
}

// Eight cells' running sums from `carry` on, as two runs of runningSums4(), the second carried
// from the first's last.
VANTOREL_AVX2 __m256 runningSums8(__m256 cells, __m256 carry) {
    __m256 v = _mm256_add_ps(cells, lanesUp<1>(cells));
    v = _mm256_add_ps(v, lanesUp<2>(v));
    const __m256 low = _mm256_add_ps(v, carry);
    const __m256 high = _mm256_add_ps(v, lastOfHalf<0>(low));
    return _mm256_blend_ps(low, high, 0xf0);
}

// A solid colour as coverCellsAvx2() puts it down: its channels in sixteen-bit lanes.
struct SolidBrush {
    [[gnu::always_inline]] VANTOREL_AVX2 __m256i over(__m256i d, __m256i coverage) { return overCovered(d, colour, colour, coverage); }
    __m256i colour;
};

// Puts a brush's next eight pixels (`brush.over(pixels, coverages)`) over `count` pixels at the
// coverage of their cells' running sums from `sum` on, as runningSums() adds them, and clears the
// cells; the last sum. The sums stay in registers, never stored and read again. Reads up to seven
// cells past the last; clears them too where they lie within `room` cells. The pixels past the
// last within `reach` are read and written again as they were, sparing the masked loads and
// stores, slow on some processors, that the last few pixels take otherwise; those within `free`
// (no further than `reach`) take the last sum's coverage instead, as a run after the cells would
// put them down. `done` takes the pixels put down.
template <class Brush>
[[gnu::always_inline]] inline VANTOREL_AVX2 float coverCellsAvx2(uint* target, float* cells, int count, int room, int reach, int free,
                                                                   float sum, Brush& brush, bool winding, int& done) {
    __m256 carry = _mm256_set1_ps(sum);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256 sums = runningSums8(_mm256_loadu_ps(cells + i), carry);
        _mm256_storeu_si256(at, brush.over(_mm256_loadu_si256(at), coverageOf(sums, winding)));
        _mm256_storeu_ps(cells + i, _mm256_setzero_ps());
        carry = lastOfHalf<1>(sums);
    }
    done = i;
    if (i < count) {
        const __m256i lanes = firstLanes(count - i);
        const __m256 tail = _mm256_loadu_ps(cells + i);
        const __m256 sums = runningSums8(tail, carry);
        done = count;
        if (i + 8 <= reach) {
            auto* at = reinterpret_cast<__m256i*>(target + i);
            __m256i coverage = coverageOf(sums, winding);
            // The cells past the last hold nothing: their sums are the last one.
            if (i + 8 <= free) done = i + 8;
            // The pixels past the last at coverage 0, which leaves them as they are.
            else coverage = _mm256_and_si256(coverage, lanes);
            _mm256_storeu_si256(at, brush.over(_mm256_loadu_si256(at), coverage));
        } else {
            auto* at = reinterpret_cast<int*>(target + i);
            _mm256_maskstore_epi32(at, lanes, brush.over(_mm256_maskload_epi32(at, lanes), coverageOf(sums, winding)));
        }
        // The cells past `room` are the next row's, stored again as they were read.
        if (i + 8 <= room) _mm256_storeu_ps(cells + i, _mm256_setzero_ps());
        else _mm256_storeu_ps(cells + i, _mm256_andnot_ps(_mm256_castsi256_ps(lanes), tail));
        carry = _mm256_permutevar8x32_ps(sums, _mm256_set1_epi32(count - i - 1));
    }
    return _mm256_cvtss_f32(carry);
}

// coverCellsAvx2() for a solid colour, whose pixels past the last are left as they are.
[[gnu::always_inline]] inline VANTOREL_AVX2 float coverCellsAvx2(uint* target, float* cells, int count, int room, int reach,
                                                                   float sum, __m256i colour, bool winding) {
    SolidBrush brush{colour};
    int done;
    return coverCellsAvx2(target, cells, count, room, reach, 0, sum, brush, winding, done);
}

// The stretches no wider than a half of a vector that the sweeps may put down two at once.
constexpr int kShortStretch = 4;

// coverCellsAvx2() for a solid colour over a row's last two stretches, both short (at most
// kShortStretch cells), in one pass: the first stretch's cells in the low half, from `sum` on,
// the last's in the high half, carried from the first's last sum. A stroke's row crosses it
// twice, and the two passes cost twice the pixels' arithmetic of one. Each half lane-aligned to
// its stretch adds the same floats as coverCellsAvx2(); the pixels past each stretch within four
// are read and written again as they were, the last's only where `reach` (of the last) allows.
// Returns the first stretch's last sum.
[[gnu::always_inline]] inline VANTOREL_AVX2 float coverShortPairAvx2(uint* target, float* cells, int x0, int count0, int x1,
                                                                       int count1, int reach, float sum, __m256i colour, bool winding) {
    const __m256 both = _mm256_set_m128(_mm_loadu_ps(cells + x1), _mm_loadu_ps(cells + x0));
    __m256 v = _mm256_add_ps(both, lanesUp<1>(both));
    v = _mm256_add_ps(v, lanesUp<2>(v));
    const __m256 low = _mm256_add_ps(v, _mm256_set1_ps(sum));
    const __m256 carry = _mm256_permutevar8x32_ps(low, _mm256_set1_epi32(count0 - 1));
    const __m256 sums = _mm256_blend_ps(low, _mm256_add_ps(v, carry), 0xf0);
    const __m256i counts = _mm256_set_m128i(_mm_set1_epi32(count1), _mm_set1_epi32(count0));
    const __m256i lanes = _mm256_cmpgt_epi32(counts, _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
    const __m128i lanes1 = _mm256_extracti128_si256(lanes, 1);
    auto* at0 = reinterpret_cast<__m128i*>(target + x0);
    auto* at1 = reinterpret_cast<int*>(target + x1);
    const bool whole = reach >= kShortStretch;
    const __m128i d1 = whole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at1)) : _mm_maskload_epi32(at1, lanes1);
    SolidBrush brush{colour};
    const __m256i r = brush.over(_mm256_set_m128i(d1, _mm_loadu_si128(at0)), _mm256_and_si256(coverageOf(sums, winding), lanes));
    _mm_storeu_si128(at0, _mm256_castsi256_si128(r));
    if (whole) _mm_storeu_si128(reinterpret_cast<__m128i*>(at1), _mm256_extracti128_si256(r, 1));
    else _mm_maskstore_epi32(at1, lanes1, _mm256_extracti128_si256(r, 1));
    _mm_storeu_ps(cells + x0, _mm_setzero_ps());
    _mm_storeu_ps(cells + x1, _mm_setzero_ps());
    return _mm256_cvtss_f32(carry);
}

// A run of pixels at one coverage of the solid colour (`source`: it in every lane), as putRun()
// puts it down; the short runs, the most, without a call.
[[gnu::always_inline]] inline VANTOREL_AVX2 void putRunAvx2(uint* target, int count, uint solid, __m256i source, uint coverage) {
    if (coverage == 0) return;
    auto* at = reinterpret_cast<int*>(target);
    if (coverage == 255 && qAlpha(solid) == 255) {
        int i = 0;
        for (; i + 8 <= count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), source);
        if (i == count) return;
        // A run of eight or more ends on its last eight, stored again.
        if (i > 0) return _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + count - 8), source);
        return _mm256_maskstore_epi32(at, firstLanes(count), source);
    }
    const uint s = byteMul(solid, coverage);
    if (count > 8) return blendRunAvx2(target, count, s, qAlpha(~s));
    const __m256i lanes = firstLanes(count);
    const __m256i blended = overSolid(_mm256_maskload_epi32(at, lanes), _mm256_set1_epi16(static_cast<short>(qAlpha(~s))),
                                      _mm256_set1_epi32(static_cast<int>(s)));
    _mm256_maskstore_epi32(at, lanes, blended);
}

// Puts a brush's pixels over `count` pixels, each at the coverage of its area sum; `sums` may be
// read up to seven floats past its end.
void blendShadedSse2(uint* target, const uint* source, const float* sums, int count, bool winding) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i brush = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         overCovered(d, _mm_unpacklo_epi8(brush, zero), _mm_unpackhi_epi8(brush, zero),
                                     coverageOf(_mm_loadu_ps(sums + i), winding)));
    }
    for (; i < count; ++i) {
        const uint s = byteMul(source[i], coverageOf(sums[i], winding));
        target[i] = s + byteMul(target[i], qAlpha(~s));
    }
}

VANTOREL_AVX2 void blendShadedAvx2(uint* target, const uint* source, const float* sums, int count, bool winding) {
    const __m256i zero = _mm256_setzero_si256();
    const auto blend = [&](__m256i d, __m256i brush, __m256 sum) VANTOREL_AVX2 {
        return overCovered(d, _mm256_unpacklo_epi8(brush, zero), _mm256_unpackhi_epi8(brush, zero), coverageOf(sum, winding));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i brush = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        _mm256_storeu_si256(at, blend(_mm256_loadu_si256(at), brush, _mm256_loadu_ps(sums + i)));
    }
    if (i < count) {
        const __m256i lanes = firstLanes(count - i);
        auto* at = reinterpret_cast<int*>(target + i);
        const __m256i brush = _mm256_maskload_epi32(reinterpret_cast<const int*>(source + i), lanes);
        _mm256_maskstore_epi32(at, lanes, blend(_mm256_maskload_epi32(at, lanes), brush, _mm256_loadu_ps(sums + i)));
    }
}

VANTOREL_AVX512 void blendShadedAvx512(uint* target, const uint* source, const float* sums, int count, bool winding) {
    const __m512i zero = _mm512_setzero_si512();
    const auto blend = [&](__m512i d, __m512i brush, __m512 sum) VANTOREL_AVX512 {
        return overCovered(d, _mm512_unpacklo_epi8(brush, zero), _mm512_unpackhi_epi8(brush, zero), coverageOf(sum, winding));
    };
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_si512(target + i, blend(_mm512_loadu_si512(target + i), _mm512_loadu_si512(source + i), _mm512_loadu_ps(sums + i)));
    if (i < count) {
        const __mmask16 lanes = firstLanes16(count - i);
        _mm512_mask_storeu_epi32(target + i, lanes,
                                 blend(_mm512_maskz_loadu_epi32(lanes, target + i), _mm512_maskz_loadu_epi32(lanes, source + i),
                                       _mm512_maskz_loadu_ps(lanes, sums + i)));
    }
}

void blendShaded(uint* target, const uint* source, const float* sums, int count, bool winding) {
    if (avx512Loops()) return blendShadedAvx512(target, source, sums, count, winding);
    if (avx2Loops()) return blendShadedAvx2(target, source, sums, count, winding);
    blendShadedSse2(target, source, sums, count, winding);
}

#pragma GCC diagnostic pop

} // namespace

void usePixelLoops(PixelLoops loops) {
    const Loops widest = widestLoops();
    Loops chosen = widest;
    switch (loops) {
    case PixelLoops::widest: break;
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
    for (int i = 0; i < count; ++i) target[i] = source[i] + byteMul(target[i], qAlpha(~source[i]));
}

namespace {

// Runs are put down a frame's line apart, farther than the processor guesses: the pixels under the
// run a few ahead, its first 128 at most, are fetched while this one goes down.
constexpr size_t kRunsAhead = 4;
constexpr int kPixelsAhead = 128;

VANTOREL_AVX2 void blendLitPixelsAvx2(uint* pixels, qsizetype line, const QSize& size, const QPoint& origin, const LitPixels& lit) {
    const uint* from = lit.pixels.data();
    const LitPixels::Run* runs = lit.runs.data();
    const size_t count = lit.runs.size();
    // Addresses only: a run off the picture fetches nothing there is no need for, and no fault.
    const uintptr_t topLeft = reinterpret_cast<uintptr_t>(pixels) + uintptr_t((origin.y() * line + origin.x()) * 4);
    for (size_t i = 0; i < count; ++i) {
        if (i + kRunsAhead < count) {
            const LitPixels::Run& ahead = runs[i + kRunsAhead];
            const uintptr_t at = topLeft + uintptr_t((ahead.y * line + ahead.x) * 4);
            for (uintptr_t a = at & ~uintptr_t(63); a < at + uintptr_t(std::min(ahead.length, kPixelsAhead) * 4); a += 64)
                __builtin_prefetch(reinterpret_cast<const void*>(a));
        }
        if (const LitPixels::Placed p = LitPixels::placed(runs[i], origin, size, line); p.count > 0)
            overPixelsAvx2(pixels + p.at, from + p.skip, p.count);
        from += runs[i].length;
    }
}

} // namespace

void blendLitPixels(uint* pixels, qsizetype line, const QSize& size, const QPoint& origin, const LitPixels& lit) {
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
    const auto opacity256 = static_cast<uint>(std::clamp(opacity, 0.0, 1.0) * 256);
    if (opacity256 != 256) c.setAlpha(static_cast<quint16>((uint(c.alpha()) * opacity256) >> 8));
    return c.premultiplied().toArgb32();
}

namespace {

// The raster engine's gradient arithmetic: a colour table of this many entries, positions in
// fixed point of this many bits while they stay below the limit.
constexpr int kStopTable = 1024;
constexpr int kFixedBits = 8;
constexpr int kFixedSize = 1 << kFixedBits;
constexpr int kFixedMax = std::numeric_limits<int>::max() >> (kFixedBits + 1);
// The raster engine fetches a row's pixels this many at a time, starting its stepping afresh.
constexpr int kRowBuffer = 1024;

int tableIndex(int fixed) { return std::clamp((fixed + kFixedSize / 2) >> kFixedBits, 0, kStopTable - 1); }

// The weights 0 … 256 of the way between two stops.
constexpr int kWeights = 257;

// The entries of weights 0 … 256 from premultiplied `from` to `to`, eight weights at a time, as
// paintersTable() mixes them one by one: each channel `w` 256ths of the way, then cut to eight
// bits; `mixes` takes seven more past them.
VANTOREL_AVX2 void mixesAvx2(QRgba64 from, QRgba64 to, uint* mixes) {
    const auto channel = [](QRgba64 c, int k) VANTOREL_AVX2 { return _mm256_set1_epi32(static_cast<int>((quint64(c) >> (16 * k)) & 0xffff)); };
    const __m256i fromRed = channel(from, 0), fromGreen = channel(from, 1), fromBlue = channel(from, 2), fromAlpha = channel(from, 3);
    const __m256i toRed = channel(to, 0), toGreen = channel(to, 1), toBlue = channel(to, 2), toAlpha = channel(to, 3);
    const __m256i whole = _mm256_set1_epi32(256), half = _mm256_set1_epi32(0x80), eight = _mm256_set1_epi32(8);
    __m256i w = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int i = 0; i < kWeights; i += 8, w = _mm256_add_epi32(w, eight)) {
        const __m256i v = _mm256_sub_epi32(whole, w);
        const auto mix = [&](__m256i a, __m256i b) VANTOREL_AVX2 __attribute__((always_inline)) {
            const __m256i m = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(a, v), 8), _mm256_srli_epi32(_mm256_mullo_epi32(b, w), 8));
            const __m256i y = _mm256_add_epi32(m, half);
            return _mm256_srli_epi32(_mm256_sub_epi32(y, _mm256_srli_epi32(y, 8)), 8);
        };
        const __m256i redGreen = _mm256_or_si256(_mm256_slli_epi32(mix(fromRed, toRed), 16), _mm256_slli_epi32(mix(fromGreen, toGreen), 8));
        const __m256i blueAlpha = _mm256_or_si256(mix(fromBlue, toBlue), _mm256_slli_epi32(mix(fromAlpha, toAlpha), 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixes + i), _mm256_or_si256(redGreen, blueAlpha));
    }
}

// The raster engine's colour table for a gradient at an opacity, as it works it out: the stops'
// colours at sixteen bits a channel, their alpha scaled by the opacity in 256ths (cut short),
// interpolated along the table and premultiplied (before interpolating where colours are
// interpolated, after where components are), then cut to eight bits. With `wide`, in AVX2 where
// it can be.
void paintersTable(const QGradient& gradient, double opacity, uint* table, bool wide) {
    const QGradientStops stops = gradient.stops();
    const int count = static_cast<int>(stops.size());
    const auto opacity256 = static_cast<uint>(opacity * 256);
    const bool premultipliedFirst = gradient.interpolationMode() == QGradient::ColorInterpolation;
    // Stop i's colour, premultiplied where colours are interpolated.
    const auto colourOf = [&](int i) {
        const QRgba64 c = stops[i].second.rgba64();
        const QRgba64 faded = QRgba64::fromRgba64(c.red(), c.green(), c.blue(), static_cast<quint16>((c.alpha() * opacity256) >> 8));
        return premultipliedFirst ? faded.premultiplied() : faded;
    };
    const auto entry = [&](QRgba64 c) { return (premultipliedFirst ? c : c.premultiplied()).toArgb32(); };
    if (count == 2) {
        // Two stops: the channels step in 16.16 fixed point from entry to entry.
        QRgba64 from = colourOf(0), to = colourOf(1);
        double fromAt = stops[0].first, toAt = stops[1].first;
        if (toAt < fromAt) {
            std::swap(from, to);
            std::swap(fromAt, toAt);
        }
        const int first = qRound(fromAt * (kStopTable - 1)), last = qRound(toAt * (kStopTable - 1));
        int i = 0;
        for (const uint head = entry(from); i <= std::min(kStopTable, first); ++i) table[i] = head;
        if (i < last) {
            const double reciprocal = 1.0 / (last - first);
            uint at[4] = {uint(from.red()) << 16, uint(from.green()) << 16, uint(from.blue()) << 16, uint(from.alpha()) << 16};
            const uint end[4] = {uint(to.red()) << 16, uint(to.green()) << 16, uint(to.blue()) << 16, uint(to.alpha()) << 16};
            int delta[4];
            for (int k = 0; k < 4; ++k) {
                delta[k] = qRound((double(end[k]) - at[k]) * reciprocal);
                at[k] += 1 << 15;
            }
            for (; i < std::min(kStopTable, last); ++i) {
                for (int k = 0; k < 4; ++k) at[k] += delta[k];
                table[i] = entry(QRgba64::fromRgba64(at[0] >> 16, at[1] >> 16, at[2] >> 16, at[3] >> 16));
            }
        }
        for (const uint tail = entry(to); i < kStopTable; ++i) table[i] = tail;
        return;
    }
    const uint firstEntry = (premultipliedFirst ? colourOf(0) : colourOf(0).premultiplied()).toArgb32();
    const uint lastEntry = (premultipliedFirst ? colourOf(count - 1) : colourOf(count - 1).premultiplied()).toArgb32();
    if (count == 1) {
        std::fill_n(table, kStopTable, firstEntry);
        return;
    }
    // Each entry at its middle, in doubles summed entry by entry; the colour between two stops
    // in 256ths.
    const double step = 1.0 / kStopTable, begin = stops[0].first, end = stops[count - 1].first;
    double place = 1.5 * step;
    int i = 0;
    table[i++] = firstEntry;
    for (; place <= begin && i < kStopTable; place += step) table[i++] = firstEntry;
    if (place < end) {
        int stop = 0;
        QRgba64 from, to;
        double t = 0, tStep = 0, nextAt = 0;
        const auto between = [&](bool fromKept) {
            from = fromKept ? to : colourOf(stop);
            to = colourOf(stop + 1);
            nextAt = stops[stop + 1].first;
            const double width = stops[stop + 1].first - stops[stop].first;
            const double perWidth = width == 0 ? 0 : 256 / width;
            t = (place - stops[stop].first) * perWidth;
            tStep = step * perWidth;
        };
        // Where colours are premultiplied before mixing, a pair of stops' 257 entries are worked out
        // at once up front, as a long segment takes most of them.
        const bool mixesAhead = premultipliedFirst && wide;
        std::array<uint, kWeights + 7> mixes;
        while (place > stops[stop + 1].first) ++stop;
        between(false);
        if (mixesAhead) mixesAvx2(from, to, mixes.data());
        // The entry `w` 256ths of the way. Two channels a 64-bit word, 32 bits apart, where the
        // products keep within their halves; then cut to eight bits as QRgba64::toArgb32() cuts
        // the same halves.
        const auto mixed = [&](uint w) {
            const uint v = 256 - w;
            if (w > 256) { // not on the way, but worked out the same
                const auto mix = [&](uint a, uint b) { return static_cast<quint16>(((a * v) >> 8) + ((b * w) >> 8)); };
                return entry(QRgba64::fromRgba64(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                                                 mix(from.alpha(), to.alpha())));
            }
            constexpr quint64 kPairs = 0x0000ffff0000ffffULL;
            const auto pairs = [&](quint64 a, quint64 b) { return (((a & kPairs) * v) >> 8 & kPairs) + (((b & kPairs) * w) >> 8 & kPairs); };
            const quint64 a = from, b = to;
            quint64 redBlue = pairs(a, b), greenAlpha = pairs(a >> 16, b >> 16);
            if (!premultipliedFirst) return entry(QRgba64::fromRgba64(redBlue | greenAlpha << 16));
            redBlue += 0x8000000080ULL;
            greenAlpha += 0x8000000080ULL;
            redBlue = (redBlue - ((redBlue >> 8) & kPairs)) >> 8;
            greenAlpha = greenAlpha - ((greenAlpha >> 8) & kPairs);
            return uint(((greenAlpha >> 16) & 0xff000000) | ((redBlue << 16) & 0xff0000) | (greenAlpha & 0xff00) | ((redBlue >> 32) & 0xff));
        };
        // Most weights come twice or more running, where the stops are far apart.
        uint weight = ~0u, entryAt = 0;
        while (i < kStopTable) {
            if (const auto w = static_cast<uint>(qRound(t)); mixesAhead) {
                entryAt = w < kWeights ? mixes[w] : mixed(w);
            } else if (w != weight) {
                weight = w;
                entryAt = mixed(w);
            }
            table[i++] = entryAt;
            place += step;
            if (place >= end) break;
            t += tStep;
            if (place > nextAt) { // past one stop or more
                int skip = 1;
                while (place > stops[stop + skip + 1].first) ++skip;
                stop += skip;
                between(skip == 1);
                if (mixesAhead) mixesAvx2(from, to, mixes.data());
                weight = ~0u;
            }
        }
    }
    // The last stop's colour fills the rest, and the last entry whatever came before.
    std::fill(table + std::min(i, kStopTable - 1), table + kStopTable, lastEntry);
}

} // namespace

void LinearGradientShade::place(const QLinearGradient& linear, const QTransform& placement, const QSize& size) {
    // As the raster engine places a brush: a 65536th of a pixel over, then inverted.
    const QTransform inverse = (QTransform::fromTranslate(1.0 / 65536, 1.0 / 65536) * placement).inverted();
    m11_ = inverse.m11();
    m12_ = inverse.m12();
    m21_ = inverse.m21();
    m22_ = inverse.m22();
    dx_ = inverse.dx();
    dy_ = inverse.dy();
    ldx_ = linear.finalStop().x() - linear.start().x();
    ldy_ = linear.finalStop().y() - linear.start().y();
    const double l = ldx_ * ldx_ + ldy_ * ldy_;
    flat_ = l == 0;
    off_ = 0;
    if (!flat_) {
        ldx_ /= l;
        ldy_ /= l;
        off_ = -ldx_ * linear.start().x() - ldy_ * linear.start().y();
    }
    // The step along a row is the same for every row.
    double inc = ldx_ * m11_ + ldy_ * m12_;
    inc *= (kStopTable - 1);
    step_ = inc > qreal(-1e-5) && inc < qreal(1e-5) ? 0 : int(inc * kFixedSize);
    width_ = size.width();
    vertical_ = !flat_ && inverse.type() <= QTransform::TxScale && linear.finalStop().x() == linear.start().x();
    if (vertical_) {
        const double rows = (ldy_ * m22_ * (kStopTable - 1)) * kFixedSize;
        const double offset = ((ldy_ * (m22_ * qreal(0.5) + dy_) + off_) * (kStopTable - 1)) * kFixedSize;
        rowsFit_ = std::abs(rows) < kFixedMax && std::abs(offset) < kFixedMax &&
                   std::abs(rows * size.height() + offset) < kFixedMax;
        rowStep_ = rowsFit_ ? int(rows) : 0;
        rowOffset_ = rowsFit_ ? int(offset) : 0;
    }
}

// Worked out where a shape's rows are put down, once a row.
[[gnu::always_inline]] inline std::pair<int, int> LinearGradientShade::stepping(int y) const {
    // The raster engine works the row out from its first pixel and steps along it.
    double t = m21_ * (y + qreal(0.5)) + m11_ * (0 + qreal(0.5)) + dx_;
    const double ry = m22_ * (y + qreal(0.5)) + m12_ * (0 + qreal(0.5)) + dy_;
    t = ldx_ * t + ldy_ * ry + off_;
    t *= (kStopTable - 1);
    return {int(t * kFixedSize), step_};
}

bool LinearGradientShade::paintedTable(const QLinearGradient& gradient, double opacity, uint* table) {
    // A gradient a little shorter than the table steps one entry a pixel along a row.
    const QPointF stripStart(0.5, 0), stripEnd(0.5 + kStopTable - 1.01, 0);
    // That the strip steps so is the arithmetic's alone, the same for every gradient.
    static const bool entryAPixel = [&] {
        LinearGradientShade check;
        check.place(QLinearGradient(stripStart, stripEnd), QTransform(), QSize(kStopTable, 1));
        if (check.flat_ || check.vertical_) return false;
        const auto [start, step] = check.stepping(0);
        for (int i = 0; i < kStopTable; ++i)
            if (tableIndex(start + i * step) != i) return false;
        return true;
    }();
    if (!entryAPixel) return false;
    QLinearGradient along = gradient;
    along.setStart(stripStart);
    along.setFinalStop(stripEnd);
    thread_local QImage strip(kStopTable, 1, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&strip);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setOpacity(opacity);
        p.fillRect(strip.rect(), QBrush(along));
    }
    std::copy_n(reinterpret_cast<const uint*>(strip.constScanLine(0)), kStopTable, table);
    return true;
}

bool LinearGradientShade::tablesWorkOut() {
    const QColor red(220, 40, 30, 255), clear(10, 200, 90, 0), blue(20, 60, 250, 128);
    const std::vector<QGradientStops> cases = {{{0, red}, {1, blue}},
                                               {{0, clear}, {0.5, red}, {1, blue}},
                                               {{0.1, blue}, {0.45, clear}, {0.45, red}, {0.9, QColor(255, 255, 255, 77)}}};
    std::array<uint, kStopTable> painted{}, worked{};
    // Both ways of working a table out, whichever pixel loops are in use when this is asked.
    const bool wideToo = widestLoops() >= Loops::avx2;
    for (const QGradientStops& stops : cases)
        for (const auto mode : {QGradient::ColorInterpolation, QGradient::ComponentInterpolation})
            for (const double opacity : {1.0, 0.7, 0.3}) {
                QLinearGradient gradient;
                gradient.setStops(stops);
                gradient.setInterpolationMode(mode);
                if (!paintedTable(gradient, opacity, painted.data())) return false;
                for (const bool wide : {false, wideToo}) {
                    paintersTable(gradient, opacity, worked.data(), wide);
                    if (painted != worked) return false;
                }
            }
    return true;
}

bool LinearGradientShade::setUp(const QBrush& brush, const QTransform& placement, double opacity, const QSize& size) {
    if (brush.style() != Qt::LinearGradientPattern || brush.gradient()->spread() != QGradient::PadSpread ||
        placement.type() == QTransform::TxProject || size.width() > kRowBuffer || size.isEmpty())
        return false;
    const auto& linear = *static_cast<const QLinearGradient*>(brush.gradient());
    // Another version of the painter may mix its tables otherwise: it is then asked each time.
    static const bool workedOut = tablesWorkOut();
    if (workedOut) paintersTable(linear, opacity, table_.data(), avx2Loops());
    else if (!paintedTable(linear, opacity, table_.data())) return false;
    place(linear, brush.transform() * placement, size);
    if (vertical_) return rowsFit_;
    // Positions past the fixed-point range take the raster engine's other arithmetic.
    for (const int y : {0, size.height() - 1}) {
        const double rx = m21_ * (y + 0.5) + m11_ * 0.5 + dx_, ry = m22_ * (y + 0.5) + m12_ * 0.5 + dy_;
        const double t = (ldx_ * rx + ldy_ * ry + off_) * (kStopTable - 1);
        const double inc = (ldx_ * m11_ + ldy_ * m12_) * (kStopTable - 1);
        if (!flat_ && !(std::abs(t) < kFixedMax / 2 && std::abs(inc) < kFixedMax / 2 && std::abs(t + inc * width_) < kFixedMax / 2))
            return false;
    }
    return true;
}

void LinearGradientShade::row(uint* out, int x, int y, int count) const {
    if (flat_) {
        std::fill_n(out, count, table_[tableIndex(0)]);
        return;
    }
    if (vertical_) { // the raster engine's own way with upright gradients: one colour a row
        std::fill_n(out, count, table_[tableIndex(rowStep_ * y + rowOffset_)]);
        return;
    }
    const auto [start, step] = stepping(y);
    int fixed = start + x * step;
    int i = 0;
    // Within the table's ends no position needs holding to them.
    const int low = -kFixedSize / 2, high = kStopTable * kFixedSize - kFixedSize / 2;
    if (step > 0)
        for (; i < count && fixed < low; ++i, fixed += step) out[i] = table_[0];
    else if (step < 0)
        for (; i < count && fixed >= high; ++i, fixed += step) out[i] = table_[kStopTable - 1];
    for (; i < count && fixed >= low && fixed < high; ++i, fixed += step) out[i] = table_[(fixed + kFixedSize / 2) >> kFixedBits];
    for (; i < count; ++i, fixed += step) out[i] = table_[tableIndex(fixed)];
}

[[gnu::always_inline]] inline std::pair<int, int> LinearGradientShade::along(int x, int y) const {
    if (flat_) return {0, 0};
    if (vertical_) return {rowStep_ * y + rowOffset_, 0};
    const auto [start, step] = stepping(y);
    return {start + x * step, step};
}

namespace {

// Rows of a shape at most this wide are swept as one span without looking at the touched bits.
constexpr int kNarrowRow = 48;
// Untouched cells between two touched ones fewer than this are summed with them as one span.
constexpr int kGap = 16;
// The floats past a row's sums the pixel loops may read.
constexpr int kSumsSlack = 8;
// How many rows ahead of the pixels the sums are worked out.
constexpr int kSumsLead = 4;

// floor and ceil of a value at least 0, without the library's calls on baseline x86-64.
int floorOf(double v) { return static_cast<int>(v); }
int ceilOf(double v) {
    const int t = static_cast<int>(v);
    return t + (t < v);
}

// A gradient's colours for a row's pixels, eight at a time, from their places in its table in
// fixed point, held to its ends as tableIndex() holds them. Where a row steps at most one entry
// a pixel (`reach` 8) or two (16), eight pixels' entries lie within that many from the least of
// them, which one or two loads and lane permutes give at a fraction of a gather's cost; `reach`
// 0 gathers them. Without `held`, for places known to lie within the table.
template <int reach, bool held = true>
struct Shades {
    // The places from `fixed` on, `step` apart. Each place is kept half an entry on, so that its
    // entry is its whole part; `leastLane`, the lane of the least of eight's (the first's or the
    // last's) in every lane.
    VANTOREL_AVX2 Shades(const uint* colours, int fixed, int pixelStep)
        : table(colours), at(_mm256_add_epi32(_mm256_set1_epi32(fixed + kFixedSize / 2),
                                              _mm256_mullo_epi32(_mm256_set1_epi32(pixelStep), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)))),
          steps(_mm256_set1_epi32(8 * pixelStep)), leastLane(_mm256_set1_epi32(pixelStep < 0 ? 7 : 0)), step(pixelStep) {}

    Shades() = default;

    // The same steps from `fixed` on, for another row.
    template <bool hold>
    [[gnu::always_inline]] VANTOREL_AVX2 Shades<reach, hold> from(int fixed) const {
        Shades<reach, hold> moved;
        moved.table = table;
        moved.at = _mm256_add_epi32(at, _mm256_set1_epi32(fixed));
        moved.steps = steps;
        moved.leastLane = leastLane;
        moved.step = step;
        return moved;
    }

    // The places `count` pixels on.
    [[gnu::always_inline]] VANTOREL_AVX2 void skip(int count) {
        at = _mm256_add_epi32(at, _mm256_set1_epi32(count * step));
    }

    // The next eight pixels' colours.
    [[gnu::always_inline]] VANTOREL_AVX2 __m256i next() {
        const auto hold = [](__m256i x, int top) VANTOREL_AVX2 {
            return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), _mm256_set1_epi32(top));
        };
        __m256i index = _mm256_srai_epi32(at, kFixedBits);
        if (held) index = hold(index, kStopTable - 1);
        at = _mm256_add_epi32(at, steps);
        if constexpr (reach == 0) {
            return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4);
        } else {
            // The places rise or fall along the eight: the least is the first's or the last's,
            // spread over every lane and read off the first.
            __m256i bases = _mm256_permutevar8x32_epi32(index, leastLane);
            if (held) bases = hold(bases, kStopTable - reach);
            const int base = _mm256_cvtsi256_si32(bases);
            const __m256i lane = _mm256_sub_epi32(index, bases);
            const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + base)), lane);
            if constexpr (reach == 8) return low;
            const __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + base + 8)), lane);
            return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(7)));
        }
    }

    // The colours of four pixels `first` on in the low half and four `second` on in the high, each
    // four lying within four entries where a row steps at most one entry a pixel: an entry a lane
    // from two loads of four, as next() reads eight.
    [[gnu::always_inline]] VANTOREL_AVX2 __m256i fours(int first, int second) const {
        static_assert(reach == 8);
        const __m256i offsets = _mm256_set_m128i(_mm_set1_epi32((second - 4) * step), _mm_set1_epi32(first * step));
        __m256i index = _mm256_srai_epi32(_mm256_add_epi32(at, offsets), kFixedBits);
        if (held) index = _mm256_min_epi32(_mm256_max_epi32(index, _mm256_setzero_si256()), _mm256_set1_epi32(kStopTable - 1));
        // Each half's least: its first's or its last's.
        const __m256i least = _mm256_add_epi32(_mm256_srli_epi32(leastLane, 1), _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4));
        __m256i bases = _mm256_permutevar8x32_epi32(index, least);
        if (held) bases = _mm256_min_epi32(bases, _mm256_set1_epi32(kStopTable - 4));
        const int low = _mm256_cvtsi256_si32(bases), high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bases, 1));
        const __m256 entries = _mm256_castsi256_ps(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(table + high),
                                                                        reinterpret_cast<const __m128i*>(table + low)));
        return _mm256_castps_si256(_mm256_permutevar_ps(entries, _mm256_sub_epi32(index, bases)));
    }

    static constexpr int kReach = reach;
    const uint* table;
    __m256i at, steps, leastLane;
    int step;
};

// Whether the places of pixels from … to of a row from `fixed` on, `step` apart, lie within the
// table with `reach` entries to spare, so that Shades need not hold them to its ends.
[[gnu::always_inline]] inline bool withinTable(int fixed, int step, int from, int to, int reach) {
    const int a = (fixed + kFixedSize / 2 + from * step) >> kFixedBits, b = (fixed + kFixedSize / 2 + to * step) >> kFixedBits;
    return std::min(a, b) >= 0 && std::max(a, b) <= kStopTable - reach;
}

// A gradient's pixels put over a run of pixels at one coverage (1…255), as the painter blends
// them at a span's coverage. The pixels past the run within `reach` may be read and written back
// as they were, sparing the last few the masked stores, slow on some processors.
template <class Shade>
[[gnu::always_inline]] inline VANTOREL_AVX2 void shadeRunAvx2(uint* target, Shade shades, int count, uint coverage, int reach) {
    const auto put = [&](const auto& blend) VANTOREL_AVX2 __attribute__((always_inline)) {
        int i = 0;
        // A run of eight or more ends on its last eight blended from their pixels as they were,
        // read before the blocks before them overwrite any: the pixels past the run are neither
        // read nor written, so that the stretch there, put down next, need not wait for them.
        const bool whole = count >= 8;
        auto* last = reinterpret_cast<__m256i*>(target + count - (whole ? 8 : 0));
        const __m256i lastPixels = whole ? _mm256_loadu_si256(last) : _mm256_setzero_si256();
        // Sixteen a turn, both blocks' colours looked up before either is blended, so that the
        // second's lookup overlaps the first's arithmetic.
        for (; i + 16 <= count; i += 16) {
            auto* pixels = reinterpret_cast<__m256i*>(target + i);
            const __m256i first = shades.next(), second = shades.next();
            _mm256_storeu_si256(pixels, blend(_mm256_loadu_si256(pixels), first));
            _mm256_storeu_si256(pixels + 1, blend(_mm256_loadu_si256(pixels + 1), second));
        }
        if (i + 8 <= count) {
            auto* pixels = reinterpret_cast<__m256i*>(target + i);
            _mm256_storeu_si256(pixels, blend(_mm256_loadu_si256(pixels), shades.next()));
            i += 8;
        }
        if (i < count && whole) {
            shades.skip(count - 8 - i);
            return _mm256_storeu_si256(last, blend(lastPixels, shades.next()));
        }
        if (i < count) {
            const __m256i lanes = firstLanes(count - i);
            if (i + 8 <= reach) {
                auto* pixels = reinterpret_cast<__m256i*>(target + i);
                const __m256i d = _mm256_loadu_si256(pixels);
                _mm256_storeu_si256(pixels, _mm256_blendv_epi8(d, blend(d, shades.next()), lanes));
            } else {
                auto* pixels = reinterpret_cast<int*>(target + i);
                _mm256_maskstore_epi32(pixels, lanes, blend(_mm256_maskload_epi32(pixels, lanes), shades.next()));
            }
        }
    };
    if (coverage == 255) return put([](__m256i d, __m256i s) VANTOREL_AVX2 __attribute__((always_inline)) { return overPixels(d, s); });
    const __m256i zero = _mm256_setzero_si256(), c = _mm256_set1_epi32(static_cast<int>(coverage));
    put([&](__m256i d, __m256i s) VANTOREL_AVX2 __attribute__((always_inline)) {
        return overCovered(d, _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero), c);
    });
}

// A gradient's pixels as coverCellsAvx2() puts them down, eight at a time from its Shades.
template <class Shade>
struct ShadeBrush {
    [[gnu::always_inline]] VANTOREL_AVX2 __m256i over(__m256i d, __m256i coverage) {
        const __m256i s = shades.next(), zero = _mm256_setzero_si256();
        return overCovered(d, _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero), coverage);
    }
    Shade shades;
};

// A wide shape's rows wait on the picture's memory more than on their arithmetic: the rows this
// far below are fetched while one is put down.
constexpr int kRowsAhead = 4;

// Signed area coverage of a shape's edges over a window of its picture, one float a pixel and
// three spare columns on the right; each row keeps the columns it touched, and a bit for each
// cell an edge touched, so that the sweep steps from one edge's cells to the next instead of
// reading the cells between.
class Coverage {
    // The buffer's arrays and sizes, held in a local while a shape's edges are walked: the stores
    // to its cells and rows' bounds would otherwise have them read again for each row.
    struct Grid {
        float* cells;
        uint64_t* bits;
        int* firsts;
        int* lasts;
        size_t stride, words;
        double width;
        int height;
        float* row(int y) const { return cells + size_t(y) * stride; }
        uint64_t* bitsOf(int y) const { return bits + size_t(y) * words; }
    };

    // assign() fills one int at a time in the baseline build, and a frame resets a thousand
    // coverages and more.
    static void filled(std::vector<int>& values, int count, int value) {
        values.resize(size_t(count));
        int* to = values.data();
        const __m128i four = _mm_set1_epi32(value);
        int i = 0;
        for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
        for (; i < count; ++i) to[i] = value;
    }

public:
    // `room`: the picture's pixels past the window's right edge on each row, which the AVX2 sweeps
    // may read and write back as they were.
    void reset(int width, int height, int room = 0) {
        width_ = width;
        reach_ = width + room;
        stride_ = width + 3;
        words_ = (stride_ + 63) / 64;
        height_ = height;
        const size_t cells = size_t(stride_) * height_;
        if (cells_.size() < cells + kSumsSlack) cells_.assign(cells + kSumsSlack, 0.f);
        const size_t words = size_t(words_) * height_;
        if (touched_.size() < words + 1) touched_.assign(words + 1, 0);
        filled(first_, height, std::numeric_limits<int>::max());
        filled(last_, height, -1);
        // Spans of a row are apart by a cell at least: two ints each fit in a row's width.
        for (std::vector<int>& found : found_)
            if (found.size() < size_t(stride_) + 2) found.resize(size_t(stride_) + 2);
    }

    // The edges of closed subpaths, points[from … end - 1] for each of `ends` and back to the
    // first, less `origin`.
    void edges(const QPointF* points, const std::vector<int>& ends, QPointF origin) {
        const Grid grid{cells_.data(), touched_.data(), first_.data(), last_.data(), size_t(stride_), size_t(words_), double(width_), height_};
        avx2Loops() ? walkAvx2(grid, points, ends, origin) : walk(grid, points, ends, origin);
    }

    // Calls run(y, from, to, coverage) for each stretch of a row at one coverage (window
    // coordinates, coverage 1…255), and clears the buffer for the next shape.
    template <class Run>
    void sweep(bool winding, const Run& run) {
        for (int y = 0; y < height_; ++y) {
            if (first_[y] > last_[y]) continue;
            float* row = cells_.data() + size_t(y) * stride_;
            const uint64_t* bits = touched_.data() + size_t(y) * words_;
            const int end = std::min(last_[y] + 1, width_);
            float sum = 0;
            int x = first_[y];
            while (x < end) {
                // The stretches sumRow() sums, so that every sweep adds the same floats.
                int next = end;
                const int spanEnd = narrow(y, end) ? end : stretchEnd(bits, x, end, next);
                sum = runningSums(row, x, spanEnd, sum);
                // The cells up to the next one an edge touched keep the stretch's last coverage.
                int from = x;
                uint coverage = coverageOf(row[x], winding);
                for (int i = x + 1; i < spanEnd; ++i)
                    if (const uint c = coverageOf(row[i], winding); c != coverage) {
                        if (coverage) run(y, from, i, coverage);
                        from = i;
                        coverage = c;
                    }
                if (coverage) run(y, from, next, coverage);
                clearCells(row + x, row + spanEnd);
                x = next;
            }
            clearRow(y, end);
        }
    }

    // The same coverage as sweep() gives, handed over as spans(y, from, count, sums) for cells
    // edges touched, with the area sum of each (read up to seven floats past the last), and
    // run(y, from, to, coverage) for the stretches between them at one coverage (0…255). Each
    // row's sums are worked out in place a few rows before its pixels are put down, so that the
    // pixel loops' wide loads of them do not wait on the narrow stores that wrote them. With
    // `spansClear`, spans() leaves the sums it is handed cleared.
    template <bool spansClear = false, class Spans, class Run>
    void sweepSpans(bool winding, const Spans& spans, const Run& run) {
        for (int y = 0; y < height_ + kSumsLead; ++y) {
            if (y < height_) sumRow(y);
            if (y >= kSumsLead) putRow<spansClear>(y - kSumsLead, winding, spans, run);
        }
    }

    // sweepSpans() and putRun() for a solid colour in AVX2, blending the spans at `origin` (rows
    // `line` apart) as it sums them, in one pass over the cells.
    void coverSolidAvx2(bool winding, uint* origin, qsizetype line, uint solid) {
        winding ? coverSolidAvx2<true>(origin, line, solid) : coverSolidAvx2<false>(origin, line, solid);
    }

    // The same for a linear gradient, its colours in `table`: row y takes them from place
    // rows(y).first at its cell 0 on, rows(y).second a pixel (0: the row is one colour), as
    // fillGradient()'s spans and runs put them down.
    template <class Rows>
    void coverShadedAvx2(bool winding, uint* origin, qsizetype line, const uint* table, const Rows& rows) {
        winding ? coverShadedAvx2<true>(origin, line, table, rows) : coverShadedAvx2<false>(origin, line, table, rows);
    }

    // coverShadedAvx2() for one fill rule. Every row steps alike: the Shades that step so are
    // chosen once, and each row's only held to the table's ends where its places leave it.
    template <bool winding, class Rows>
    VANTOREL_AVX2 void coverShadedAvx2(uint* origin, qsizetype line, const uint* table, const Rows& rows) {
        const int step = rows(0).second, size = std::abs(step);
        if (step == 0) return coverFlatRowsAvx2<winding>(origin, line, table, rows);
        if (size <= kFixedSize) return coverSteppedRowsAvx2<winding>(origin, line, Shades<8>(table, 0, step), rows);
        if (size <= 2 * kFixedSize) return coverSteppedRowsAvx2<winding>(origin, line, Shades<16>(table, 0, step), rows);
        coverSteppedRowsAvx2<winding>(origin, line, Shades<0>(table, 0, step), rows);
    }

    // cover(x, count, room, free, sum) for each stretch of row y (`free`: the pixels from x on up
    // to the next stretch, or the stretch's own at the row's end), put(x, to, coverage) for the
    // runs between, as coverSolidAvx2() steps through them.
    template <bool winding, class Cover, class Put>
    [[gnu::always_inline]] VANTOREL_AVX2 void across(const uint64_t* bits, int first, int end, const Cover& cover, const Put& put) const {
        if (end - first <= kNarrowRow) return void(cover(first, end - first, stride_ - first, end - first, 0.f));
        float sum = 0;
        for (int x = first; x < end;) {
            int next = end;
            const int spanEnd = stretchEnd(bits, x, end, next);
            sum = next < end ? cover(x, spanEnd - x, next - x, next - x, sum) : cover(x, spanEnd - x, stride_ - x, spanEnd - x, sum);
            if (spanEnd < end) put(spanEnd, next, coverageOf(sum, winding));
            x = next;
        }
    }

    // Calls body(y, row's cells, its pixels, its bits, first touched cell, end) for each row with
    // cells, and clears the row after, for the gradient's row loops.
    template <class Body>
    [[gnu::always_inline]] VANTOREL_AVX2 void eachRowAvx2(uint* origin, qsizetype line, const Body& body) {
        for (int y = 0; y < height_; ++y) {
            const int first = first_[y], last = last_[y];
            if (first > last) continue;
            float* row = cells_.data() + size_t(y) * stride_;
            uint* pixels = origin + y * line;
            uint64_t* bits = touched_.data() + size_t(y) * words_;
            const int end = std::min(last + 1, width_);
            body(y, row, pixels, bits, first, end);
            // clearRow(), on the locals.
            clearBits(bits, first, last);
            if (last >= end) row[width_] = row[width_ + 1] = row[width_ + 2] = 0;
        }
    }

    // The rows of a gradient of one colour a row.
    template <bool winding, class Rows>
    VANTOREL_AVX2 void coverFlatRowsAvx2(uint* origin, qsizetype line, const uint* table, const Rows& rows) {
        eachRowAvx2(origin, line, [&](int y, float* row, uint* pixels, uint64_t* bits, int first, int end)
                                      VANTOREL_AVX2 __attribute__((always_inline)) {
            const uint solid = table[tableIndex(rows(y).first)];
            const __m256i source = _mm256_set1_epi32(static_cast<int>(solid)),
                          colour = _mm256_unpacklo_epi8(source, _mm256_setzero_si256());
            across<winding>(
                bits, first, end,
                [&](int x, int count, int room, int, float sum)
                    VANTOREL_AVX2 { return coverCellsAvx2(pixels + x, row + x, count, room, reach_ - x, sum, colour, winding); },
                [&](int x, int to, uint coverage) VANTOREL_AVX2 { putRunAvx2(pixels + x, to - x, solid, source, coverage); });
        });
    }

    // The rows of a gradient whose colours step along them, `steps` their Shades from place 0.
    template <bool winding, int reach, class Rows>
    VANTOREL_AVX2 void coverSteppedRowsAvx2(uint* origin, qsizetype line, const Shades<reach> steps, const Rows& rows) {
        eachRowAvx2(origin, line, [&](int y, float* row, uint* pixels, uint64_t* bits, int first, int end)
                                      VANTOREL_AVX2 __attribute__((always_inline)) {
            const int fixed = rows(y).first;
            const bool ahead = y + kRowsAhead < height_;
            const auto put = [&](const auto shades) VANTOREL_AVX2 __attribute__((always_inline)) {
                if (end - first > kNarrowRow) {
                    int next = end, after = end;
                    const int spanEnd = stretchEnd(bits, first, end, next);
                    if (next < end && spanEnd - first <= 8 && end - next <= 8 && next + 8 <= reach_ &&
                        stretchEnd(bits, next, end, after) >= end)
                        return coverEdgesAvx2<winding>(pixels, row, first, spanEnd - first, next, end - next, shades,
                                                       ahead ? pixels + kRowsAhead * line : nullptr);
                }
                // The pixels the last stretch's cells put down, past which its run starts.
                int done = 0;
                across<winding>(
                    bits, first, end,
                    [&](int x, int count, int room, int free, float sum) VANTOREL_AVX2 {
                        ShadeBrush<std::remove_cvref_t<decltype(shades)>> brush{shades};
                        brush.shades.skip(x);
                        // The row's pixels past the cells are written back as they were,
                        // sparing a stretch's last few the masked stores, slow here.
                        const float last = coverCellsAvx2(pixels + x, row + x, count, room, reach_ - x, free, sum, brush, winding, done);
                        done += x;
                        return last;
                    },
                    [&](int x, int to, uint coverage) VANTOREL_AVX2 {
                        x = std::max(x, done);
                        if (coverage == 0 || x >= to) return;
                        if (coverage == 255 && ahead)
                            for (int i = x; i < to; i += 16) __builtin_prefetch(pixels + kRowsAhead * line + i, 1);
                        auto from = shades;
                        from.skip(x);
                        shadeRunAvx2(pixels + x, from, to - x, coverage, reach_ - x);
                    });
            };
            // The last eight lanes read reach seven pixels past the row; gathers read any place.
            if constexpr (reach > 0) {
                if (withinTable(fixed, steps.step, first, end + 7, reach)) put(steps.template from<false>(fixed));
                else put(steps.template from<true>(fixed));
            } else {
                put(steps.template from<true>(fixed));
            }
        });
    }

    // A row of two stretches of at most eight cells each, the second the row's last, and the run
    // between them, put down as the sweep above puts them: each stretch's eight pixels from its
    // sums (the last's past its cells left as they are), the run from the first's eighth pixel
    // on. Both stretches in one pass, without a call for each. `ahead`, the pixels some rows
    // below, fetched along the run.
    template <bool winding, class Shade>
    [[gnu::always_inline]] VANTOREL_AVX2 void coverEdgesAvx2(uint* pixels, float* row, int x0, int count0, int x1, int count1,
                                                             Shade shades, const uint* ahead) {
        if constexpr (Shade::kReach == 8)
            if (count0 <= kShortStretch && count1 <= kShortStretch && coverShortEdgesAvx2<winding>(pixels, row, x0, count0, x1, count1, shades, ahead))
                return;
        const __m256 tail = _mm256_loadu_ps(row + x1);
        const __m256 left = runningSums8(_mm256_loadu_ps(row + x0), _mm256_setzero_ps());
        const __m256 carry = _mm256_permutevar8x32_ps(left, _mm256_set1_epi32(count0 - 1));
        const __m256 right = runningSums8(tail, carry);
        const __m256i lanes = firstLanes(count1);
        auto* at0 = reinterpret_cast<__m256i*>(pixels + x0);
        auto* at1 = reinterpret_cast<__m256i*>(pixels + x1);
        Shade from0 = shades, from1 = shades;
        from0.skip(x0);
        from1.skip(x1);
        ShadeBrush<Shade> brush0{from0}, brush1{from1};
        const __m256i d0 = _mm256_loadu_si256(at0), d1 = _mm256_loadu_si256(at1);
        _mm256_storeu_si256(at0, brush0.over(d0, coverageOf(left, winding)));
        _mm256_storeu_si256(at1, brush1.over(d1, _mm256_and_si256(coverageOf(right, winding), lanes)));
        _mm256_storeu_ps(row + x0, _mm256_setzero_ps());
        // The cells past the row's spare ones are the next row's, stored again as they were read.
        if (x1 + 8 <= stride_) _mm256_storeu_ps(row + x1, _mm256_setzero_ps());
        else _mm256_storeu_ps(row + x1, _mm256_andnot_ps(_mm256_castsi256_ps(lanes), tail));
        const uint coverage = coverageOf(_mm256_cvtss_f32(carry), winding);
        const int x = x0 + 8;
        if (coverage == 0) return;
        if (coverage == 255 && ahead)
            for (int i = x; i < x1; i += 16) __builtin_prefetch(ahead + i, 1);
        shades.skip(x);
        shadeRunAvx2(pixels + x, shades, x1 - x, coverage, reach_ - x);
    }

    // coverEdgesAvx2() for stretches of at most four cells each, the first's in the low half of
    // the vectors, the last's in the high, as coverShortPairAvx2() puts a solid colour's down:
    // the same sums and pixels, the first's pixels past its last cell from the run. False (nothing
    // done) where the first stretch's fourth sum, taken by those, rounds to another coverage than
    // its last, which the run takes.
    template <bool winding, class Shade>
    [[gnu::always_inline]] VANTOREL_AVX2 bool coverShortEdgesAvx2(uint* pixels, float* row, int x0, int count0, int x1, int count1,
                                                                  Shade shades, const uint* ahead) {
        const __m256 both = _mm256_set_m128(_mm_loadu_ps(row + x1), _mm_loadu_ps(row + x0));
        __m256 v = _mm256_add_ps(both, lanesUp<1>(both));
        v = _mm256_add_ps(v, lanesUp<2>(v));
        const __m256 carry = _mm256_permutevar8x32_ps(v, _mm256_set1_epi32(count0 - 1));
        const __m256 sums = _mm256_blend_ps(v, _mm256_add_ps(v, carry), 0xf0);
        const __m256i coverages = coverageOf(sums, winding);
        const uint coverage = coverageOf(_mm256_cvtss_f32(carry), winding);
        if (static_cast<uint>(_mm_cvtsi128_si32(_mm_shuffle_epi32(_mm256_castsi256_si128(coverages), 3))) != coverage) return false;
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_setr_epi32(4, 4, 4, 4, count1, count1, count1, count1), _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
        auto* at0 = reinterpret_cast<__m128i*>(pixels + x0);
        auto* at1 = reinterpret_cast<__m128i*>(pixels + x1);
        const __m256i s = shades.fours(x0, x1), zero = _mm256_setzero_si256();
        const __m256i over = overCovered(_mm256_loadu2_m128i(at1, at0), _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero),
                                         _mm256_and_si256(coverages, lanes));
        _mm256_storeu2_m128i(at1, at0, over);
        _mm_storeu_ps(row + x0, _mm_setzero_ps());
        _mm_storeu_ps(row + x1, _mm_setzero_ps());
        const int x = x0 + kShortStretch;
        if (coverage == 0) return true;
        if (coverage == 255 && ahead)
            for (int i = x; i < x1; i += 16) __builtin_prefetch(ahead + i, 1);
        shades.skip(x);
        shadeRunAvx2(pixels + x, shades, x1 - x, coverage, reach_ - x);
        return true;
    }

private:
    static int nextTouched(const uint64_t* bits, int from, int end) { return nextBitWhere(bits, from, end, true); }
    static int nextUntouched(const uint64_t* bits, int from, int end) { return nextBitWhere(bits, from, end, false); }

    // A narrow row (a stroke's, mostly) is one span: its untouched cells hold nothing.
    bool narrow(int y, int end) const { return end - first_[y] <= kNarrowRow; }

    // The end of the stretch from touched cell x on that the sweeps sum as one span: touched cells
    // and the gaps of fewer than kGap cells between them (a stroke's width, mostly), which cost
    // less summed with them than put down as runs of their own; `next`, the touched cell after it.
    [[gnu::always_inline]] static int stretchEnd(const uint64_t* bits, int x, int end, int& next) {
        // Most stretches end within the 57 bits one load from x's byte holds: bit i of `near` is
        // set where a cell of i … i + 15 is touched, so its first clear bit is the stretch's end.
        static_assert(kGap == 16);
        constexpr int kHeld = 57, kSure = kHeld - kGap;
        uint64_t held;
        std::memcpy(&held, reinterpret_cast<const unsigned char*>(bits) + (x >> 3), sizeof held);
        held >>= x & 7;
        const int left = end - x;
        if (left < 64) held &= (uint64_t(1) << left) - 1;
        uint64_t near = held | (held >> 1);
        near |= near >> 2;
        near |= near >> 4;
        near |= near >> 8;
        const int gap = std::countr_zero(~near);
        if (gap <= kSure || left <= kHeld) {
            const uint64_t after = gap < 64 ? held >> gap : 0;
            next = after ? x + gap + std::countr_zero(after) : nextTouched(bits, std::min(x + kHeld, end), end);
            return std::min(x + gap, end);
        }
        int spanEnd = nextUntouched(bits, x, end);
        next = nextTouched(bits, spanEnd, end);
        while (next < end && next - spanEnd < kGap) {
            spanEnd = nextUntouched(bits, next, end);
            next = nextTouched(bits, spanEnd, end);
        }
        return spanEnd;
    }

    // coverSolidAvx2() for one fill rule.
    template <bool winding>
    VANTOREL_AVX2_BMI2 void coverSolidAvx2(uint* origin, qsizetype line, uint solid) {
        const __m256i source = _mm256_set1_epi32(static_cast<int>(solid)),
                      colour = _mm256_unpacklo_epi8(source, _mm256_setzero_si256());
        // In locals: the pixels' stores would otherwise have the rows' bounds read again.
        const int* firsts = first_.data();
        const int* lasts = last_.data();
        float* cells = cells_.data();
        uint64_t* touched = touched_.data();
        const int width = width_, stride = stride_, words = words_, height = height_, reach = reach_;
        float* row = cells;
        uint* pixels = origin;
        uint64_t* bits = touched;
        // A narrow shape's bits, a few words a row that its edges mostly touch, are cleared in one
        // pass after its rows; a wide one's row by row, sparing the words its edges left alone.
        const bool bulk = words <= 4;
        for (int y = 0; y < height; ++y, row += stride, pixels += line, bits += words) {
            const int first = firsts[y], last = lasts[y];
            if (first > last) continue;
            const int end = std::min(last + 1, width);
            // Cells past `end` up to the row's spare ones hold nothing, or are cleared after.
            if (end - first <= kNarrowRow) {
                coverCellsAvx2(pixels + first, row + first, end - first, stride - first, reach - first, 0, colour, winding);
            } else {
                float sum = 0;
                int x = first, next = end;
                int spanEnd = stretchEnd(bits, x, end, next);
                for (;;) {
                    // The row's last stretch: its sums are wanted no further.
                    if (spanEnd >= end) {
                        coverCellsAvx2(pixels + x, row + x, end - x, stride - x, reach - x, sum, colour, winding);
                        break;
                    }
                    // The stretch after this one, found ahead to see whether the two go at once.
                    int after = end;
                    const int afterEnd = next < end ? stretchEnd(bits, next, end, after) : end;
                    if (spanEnd - x <= kShortStretch && next < end && afterEnd >= end && end - next <= kShortStretch) {
                        // Before the run, whose first pixels the first stretch's writes may reach.
                        sum = coverShortPairAvx2(pixels, row, x, spanEnd - x, next, end - next, reach - next, sum, colour, winding);
                        putRunAvx2(pixels + spanEnd, next - spanEnd, solid, source, coverageOf(sum, winding));
                        break;
                    }
                    // The cells up to the next stretch hold nothing.
                    sum = coverCellsAvx2(pixels + x, row + x, spanEnd - x, next - x, next - x, sum, colour, winding);
                    putRunAvx2(pixels + spanEnd, next - spanEnd, solid, source, coverageOf(sum, winding));
                    if (next >= end) break;
                    x = next;
                    spanEnd = afterEnd;
                    next = after;
                }
            }
            // clearRow(), on the locals.
            if (!bulk) clearBits(bits, first, last);
            if (last >= end) row[width] = row[width + 1] = row[width + 2] = 0;
        }
        if (bulk) clearWords(touched, size_t(words) * height);
    }

    // Clears `count` words of touched bits: a narrow shape's rows all at once cost less than each
    // row's few words found and cleared on its own. The empty asm keeps the compiler from making the
    // loop a call of the library's fill, dearer for the few hundred words most shapes take.
    VANTOREL_AVX2 static void clearWords(uint64_t* words, size_t count) {
        const __m256i zero = _mm256_setzero_si256();
        auto* at = reinterpret_cast<__m256i*>(words);
        size_t i = 0;
        for (; i + 8 <= count; i += 8, at += 2) {
            _mm256_storeu_si256(at, zero);
            _mm256_storeu_si256(at + 1, zero);
            asm("" : "+r"(at));
        }
        for (; i < count; ++i) words[i] = 0;
    }

    // Row y's touched cells take their area sums.
    [[gnu::always_inline]] void sumRow(int y) {
        if (first_[y] > last_[y]) return;
        float* row = cells_.data() + size_t(y) * stride_;
        const uint64_t* bits = touched_.data() + size_t(y) * words_;
        const int end = std::min(last_[y] + 1, width_);
        float sum = 0;
        int x = first_[y];
        if (narrow(y, end)) {
            runningSums(row, x, end, sum);
            return;
        }
        // The spans found are kept for putRow(), which would otherwise look for them again.
        const int slot = y % kSpanRows;
        int* found = found_[slot].data();
        int n = 0;
        while (x < end) {
            int next = end;
            const int spanEnd = stretchEnd(bits, x, end, next);
            sum = runningSums(row, x, spanEnd, sum);
            found[n++] = x;
            found[n++] = spanEnd;
            x = next;
        }
        foundCount_[slot] = n;
    }

    // Cells from … to - 1 take their running sums from `sum` on, four at a time as
    // runningSums4() adds them (the AVX2 sweep adds them so too); the last sum. Reads up to three
    // cells past `to`.
    [[gnu::always_inline]] static float runningSums(float* row, int from, int to, float sum) {
        __m128 carry = _mm_set1_ps(sum);
        int x = from;
        for (; x + 4 <= to; x += 4) {
            const __m128 s = runningSums4(_mm_loadu_ps(row + x), carry);
            _mm_storeu_ps(row + x, s);
            carry = _mm_shuffle_ps(s, s, 0xff);
        }
        if (x == to) return _mm_cvtss_f32(carry);
        // One to three left, stored without reaching past `to`.
        const __m128 s = runningSums4(_mm_loadu_ps(row + x), carry);
        if (to - x == 1) {
            _mm_store_ss(row + x, s);
            return _mm_cvtss_f32(s);
        }
        _mm_storel_pi(reinterpret_cast<__m64*>(row + x), s);
        if (to - x == 2) return _mm_cvtss_f32(_mm_shuffle_ps(s, s, 0x55));
        const __m128 third = _mm_movehl_ps(s, s);
        _mm_store_ss(row + x + 2, third);
        return _mm_cvtss_f32(third);
    }

    // Clears cells from … to - 1; most stretches are a few cells, for which memset costs more.
    static void clearCells(float* from, float* to) {
        for (; from + 4 <= to; from += 4) _mm_storeu_ps(from, _mm_setzero_ps());
        if (to - from >= 2) {
            _mm_storel_pi(reinterpret_cast<__m64*>(from), _mm_setzero_ps());
            from += 2;
        }
        if (from < to) _mm_store_ss(from, _mm_setzero_ps());
    }

    // Row y's pixels from the sums sumRow() left; then clears the row.
    template <bool spansClear, class Spans, class Run>
    void putRow(int y, bool winding, const Spans& spans, const Run& run) {
        if (first_[y] > last_[y]) return;
        float* row = cells_.data() + size_t(y) * stride_;
        const int end = std::min(last_[y] + 1, width_);
        int x = first_[y];
        if (narrow(y, end)) {
            spans(y, x, end - x, row + x);
            if (!spansClear) clearCells(row + x, row + end);
        } else {
            // A wide row's bits are cleared where its spans lie, not across the whole row.
            uint64_t* bits = touched_.data() + size_t(y) * words_;
            const int slot = y % kSpanRows;
            const int* found = found_[slot].data();
            const int n = foundCount_[slot];
            for (int i = 0; i < n; i += 2) {
                x = found[i];
                const int spanEnd = found[i + 1];
                const float sum = row[spanEnd - 1];
                spans(y, x, spanEnd - x, row + x);
                if (!spansClear) clearCells(row + x, row + spanEnd);
                clearBits(bits, x, spanEnd - 1);
                if (spanEnd >= end) break;
                run(y, spanEnd, i + 2 < n ? found[i + 2] : end, coverageOf(sum, winding));
            }
            if (last_[y] >= end) clearBits(bits, end, last_[y]);
            clearSpare(y, end);
            return;
        }
        clearRow(y, end);
    }

    // Clears what the sweep of row y left: the spare cells past `end` and the row's bits.
    void clearRow(int y, int end) {
        clearSpare(y, end);
        clearBits(touched_.data() + size_t(y) * words_, first_[y], last_[y]);
    }

    // What lies past `end` is the spare cells alone, and those untouched hold nothing.
    void clearSpare(int y, int end) {
        if (last_[y] < end) return;
        float* spare = cells_.data() + size_t(y) * stride_ + width_;
        spare[0] = spare[1] = spare[2] = 0;
    }

    // Clears the words that hold the bits of cells from … to; the library's fill only past the
    // few words most rows take, its call costing more.
    static void clearBits(uint64_t* bits, int from, int to) {
        uint64_t* words = bits + (from >> 6);
        const int last = (to >> 6) - (from >> 6);
        words[0] = 0;
        words[last] = 0;
        if (last <= 1) return;
        words[1] = 0;
        if (last > 2) words[2] = 0;
        if (last > 3) std::fill(words + 3, words + last, uint64_t(0));
    }

    [[gnu::always_inline]] static void touch(const Grid& grid, int y, int from, int to) {
        uint64_t* bits = grid.bitsOf(y);
        if (to - from < 24) return touchShort(grid.firsts[y], grid.lasts[y], bits, from, to);
        grid.firsts[y] = std::min(grid.firsts[y], from);
        grid.lasts[y] = std::max(grid.lasts[y], to);
        const int a = from >> 6, b = to >> 6;
        const uint64_t head = ~uint64_t(0) << (from & 63), tail = ~uint64_t(0) >> (63 - (to & 63));
        if (a == b) {
            bits[a] |= head & tail;
            return;
        }
        bits[a] |= head;
        for (int k = a + 1; k < b; ++k) bits[k] = ~uint64_t(0);
        bits[b] |= tail;
    }

    // touch(y, from, to) of a part across fewer than 24 cells, on the row's own first, last and
    // bits: they lie within four bytes, set at once as touchThreeBits() sets three.
    [[gnu::always_inline]] static void touchShort(int& first, int& last, uint64_t* bits, int from, int to) {
        first = std::min(first, from);
        last = std::max(last, to);
        unsigned char* at = reinterpret_cast<unsigned char*>(bits) + (from >> 3);
        uint32_t four;
        std::memcpy(&four, at, sizeof four);
        four |= ((uint32_t(2) << (to - from)) - 1) << (from & 7);
        std::memcpy(at, &four, sizeof four);
    }

    // touch(y, x, x + 2), on the row's own first, last and bits.
    static void touchThree(int& first, int& last, uint64_t* bits, int x) {
        first = std::min(first, x);
        last = std::max(last, x + 2);
        touchThreeBits(bits, x);
    }

    // The bits of touchThree(). The three lie within two bytes, set at once whatever word they
    // fall in; the second byte may be the first of the next row's bits, or of the spare word past
    // the last row, which it leaves as they are.
    static void touchThreeBits(uint64_t* bits, int x) { touchInPair(reinterpret_cast<unsigned char*>(bits) + (x >> 3), 7u << (x & 7)); }

    // Sets the bits of `mask` in the two bytes from `at` on, whatever word of the bits they lie in.
    [[gnu::always_inline]] static void touchInPair(unsigned char* at, unsigned mask) {
        uint16_t pair;
        std::memcpy(&pair, at, sizeof pair);
        pair = static_cast<uint16_t>(pair | mask);
        std::memcpy(at, &pair, sizeof pair);
    }

    // touch(y, x, x + 1), the one most rows of most edges need.
    static void touchPair(const Grid& grid, int y, int x) {
        grid.firsts[y] = std::min(grid.firsts[y], x);
        grid.lasts[y] = std::max(grid.lasts[y], x + 1);
        uint64_t* bits = grid.bitsOf(y);
        bits[x >> 6] |= uint64_t(1) << (x & 63);
        bits[(x + 1) >> 6] |= uint64_t(1) << ((x + 1) & 63);
    }

    // edges() in the baseline build and the AVX2 one, which give the same floats.
    static void walk(const Grid& grid, const QPointF* points, const std::vector<int>& ends, QPointF origin) {
        walkEdges<false>(grid, points, ends, origin);
    }
    VANTOREL_AVX2 static void walkAvx2(const Grid& grid, const QPointF* points, const std::vector<int>& ends, QPointF origin) {
        walkEdges<true>(grid, points, ends, origin);
    }

    // Four doubles, and their masks, worked on lane by lane as Lanes are.
    typedef double Doubles __attribute__((vector_size(32)));
    typedef long long Longs __attribute__((vector_size(32)));
    typedef int Ints __attribute__((vector_size(16)));
    typedef float Floats __attribute__((vector_size(16)));

    // Edges are taken eight at a time: most are steep and cross a group of rows at most, and what
    // line() and steepStart() work out for them is worked out for four at once, by the same
    // operations; each is then put down in turn, in order, as edge() puts it down.
    static constexpr int kBatch = 8;
    struct EdgeBatch {
        alignas(32) double ax[kBatch], ay[kBatch], bx[kBatch], by[kBatch];
    };

    template <bool avx2>
    [[gnu::always_inline]] static void walkEdges(const Grid& shared, const QPointF* points, const std::vector<int>& ends, QPointF origin) {
        // A copy whose address the walk keeps to itself, handed by value to the calls it makes:
        // the stores to cells and bits could otherwise be to its members for all the compiler
        // knows, which it would load again for each edge.
        const Grid grid = shared;
        EdgeBatch batch;
        const Doubles shift = {origin.x(), origin.y(), origin.x(), origin.y()};
        int count = 0, from = 0;
        for (const int subpathEnd : ends) {
            // A closed subpath ends on its first point again: the edge back to it has no length and
            // covers nothing, yet would take a lane of the batch. The edge before it is the
            // subpath's last.
            const bool closed = subpathEnd - from > 1 && points[from].x() == points[subpathEnd - 1].x() &&
                                points[from].y() == points[subpathEnd - 1].y();
            const int end = closed ? subpathEnd - 1 : subpathEnd;
            for (int i = from; i < end;) {
                if (i + 4 < end && count + 4 <= kBatch) {
                    // Four edges whose ends lie within the subpath: two points a load, the same
                    // differences, taken apart into the batch's lanes.
                    Doubles a0, a1, b0, b1;
                    std::memcpy(&a0, points + i, sizeof a0);
                    std::memcpy(&a1, points + i + 2, sizeof a1);
                    std::memcpy(&b0, points + i + 1, sizeof b0);
                    std::memcpy(&b1, points + i + 3, sizeof b1);
                    a0 -= shift;
                    a1 -= shift;
                    b0 -= shift;
                    b1 -= shift;
                    const Doubles ax = __builtin_shufflevector(a0, a1, 0, 2, 4, 6), ay = __builtin_shufflevector(a0, a1, 1, 3, 5, 7);
                    const Doubles bx = __builtin_shufflevector(b0, b1, 0, 2, 4, 6), by = __builtin_shufflevector(b0, b1, 1, 3, 5, 7);
                    std::memcpy(batch.ax + count, &ax, sizeof ax);
                    std::memcpy(batch.ay + count, &ay, sizeof ay);
                    std::memcpy(batch.bx + count, &bx, sizeof bx);
                    std::memcpy(batch.by + count, &by, sizeof by);
                    i += 4;
                    count += 4;
                } else {
                    const QPointF a = points[i] - origin, b = points[i + 1 < end ? i + 1 : from] - origin;
                    batch.ax[count] = a.x();
                    batch.ay[count] = a.y();
                    batch.bx[count] = b.x();
                    batch.by[count] = b.y();
                    ++i;
                    ++count;
                }
                if (count == kBatch) {
                    edgeBatch<avx2>(grid, batch, count);
                    count = 0;
                }
            }
            from = subpathEnd;
        }
        if (count) edgeBatch<avx2>(grid, batch, count);
    }

    // What line() gives each edge of a batch within the window's sides, of some height and not
    // upright (kind 1), and steepStart() too where it is steep and crosses a group of rows at most
    // (kind 2); kind 0 is left to edge().
    struct BatchStarts {
        alignas(16) int kind[kBatch], firstRow[kBatch], rows[kBatch], base[kBatch];
        alignas(16) float entry[kBatch], exit[kBatch], x[kBatch], slope[kBatch], low[kBatch], high[kBatch], dir[kBatch];
        alignas(32) double xTop[kBatch], dxdy[kBatch], top[kBatch], bottom[kBatch];
    };

    // A mask of four doubles as four ints, their low halves: one permutation in AVX2, where the
    // conversion takes five instructions.
    template <bool avx2>
    [[gnu::always_inline]] static Ints narrowed(Longs mask) {
        if constexpr (avx2) {
            const auto halves = (IntLanes)mask;
            return __builtin_shufflevector(halves, halves, 0, 2, 4, 6);
        } else {
            return __builtin_convertvector(mask, Ints);
        }
    }

    // Edges at … at + 3 of the batch.
    template <bool avx2>
    [[gnu::always_inline]] static void batchStarts(const Grid& grid, const EdgeBatch& batch, BatchStarts& starts, int at, int count) {
        const Longs lane = Longs{0, 1, 2, 3} + at;
        const Doubles none = {}, w = none + grid.width, h = none + double(grid.height);
        Doubles ax, ay, bx, by;
        std::memcpy(&ax, batch.ax + at, sizeof ax);
        std::memcpy(&ay, batch.ay + at, sizeof ay);
        std::memcpy(&bx, batch.bx + at, sizeof bx);
        std::memcpy(&by, batch.by + at, sizeof by);
        // edge() and line(): edges within the window's sides, in order down, of some height.
        const Longs within = (ax >= none) & (ax <= w) & (bx >= none) & (bx <= w), down = ay > by;
        const Doubles x0 = down ? bx : ax, y0 = down ? by : ay, x1 = down ? ax : bx, y1 = down ? ay : by;
        const Doubles top = y0 < none ? none : y0, bottom = h < y1 ? h : y1;
        const Doubles dxdy = (x1 - x0) / (y1 - y0), x = x0 + (top - y0) * dxdy;
        const double most = std::numeric_limits<double>::max();
        const Longs finite = (x >= -most) & (x <= most) & (dxdy >= -most) & (dxdy <= most);
        const Longs walked = (lane < count) & (ay != by) & within & (top < bottom) & (x0 != x1) & finite;
        const Longs steep = walked & (dxdy >= -2.0) & (dxdy <= 2.0);
        // steepEdge()'s first group of rows, and steepStart() for it; held to nothing where the
        // edge is not steep, for the conversions to ints.
        const Doubles topS = steep ? top : none, bottomS = steep ? bottom : none, xS = steep ? x : none, slope = steep ? dxdy : none;
        const Ints y = __builtin_convertvector(topS, Ints), bt = __builtin_convertvector(bottomS, Ints);
        const Ints n = bt - narrowed<avx2>(__builtin_convertvector(bt, Doubles) < bottomS) - y;
        // Edges walked here, and of those, the steep ones of one group of rows.
        const Ints group = narrowed<avx2>(steep) & (n <= 8), kind = group ? Ints{} + 2 : narrowed<avx2>(walked) & 1;
        const Doubles yD = __builtin_convertvector(y, Doubles);
        const Doubles from = yD < topS ? topS : yD, xs = xS + (from - topS) * slope;
        const Ints base = __builtin_convertvector(xs > none ? (w < xs ? w : xs) : none, Ints);
        const Doubles baseD = __builtin_convertvector(base, Doubles), below = bottomS - yD;
        const Floats entry = __builtin_convertvector(from - yD, Floats), exit = __builtin_convertvector(8.0 < below ? none + 8.0 : below, Floats);
        const Floats xF = __builtin_convertvector(xs - baseD, Floats), slopeF = __builtin_convertvector(slope, Floats);
        const Floats low = __builtin_convertvector(-base, Floats), high = __builtin_convertvector(w - baseD, Floats);
        const Floats dir = __builtin_convertvector(down ? none - 1 : none + 1, Floats);
        std::memcpy(starts.kind + at, &kind, sizeof kind);
        std::memcpy(starts.firstRow + at, &y, sizeof y);
        std::memcpy(starts.rows + at, &n, sizeof n);
        std::memcpy(starts.base + at, &base, sizeof base);
        std::memcpy(starts.entry + at, &entry, sizeof entry);
        std::memcpy(starts.exit + at, &exit, sizeof exit);
        std::memcpy(starts.x + at, &xF, sizeof xF);
        std::memcpy(starts.slope + at, &slopeF, sizeof slopeF);
        std::memcpy(starts.low + at, &low, sizeof low);
        std::memcpy(starts.high + at, &high, sizeof high);
        std::memcpy(starts.dir + at, &dir, sizeof dir);
        std::memcpy(starts.xTop + at, &x, sizeof x);
        std::memcpy(starts.dxdy + at, &dxdy, sizeof dxdy);
        std::memcpy(starts.top + at, &top, sizeof top);
        std::memcpy(starts.bottom + at, &bottom, sizeof bottom);
    }

    template <bool avx2>
    [[gnu::always_inline]] static void edgeBatch(const Grid& grid, const EdgeBatch& batch, int count) {
        BatchStarts starts;
        batchStarts<avx2>(grid, batch, starts, 0, count);
        if (count > 4) batchStarts<avx2>(grid, batch, starts, 4, count);
        for (int j = 0; j < count; ++j) {
            // The direction, one either way, is whole in its float.
            const double x = starts.xTop[j], dxdy = starts.dxdy[j], top = starts.top[j], bottom = starts.bottom[j], dir = starts.dir[j];
            if (starts.kind[j] != 2) [[unlikely]] {
                if (starts.kind[j] == 0) edge<avx2>(grid, {batch.ax[j], batch.ay[j]}, {batch.bx[j], batch.by[j]});
                else if (std::abs(dxdy) <= 2) steepEdge(grid, x, dxdy, top, bottom, dir);
                else shallowRows(grid, x, dxdy, top, bottom, dir);
                continue;
            }
            const SteepStart start{starts.entry[j], starts.exit[j], starts.x[j], starts.slope[j], starts.low[j], starts.high[j], starts.dir[j], starts.base[j]};
            steepRows(grid, start, starts.firstRow[j], starts.rows[j], x, dxdy, top, bottom, dir);
        }
    }

    // An edge in window coordinates. Parts left of the window pass their cover to its first
    // column, parts right of it to the spare one.
    template <bool avx2>
    [[gnu::always_inline]] static void edge(const Grid& grid, QPointF a, QPointF b) {
        if (a.y() == b.y()) return;
        const double w = grid.width;
        if (a.x() >= 0 && a.x() <= w && b.x() >= 0 && b.x() <= w) return line(grid, a.x(), a.y(), b.x(), b.y());
        clipped<avx2>(grid, a, b);
    }

    // An edge that leaves the window's sides, in parts within them.
    template <bool avx2>
    [[gnu::noinline]] static void clipped(Grid grid, QPointF a, QPointF b) {
        const double w = grid.width;
        const auto line = avx2 ? &lineAvx2 : &lineOf;
        // Where the edge crosses the window's sides, in order along it.
        double cuts[4] = {0, 0, 0, 0};
        int n = 1;
        for (const double at : {0.0, w})
            if ((a.x() - at) * (b.x() - at) < 0) cuts[n++] = (at - a.x()) / (b.x() - a.x());
        if (n == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
        cuts[n++] = 1;
        for (int i = 0; i + 1 < n; ++i) {
            if (cuts[i + 1] <= cuts[i]) continue;
            QPointF p = a + cuts[i] * (b - a), q = a + cuts[i + 1] * (b - a);
            p.setX(std::clamp(p.x(), 0.0, w));
            q.setX(std::clamp(q.x(), 0.0, w));
            line(grid, p.x(), p.y(), q.x(), q.y());
        }
    }

    // line() on its own, in the baseline build and the AVX2 one, for the parts of cut edges.
    [[gnu::noinline]] static void lineOf(Grid grid, double x0, double y0, double x1, double y1) { line(grid, x0, y0, x1, y1); }
    [[gnu::noinline]] VANTOREL_AVX2 static void lineAvx2(Grid grid, double x0, double y0, double x1, double y1) {
        line(grid, x0, y0, x1, y1);
    }

    // An edge within the window's sides, by how far it moves a row.
    [[gnu::always_inline]] static void line(const Grid& grid, double x0, double y0, double x1, double y1) {
        if (y0 == y1) return;
        double dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1;
        }
        const double top = std::max(y0, 0.0), bottom = std::min(y1, double(grid.height));
        if (!(top < bottom)) return;
        if (x0 == x1) return upright(grid, x0, top, bottom, dir);
        const double dxdy = (x1 - x0) / (y1 - y0);
        double x = x0 + (top - y0) * dxdy;
        // An edge of no height, or from a point at infinity, covers nothing it could place.
        if (!std::isfinite(x) || !std::isfinite(dxdy)) return;
        if (std::abs(dxdy) <= 2) return steepEdge(grid, x, dxdy, top, bottom, dir);
        shallowRows(grid, x, dxdy, top, bottom, dir);
    }

    // An edge that moves more than two cells a row, from x at top to bottom, a row at a time:
    // most rows' parts cross a few cells, put down at once. The buffer's members are held apart
    // from the cells and bits the rows store to, which could otherwise be them for all the
    // compiler knows, and loaded again every row.
    [[gnu::always_inline]] static void shallowRows(const Grid& grid, double x, double dxdy, double top, double bottom, double dir) {
        const int endRow = ceilOf(bottom), firstRow = floorOf(top);
        const double w = grid.width;
        const size_t stride = grid.stride, words = grid.words;
        int* const firsts = grid.firsts;
        int* const lasts = grid.lasts;
        float* row = grid.row(firstRow);
        uint64_t* bits = grid.bitsOf(firstRow);
        double rowTop = firstRow;
        for (int y = firstRow; y < endRow; ++y, row += stride, bits += words, rowTop += 1) {
            const double dy = std::min(rowTop + 1, bottom) - std::max(rowTop, top);
            const double next = x + dxdy * dy;
            const double a = std::clamp(std::min(x, next), 0.0, w), b = std::clamp(std::max(x, next), 0.0, w);
            x = next;
            const int ai = floorOf(a), bi = ceilOf(b);
            if (bi <= ai + 2) {
                twoCells(row, a, b, ai, bi, dy * dir);
                touchThree(firsts[y], lasts[y], bits, ai);
            } else if (bi < ai + 8) {
                fewCells(row + ai, float(a - ai), float(b - ai), float(dy * dir), bi - ai);
                touchShort(firsts[y], lasts[y], bits, ai, bi);
            } else {
                cellsAcross(grid, y, a, b, ai, bi, dy * dir);
            }
        }
    }

    // The cover of a row's part from a to b (from the cell it starts in), of height and direction
    // d, that crosses cells 0 … last - 1, three to seven of them, put into cells 0 … last at once:
    // each cell's share of the row to the right of the part, less the cell before's. Cells past
    // the last take zeros, the next row's first ones at most or the spare floats past the last row.
    [[gnu::always_inline]] static void fewCells(float* cells, float a, float b, float d, int last) {
        const IntLanes k = {0, 1, 2, 3, 4, 5, 6, 7};
        const Lanes zero = {}, to = __builtin_convertvector(k + 1, Lanes);
        const Lanes span = zero + (b - a), halfS = zero + 0.5f / (b - a);
        // The mean width between the part and each cell's right side, where the part lies to its
        // left; a cell's left side is the right one of the cell before, and the first cell's,
        // the part's own, has none (a zero, as its sum gives).
        Lanes t = to - a, u = to - b;
        t = t > zero ? t : zero;
        t = t < span ? t : span;
        u = u > zero ? u : zero;
        const Lanes toRight = halfS * t * t + u;
        const IntLanes shiftIn = {8, 0, 1, 2, 3, 4, 5, 6};
        const Lanes right = toRight - __builtin_shuffle(toRight, zero, shiftIn);
        const Lanes before = __builtin_shuffle(right, zero, shiftIn);
        const Lanes covers = k <= last ? d * (right - before) : zero;
        Lanes now;
        std::memcpy(&now, cells, sizeof now);
        now += covers;
        std::memcpy(cells, &now, sizeof now);
    }

    // The cover of a row's part from a to b, of height and direction d, that lies within cell ai
    // or crosses into the next (bi at most ai + 2), put into cells ai … ai + 2: both covers are
    // worked out and one is kept, without the branch between them, which no predictor guesses
    // for a slanted edge. The same floats as the one-cell sum and cellsAcross() give, to the bit.
    [[gnu::always_inline]] static void twoCells(float* row, double a, double b, int ai, int bi, double d) {
        const __m128d direction = _mm_set1_pd(d), half = _mm_set1_pd(0.5), one = _mm_set_sd(1);
        // Within one cell: d - d × mid and d × mid.
        const double mid = 0.5 * (a + b) - ai;
        const __m128d within = _mm_set_pd(d * mid, d - d * mid);
        // Across into the next: d × first, d × (1 - first - last) and d × last.
        const double s = 1 / (b - a), aFrac = a - ai, bFrac = b - bi + 1;
        const __m128d ends = _mm_set_pd(bFrac, 1 - aFrac);
        const __m128d parts = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(half, _mm_set1_pd(s)), ends), ends);
        const __m128d first = _mm_unpacklo_pd(parts, parts), last = _mm_unpackhi_pd(parts, parts);
        const __m128d middle = _mm_sub_sd(_mm_sub_sd(one, first), last);
        const __m128d across = _mm_mul_pd(direction, _mm_unpacklo_pd(first, middle));
        const __m128d onto = _mm_mul_sd(direction, last);
        const __m128d crosses = _mm_castsi128_pd(_mm_set1_epi64x(-int64_t(bi > ai + 1)));
        const __m128 pair = _mm_cvtpd_ps(_mm_or_pd(_mm_and_pd(crosses, across), _mm_andnot_pd(crosses, within)));
        auto* cells = reinterpret_cast<__m128i*>(row + ai);
        const __m128 now = _mm_castsi128_ps(_mm_loadl_epi64(cells));
        _mm_storel_epi64(cells, _mm_castps_si128(_mm_add_ps(now, pair)));
        row[ai + 2] += _mm_cvtss_f32(_mm_cvtpd_ps(_mm_and_pd(crosses, onto)));
    }

    // Eight floats or ints worked on lane by lane by the compiler's own vector arithmetic, which
    // gives the same floats in the baseline build and the AVX2 one: the same operations in order.
    typedef float Lanes __attribute__((vector_size(32)));
    typedef int IntLanes __attribute__((vector_size(32)));

    // Up to eight rows of an edge that moves at most two cells a row, a row a lane, worked out by
    // steepGroup() for steepEdge() to put down.
    struct SteepRows {
        alignas(32) float covers[32]; // each row's four cells' covers from its first
        alignas(32) int cells[8];     // each row's first cell, from the buffer's start
        alignas(32) int columns[8];   // its column
        alignas(32) int lasts[8];     // its last touched column
        alignas(32) int bytes[8];     // the byte its touched bits start in, from the bits' start
        alignas(32) int masks[8];     // its bits within the two bytes from there
        alignas(32) int wide[8];      // nonzero where rounding took a part across more cells: covers of zero
    };

    // Rows y … y + 7 of an edge that enters the rows at top (x there) and leaves at bottom, moving
    // dxdy a row, at most two, in floats from the cell where the edge enters row y, so that they
    // keep their precision however far along the edge and the row it is: where the edge enters
    // and leaves them from row y and its place there, and the window's sides, from `base`.
    struct SteepStart {
        float entry, exit, x, slope, low, high, dir;
        int base;
    };

    [[gnu::always_inline]] static SteepStart steepStart(const Grid& grid, int y, double xTop, double dxdy, double top, double bottom, double dir) {
        const double from = std::max(double(y), top);
        const double xs = xTop + (from - top) * dxdy;
        const int base = floorOf(xs > 0 ? std::min(xs, grid.width) : 0.0);
        return {float(from - y), float(std::min(bottom - y, 8.0)), float(xs - base), float(dxdy), float(-base), float(grid.width - base),
                float(dir), base};
    }

    // The n rows from row y on that `start` gives, a row a lane, and their first and last touched
    // columns.
    // Where `acrossThree` is false the edge moves at most a cell a row, and a part across three
    // cells can only be rounding's, left to wideRow(). True where any row is left to it.
    template <bool acrossThree>
    [[gnu::always_inline]] static bool steepGroup(const Grid& grid, SteepRows& rows, const SteepStart& start, int y, int n) {
        const int base = start.base;
        const auto stride = int(grid.stride), rowBytes = int(grid.words * 8);
        const IntLanes k = {0, 1, 2, 3, 4, 5, 6, 7};
        const Lanes zero = {}, one = zero + 1.f, kf = __builtin_convertvector(k, Lanes);
        const Lanes entry = zero + start.entry, exit = zero + start.exit;
        const float x = start.x, slope = start.slope;
        const Lanes low = zero + start.low, high = zero + start.high;
        // Each row's part: where it enters and leaves the row, and its ends in order, held to
        // the window (a NaN to its left side).
        const Lanes kTop = kf > entry ? kf : entry, kNext = kf + one, kBottom = kNext < exit ? kNext : exit;
        const Lanes xa = x + (kTop - entry) * slope, xb = x + (kBottom - entry) * slope;
        Lanes a = xa < xb ? xa : xb, b = xa < xb ? xb : xa;
        a = a > low ? a : low;
        a = a < high ? a : high;
        b = b > low ? b : low;
        b = b < high ? b : high;
        // floor(a) and ceil(b), truncation put right for either sign.
        const IntLanes at = __builtin_convertvector(a, IntLanes), bt = __builtin_convertvector(b, IntLanes);
        const IntLanes ai = at + (__builtin_convertvector(at, Lanes) > a), bi = bt - (__builtin_convertvector(bt, Lanes) < b);
        const Lanes aF = __builtin_convertvector(ai, Lanes), bF = __builtin_convertvector(bi, Lanes);
        const IntLanes within = bi <= ai + 1, three = acrossThree ? bi == ai + 3 : IntLanes{}, wide = bi > ai + (acrossThree ? 3 : 2);
        const Lanes d = wide ? zero : (kBottom - kTop) * start.dir;
        // Within one cell: d - d × mid and d × mid; across into the next: d × first,
        // d × (1 - first - last) and d × last; across three: d × first, d × (second - first),
        // d × (1 - second - last) and d × last.
        const Lanes dMid = d * (0.5f * (a + b) - aF);
        const Lanes s = one / (b - a), aFrac = a - aF, head = one - aFrac, tail = b - bF + one;
        const Lanes halfS = 0.5f * s, second = s * (1.5f - aFrac);
        const Lanes first = halfS * head * head, last = halfS * tail * tail;
        const Lanes c0 = within ? d - dMid : d * first;
        const Lanes c1 = within ? dMid : three ? d * (second - first) : d * (one - first - last);
        const Lanes c2 = within ? zero : three ? d * (one - second - last) : d * last;
        const Lanes c3 = three ? d * last : zero;
        // Rows side by side: each row's four covers.
        const IntLanes lowHalves = {0, 8, 1, 9, 2, 10, 3, 11}, highHalves = {4, 12, 5, 13, 6, 14, 7, 15};
        const IntLanes firstPair = {0, 1, 8, 9, 2, 3, 10, 11}, secondPair = {4, 5, 12, 13, 6, 7, 14, 15};
        const Lanes lo01 = __builtin_shuffle(c0, c1, lowHalves), lo23 = __builtin_shuffle(c2, c3, lowHalves);
        const Lanes hi01 = __builtin_shuffle(c0, c1, highHalves), hi23 = __builtin_shuffle(c2, c3, highHalves);
        const Lanes covers[4] = {__builtin_shuffle(lo01, lo23, firstPair), __builtin_shuffle(lo01, lo23, secondPair),
                                 __builtin_shuffle(hi01, hi23, firstPair), __builtin_shuffle(hi01, hi23, secondPair)};
        std::memcpy(rows.covers, covers, sizeof covers);
        // Three cells touched, four across three.
        const IntLanes column = ai + base, lastColumn = column + 2 - three;
        const IntLanes cells = column + (k * stride + y * stride), bytes = (column >> 3) + (k * rowBytes + y * rowBytes);
        const IntLanes masks = ((IntLanes{} + 7) | (three & 8)) << (column & 7);
        std::memcpy(rows.cells, &cells, sizeof cells);
        std::memcpy(rows.columns, &column, sizeof column);
        std::memcpy(rows.lasts, &lastColumn, sizeof lastColumn);
        std::memcpy(rows.bytes, &bytes, sizeof bytes);
        std::memcpy(rows.masks, &masks, sizeof masks);
        std::memcpy(rows.wide, &wide, sizeof wide);
        // The rows' first and last touched columns, eight at once where the rows' bounds reach.
        if (y + 8 <= grid.height) {
            IntLanes firsts, lasts;
            std::memcpy(&firsts, grid.firsts + y, sizeof firsts);
            std::memcpy(&lasts, grid.lasts + y, sizeof lasts);
            const IntLanes crossed = k < n;
            firsts = (crossed & (column < firsts)) ? column : firsts;
            lasts = (crossed & (lastColumn > lasts)) ? lastColumn : lasts;
            std::memcpy(grid.firsts + y, &firsts, sizeof firsts);
            std::memcpy(grid.lasts + y, &lasts, sizeof lasts);
        } else {
            for (int i = 0; i < n; ++i) {
                grid.firsts[y + i] = std::min(grid.firsts[y + i], rows.columns[i]);
                grid.lasts[y + i] = std::max(grid.lasts[y + i], rows.lasts[i]);
            }
        }
        // Lanes past the n rows are no rows of the edge.
        const IntLanes any = wide & (k < n);
        const Ints halves = __builtin_shufflevector(any, any, 0, 1, 2, 3) | __builtin_shufflevector(any, any, 4, 5, 6, 7);
        return _mm_movemask_epi8(__m128i(halves)) != 0;
    }

    // Row y + k of those `start` gives, on its own: what its lane in steepGroup() works out, by the
    // same operations, for the few rows of a short edge, which the lanes would cost more.
    // False, with nothing put down, where the row's part crosses more cells than four. The row's
    // cells, bits and bounds are handed over, which the stores to the bits would otherwise have
    // worked out again from the buffer's members.
    [[gnu::always_inline]] static bool steepRow(float* cells, uint64_t* bits, int& firstColumn, int& lastColumn, const SteepStart& start, int k) {
        const float kf = float(k), kNext = kf + 1.f;
        const float kTop = kf > start.entry ? kf : start.entry, kBottom = kNext < start.exit ? kNext : start.exit;
        const float xa = start.x + (kTop - start.entry) * start.slope, xb = start.x + (kBottom - start.entry) * start.slope;
        float a = xa < xb ? xa : xb, b = xa < xb ? xb : xa;
        a = a > start.low ? a : start.low;
        a = a < start.high ? a : start.high;
        b = b > start.low ? b : start.low;
        b = b < start.high ? b : start.high;
        const int at = static_cast<int>(a), bt = static_cast<int>(b);
        const int ai = at - (float(at) > a), bi = bt + (float(bt) < b);
        if (bi > ai + 3) [[unlikely]]
            return false;
        const float aF = float(ai), bF = float(bi), d = (kBottom - kTop) * start.dir;
        float c0, c1, c2 = 0, c3 = 0;
        if (bi <= ai + 1) {
            const float dMid = d * (0.5f * (a + b) - aF);
            c0 = d - dMid;
            c1 = dMid;
        } else {
            const float s = 1.f / (b - a), aFrac = a - aF, head = 1.f - aFrac, tail = b - bF + 1.f;
            const float halfS = 0.5f * s;
            const float first = halfS * head * head, last = halfS * tail * tail;
            c0 = d * first;
            if (bi == ai + 3) {
                const float second = s * (1.5f - aFrac);
                c1 = d * (second - first);
                c2 = d * (1.f - second - last);
                c3 = d * last;
            } else {
                c1 = d * (1.f - first - last);
                c2 = d * last;
            }
        }
        const int column = start.base + ai;
        float* into = cells + column;
        _mm_storeu_ps(into, _mm_add_ps(_mm_loadu_ps(into), _mm_setr_ps(c0, c1, c2, c3)));
        const int last = bi == ai + 3 ? column + 3 : column + 2;
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, last);
        touchInPair(reinterpret_cast<unsigned char*>(bits) + (column >> 3), ((2u << (last - column)) - 1) << (column & 7));
        return true;
    }

    // A row of an edge put down a cell at a time, where the floats of its lane took it wider.
    [[gnu::noinline]] static void wideRow(Grid grid, int y, double xTop, double dxdy, double top, double bottom, double dir) {
        const double from = std::max(double(y), top), to = std::min(double(y + 1), bottom);
        const double x = xTop + (from - top) * dxdy, next = xTop + (to - top) * dxdy;
        const double a = std::clamp(std::min(x, next), 0.0, grid.width), b = std::clamp(std::max(x, next), 0.0, grid.width);
        const int ai = floorOf(a), bi = ceilOf(b);
        if (bi <= ai + 2) {
            twoCells(grid.row(y), a, b, ai, bi, (to - from) * dir);
            touchThree(grid.firsts[y], grid.lasts[y], grid.bitsOf(y), ai);
        } else {
            cellsAcross(grid, y, a, b, ai, bi, (to - from) * dir);
        }
    }

    // Rows of a steep edge at most this many are worked out one by one.
    static constexpr int kFewRows = 2;

    // An edge that moves at most two cells a row, from x at top to bottom: eight rows at a time.
    // Each row's four cells from its first take their covers at once (past its last, zeros, into
    // the next row's first cells at most or the spare floats past the last row), and its bits are
    // set at once as touchThreeBits() sets three.
    [[gnu::always_inline]] static void steepEdge(const Grid& grid, double x, double dxdy, double top, double bottom, double dir) {
        const int endRow = ceilOf(bottom);
        for (int y = floorOf(top); y < endRow; y += 8)
            steepRows(grid, steepStart(grid, y, x, dxdy, top, bottom, dir), y, std::min(8, endRow - y), x, dxdy, top, bottom, dir);
    }

    // The n rows from row y on of such an edge, that `start` gives.
    [[gnu::always_inline]] static void steepRows(const Grid& grid, const SteepStart& start, int y, int n, double x, double dxdy, double top, double bottom,
                                                 double dir) {
        if (n <= kFewRows) {
            const size_t stride = grid.stride, words = grid.words;
            float* cells = grid.row(y);
            uint64_t* bits = grid.bitsOf(y);
            int* firsts = grid.firsts + y;
            int* lasts = grid.lasts + y;
            for (int k = 0; k < n; ++k, cells += stride, bits += words)
                if (!steepRow(cells, bits, firsts[k], lasts[k], start, k)) [[unlikely]]
                    wideRow(grid, y + k, x, dxdy, top, bottom, dir);
            return;
        }
        SteepRows rows;
        auto* bytes = reinterpret_cast<unsigned char*>(grid.bits);
        float* const cells = grid.cells;
        const bool wide = std::abs(dxdy) <= 1 ? steepGroup<false>(grid, rows, start, y, n) : steepGroup<true>(grid, rows, start, y, n);
        const auto put = [&](int k) __attribute__((always_inline)) {
            float* at = cells + rows.cells[k];
            _mm_storeu_ps(at, _mm_add_ps(_mm_loadu_ps(at), _mm_load_ps(rows.covers + 4 * k)));
            touchInPair(bytes + rows.bytes[k], static_cast<unsigned>(rows.masks[k]));
        };
        if (!wide) {
            // The whole groups of a long edge, most of its rows, in one run.
            if (n == 8) {
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) put(k);
            } else {
                for (int k = 0; k < n; ++k) put(k);
            }
            return;
        }
        for (int k = 0; k < n; ++k) {
            put(k);
            if (rows.wide[k]) [[unlikely]]
                wideRow(grid, y + k, x, dxdy, top, bottom, dir);
        }
    }

    // The cover of a row's part from a to b, of height and direction d, that crosses cells ai … bi - 1,
    // more than one.
    [[gnu::noinline]] static void cellsAcross(Grid grid, int y, double a, double b, int ai, int bi, double d) {
        float* row = grid.row(y);
        const double aFloor = ai, bCeil = bi;
        const double s = 1 / (b - a);
        const double aFrac = a - aFloor;
        const double first = 0.5 * s * (1 - aFrac) * (1 - aFrac);
        const double bFrac = b - bCeil + 1;
        const double lastPart = 0.5 * s * bFrac * bFrac;
        row[ai] += static_cast<float>(d * first);
        if (bi == ai + 2) {
            row[ai + 1] += static_cast<float>(d * (1 - first - lastPart));
        } else {
            const double second = s * (1.5 - aFrac);
            row[ai + 1] += static_cast<float>(d * (second - first));
            const auto step = static_cast<float>(d * s);
            // The cells between take the same step, four at a time: the baseline build this runs
            // in takes eight in two halves anyway, and most rows have a few past the last eight.
            const Floats steps = Floats{} + step;
            int xi = ai + 2;
            for (; xi + 4 <= bi - 1; xi += 4) {
                Floats now;
                std::memcpy(&now, row + xi, sizeof now);
                now += steps;
                std::memcpy(row + xi, &now, sizeof now);
            }
            for (; xi < bi - 1; ++xi) row[xi] += step;
            const double upTo = second + (bi - ai - 3) * s;
            row[bi - 1] += static_cast<float>(d * (1 - upTo - lastPart));
        }
        row[bi] += static_cast<float>(d * lastPart);
        touch(grid, y, ai, bi);
    }

    // An upright edge covers the same two cells of each row it crosses, by the same amounts in
    // every whole row: what line() works out for it, without working it out again each row.
    [[gnu::noinline]] static void upright(Grid grid, double x, double top, double bottom, double dir) {
        const double a = std::clamp(x, 0.0, grid.width);
        const int ai = floorOf(a);
        const double mid = a - ai;
        const auto left = static_cast<float>(dir - dir * mid), right = static_cast<float>(dir * mid);
        const int firstRow = floorOf(top);
        for (int y = firstRow; y < bottom; ++y) {
            float* row = grid.row(y);
            const double dy = std::min(double(y + 1), bottom) - std::max(double(y), top);
            if (dy == 1) {
                row[ai] += left;
                row[ai + 1] += right;
            } else {
                const double d = dy * dir;
                row[ai] += static_cast<float>(d - d * mid);
                row[ai + 1] += static_cast<float>(d * mid);
            }
            touchPair(grid, y, ai);
        }
    }

    // The rows whose spans sumRow() keeps at once: those it has summed and putRow() not yet put.
    static constexpr int kSpanRows = kSumsLead + 1;

    int width_ = 0, stride_ = 0, words_ = 0, height_ = 0;
    int reach_ = 0; // the row's pixels from the window's left edge to the picture's right one
    std::vector<float> cells_;
    std::vector<uint64_t> touched_;
    std::vector<int> first_, last_;
    // Per kept row, each span's first cell and the cell past it, and how many ints that is.
    std::array<std::vector<int>, kSpanRows> found_;
    std::array<int, kSpanRows> foundCount_{};
};

// The picture's pixels a rectangle touches, `margin` more each side; worked out before rounding
// to whole pixels, so that a shape placed far off the picture cannot overflow.
QRect pixelsUnder(const QRectF& r, const QRect& picture, int margin) {
    // Held within a pixel past the bounds first, a value's floor and ceiling are those of its
    // integer part, without the library's calls; a value not finite takes the low bound.
    // The floor, or with `up` the ceiling.
    const auto rounded = [](double v, int low, int high, bool up) {
        if (!std::isfinite(v)) return low;
        const double held = std::clamp(v, double(low) - 1, double(high) + 1);
        const int whole = static_cast<int>(held);
        return std::clamp(up ? whole + (held > whole) : whole - (held < whole), low, high);
    };
    const int left = rounded(r.left(), picture.left() + margin, picture.right() + 1 + margin, false) - margin;
    const int top = rounded(r.top(), picture.top() + margin, picture.bottom() + 1 + margin, false) - margin;
    const int right = rounded(r.right(), picture.left() - margin, picture.right() + 1 - margin, true) + margin;
    const int bottom = rounded(r.bottom(), picture.top() - margin, picture.bottom() + 1 - margin, true) + margin;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

uint* pixelsOf(QImage& image) {
    // The raster engine writes into the picture's pixels as it paints; so does this.
    return reinterpret_cast<uint*>(const_cast<uchar*>(image.constBits()));
}

// A point placed by an affine transform, x and y side by side: m11 x + m21 y + dx and
// m12 x + m22 y + dy (`byX` holds m11 and m12, `byY` m21 and m22); the least and greatest so far
// take it as std::min and std::max would.
[[gnu::always_inline]] inline void placePoint(const QPointF* from, QPointF* to, __m128d byX, __m128d byY, __m128d shift,
                                              __m128d& low, __m128d& high) {
    const __m128d p = _mm_loadu_pd(reinterpret_cast<const double*>(from));
    const __m128d q = _mm_add_pd(_mm_add_pd(_mm_mul_pd(byX, _mm_unpacklo_pd(p, p)), _mm_mul_pd(byY, _mm_unpackhi_pd(p, p))), shift);
    _mm_storeu_pd(reinterpret_cast<double*>(to), q);
    low = _mm_min_pd(q, low);
    high = _mm_max_pd(q, high);
}

// The same for `count` points, two at a time: the same products and sums, lane by lane.
VANTOREL_AVX2 void placePointsAvx2(const QPointF* from, QPointF* to, size_t count, __m128d byX, __m128d byY, __m128d shift,
                                   __m128d& low, __m128d& high) {
    const __m256d byX2 = _mm256_set_m128d(byX, byX), byY2 = _mm256_set_m128d(byY, byY), shift2 = _mm256_set_m128d(shift, shift);
    __m256d low2 = _mm256_set_m128d(low, low), high2 = _mm256_set_m128d(high, high);
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m256d p = _mm256_loadu_pd(reinterpret_cast<const double*>(from + i));
        const __m256d q = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(byX2, _mm256_unpacklo_pd(p, p)), _mm256_mul_pd(byY2, _mm256_unpackhi_pd(p, p))), shift2);
        _mm256_storeu_pd(reinterpret_cast<double*>(to + i), q);
        low2 = _mm256_min_pd(q, low2);
        high2 = _mm256_max_pd(q, high2);
    }
    low = _mm_min_pd(_mm256_castpd256_pd128(low2), _mm256_extractf128_pd(low2, 1));
    high = _mm_max_pd(_mm256_castpd256_pd128(high2), _mm256_extractf128_pd(high2, 1));
    if (i < count) placePoint(from + i, to + i, byX, byY, shift, low, high);
}

// Walks the edges of the path (its stroke with `pen` where one is given), placed on the picture by
// `transform` (whose scaleOf() is `scale`), into the thread's coverage buffer over `window`; null
// when it covers nothing.
Coverage* edgesOf(const QTransform& transform, double scale, const QImage& image, const QPainterPath& path, const QPen* pen,
                  QRect& window, bool& winding) {
    freshRegisters();
    const FlatOutline& outline = flatOutline(path, pen, scale);
    if (outline.points.empty()) return nullptr;
    // The outline's points placed on the picture.
    thread_local std::vector<QPointF> placed;
    const size_t count = outline.points.size();
    placed.resize(count);
    const QPointF* from = outline.points.data();
    QPointF* to = placed.data();
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    if (transform.type() == QTransform::TxProject) {
        for (size_t i = 0; i < count; ++i) {
            const QPointF q = transform.map(from[i]);
            to[i] = q;
            left = std::min(left, q.x());
            right = std::max(right, q.x());
            top = std::min(top, q.y());
            bottom = std::max(bottom, q.y());
        }
    } else {
        const __m128d byX = _mm_set_pd(transform.m12(), transform.m11()), byY = _mm_set_pd(transform.m22(), transform.m21()),
                      shift = _mm_set_pd(transform.dy(), transform.dx());
        __m128d low = _mm_set1_pd(left), high = _mm_set1_pd(right);
        if (avx2Loops()) placePointsAvx2(from, to, count, byX, byY, shift, low, high);
        else
            for (size_t i = 0; i < count; ++i) placePoint(from + i, to + i, byX, byY, shift, low, high);
        left = _mm_cvtsd_f64(low);
        top = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
        right = _mm_cvtsd_f64(high);
        bottom = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    }
    if (!(left <= right && top <= bottom)) return nullptr;
    window = pixelsUnder(QRectF(QPointF(left, top), QPointF(right, bottom)), image.rect(), 1);
    if (window.isEmpty()) return nullptr;
    thread_local Coverage coverage;
    coverage.reset(window.width(), window.height(), image.width() - 1 - window.right());
    coverage.edges(placed.data(), outline.ends, QPointF(window.left(), window.top()));
    winding = outline.winding;
    return &coverage;
}

// Device pixels per unit of a placement: what outlines are flattened for and pens measured by.
double scaleOf(const QTransform& transform) { return std::sqrt(std::abs(transform.determinant())); }

// The same where the painter places the path.
Coverage* edgesOf(const QPainter& painter, const QImage& image, const QPainterPath& path, const QPen* pen, QRect& window,
                  bool& winding) {
    const QTransform transform = painter.combinedTransform();
    return edgesOf(transform, scaleOf(transform), image, path, pen, window, winding);
}

// Rasterises the path (its stroke with `pen` where one is given) as the painter would place it on
// the picture and calls run(pixel row, x from, x to, coverage) in picture coordinates; false when
// it covers nothing.
template <class Run>
bool rasterise(const QPainter& painter, const QImage& image, const QPainterPath& path, const QPen* pen, const Run& run) {
    QRect window;
    bool winding = false;
    Coverage* coverage = edgesOf(painter, image, path, pen, window, winding);
    if (!coverage) return false;
    coverage->sweep(winding, [&](int y, int x0, int x1, uint c) { run(window.top() + y, window.left() + x0, window.left() + x1, c); });
    return true;
}

// Sets a run of pixels to one colour, four at a time: the library's fill takes them one by one.
void fillPixels(uint* target, int count, uint colour) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    int i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), four);
    for (; i < count; ++i) target[i] = colour;
}

// A run of pixels at one coverage of the solid colour.
[[gnu::always_inline]] inline void putRun(uint* target, int count, uint solid, uint coverage) {
    if (coverage == 0) return;
    if (coverage == 255 && qAlpha(solid) == 255) {
        fillPixels(target, count, solid);
        return;
    }
    const uint s = byteMul(solid, coverage);
    // Most runs are a single pixel an edge crosses.
    if (count == 1) *target = s + byteMul(*target, qAlpha(~s));
    else blendRun(target, count, s, qAlpha(~s));
}

void fillPlain(QPainter& painter, QImage& image, const QPainterPath& path, const QPen* pen, const QColor& colour,
               const QTransform& transform, double scale) {
    const uint solid = painterSolid(colour, painter.opacity());
    if (qAlpha(solid) == 0) return;
    uint* pixels = pixelsOf(image);
    const qsizetype line = image.bytesPerLine() / 4;
    if (scalarLoops()) {
        rasterise(painter, image, path, pen, [&](int y, int from, int to, uint coverage) {
            putRun(pixels + y * line + from, to - from, solid, coverage);
        });
        return;
    }
    QRect window;
    bool winding = false;
    Coverage* coverage = edgesOf(transform, scale, image, path, pen, window, winding);
    if (!coverage) return;
    uint* origin = pixels + window.top() * line + window.left();
    if (avx2Loops()) return coverage->coverSolidAvx2(winding, origin, line, solid);
    const auto blend = coveredLoop<true>();
    coverage->sweepSpans<true>(
        winding, [&](int y, int from, int count, float* sums) { blend(origin + y * line + from, sums, count, solid, winding); },
        [&](int y, int from, int to, uint c) { putRun(origin + y * line + from, to - from, solid, c); });
}

// A gradient: the brush's pixels are worked out where the shape covers them, then put down
// through the coverage, as the painter blends a gradient's pixels at each span's coverage.
void fillGradient(QPainter& painter, QImage& image, const QPainterPath& path, const QBrush& brush) {
    const QRect window = pixelsUnder(painter.combinedTransform().mapRect(path.controlPointRect()), image.rect(), 1);
    if (window.isEmpty()) return;
    const QTransform placement = painter.combinedTransform() * QTransform::fromTranslate(-window.left(), -window.top());
    thread_local LinearGradientShade linear;
    thread_local std::vector<uint> worked;
    const bool workedOut = linear.setUp(brush, placement, painter.opacity(), window.size());
    thread_local QImage shade;
    if (workedOut) {
        worked.resize(size_t(window.width()));
    } else {
        // Only the painter knows this brush's pixels: it paints them over the whole window.
        if (shade.width() < window.width() || shade.height() < window.height())
            shade = QImage(window.size().expandedTo(shade.size()), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&shade);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setOpacity(painter.opacity()); // the painter folds its opacity into the gradient's colours
        QBrush placed = brush;
        placed.setTransform(brush.transform() * placement);
        p.fillRect(QRect(QPoint(0, 0), window.size()), placed);
    }
    uint* pixels = pixelsOf(image);
    const qsizetype line = image.bytesPerLine() / 4;
    // The brush's pixels from..to - 1 of row y.
    const auto brushRow = [&](int y, int from, int to) -> const uint* {
        if (!workedOut) return reinterpret_cast<const uint*>(shade.constScanLine(y - window.top())) + (from - window.left());
        linear.row(worked.data(), from - window.left(), y - window.top(), to - from);
        return worked.data();
    };
    // Pixel x of row y's place in the brush's colour table and its step per pixel, worked out
    // once a row: a row is put down as several spans and runs.
    int steppedRow = -1;
    std::pair<int, int> rowStart;
    const auto along = [&](int y, int x) {
        if (y != steppedRow) {
            steppedRow = y;
            rowStart = linear.along(0, y - window.top());
        }
        return std::pair(rowStart.first + (x - window.left()) * rowStart.second, rowStart.second);
    };
    // A run of pixels at one coverage, within the window.
    const auto putRun = [&](int y, int from, int to, uint coverage) {
        if (coverage == 0 || y < window.top() || y > window.bottom()) return;
        from = std::max(from, window.left());
        to = std::min(to, window.right() + 1);
        if (from >= to) return;
        uint* target = pixels + y * line;
        if (coverage == 255 && workedOut) {
            // A row of one colour is a solid run; any other is worked out as it is put down.
            const auto [fixed, step] = along(y, from);
            if (step == 0) return blendSolid(target + from, to - from, linear.table()[tableIndex(fixed)]);
        }
        const uint* source = brushRow(y, from, to);
        if (coverage == 255) return blendPixels(target + from, source, to - from);
        for (int x = from; x < to; ++x) {
            const uint s = byteMul(source[x - from], coverage);
            target[x] = s + byteMul(target[x], qAlpha(~s));
        }
    };
    if (scalarLoops()) {
        rasterise(painter, image, path, nullptr, putRun);
        return;
    }
    QRect cover;
    bool winding = false;
    Coverage* coverage = edgesOf(painter, image, path, nullptr, cover, winding);
    if (!coverage) return;
    // The AVX2 loops shade and blend each row as they sum it, where the cells lie within the
    // window the shade is worked out for.
    if (workedOut && avx2Loops() && window.contains(cover)) {
        const int dx = cover.left() - window.left(), dy = cover.top() - window.top();
        // Through a pointer the compiler cannot trace to the thread's storage: it would otherwise
        // find the shade again there for every row, in a call that costs the pixel loops their
        // registers.
        const LinearGradientShade* shade = &linear;
        asm("" : "+r"(shade));
        return coverage->coverShadedAvx2(winding, pixels + cover.top() * line + cover.left(), line, shade->table(),
                                         [&](int y) { return shade->along(dx, y + dy); });
    }
    coverage->sweepSpans(
        winding,
        [&](int y, int from, int count, float* sums) {
            y += cover.top();
            from += cover.left();
            if (y < window.top() || y > window.bottom()) return;
            const int start = std::max(from, window.left()), to = std::min(from + count, window.right() + 1);
            if (start >= to) return;
            uint* target = pixels + y * line + start;
            float* covered = sums + (start - from);
            if (workedOut) {
                const auto [fixed, step] = along(y, start);
                if (step == 0) return blendCovered(target, covered, to - start, linear.table()[tableIndex(fixed)], winding);
            }
            blendShaded(target, brushRow(y, start, to), covered, to - start, winding);
        },
        [&](int y, int from, int to, uint c) { putRun(cover.top() + y, cover.left() + from, cover.left() + to, c); });
}

} // namespace

void fillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    const Qt::BrushStyle style = brush.style();
    const bool gradient = (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
                           style == Qt::ConicalGradientPattern) &&
                          brush.gradient()->coordinateMode() == QGradient::LogicalMode;
    QImage* image = style == Qt::SolidPattern || gradient ? plainTarget(painter, path) : nullptr;
    if (!image) return painter.fillPath(path, brush);
    if (gradient) return fillGradient(painter, *image, path, brush);
    const QTransform transform = painter.combinedTransform();
    fillPlain(painter, *image, path, nullptr, brush.color(), transform, scaleOf(transform));
}

// How far a pen's outline reaches past its path.
double reach(const QPen& pen) {
    const double half = pen.widthF() / 2;
    return pen.joinStyle() == Qt::MiterJoin ? half * std::max(1.0, pen.miterLimit()) : half * std::sqrt(2.0);
}

// Pens at most a pixel wide the painter draws as hairlines, by another rule.
bool wideEnough(double scale, const QPen& pen) { return pen.widthF() * scale > 1; }

bool wideEnough(const QPainter& painter, const QPen& pen) { return wideEnough(scaleOf(painter.combinedTransform()), pen); }

void strokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    // Dashes are drawn here only within the picture: the painter skips the dashes it would clip
    // away, which moves the others by a fraction of a pixel.
    const Qt::PenStyle style = pen.style();
    const QTransform transform = painter.combinedTransform();
    const double scale = scaleOf(transform);
    const bool wide = wideEnough(scale, pen);
    QImage* image = style != Qt::NoPen && !pen.isCosmetic() && wide && pen.isSolid()
                        ? plainTarget(painter, path, style != Qt::SolidLine ? &transform : nullptr, reach(pen))
                        : nullptr;
    if (image) return fillPlain(painter, *image, path, &pen, pen.color(), transform, scale);
    if (wide || !strokeHairline(painter, path, pen)) painter.strokePath(path, pen);
}

namespace {

// Coverages of 0…255 times a clip's bytes, rounded as (c × m + 127) / 255 (exact below 65535).
__m128i clippedCoverage(__m128i c, __m128i m) {
    const __m128i t = _mm_add_epi32(_mm_madd_epi16(c, m), _mm_set1_epi32(127));
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(t, _mm_set1_epi32(1)), _mm_srli_epi32(t, 8)), 8);
}

VANTOREL_AVX2 __m256i clippedCoverage(__m256i c, __m256i m) {
    const __m256i t = _mm256_add_epi32(_mm256_madd_epi16(c, m), _mm256_set1_epi32(127));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(t, _mm256_set1_epi32(1)), _mm256_srli_epi32(t, 8)), 8);
}

// Four pixels d times 255 - c (32-bit lanes), as byteMul rounds: what a clearing stroke leaves.
__m128i clearedBy(__m128i d, __m128i c) {
    const __m128i zero = _mm_setzero_si128(), keep = _mm_sub_epi32(_mm_set1_epi32(255), c);
    const __m128i both = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    return _mm_packus_epi16(mulRound(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(both, both)),
                            mulRound(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(both, both)));
}

VANTOREL_AVX2 __m256i clearedBy(__m256i d, __m256i c) {
    const __m256i zero = _mm256_setzero_si256(), keep = _mm256_sub_epi32(_mm256_set1_epi32(255), c);
    const __m256i both = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
    return _mm256_packus_epi16(mulRound(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(both, both)),
                               mulRound(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(both, both)));
}

// A stroke's pixels within a clip: `count` pixels at the coverage of their area sums (or at
// `coverage` where `sums` is null) times the clip's bytes, painted with `solid` or, with `clear`,
// clearing; as the painter's clipped span rounds. Pixels outside the clip are not written. `sums`
// may be read up to seven floats past its end; `inside` is read only within.
void blendClippedSse2(uint* target, const float* sums, uint coverage, const uchar* inside, int count, uint solid,
                      bool winding, bool clear) {
    const __m128i zero = _mm_setzero_si128(), colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(solid)), zero),
                  constant = _mm_set1_epi32(static_cast<int>(coverage));
    for (int i = 0; i < count; i += 4) {
        const int n = std::min(4, count - i);
        uint32_t bytes = 0;
        std::memcpy(&bytes, inside + i, 4);
        if (n < 4) bytes &= (uint32_t(1) << (8 * n)) - 1;
        if (bytes == 0) continue;
        const __m128i m = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
        const __m128i c = clippedCoverage(sums ? coverageOf(_mm_loadu_ps(sums + i), winding) : constant, m);
        alignas(16) uint d[4] = {};
        std::memcpy(d, target + i, size_t(n) * 4);
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
        _mm_store_si128(reinterpret_cast<__m128i*>(d), clear ? clearedBy(v, c) : overCovered(v, colour, colour, c));
        std::memcpy(target + i, d, size_t(n) * 4);
    }
}

VANTOREL_AVX2 void blendClippedAvx2(uint* target, const float* sums, uint coverage, const uchar* inside, int count,
                                    uint solid, bool winding, bool clear) {
    const __m256i zero = _mm256_setzero_si256(),
                  colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(solid)), zero),
                  constant = _mm256_set1_epi32(static_cast<int>(coverage));
    // A whole run within the shape, where the stroke covers all: what the sums' loop gives there.
    const bool plainInside = !sums && coverage == 255 && (clear || qAlpha(solid) == 255);
    const __m256i inside255 = _mm256_set1_epi32(clear ? 0 : static_cast<int>(solid));
    // Eight pixels from `i` on as they were in `d`, the first `n` of them within the run (the
    // clip's rows are followed by spare bytes: eight are read at once, those past the count
    // dropped); pixels outside the clip come out of the blend as they were.
    const auto eight = [&](int i, int n, __m256i d, auto store) VANTOREL_AVX2 {
        uint64_t bytes = 0;
        std::memcpy(&bytes, inside + i, 8);
        if (n < 8) bytes &= (uint64_t(1) << (8 * n)) - 1;
        // Most of a stroke lies outside the shape or wholly within it.
        if (bytes == 0) return;
        if (plainInside && n == 8 && bytes == ~uint64_t(0)) return store(inside255);
        const __m256i m = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(bytes)));
        const __m256i c = clippedCoverage(sums ? coverageOf(_mm256_loadu_ps(sums + i), winding) : constant, m);
        store(clear ? clearedBy(d, c) : overCovered(d, colour, colour, c));
    };
    // A run of eight or more ends on its last eight blended from the pixels as they were, read
    // before the loop puts any down: no masked loads and stores.
    const bool whole = count >= 8;
    const int lastAt = whole ? count - 8 : 0;
    auto* last = reinterpret_cast<__m256i*>(target + lastAt);
    const __m256i lastPixels = whole ? _mm256_loadu_si256(last) : __m256i{};
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        eight(i, 8, _mm256_loadu_si256(at), [&](__m256i r) VANTOREL_AVX2 { _mm256_storeu_si256(at, r); });
    }
    if (i < count && whole)
        return eight(lastAt, 8, lastPixels, [&](__m256i r) VANTOREL_AVX2 { _mm256_storeu_si256(last, r); });
    if (i < count) {
        const __m256i lanes = firstLanes(count - i);
        auto* lane = reinterpret_cast<int*>(target + i);
        eight(i, count - i, _mm256_maskload_epi32(lane, lanes),
              [&](__m256i r) VANTOREL_AVX2 { _mm256_maskstore_epi32(lane, lanes, r); });
    }
}

// With `taking`, the source pixels put down are cleared (a picture drawn for the purpose, cleared
// while its rows are at hand instead of in a pass of its own).
template <bool taking> using FadedSource = std::conditional_t<taking, uint*, const uint*>;

template <bool taking>
void blendFadedSse2(uint* target, FadedSource<taking> source, int count, uint alpha) {
    const __m128i zero = _mm_setzero_si128(), c = _mm_set1_epi32(static_cast<int>(alpha));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         overCovered(d, _mm_unpacklo_epi8(s, zero), _mm_unpackhi_epi8(s, zero), c));
        if constexpr (taking) _mm_storeu_si128(reinterpret_cast<__m128i*>(source + i), zero);
    }
    for (; i < count; ++i) {
        target[i] = overAt(target[i], source[i], alpha);
        if constexpr (taking) source[i] = 0;
    }
}

template <bool taking>
VANTOREL_AVX2 void blendFadedAvx2(uint* target, FadedSource<taking> source, int count, uint alpha) {
    const __m256i zero = _mm256_setzero_si256(), c = _mm256_set1_epi32(static_cast<int>(alpha));
    const auto blend = [&](__m256i d, __m256i s) VANTOREL_AVX2 {
        return overCovered(d, _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero), c);
    };
    // A run of eight or more ends on its last eight, read before the loop puts any pixel down or
    // clears any source pixel: those done twice come out the same, without masked loads and stores.
    const bool whole = count >= 8;
    auto* last = reinterpret_cast<__m256i*>(target + count - (whole ? 8 : 0));
    auto* lastFrom = reinterpret_cast<const __m256i*>(source + count - (whole ? 8 : 0));
    const __m256i lastSource = whole ? _mm256_loadu_si256(lastFrom) : __m256i{},
                  lastTarget = whole ? _mm256_loadu_si256(last) : __m256i{};
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        // Clear pixels leave what is there: a marker's layer is mostly clear.
        if (_mm256_testz_si256(s, s)) continue;
        _mm256_storeu_si256(at, blend(_mm256_loadu_si256(at), s));
        if constexpr (taking) _mm256_storeu_si256(reinterpret_cast<__m256i*>(source + i), zero);
    }
    if (i < count && whole) {
        if (_mm256_testz_si256(lastSource, lastSource)) return;
        _mm256_storeu_si256(last, blend(lastTarget, lastSource));
        if constexpr (taking) _mm256_storeu_si256(const_cast<__m256i*>(lastFrom), zero);
        return;
    }
    if (i < count) {
        const __m256i lanes = firstLanes(count - i);
        auto* at = reinterpret_cast<int*>(target + i);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(source + i), lanes);
        _mm256_maskstore_epi32(at, lanes, blend(_mm256_maskload_epi32(at, lanes), s));
        if constexpr (taking) _mm256_maskstore_epi32(reinterpret_cast<int*>(source + i), lanes, zero);
    }
}

template <bool taking>
void blendFaded(uint* target, FadedSource<taking> source, int count, uint alpha) {
    freshRegisters();
    if (avx2Loops()) return blendFadedAvx2<taking>(target, source, count, alpha);
    if (!scalarLoops()) return blendFadedSse2<taking>(target, source, count, alpha);
    for (int i = 0; i < count; ++i) {
        target[i] = overAt(target[i], source[i], alpha);
        if constexpr (taking) source[i] = 0;
    }
}

} // namespace

void blendPixelsFaded(uint* target, const uint* source, int count, uint alpha) {
    blendFaded<false>(target, source, count, alpha);
}

void blendPixelsFadedTaking(uint* target, uint* source, int count, uint alpha) {
    blendFaded<true>(target, source, count, alpha);
}

namespace {

// A clip's coverage, a byte a pixel over the window it lies in, and all it was made from, bit for
// bit: the path's fill rule and elements, the painter's transform and the picture's size (the
// painter's own comparison of paths takes paths a hair apart for the same). Only each row's
// stretch is read: a stroke is put down within the stretch alone.
struct ClipMask {
    std::vector<double> key;
    QRect window;
    std::vector<uchar> inside;
    std::vector<std::pair<int, int>> stretches; // a row's first covered pixel and the one past its last
    bool any = false;
};

// A marker's rim is cut twice within one ring, and the rings are drawn again frame after frame:
// the clips last made are kept, up to this many bytes of them a thread.
constexpr size_t kKeptClipBytes = size_t(4) << 20;
constexpr size_t kClipSpare = 8;

void clipKey(std::vector<double>& key, const QPainterPath& within, const QTransform& t, const QSize& picture) {
    constexpr size_t kHead = 12;
    const int elements = within.elementCount();
    key.resize(kHead + 3 * size_t(elements));
    double* k = key.data();
    const double head[kHead] = {static_cast<double>(within.fillRule()), t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(),
                                t.m31(), t.m32(), t.m33(), double(picture.width()), double(picture.height())};
    std::copy(head, head + kHead, k);
    for (int i = 0; i < elements; ++i) {
        const QPainterPath::Element e = within.elementAt(i);
        double* at = k + kHead + 3 * size_t(i);
        at[0] = static_cast<double>(e.type);
        at[1] = e.x;
        at[2] = e.y;
    }
}

uint64_t clipHash(const std::vector<double>& key) {
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ key.size();
    for (const double v : key) h = (h ^ std::bit_cast<uint64_t>(v)) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 29);
}

bool sameKey(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Widens [lit, past) to the lanes set in `set`, lane 0 being pixel x.
void noteLit(uint set, int x, int& lit, int& past) {
    if (set == 0) return;
    lit = std::min(lit, x + std::countr_zero(set));
    past = x + 32 - std::countl_zero(set);
}

// A span's area sums as clip bytes at `bytes`, and the first and past the last of those lit (count
// and 0 where none is): eight or four at a time, with the coverage coverageOf gives. The sums are
// read up to seven past the span (they may be); the bytes are written within it.
VANTOREL_AVX2 std::pair<int, int> clipBytesAvx2(uchar* bytes, const float* sums, int count, bool winding) {
    int lit = count, past = 0;
    for (int x = 0; x < count; x += 8) {
        const __m256i c = coverageOf(_mm256_loadu_ps(sums + x), winding);
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(c), _mm256_extracti128_si256(c, 1));
        const __m128i eight = _mm_packus_epi16(words, words);
        const int n = std::min(8, count - x);
        uint set = ~uint(_mm_movemask_epi8(_mm_cmpeq_epi8(eight, _mm_setzero_si128()))) & ((1u << n) - 1);
        if (n == 8) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + x), eight);
        } else {
            const uint64_t all = static_cast<uint64_t>(_mm_cvtsi128_si64(eight));
            std::memcpy(bytes + x, &all, size_t(n));
        }
        noteLit(set, x, lit, past);
    }
    return {lit, past};
}

std::pair<int, int> clipBytesSse2(uchar* bytes, const float* sums, int count, bool winding) {
    int lit = count, past = 0;
    for (int x = 0; x < count; x += 4) {
        const __m128i c = coverageOf(_mm_loadu_ps(sums + x), winding);
        const __m128i words = _mm_packs_epi32(c, c);
        const __m128i four = _mm_packus_epi16(words, words);
        const int n = std::min(4, count - x);
        const int all = _mm_cvtsi128_si32(four);
        std::memcpy(bytes + x, &all, size_t(n));
        noteLit(~uint(_mm_movemask_epi8(_mm_cmpeq_epi8(four, _mm_setzero_si128()))) & ((1u << n) - 1), x, lit, past);
    }
    return {lit, past};
}

// The coverage of `within` over `window` as the painter places it on the picture: a kept one
// where it was made from the same, else made, in place of the clips used longest ago. Good until
// the next call.
const ClipMask& clipMask(const QPainter& painter, const QImage& image, const QPainterPath& within, const QRect& window) {
    thread_local std::vector<ClipMask> kept;
    // Each kept clip's key's hash and last use, at the same place: a moving marker's clips are
    // new each frame, and every one is looked for among hundreds.
    thread_local std::vector<uint64_t> hashes, used;
    thread_local std::vector<double> key;
    thread_local uint64_t uses = 0;
    thread_local size_t keptBytes = 0; // of all the kept clips' coverage
    clipKey(key, within, painter.combinedTransform(), image.size());
    const uint64_t hash = clipHash(key);
    ++uses;
    // The clip made last is the one most often asked for again (a rim cut twice in a row): it is
    // last of all, where the search starts.
    for (size_t i = kept.size(); i-- > 0;)
        if (hashes[i] == hash && kept[i].window == window && sameKey(kept[i].key, key)) {
            used[i] = uses;
            return kept[i];
        }
    const size_t bytes = size_t(window.width()) * window.height();
    size_t held = bytes + kClipSpare + keptBytes;
    // A clip that goes leaves its room to the new one: moving markers make a clip a ring a frame.
    ClipMask room;
    while (held > kKeptClipBytes && !kept.empty()) {
        const size_t oldest = size_t(std::min_element(used.begin(), used.end()) - used.begin());
        held -= kept[oldest].inside.size();
        // The kept clips' order is of no account: the last takes the place of the one that goes,
        // and none of those between moves.
        std::swap(room, kept[oldest]);
        if (oldest != kept.size() - 1) {
            kept[oldest] = std::move(kept.back());
            hashes[oldest] = hashes.back();
            used[oldest] = used.back();
        }
        kept.pop_back();
        hashes.pop_back();
        used.pop_back();
    }
    ClipMask& clip = kept.emplace_back(std::move(room));
    hashes.push_back(hash);
    used.push_back(uses);
    clip.key = key;
    clip.window = window;
    // Spare bytes past the last row let the pixel loops read a row's last few bytes eight at once.
    // Every byte of a row's stretch is written below; those around it are never read.
    const bool scalar = scalarLoops();
    if (scalar) clip.inside.assign(bytes + kClipSpare, 0);
    else clip.inside.resize(bytes + kClipSpare);
    keptBytes = held;
    clip.stretches.assign(size_t(window.height()), {window.right() + 1, window.left()});
    const auto clipAt = [&](int y, int x) {
        return clip.inside.data() + qsizetype(y - window.top()) * window.width() + (x - window.left());
    };
    const auto put = [&](int y, int from, int to, uint c) {
        if (y < window.top() || y > window.bottom()) return;
        from = std::max(from, window.left());
        to = std::min(to, window.right() + 1);
        if (from >= to) return;
        std::fill(clipAt(y, from), clipAt(y, to), uchar(c));
        // The sweep's clear runs are written only to fill the stretch's bytes.
        if (c == 0 && !scalar) return;
        auto& [first, past] = clip.stretches[size_t(y - window.top())];
        first = std::min(first, from);
        past = std::max(past, to);
    };
    if (scalar) {
        clip.any = rasterise(painter, image, within, nullptr, put);
        return clip;
    }
    // The same coverage, the cells edges touched taken a span at a time: one run a cell costs
    // more than the cell.
    QRect cover;
    bool winding = false;
    Coverage* coverage = edgesOf(painter, image, within, nullptr, cover, winding);
    clip.any = coverage != nullptr;
    if (!coverage) return clip;
    // Values held for the whole shape, which the spans would otherwise look up again each.
    const int top = window.top() - cover.top(), rows = window.height(), shift = cover.left();
    const int left = window.left(), right = window.right() + 1, width = window.width();
    uchar* inside = clip.inside.data();
    std::pair<int, int>* stretches = clip.stretches.data();
    const auto bytesOf = avx2Loops() ? &clipBytesAvx2 : &clipBytesSse2;
    coverage->sweepSpans(
        winding,
        [=](int y, int from, int count, const float* sums) {
            const int row = y - top; // of the window
            if (static_cast<unsigned>(row) >= static_cast<unsigned>(rows)) return;
            from += shift;
            const int start = std::max(from, left), end = std::min(from + count, right);
            if (start >= end) return;
            const auto [lit, past] = bytesOf(inside + qsizetype(row) * width + (start - left), sums + (start - from), end - start, winding);
            if (lit >= past) return;
            auto& [first, last] = stretches[row];
            first = std::min(first, start + lit);
            last = std::max(last, start + past);
        },
        [&](int y, int from, int to, uint c) { put(cover.top() + y, cover.left() + from, cover.left() + to, c); });
    return clip;
}

} // namespace

bool strokeWithin(QPainter& painter, const QPainterPath& path, const QPen& pen, const QPainterPath& within,
                  bool clear) {
    QImage* image = plainPicture(painter);
    if (!image || pen.style() != Qt::SolidLine || pen.isCosmetic() || !wideEnough(painter, pen) ||
        pen.brush().style() != Qt::SolidPattern)
        return false;
    const QTransform transform = painter.combinedTransform();
    const QRect window = pixelsUnder(transform.mapRect(within.controlPointRect()), image->rect(), 1);
    if (window.isEmpty()) return true;
    const ClipMask& clip = clipMask(painter, *image, within, window);
    const auto clipAt = [&](int y, int x) {
        return clip.inside.data() + qsizetype(y - window.top()) * window.width() + (x - window.left());
    };
    if (!clip.any) return true;
    uint* pixels = pixelsOf(*image);
    const qsizetype line = image->bytesPerLine() / 4;
    const uint solid = painterSolid(pen.color(), painter.opacity());
    if (!scalarLoops()) {
        QRect cover;
        bool winding = false;
        // The stroke's rows below the clip's last lit one are not walked: each row's coverage is
        // worked out from the rows above it alone, the same as over the whole picture. (Rows
        // above, or columns either side, would move where each edge's walk starts.) A ring's
        // window ends on a clear row, where a band's stroke is at its widest.
        int below = window.bottom() + 1;
        for (; below > window.top(); --below)
            if (const auto [first, past] = clip.stretches[size_t(below - 1 - window.top())]; first < past) break;
        if (below == window.top()) return true;
        const QImage above(image->constBits(), image->width(), below, image->bytesPerLine(), image->format());
        Coverage* coverage = edgesOf(painter, above, path, &pen, cover, winding);
        if (!coverage) return true;
        // The stroke's cells and the stretches between them, cut to the clip's window: a few
        // pixels at a time, from values held here rather than looked up again for each.
        const auto blend = avx2Loops() ? &blendClippedAvx2 : &blendClippedSse2;
        const int top = window.top() - cover.top(), rows = window.height(), shift = cover.left();
        const int clipWidth = window.width(), clipLeft = window.left();
        const std::pair<int, int>* stretches = clip.stretches.data();
        const uchar* inside = clip.inside.data();
        uint* origin = pixels + cover.top() * line;
        const auto put = [=](int y, int from, int to, const float* sums, uint c) {
            const int row = y - top; // of the clip's window
            if (static_cast<unsigned>(row) >= static_cast<unsigned>(rows)) return;
            from += shift;
            const auto [first, past] = stretches[row];
            const int start = std::max(from, first), end = std::min(to + shift, past);
            if (start >= end) return;
            blend(origin + y * line + start, sums ? sums + (start - from) : nullptr, c,
                  inside + qsizetype(row) * clipWidth + (start - clipLeft), end - start, solid, winding, clear);
        };
        coverage->sweepSpans(
            winding, [&](int y, int from, int count, const float* sums) { put(y, from, from + count, sums, 0); },
            [&](int y, int from, int to, uint c) {
                if (c != 0) put(y, from, to, nullptr, c);
            });
        return true;
    }
    rasterise(painter, *image, path, &pen, [&](int y, int from, int to, uint coverage) {
        uint* target = pixels + y * line;
        if (y < window.top() || y > window.bottom()) return;
        const auto [first, past] = clip.stretches[size_t(y - window.top())];
        from = std::max(from, first);
        to = std::min(to, past);
        if (from >= to) return;
        const uchar* inside = clipAt(y, from) - from;
        // Most of a stroke lies wholly within the shape or wholly outside it: whole runs of
        // either are put down at the stroke's own coverage, or skipped.
        const uint s = clear ? 0 : byteMul(solid, coverage);
        const uint keep = clear ? 255 - coverage : qAlpha(~s);
        int x = from;
        while (x < to) {
            const uchar here = inside[x];
            if (here == 0 || here == 255) {
                int end = x + 1;
                const uint64_t alike = here ? ~uint64_t(0) : 0;
                for (uint64_t word; end + 8 <= to; end += 8) {
                    std::memcpy(&word, inside + end, sizeof word);
                    if (word != alike) break;
                }
                while (end < to && inside[end] == here) ++end;
                if (here == 255) blendRun(target + x, end - x, s, keep);
                x = end;
                continue;
            }
            const uint c = (coverage * here + 127) / 255;
            if (c != 0) {
                if (clear) {
                    target[x] = byteMul(target[x], 255 - c);
                } else {
                    const uint sc = byteMul(solid, c);
                    target[x] = sc + byteMul(target[x], qAlpha(~sc));
                }
            }
            ++x;
        }
    });
    return true;
}

} // namespace vantorel
