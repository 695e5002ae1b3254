#include "engines/annotation/raster/FlatOutlines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <QLineF>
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
// How much of the outline likely looked up next is fetched ahead: its entry and key, its points.
constexpr size_t kFetchedKeyBytes = 1024, kFetchedPointBytes = 512;

bool curved(const QPainterPath& path) {
    for (int i = 0, n = path.elementCount(); i < n; ++i)
        if (path.elementAt(i).isCurveTo()) return true;
    return false;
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

// How many times finer than QPainterPath's own flattening flatten() flattens the path at `scale`.
double fineness(const QPainterPath& path, double scale) { return curved(path) && scale > 0 ? scale * kFlattening : 1; }

void flatten(const QPainterPath& path, double scale, FlatOutline& out) {
    out.points.clear();
    out.ends.clear();
    out.winding = path.fillRule() == Qt::WindingFill;
    if (path.elementCount() == 0) return;
    const double f = fineness(path, scale);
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
    // The quarter octave from the exponent's bits and the fraction's place among the quarters,
    // its power from a table the library's exp2 made: both as the library's log2 and exp2 work
    // them out, which only a fraction within a hair of a quarter is left to.
    constexpr int kOctaves = 64;
    static const std::array<double, 8 * kOctaves + 1> powers = [] {
        std::array<double, 8 * kOctaves + 1> p{};
        for (int k = -4 * kOctaves; k <= 4 * kOctaves; ++k) p[size_t(k + 4 * kOctaves)] = std::exp2(k / 4.0);
        return p;
    }();
    // 2^(j/4) for j = 1…3.
    constexpr double kQuarters[] = {1.189207115002721, 1.4142135623730951, 1.6817928305074290};
    constexpr double kHair = 1e-9;
    const uint64_t bits = std::bit_cast<uint64_t>(scale);
    const int octave = int(bits >> 52) - 1023;
    const double fraction = std::bit_cast<double>((bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1023) << 52));
    bool near = octave <= -kOctaves || octave >= kOctaves || (fraction > 1 && fraction < 1 + kHair) || fraction > 2 - kHair;
    int quarter = fraction > 1;
    for (const double q : kQuarters) {
        near |= std::abs(fraction - q) < kHair;
        quarter += fraction > q;
    }
    if (near) return std::exp2(std::ceil(std::log2(scale) * 4) / 4);
    return powers[size_t(4 * octave + quarter + 4 * kOctaves)];
}

// The points past a long polyline's kept outline that are stroked anew, at most twice as many.
constexpr int kRestroked = 4;

// One multiply a value and a full mix at the end: keys are compared whole on a hit, so the hash
// need only spread them over the table.
uint64_t mixedIn(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

uint64_t finished(uint64_t h) {
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

// A pen's values an outline depends on, read once for a lookup.
struct PenValues {
    double width = 0, miterLimit = 0, dashOffset = 0;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    Qt::PenStyle style = Qt::SolidLine;
    QList<qreal> pattern;

    explicit PenValues(const QPen& pen)
        : width(pen.widthF()), miterLimit(pen.miterLimit()), cap(pen.capStyle()), join(pen.joinStyle()), style(pen.style()) {
        if (dashed()) {
            dashOffset = pen.dashOffset();
            pattern = pen.dashPattern();
        }
    }
    bool dashed() const { return style != Qt::SolidLine; }
    // Whether the stroke of a path of straight segments is straight too: only round caps and
    // joins add curves to it.
    bool straightStroke() const { return cap != Qt::RoundCap && join != Qt::RoundJoin; }
};

// Everything an outline depends on as 64-bit words: its head (fill rule, scales, element count,
// pen), then the elements' coordinates' bits, then their types two bits each. The elements' share
// of its hash is worked out as they are written.
struct OutlineKey {
    std::vector<uint64_t> words;
    size_t head = 0;
    uint64_t elements = 0;

    static constexpr size_t kScale = 1, kDashScale = 8;

    uint64_t hash() const {
        uint64_t h = elements ^ words.size();
        for (size_t i = 0; i < head; ++i) h = mixedIn(h, words[i]);
        return finished(h);
    }
};

// An outline kept, its key's words in the same block right after it: a lookup that finds it reads
// on from the entry instead of missing the cache again for a key held apart.
struct Entry {
    uint64_t hash = 0;
    Entry* newer = nullptr;
    Entry* older = nullptr;
    size_t bytes = 0;
    size_t words = 0;
    FlatOutline outline;
    QPainterPath stroke; // for a stroke kept unflattened
    // The entry looked up after this one last time, as a frame's lookups come in the order of
    // the one before: fetched ahead while this one's shape is drawn. Never read through, as it
    // may be gone.
    struct {
        uint64_t hash = 0;
        const void* entry = nullptr;
        size_t bytes = 0; // of the entry and its key
        const void* points = nullptr;
    } next;

    uint64_t* key() { return reinterpret_cast<uint64_t*>(this + 1); }
    bool holds(const OutlineKey& k) {
        return words == k.words.size() && std::memcmp(key(), k.words.data(), words * sizeof(uint64_t)) == 0;
    }

    static Entry* make(const OutlineKey& k) {
        static_assert(sizeof(Entry) % alignof(uint64_t) == 0);
        auto* entry = new (::operator new(sizeof(Entry) + k.words.size() * sizeof(uint64_t))) Entry;
        entry->words = k.words.size();
        std::memcpy(entry->key(), k.words.data(), entry->words * sizeof(uint64_t));
        return entry;
    }
    static void destroy(Entry* entry) {
        entry->~Entry();
        ::operator delete(entry);
    }
};

// Entries by a 64-bit hash, in one table probed from the hash's own slot on: a lookup costs no
// division and no node of its own, as a frame looks up hundreds of outlines.
class Index {
public:
    // Fetches the slots a lookup of `hash` reads first.
    void prefetch(uint64_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[slotOf(hash)]);
    }

    Entry* find(uint64_t hash) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = slotOf(hash);; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (!slot.entry) return nullptr;
            if (slot.hash == hash) return slot.entry;
        }
    }

    // A hash not held yet.
    void insert(uint64_t hash, Entry* entry) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = slotOf(hash);
        while (slots_[i].entry) i = (i + 1) & mask();
        slots_[i] = {hash, entry};
        ++count_;
    }

    void erase(uint64_t hash) {
        if (slots_.empty()) return;
        size_t i = slotOf(hash);
        while (slots_[i].entry && slots_[i].hash != hash) i = (i + 1) & mask();
        if (!slots_[i].entry) return;
        // The slots after it that were pushed past their own move back, so that no probe stops short.
        for (size_t j = (i + 1) & mask(); slots_[j].entry; j = (j + 1) & mask()) {
            const size_t home = slotOf(slots_[j].hash);
            if (((j - home) & mask()) >= ((j - i) & mask())) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --count_;
    }

private:
    struct Slot {
        uint64_t hash = 0;
        Entry* entry = nullptr; // null where the slot is free
    };

    size_t mask() const { return slots_.size() - 1; }
    size_t slotOf(uint64_t hash) const { return size_t(hash) & mask(); }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.entry) insert(slot.hash, slot.entry);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

class OutlineCache {
public:
    OutlineCache() = default;
    OutlineCache(const OutlineCache&) = delete;
    OutlineCache& operator=(const OutlineCache&) = delete;
    ~OutlineCache() {
        while (oldest_) drop(oldest_);
    }

    const FlatOutline& outline(const QPainterPath& path, const QPen* pen, double scale) {
        std::optional<PenValues> values;
        if (pen) values.emplace(*pen);
        const PenValues* p = values ? &*values : nullptr;
        const bool straight = !makeKey(key_, path, p);
        const bool dashed = p && p->dashed();
        // Dashes along straight segments fall at the same lengths at any scale; along curves,
        // where the curve flattened at the scale puts them.
        const bool dashesAtScale = dashed && !straight && scale > 0;
        // A straight outline is the same at any scale. The painter flattens a dashed stroke's
        // round caps and joins at the scale itself: flattened finer, they come out further off.
        const bool curvedOutline = !straight || (p && !p->straightStroke());
        const double at = curvedOutline ? flatteningScale(scale, dashed) : 0;
        setScales(key_, p, at, dashesAtScale ? scale : 0);
        const uint64_t hash = key_.hash();
        if (Entry* kept = find(key_, hash)) return kept->outline;
        Entry* entry = Entry::make(key_);
        if (!pen) flatten(path, at, entry->outline);
        // Round dashes along straight edges: the stroke is kept as it is and only flattened anew as
        // the drawing grows or shrinks.
        else if (dashed && straight && curvedOutline) flatten(keptStroke(path, *pen, *p), at, entry->outline);
        else if (!straight || dashed || !joinedOutline(path, *pen, *p, at, entry->outline))
            flatten(strokeOf(path, *pen, scale, dashesAtScale), at, entry->outline);
        return keep(entry, hash).outline;
    }

private:
    // A dashed pen's stroke of a straight path, which is the same at any scale.
    QPainterPath keptStroke(const QPainterPath& path, const QPen& pen, const PenValues& values) {
        makeKey(strokeKey_, path, &values, true);
        setScales(strokeKey_, &values, 0, 0);
        const uint64_t hash = strokeKey_.hash();
        if (Entry* kept = find(strokeKey_, hash)) return kept->stroke;
        Entry* entry = Entry::make(strokeKey_);
        entry->stroke = strokeOf(path, pen, 0, false);
        return keep(entry, hash).stroke;
    }

    // The outline of a solid pen's stroke of a long polyline with round caps and joins, p0 … pn,
    // from the kept outline of p0 … pk and that of p(k-1) … pn: the first's end cap at pk gives way
    // to what the second draws from pk's join on, point for point as the outline of the whole, as
    // the painter's stroker strokes a segment from the joins at its ends alone. False where a
    // stroke is not laid out so, or the line is too short to gain by it.
    bool joinedOutline(const QPainterPath& path, const QPen& pen, const PenValues& values, double at, FlatOutline& out) {
        const int n = path.elementCount();
        const int k = (n - 1 - kRestroked) / kRestroked * kRestroked; // the kept outline's last point
        bool chain = values.cap == Qt::RoundCap && values.join == Qt::RoundJoin && k >= kRestroked && at > 0;
        for (int i = 1; chain && i < n; ++i) chain = path.elementAt(i).isLineTo();
        // A line that ends where it began, or nearly, the stroker may close: joined, not capped.
        if (!chain || QLineF(path.elementAt(0), path.elementAt(n - 1)).length() <= values.width) return false;
        const auto polyline = [&path](int from, int to) {
            QPainterPath part(path.elementAt(from));
            for (int i = from + 1; i <= to; ++i) part.lineTo(path.elementAt(i));
            return part;
        };
        // The head's outline is kept as any stroke's outline is.
        const QPainterPath head = polyline(0, k);
        makeKey(headKey_, head, &values);
        setScales(headKey_, &values, at, 0);
        const uint64_t hash = headKey_.hash();
        const Entry* kept = find(headKey_, hash);
        if (!kept) {
            Entry* entry = Entry::make(headKey_);
            flatten(strokeOf(head, pen, 0, false), at, entry->outline);
            kept = &keep(entry, hash);
        }
        const QPainterPath tail = strokeOf(polyline(k - 1, n - 1), pen, 0, false);
        flatten(tail, at, tailOutline_);
        return joined(kept->outline, tail, tailOutline_, fineness(tail, at), out);
    }

    // The tail's stroke (`flat` its outline flattened `f` times finer) sets out along the head's
    // last segment and reaches pk where the head's turns into its end cap; past the cap the head's
    // goes back from where the tail's comes back after its join at pk, on the other side.
    static bool joined(const FlatOutline& head, const QPainterPath& tail, const FlatOutline& flat, double f, FlatOutline& out) {
        const int tails = tail.elementCount();
        if (head.ends.size() != 1 || flat.ends.size() != 1 || flat.points.size() < 8 || tails < 12 || !tail.elementAt(1).isLineTo())
            return false;
        // The tail's stroke ends on its start cap: the curves past the line back along its first
        // segment, and maybe the line closing it.
        int back = tails - 1;
        if (tail.elementAt(back).isLineTo()) --back;
        while (back > 2 && tail.elementAt(back).type != QPainterPath::LineToElement) --back;
        if (back <= 3 || (!tail.elementAt(back - 1).isLineTo() && tail.elementAt(back - 1).type != QPainterPath::CurveToDataElement))
            return false;
        // Points as flattening places them.
        const QTransform finer = QTransform::fromScale(f, f);
        const auto placed = [&](int i) {
            const QPointF p = finer.map(QPointF(tail.elementAt(i).x, tail.elementAt(i).y));
            return QPointF(p.x() / f, p.y() / f);
        };
        const QPointF comeBack = placed(back - 1), goBack = placed(back);
        const std::vector<QPointF>& h = head.points;
        const std::vector<QPointF>& t = flat.points;
        size_t capFrom = 1;
        while (capFrom < h.size() && !(h[capFrom] == t[1] && h[capFrom - 1] == t[0])) ++capFrom;
        size_t capPast = capFrom + 2;
        while (capPast < h.size() && !(h[capPast] == goBack && h[capPast - 1] == comeBack)) ++capPast;
        size_t tailBack = t.size() - 2;
        while (tailBack > 2 && !(t[tailBack] == comeBack && t[tailBack + 1] == goBack)) --tailBack;
        if (capPast >= h.size() || tailBack <= 2) return false;
        out.points.clear();
        out.points.reserve(capFrom + 1 + (tailBack - 1) + (h.size() - capPast));
        out.points.insert(out.points.end(), h.begin(), h.begin() + long(capFrom) + 1);
        out.points.insert(out.points.end(), t.begin() + 2, t.begin() + long(tailBack) + 1);
        out.points.insert(out.points.end(), h.begin() + long(capPast), h.end());
        out.ends.assign(1, static_cast<int>(out.points.size()));
        out.winding = head.winding;
        return true;
    }

    Entry* find(const OutlineKey& key, uint64_t hash) {
        Entry* found = index_.find(hash);
        if (!found) return nullptr;
        // Its points are read next: fetched while the key is compared.
        __builtin_prefetch(found->outline.points.data());
        __builtin_prefetch(found->outline.ends.data());
        if (!found->holds(key)) {
            drop(found);
            return nullptr;
        }
        if (found != newest_) {
            unlink(found);
            pushNewest(found);
        }
        lookedUp(found);
        return found;
    }

    // Notes `entry` as the one looked up after the last and fetches the one that came after it
    // before.
    void lookedUp(Entry* entry) {
        if (last_ && last_ != entry)
            last_->next = {entry->hash, entry, sizeof(Entry) + entry->words * sizeof(uint64_t), entry->outline.points.data()};
        last_ = entry;
        const auto& next = entry->next;
        if (!next.entry) return;
        index_.prefetch(next.hash);
        const char* block = static_cast<const char*>(next.entry);
        for (size_t at = 0; at < std::min<size_t>(next.bytes, kFetchedKeyBytes); at += 64) __builtin_prefetch(block + at);
        const char* points = static_cast<const char*>(next.points);
        for (size_t at = 0; at < kFetchedPointBytes; at += 64) __builtin_prefetch(points + at);
    }

    // A key not held yet.
    Entry& keep(Entry* entry, uint64_t hash) {
        entry->hash = hash;
        entry->bytes = sizeof(Entry) + entry->words * sizeof(uint64_t) + entry->outline.points.capacity() * sizeof(QPointF) +
                       entry->outline.ends.capacity() * sizeof(int) + entry->stroke.elementCount() * sizeof(QPainterPath::Element);
        bytes_ += entry->bytes;
        pushNewest(entry);
        index_.insert(hash, entry);
        lookedUp(entry);
        while (bytes_ > kBudgetBytes && oldest_ != newest_) drop(oldest_);
        return *entry;
    }

    // Everything the outline (or the unflattened stroke) depends on, bit for bit: the path's
    // elements and fill rule, the pen, and (set once the curves are known) the flattening scale
    // and, for dashes, the scale they are measured at. Whether the path has curves.
    static bool makeKey(OutlineKey& key, const QPainterPath& path, const PenValues* pen, bool unflattened = false) {
        const size_t elements = size_t(path.elementCount());
        const size_t head = pen ? 9 + (pen->dashed() ? 2 + size_t(pen->pattern.size()) : 0) : 4;
        const size_t types = (elements + 31) / 32;
        key.words.resize(head + 2 * elements + types);
        key.head = head;
        uint64_t* k = key.words.data();
        k[0] = uint64_t(path.fillRule()) + (unflattened ? 2 : 0);
        k[OutlineKey::kScale] = 0;
        k[2] = elements;
        if (pen) {
            k[3] = bitsOf(pen->width);
            k[4] = uint64_t(pen->cap);
            k[5] = uint64_t(pen->join);
            k[6] = bitsOf(pen->miterLimit);
            k[7] = uint64_t(pen->style);
            k[OutlineKey::kDashScale] = 0;
            if (pen->dashed()) {
                k[9] = bitsOf(pen->dashOffset);
                k[10] = uint64_t(pen->pattern.size());
                for (qsizetype i = 0; i < pen->pattern.size(); ++i) k[11 + i] = bitsOf(pen->pattern[i]);
            }
        } else {
            k[3] = bitsOf(-1);
        }
        uint64_t* at = k + head;
        uint64_t* typeWords = at + 2 * elements;
        std::fill(typeWords, typeWords + types, 0);
        bool curves = false;
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (size_t i = 0; i < elements; ++i, at += 2) {
            const QPainterPath::Element e = path.elementAt(int(i));
            curves |= e.isCurveTo();
            at[0] = bitsOf(e.x);
            at[1] = bitsOf(e.y);
            typeWords[i / 32] |= uint64_t(e.type) << (2 * (i % 32));
            // y's bits spread by a multiply of their own, off the chain of one element after another.
            h = mixedIn(h, at[0] ^ (at[1] * 0x94d049bb133111ebULL));
        }
        for (size_t i = 0; i < types; ++i) h = mixedIn(h, typeWords[i]);
        key.elements = h;
        return curves;
    }

    static void setScales(OutlineKey& key, const PenValues* pen, double at, double dashScale) {
        key.words[OutlineKey::kScale] = bitsOf(at);
        if (pen) key.words[OutlineKey::kDashScale] = bitsOf(dashScale);
    }

    void unlink(Entry* entry) {
        (entry->newer ? entry->newer->older : newest_) = entry->older;
        (entry->older ? entry->older->newer : oldest_) = entry->newer;
        entry->newer = entry->older = nullptr;
    }

    void pushNewest(Entry* entry) {
        entry->older = newest_;
        (newest_ ? newest_->newer : oldest_) = entry;
        newest_ = entry;
    }

    void drop(Entry* entry) {
        if (entry == last_) last_ = nullptr;
        bytes_ -= entry->bytes;
        index_.erase(entry->hash);
        unlink(entry);
        Entry::destroy(entry);
    }

    OutlineKey key_, strokeKey_, headKey_;
    FlatOutline tailOutline_;
    Entry* newest_ = nullptr;
    Entry* oldest_ = nullptr;
    Index index_;
    size_t bytes_ = 0;
    Entry* last_ = nullptr; // the entry looked up last
};

} // namespace

const FlatOutline& flatOutline(const QPainterPath& path, const QPen* pen, double scale) {
    thread_local OutlineCache cache;
    return cache.outline(path, pen, scale);
}

} // namespace vantorel
