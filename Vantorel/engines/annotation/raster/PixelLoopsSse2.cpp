#include "engines/annotation/raster/PixelLoopsSse2.h"

#include <cstring>

namespace vantorel {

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

template void blendCoveredSse2<false>(uint*, float*, int, uint, bool);
template void blendCoveredSse2<true>(uint*, float*, int, uint, bool);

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

template void blendFadedSse2<false>(uint*, const uint*, int, uint);
template void blendFadedSse2<true>(uint*, uint*, int, uint);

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

} // namespace vantorel
