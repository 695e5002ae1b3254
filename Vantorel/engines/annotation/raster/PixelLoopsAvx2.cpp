#include "engines/annotation/raster/PixelLoopsAvx2.h"

#include <algorithm>
#include <bit>

#include <QPoint>
#include <QSize>

#include "engines/annotation/raster/LitPixels.h"

namespace vantorel {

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

namespace {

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

} // namespace

VANTOREL_AVX2 void blendPixelsAvx2(uint* target, const uint* source, int count) { overPixelsAvx2(target, source, count); }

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

template void blendCoveredAvx2<false>(uint*, float*, int, uint, bool);
template void blendCoveredAvx2<true>(uint*, float*, int, uint, bool);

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

namespace {

// Runs are put down a frame's line apart, farther than the processor guesses: the pixels under the
// run a few ahead, its first 128 at most, are fetched while this one goes down.
constexpr size_t kRunsAhead = 4;
constexpr int kPixelsAhead = 128;

} // namespace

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

template void blendFadedAvx2<false>(uint*, const uint*, int, uint);
template void blendFadedAvx2<true>(uint*, uint*, int, uint);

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

} // namespace vantorel
