#include "engines/annotation/raster/GradientShade.h"

#include <array>
#include <cmath>
#include <vector>

#include <immintrin.h>

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRgba64>

#include "engines/annotation/raster/PixelLoops.h"

namespace vantorel {

namespace {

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

} // namespace vantorel
