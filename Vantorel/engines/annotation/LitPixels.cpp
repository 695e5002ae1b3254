#include "engines/annotation/LitPixels.h"

#include "engines/annotation/BitRuns.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <emmintrin.h>

namespace vantorel {
namespace {

// Clear pixels between two lit stretches of a row that are kept with them, as one run.
constexpr int kJoinedClearGap = 16;
// The fewest pixels of one value kept as a flat: a shorter one saves less than the extra piece
// costs to put down.
constexpr int kFlatPixels = 32;
// Pixels kept as they are between flats, or between a flat and its run's end, come in whole
// eights: eight are put down at once, a part of eight needs masked loads and stores, and a
// stretch of eights and a part takes one eight more.
constexpr int kPixelsAtOnce = 8;

int wholeEights(int pixels) { return (pixels + kPixelsAtOnce - 1) / kPixelsAtOnce * kPixelsAtOnce; }

// A row's lit pixels as bits, pixel x at bit x % 64 of word x / 64: found sixteen pixels at a
// time, then the runs are read off the bits a word at a time instead of pixel by pixel.
void litBits(const QRgb* row, int w, uint64_t* bits) {
    const __m128i zero = _mm_setzero_si128();
    const auto clear = [&](int x) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), zero);
    };
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m128i low = _mm_packs_epi32(clear(x), clear(x + 4)), high = _mm_packs_epi32(clear(x + 8), clear(x + 12));
        const auto lit = static_cast<uint64_t>(~_mm_movemask_epi8(_mm_packs_epi16(low, high)) & 0xffff);
        if (x % 64 == 0) bits[x / 64] = lit;
        else bits[x / 64] |= lit << (x % 64);
    }
    if (x % 64 == 0 && x < w) bits[x / 64] = 0;
    for (; x < w; ++x)
        if (row[x] != 0) bits[x / 64] |= uint64_t(1) << (x % 64);
}

// Which of a row's pixels from `from` to `end` are alike the one before them, as bits kept as
// litBits keeps them: a flat is a long stretch of set bits, found a word at a time. Only a long
// run's own pixels are compared, sixteen at a time.
void sameBits(const QRgb* row, int from, int end, uint64_t* bits) {
    std::fill(bits + from / 64, bits + (end + 63) / 64, 0);
    const auto same = [&](int x) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1)));
    };
    int x = from + 1;
    for (; x < end && x % 16 != 0; ++x)
        if (row[x] == row[x - 1]) bits[x / 64] |= uint64_t(1) << (x % 64);
    for (; x + 16 <= end; x += 16) {
        const __m128i low = _mm_packs_epi32(same(x), same(x + 4)), high = _mm_packs_epi32(same(x + 8), same(x + 12));
        bits[x / 64] |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)) & 0xffff) << (x % 64);
    }
    for (; x < end; ++x)
        if (row[x] == row[x - 1]) bits[x / 64] |= uint64_t(1) << (x % 64);
}

// The flats of the run of `row` from `from` to `end`, as `same` (sameBits of the row) shows them,
// added to `flats`; how many.
int flatsOf(const QRgb* row, const uint64_t* same, int from, int end, std::vector<LitPixels::Flat>& flats) {
    const size_t first = flats.size();
    int kept = from; // where the last flat ends
    for (int x = nextBitWhere(same, from + 1, end, true); x < end;) {
        int start = x - 1;
        const int stop = nextBitWhere(same, x, end, false);
        x = nextBitWhere(same, stop + 1, end, true);
        if (start > kept) start = kept + wholeEights(start - kept);
        // An opaque stretch goes down as a copy, with no read of what lies beneath: kept as pixels,
        // it spares a marker's bands (mostly opaque) the making of flats that save little.
        if (stop - start < kFlatPixels || qAlpha(row[start]) == 255) continue;
        flats.push_back({start - from, stop - start, row[start]});
        kept = stop;
    }
    // A last flat ends whole eights from the run's end, or gives way to pixels kept as they are.
    if (flats.size() > first && end > kept) {
        LitPixels::Flat& last = flats.back();
        last.length = end - wholeEights(end - kept) - from - last.at;
        if (last.length < kFlatPixels) flats.pop_back();
    }
    return int(flats.size() - first);
}

} // namespace

LitPixels LitPixels::of(const QImage& image, QSize size) {
    LitPixels lit;
    lit.size = size;
    const int w = size.width();
    thread_local std::vector<uint64_t> bits, same;
    thread_local std::vector<Run> found;
    thread_local std::vector<Flat> flats;
    bits.resize(size_t(w + 63) / 64);
    same.resize(bits.size());
    found.clear();
    flats.clear();
    size_t count = 0;
    for (int y = 0; y < size.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        litBits(row, w, bits.data());
        for (int from = nextBitWhere(bits.data(), 0, w, true); from < w;) {
            // A run ends where a gap of more clear pixels than the joined ones follows, or the row.
            int end = nextBitWhere(bits.data(), from, w, false), next = nextBitWhere(bits.data(), end, w, true);
            while (next < w && next - end <= kJoinedClearGap) {
                end = nextBitWhere(bits.data(), next, w, false);
                next = nextBitWhere(bits.data(), end, w, true);
            }
            int held = 0;
            if (end - from >= kFlatPixels) {
                sameBits(row, from, end, same.data());
                held = flatsOf(row, same.data(), from, end, flats);
            }
            found.push_back({from, y, end - from, held});
            count += size_t(end - from);
            for (int i = 0; i < held; ++i) count -= size_t(flats[flats.size() - 1 - size_t(i)].length);
            from = next;
        }
    }
    // Sized once, to what they hold: the store counts what they take.
    lit.runs.assign(found.begin(), found.end());
    lit.flats.assign(flats.begin(), flats.end());
    lit.pixels.reserve(count);
    const Flat* flat = lit.flats.data();
    for (const Run& run : lit.runs) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(run.y)) + run.x;
        int at = 0;
        for (const Flat* last = flat + run.flats; flat != last; at = flat->at + flat->length, ++flat)
            lit.pixels.insert(lit.pixels.end(), row + at, row + flat->at);
        lit.pixels.insert(lit.pixels.end(), row + at, row + run.length);
    }
    return lit;
}

QImage LitPixels::image() const {
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    forEachRun([&](const Run& run, const QRgb* from) {
        std::copy_n(from, run.length, reinterpret_cast<QRgb*>(whole.scanLine(run.y)) + run.x);
    });
    return whole;
}

qsizetype LitPixels::bytes() const {
    return qsizetype(sizeof(LitPixels) + runs.capacity() * sizeof(Run) + flats.capacity() * sizeof(Flat) +
                     pixels.capacity() * sizeof(QRgb));
}

} // namespace vantorel
