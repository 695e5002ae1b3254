#include "engines/annotation/FlatOutlines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

namespace vantorel {
namespace {

// How much finer than QPainterPath's own flattening curves are flattened: QPainterPath flattens
// to half a pixel, the painter to about a quarter.
constexpr double kFlattening = 2;
// The outlines kept per thread: a frame of hundreds of drawings, each stroked twice or thrice.
constexpr size_t kBudgetBytes = 16 * 1024 * 1024;

bool curved(const QPainterPath& path) {
    for (int i = 0, n = path.elementCount(); i < n; ++i)
        if (path.elementAt(i).isCurveTo()) return true;
    return false;
}

// Whether the pen's stroke of a path of straight segments is straight too: only round caps and
// joins add curves to it.
bool straightStroke(const QPen& pen) {
    return pen.capStyle() != Qt::RoundCap && pen.joinStyle() != Qt::RoundJoin;
}

QPainterPath strokeOf(const QPainterPath& path, const QPen& pen, double scale, bool dashesAtScale) {
    QPainterPathStroker stroker(pen);
    // The painter offsets curves this closely, whatever the scale; otherwise a wide stroke's
    // inner edge on a tight curve moves by up to a pixel.
    stroker.setCurveThreshold(1 / pen.widthF());
    if (!dashesAtScale) return stroker.createStroke(path);
    // The painter's dasher measures curves flattened as finely as the picture needs: flattened
    // alike here, the dashes fall where the painter puts them.
    QPainterPath flat;
    const QTransform there = QTransform::fromScale(scale, scale), back = QTransform::fromScale(1 / scale, 1 / scale);
    for (const QPolygonF& polygon : path.toSubpathPolygons(there)) flat.addPolygon(back.map(polygon));
    return stroker.createStroke(flat);
}

void flatten(const QPainterPath& path, double scale, FlatOutline& out) {
    out.points.clear();
    out.ends.clear();
    out.winding = path.fillRule() == Qt::WindingFill;
    if (path.elementCount() == 0) return;
    const bool fine = curved(path) && scale > 0;
    const double f = fine ? scale * kFlattening : 1;
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform::fromScale(f, f));
    // Sized once: grown point by point, a new outline's points were copied over again and again.
    size_t count = 0;
    for (const QPolygonF& polygon : polygons) count += size_t(polygon.size());
    out.points.reserve(count);
    out.ends.reserve(size_t(polygons.size()));
    for (const QPolygonF& polygon : polygons) {
        for (const QPointF& p : polygon) out.points.emplace_back(p.x() / f, p.y() / f);
        out.ends.push_back(static_cast<int>(out.points.size()));
    }
}

// The scale curves are flattened at: a quarter octave up from the painter's, so that a drawing
// that grows a little keeps its outline; a dashed pen's own.
double flatteningScale(double scale, bool dashed) {
    if (!(scale > 0) || !std::isfinite(scale) || dashed) return scale;
    return std::exp2(std::ceil(std::log2(scale) * 4) / 4);
}

// One multiply a value and a full mix at the end: keys are compared whole on a hit, so the hash
// need only spread them over the table.
uint64_t mixedIn(uint64_t h, double v) {
    h = (h ^ std::bit_cast<uint64_t>(v)) * 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

uint64_t finished(uint64_t h) {
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// A key's hash: its head's values mixed into what its elements' came to (`elements`, as makeKey
// works it out while it writes them).
uint64_t hashOf(const std::vector<double>& key, size_t head, uint64_t elements) {
    uint64_t h = elements ^ key.size();
    for (size_t i = 0; i < head; ++i) h = mixedIn(h, key[i]);
    return finished(h);
}

// Everything an outline depends on as values, its head (fill rule, pen, scales) before the path's
// elements, and the elements' share of its hash.
struct OutlineKey {
    std::vector<double> values;
    size_t head = 0;
    uint64_t elements = 0;
    uint64_t hash() const { return hashOf(values, head, elements); }
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Values by a 64-bit hash, in one table probed from the hash's own slot on: a lookup costs no
// division and no node of its own, as a frame looks up hundreds of outlines.
template <class Value>
class Index {
public:
    const Value* find(uint64_t hash) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = slotOf(hash);; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (!slot.used) return nullptr;
            if (slot.hash == hash) return &slot.value;
        }
    }

    // A hash not held yet.
    void insert(uint64_t hash, Value value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = slotOf(hash);
        while (slots_[i].used) i = (i + 1) & mask();
        slots_[i] = {hash, std::move(value), true};
        ++count_;
    }

    void erase(uint64_t hash) {
        if (slots_.empty()) return;
        size_t i = slotOf(hash);
        while (slots_[i].used && slots_[i].hash != hash) i = (i + 1) & mask();
        if (!slots_[i].used) return;
        // The slots after it that were pushed past their own move back, so that no probe stops short.
        for (size_t j = (i + 1) & mask(); slots_[j].used; j = (j + 1) & mask()) {
            const size_t home = slotOf(slots_[j].hash);
            if (((j - home) & mask()) >= ((j - i) & mask())) {
                slots_[i] = std::move(slots_[j]);
                i = j;
            }
        }
        slots_[i] = Slot{};
        --count_;
    }

private:
    struct Slot {
        uint64_t hash = 0;
        Value value{};
        bool used = false;
    };

    size_t mask() const { return slots_.size() - 1; }
    size_t slotOf(uint64_t hash) const { return size_t(hash) & mask(); }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        count_ = 0;
        for (Slot& slot : old)
            if (slot.used) insert(slot.hash, std::move(slot.value));
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

class OutlineCache {
public:
    const FlatOutline& outline(const QPainterPath& path, const QPen* pen, double scale) {
        const bool straight = !makeKey(key_, path, pen);
        const bool dashed = pen && pen->style() != Qt::SolidLine;
        // Dashes along straight segments fall at the same lengths at any scale; along curves,
        // where the curve flattened at the scale puts them.
        const bool dashesAtScale = dashed && !straight && scale > 0;
        // A straight outline is the same at any scale. The painter flattens a dashed stroke's
        // round caps and joins at the scale itself: flattened finer, they come out further off.
        const bool curvedOutline = !straight || (pen && !straightStroke(*pen));
        const double at = curvedOutline ? flatteningScale(scale, dashed) : 0;
        setScales(key_, pen, at, dashesAtScale ? scale : 0);
        const uint64_t hash = key_.hash();
        if (Entry* kept = find(key_.values, hash)) return kept->outline;
        Entry entry;
        entry.key = key_.values;
        if (!pen) flatten(path, at, entry.outline);
        // Round dashes along straight edges: the stroke is kept as it is and only flattened anew as
        // the drawing grows or shrinks.
        else if (dashed && straight && curvedOutline) flatten(keptStroke(path, *pen), at, entry.outline);
        else flatten(strokeOf(path, *pen, scale, dashesAtScale), at, entry.outline);
        return keep(std::move(entry), hash).outline;
    }

private:
    struct Entry {
        std::vector<double> key;
        uint64_t hash = 0;
        FlatOutline outline;
        QPainterPath stroke; // for a stroke kept unflattened
        size_t bytes = 0;
    };

    // A dashed pen's stroke of a straight path, which is the same at any scale.
    QPainterPath keptStroke(const QPainterPath& path, const QPen& pen) {
        makeKey(strokeKey_, path, &pen, true);
        setScales(strokeKey_, &pen, 0, 0);
        const uint64_t hash = strokeKey_.hash();
        if (Entry* kept = find(strokeKey_.values, hash)) return kept->stroke;
        Entry entry;
        entry.key = strokeKey_.values;
        entry.stroke = strokeOf(path, pen, 0, false);
        return keep(std::move(entry), hash).stroke;
    }

    Entry* find(const std::vector<double>& key, uint64_t hash) {
        const auto found = index_.find(hash);
        if (!found) return nullptr;
        if (!sameBits((*found)->key, key)) {
            drop(*found);
            return nullptr;
        }
        order_.splice(order_.begin(), order_, *found);
        return &order_.front();
    }

    // A key not held yet.
    Entry& keep(Entry entry, uint64_t hash) {
        entry.hash = hash;
        entry.bytes = sizeof(Entry) + entry.key.capacity() * sizeof(double) + entry.outline.points.capacity() * sizeof(QPointF) +
                      entry.outline.ends.capacity() * sizeof(int) + entry.stroke.elementCount() * sizeof(QPainterPath::Element);
        bytes_ += entry.bytes;
        order_.push_front(std::move(entry));
        index_.insert(order_.front().hash, order_.begin());
        while (bytes_ > kBudgetBytes && order_.size() > 1) drop(std::prev(order_.end()));
        return order_.front();
    }

    // Everything the outline (or the unflattened stroke) depends on, bit for bit: the path's
    // elements and fill rule, the pen, and (set once the curves are known) the flattening scale
    // and, for dashes, the scale they are measured at. Whether the path has curves.
    static bool makeKey(OutlineKey& key, const QPainterPath& path, const QPen* pen, bool unflattened = false) {
        QList<qreal> pattern;
        if (pen && pen->style() != Qt::SolidLine) pattern = pen->dashPattern();
        const int elements = path.elementCount();
        const size_t head = pen ? 8 + (pen->style() != Qt::SolidLine ? 2 + size_t(pattern.size()) : 0) : 3;
        key.values.resize(head + 3 * size_t(elements));
        key.head = head;
        double* k = key.values.data();
        k[0] = static_cast<double>(path.fillRule()) + (unflattened ? 2 : 0);
        k[1] = 0; // the flattening scale
        if (pen) {
            k[2] = pen->widthF();
            k[3] = static_cast<double>(pen->capStyle());
            k[4] = static_cast<double>(pen->joinStyle());
            k[5] = pen->miterLimit();
            k[6] = static_cast<double>(pen->style());
            k[7] = 0; // the dashes' scale
            if (pen->style() != Qt::SolidLine) {
                k[8] = pen->dashOffset();
                k[9] = static_cast<double>(pattern.size());
                std::copy(pattern.begin(), pattern.end(), k + 10);
            }
        } else {
            k[2] = -1;
        }
        bool curves = false;
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (int i = 0; i < elements; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            curves |= e.isCurveTo();
            double* at = k + head + 3 * size_t(i);
            at[0] = static_cast<double>(e.type);
            at[1] = e.x;
            at[2] = e.y;
            h = mixedIn(mixedIn(mixedIn(h, at[0]), e.x), e.y);
        }
        key.elements = h;
        return curves;
    }

    static void setScales(OutlineKey& key, const QPen* pen, double at, double dashScale) {
        key.values[1] = at;
        if (pen) key.values[7] = dashScale;
    }

    void drop(std::list<Entry>::iterator it) {
        bytes_ -= it->bytes;
        index_.erase(it->hash);
        order_.erase(it);
    }

    OutlineKey key_, strokeKey_;
    std::list<Entry> order_;
    Index<std::list<Entry>::iterator> index_;
    size_t bytes_ = 0;
};

} // namespace

const FlatOutline& flatOutline(const QPainterPath& path, const QPen* pen, double scale) {
    thread_local OutlineCache cache;
    return cache.outline(path, pen, scale);
}

} // namespace vantorel
