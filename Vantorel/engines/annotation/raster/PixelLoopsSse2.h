#pragma once

#include "engines/annotation/raster/PixelLoops.h"

namespace vantorel {

// The baseline build's vector arithmetic that more than one file puts together.

// 16-bit lanes x × f / 255, rounded as byteMul rounds.
inline __m128i mulRound(__m128i x, __m128i f) {
    x = _mm_mullo_epi16(x, f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(0x80)), 8);
}

// Sixteen-bit lanes of four pixels' 255 - alpha, from the same pixels' sixteen-bit lanes.
inline __m128i keepOf16(__m128i s) {
    return _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff));
}

// Four area sums' coverage by the fill rule, as coverageOf works it out.
inline __m128i coverageOf(__m128 sums, bool winding) {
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

// Four pixels d under brush pixels (sixteen-bit lanes, two pixels a half) at coverages c,
// source over, as overAt() rounds.
[[gnu::always_inline]] inline __m128i overCovered(__m128i d, __m128i brushLo, __m128i brushHi, __m128i c) {
    const __m128i zero = _mm_setzero_si128(), both = _mm_or_si128(c, _mm_slli_epi32(c, 16));
    const __m128i sLo = mulRound(brushLo, _mm_unpacklo_epi32(both, both)), sHi = mulRound(brushHi, _mm_unpackhi_epi32(both, both));
    const __m128i lo = mulRound(_mm_unpacklo_epi8(d, zero), keepOf16(sLo)), hi = mulRound(_mm_unpackhi_epi8(d, zero), keepOf16(sHi));
    return _mm_add_epi32(_mm_packus_epi16(lo, hi), _mm_packus_epi16(sLo, sHi));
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

// Coverages of 0…255 times a clip's bytes, rounded as (c × m + 127) / 255 (exact below 65535).
inline __m128i clippedCoverage(__m128i c, __m128i m) {
    const __m128i t = _mm_add_epi32(_mm_madd_epi16(c, m), _mm_set1_epi32(127));
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(t, _mm_set1_epi32(1)), _mm_srli_epi32(t, 8)), 8);
}

// Four pixels d times 255 - c (32-bit lanes), as byteMul rounds: what a clearing stroke leaves.
inline __m128i clearedBy(__m128i d, __m128i c) {
    const __m128i zero = _mm_setzero_si128(), keep = _mm_sub_epi32(_mm_set1_epi32(255), c);
    const __m128i both = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    return _mm_packus_epi16(mulRound(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(both, both)),
                            mulRound(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(both, both)));
}

} // namespace vantorel
