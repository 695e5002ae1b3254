#include "engines/annotation/raster/LitPixels.h"

#include "engines/annotation/raster/BitRuns.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <emmintrin.h>

namespace vantorel {
namespace {

// Clear pixels between two lit stretches of a row that are kept with them, as one run.
constexpr int kJoinedClearGap = 16;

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

} // namespace

LitPixels LitPixels::of(const QImage& image, QSize size) {
    LitPixels lit;
    lit.size = size;
    const int w = size.width();
    thread_local std::vector<uint64_t> bits;
    thread_local std::vector<Run> found;
    bits.resize(size_t(w + 63) / 64);
    found.clear();
    size_t count = 0;
    for (int y = 0; y < size.height(); ++y) {
        litBits(reinterpret_cast<const QRgb*>(image.constScanLine(y)), w, bits.data());
        for (int from = nextBitWhere(bits.data(), 0, w, true); from < w;) {
            // A run ends where a gap of more clear pixels than the joined ones follows, or the row.
            int end = nextBitWhere(bits.data(), from, w, false), next = nextBitWhere(bits.data(), end, w, true);
            while (next < w && next - end <= kJoinedClearGap) {
                end = nextBitWhere(bits.data(), next, w, false);
                next = nextBitWhere(bits.data(), end, w, true);
            }
            found.push_back({from, y, end - from});
            count += size_t(end - from);
            from = next;
        }
    }
    // Sized once, to what they hold: the store counts what they take.
    lit.runs.assign(found.begin(), found.end());
    lit.pixels.reserve(count);
    for (const Run& run : lit.runs) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(run.y)) + run.x;
        lit.pixels.insert(lit.pixels.end(), from, from + run.length);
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
    return qsizetype(sizeof(LitPixels) + runs.capacity() * sizeof(Run) + pixels.capacity() * sizeof(QRgb));
}

} // namespace vantorel
