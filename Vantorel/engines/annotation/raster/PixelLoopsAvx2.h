#pragma once

#include <array>

#include "engines/annotation/raster/GradientShade.h"
#include "engines/annotation/raster/PixelLoopsSse2.h"

namespace vantorel {

// The AVX2 arithmetic that the AVX2 loops and the coverage buffer's AVX2 sweeps inline.

// Always inlined: in a function as large as the gradient's sweep the compiler would otherwise
// make it a call for every eight pixels, which costs more than its arithmetic.
[[gnu::always_inline]] inline VANTOREL_AVX2 __m256i mulRound(__m256i x, __m256i f) {
    x = _mm256_mullo_epi16(x, f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), _mm256_set1_epi16(0x80)), 8);
}

// The first `count` of eight 32-bit lanes, for loads and stores that must not reach past a row.
VANTOREL_AVX2 inline __m256i firstLanes(int count) {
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
VANTOREL_AVX2 inline __m256 runningSums8(__m256 cells, __m256 carry) {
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

VANTOREL_AVX2 inline __m256i clippedCoverage(__m256i c, __m256i m) {
    const __m256i t = _mm256_add_epi32(_mm256_madd_epi16(c, m), _mm256_set1_epi32(127));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(t, _mm256_set1_epi32(1)), _mm256_srli_epi32(t, 8)), 8);
}

VANTOREL_AVX2 inline __m256i clearedBy(__m256i d, __m256i c) {
    const __m256i zero = _mm256_setzero_si256(), keep = _mm256_sub_epi32(_mm256_set1_epi32(255), c);
    const __m256i both = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
    return _mm256_packus_epi16(mulRound(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(both, both)),
                               mulRound(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(both, both)));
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

} // namespace vantorel
