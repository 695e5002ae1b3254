#include "engines/annotation/FlatOutlines.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <unordered_map>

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

QPainterPath strokeOf(const QPainterPath& path, const QPen& pen, double scale) {
    QPainterPathStroker stroker(pen);
    // The painter offsets curves this closely, whatever the scale; otherwise a wide stroke's
    // inner edge on a tight curve moves by up to a pixel.
    stroker.setCurveThreshold(1 / pen.widthF());
    if (!(scale > 0) || pen.style() == Qt::SolidLine) return stroker.createStroke(path);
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

uint64_t hashOf(const std::vector<double>& key) {
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ key.size();
    for (const double v : key) {
        uint64_t x = std::bit_cast<uint64_t>(v) + 0x9e3779b97f4a7c15ULL + h;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        h = x ^ (x >> 31);
    }
    return h;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class OutlineCache {
public:
    const FlatOutline& outline(const QPainterPath& path, const QPen* pen, double scale) {
        const bool dashed = pen && pen->style() != Qt::SolidLine;
        // A straight fill is its own outline at any scale.
        const double at = pen || curved(path) ? flatteningScale(scale, dashed) : 0;
        makeKey(path, pen, at, dashed ? scale : 0);
        const uint64_t hash = hashOf(key_);
        if (const auto it = index_.find(hash); it != index_.end()) {
            if (sameBits(it->second->key, key_)) {
                order_.splice(order_.begin(), order_, it->second);
                return it->second->outline;
            }
            drop(it->second);
        }
        Entry entry;
        entry.key = key_;
        entry.hash = hash;
        flatten(pen ? strokeOf(path, *pen, scale) : path, at, entry.outline);
        entry.bytes = sizeof(Entry) + entry.key.capacity() * sizeof(double) +
                      entry.outline.points.capacity() * sizeof(QPointF) + entry.outline.ends.capacity() * sizeof(int);
        bytes_ += entry.bytes;
        order_.push_front(std::move(entry));
        index_[hash] = order_.begin();
        while (bytes_ > kBudgetBytes && order_.size() > 1) drop(std::prev(order_.end()));
        return order_.front().outline;
    }

private:
    struct Entry {
        std::vector<double> key;
        uint64_t hash = 0;
        FlatOutline outline;
        size_t bytes = 0;
    };

    // Everything the outline depends on, bit for bit: the path's elements and fill rule, the
    // pen, the flattening scale and, for dashes, the scale they are measured at.
    void makeKey(const QPainterPath& path, const QPen* pen, double at, double dashScale) {
        key_.clear();
        key_.push_back(static_cast<double>(path.fillRule()));
        key_.push_back(at);
        if (pen) {
            key_.insert(key_.end(), {pen->widthF(), static_cast<double>(pen->capStyle()),
                                     static_cast<double>(pen->joinStyle()), pen->miterLimit(),
                                     static_cast<double>(pen->style()), dashScale});
            if (pen->style() != Qt::SolidLine) {
                key_.push_back(pen->dashOffset());
                const QList<qreal> pattern = pen->dashPattern();
                key_.push_back(static_cast<double>(pattern.size()));
                key_.insert(key_.end(), pattern.begin(), pattern.end());
            }
        } else {
            key_.push_back(-1);
        }
        for (int i = 0, n = path.elementCount(); i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            key_.insert(key_.end(), {static_cast<double>(e.type), e.x, e.y});
        }
    }

    void drop(std::list<Entry>::iterator it) {
        bytes_ -= it->bytes;
        index_.erase(it->hash);
        order_.erase(it);
    }

    std::vector<double> key_;
    std::list<Entry> order_;
    std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
    size_t bytes_ = 0;
};

} // namespace

const FlatOutline& flatOutline(const QPainterPath& path, const QPen* pen, double scale) {
    thread_local OutlineCache cache;
    return cache.outline(path, pen, scale);
}

} // namespace vantorel
