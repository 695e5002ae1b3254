/*
 * Blends premultiplied 32-bit pixels onto a row sixteen at a time, from a solid colour or a row of
 * source pixels, either as they come or weighted by coverage worked out from float sums. A blend
 * widens bytes to sixteen-bit lanes, scales the target by what the incoming alpha leaves, packs it
 * back and adds the incoming pixel. Whole blocks go first; the remaining one to fifteen pixels
 * take masked loads and stores, so nothing at or past `count` is touched.
 */
#include "engines/annotation/raster/PixelLoops.h"

namespace vantorel {

// GCC 12 takes the undefined registers that AVX-512 intrinsics start from for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// x × f / 255 to the nearest in sixteen-bit lanes, without a division. Both factors must be at
// most 255: 255 × 255 = 65025, plus 254 and 128, still fits in sixteen bits. For 200 × 128: 25600
// + 100 + 128 = 25828, and shifted down by 8 that is 100.
VANTOREL_AVX512 __m512i mulRound(__m512i x, __m512i f) {
    x = _mm512_mullo_epi16(x, f);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(x, _mm512_srli_epi16(x, 8)), _mm512_set1_epi16(0x80)), 8);
}

// a × b, rounded on its own.
VANTOREL_AVX512 __m512 product(__m512 a, float b) {
    // The explicit rounding keeps the product apart from the add or subtract that follows; fused
    // into one step, they would round once and could give another float.
    return _mm512_mul_round_ps(a, _mm512_set1_ps(b), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

// The first `count` (fewer than sixteen) of sixteen 32-bit lanes.
VANTOREL_AVX512 __mmask16 firstLanes16(int count) { return static_cast<__mmask16>((1u << count) - 1); }

// Takes pixels widened to sixteen-bit lanes: 0xff picks the fourth lane of each four, the alpha,
// for all four channels. An alpha of 200 gives 55 in each.
VANTOREL_AVX512 __m512i keepOf16(__m512i s) {
    return _mm512_sub_epi16(_mm512_set1_epi16(255), _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xff), 0xff));
}

VANTOREL_AVX512 __m512i coverageOf(__m512 sums, bool winding) {
    __m512 c = _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(sums), _mm512_set1_epi32(0x7fffffff)));
    if (winding) {
        c = _mm512_min_ps(c, _mm512_set1_ps(1));
    } else {
        // Even-odd: whole pairs of windings are taken off, then the rest is folded about 1. A sum
        // of 2.25 leaves 0.25, coverage 64; 1.25 folds to 0.75, coverage 191.
        const __m512 halves = _mm512_roundscale_ps(product(c, 0.5f), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        c = _mm512_sub_ps(c, product(halves, 2));
        c = _mm512_min_ps(c, _mm512_sub_ps(_mm512_set1_ps(2), c));
    }
    return _mm512_cvttps_epi32(_mm512_add_ps(product(c, 255), _mm512_set1_ps(0.5f)));
}

[[gnu::always_inline]] VANTOREL_AVX512 inline __m512i overCovered(__m512i d, __m512i brushLo, __m512i brushHi, __m512i c) {
    // Coverage sits in the low half of each 32-bit lane; copied to the upper half too, it reaches
    // all four channels of its pixel once unpacked.
    const __m512i zero = _mm512_setzero_si512(), both = _mm512_or_si512(c, _mm512_slli_epi32(c, 16));
    const __m512i sLo = mulRound(brushLo, _mm512_unpacklo_epi32(both, both)),
                  sHi = mulRound(brushHi, _mm512_unpackhi_epi32(both, both));
    const __m512i lo = mulRound(_mm512_unpacklo_epi8(d, zero), keepOf16(sLo)),
                  hi = mulRound(_mm512_unpackhi_epi8(d, zero), keepOf16(sHi));
    // The 32-bit add carries nothing between channels as long as the brush is premultiplied: a
    // channel of s is at most its alpha, and the scaled target at most 255 less that alpha.
    return _mm512_add_epi32(_mm512_packus_epi16(lo, hi), _mm512_packus_epi16(sLo, sHi));
}

} // namespace

// `s` is added as it is, so any coverage must already be in it, and `keep` must be no more than
// 255 less its alpha or channels overflow into each other.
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

template <bool clear>
VANTOREL_AVX512 void blendCoveredAvx512(uint* target, float* sums, int count, uint solid, bool winding) {
    // Every pixel is the same colour, so one unpacked half serves as both the low and the high
    // brush.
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
        // Masked like the pixels, so that sums past `count` keep their values.
        if (clear) _mm512_mask_storeu_ps(sums + i, lanes, _mm512_setzero_ps());
    }
}

// The template's body is in this source file, so callers elsewhere link against these two
// instantiations.
template void blendCoveredAvx512<false>(uint*, float*, int, uint, bool);
template void blendCoveredAvx512<true>(uint*, float*, int, uint, bool);

// Unlike blendCoveredAvx512(), takes a colour for each pixel and leaves the sums as they were.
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

#pragma GCC diagnostic pop

} // namespace vantorel
