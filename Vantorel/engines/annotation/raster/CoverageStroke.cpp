#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "engines/annotation/raster/CoverageCells.h"
#include "engines/annotation/raster/Hairline.h"
#include "engines/annotation/raster/PlainFill.h"

namespace vantorel {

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
