/*
 * Converts between a blueprint, whose buttons stand at their centres and hold their own link
 * lists, and a canvas, whose buttons stand at their top-left corners, refer to category records
 * and have their links in one separate list. Towards the canvas, moment and layer buttons are
 * first gathered into one sequence, which is used for categories and free places before buttons
 * and links are written. That sequence, moments then layers, is later read by position, so the
 * loops must keep its order. The way back collects each button's links from the shared list.
 */
#include "engines/blueprints/BlueprintTransfer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "records/BlueprintGrid.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Lead and lag travel only from 1 s up, and never beyond 30 s.
std::optional<int64_t> leadLag(const std::optional<int64_t>& seconds) {
    // Both directions use this, so a value settles after one trip: 0 becomes none, and 45 becomes
    // 30 and stays there.
    if (!seconds || *seconds < 1) return std::nullopt;
    return std::min(*seconds, BlueprintTransfer::kMaxLeadLagSeconds);
}

// A whole number of seconds, halves away from zero; absent when it has none.
std::optional<int64_t> wholeSeconds(double seconds) {
    // 2.5 gives 3 and -2.5 gives -3. The bounds lie just inside the 64-bit range, because casting
    // a double beyond it is undefined; NaN and infinities are turned away as well.
    const double rounded = std::round(seconds);
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(rounded);
}

// The common view of a moment or layer button while the canvas is built. An empty centre marks a
// button that still needs a place; the corner is filled in by the two placing loops, before any
// canvas button reads it.
struct Placed {
    std::string id;
    std::string category;
    std::string color;
    CanvasSize size;
    std::optional<CanvasPoint> centre;
    CanvasPoint corner;
};

// The frames already on the canvas, bucketed by the grid cells they cover, so that a button to
// place is checked against its neighbours only: placing n buttons costs about n checks, not n².
// A frame spanning more than kWideBuckets cells a side (or lying far off) is checked always.
class Occupancy {
public:
    void add(const CanvasRect& frame) {
        // Buckets store positions in frames_ rather than pointers, which stay right when the
        // vector grows.
        const auto index = frames_.size();
        frames_.push_back(frame);
        const auto span = bucketSpan(frame);
        if (!span) {
            wide_.push_back(index);
            return;
        }
        for (int64_t by = span->y0; by <= span->y1; ++by)
            for (int64_t bx = span->x0; bx <= span->x1; ++bx) buckets_[{bx, by}].push_back(index);
    }

    // Gives the same answer as checking all frames: two frames that overlap share at least one
    // bucket, unless the stored one is in wide_, which is checked first. A frame found in several
    // buckets is merely tested again.
    bool isFree(const CanvasRect& candidate) const {
        for (const size_t i : wide_)
            if (candidate.intersects(frames_[i])) return false;
        const auto span = bucketSpan(candidate);
        // A candidate too large or too far off for buckets is compared with each stored frame
        // instead.
        if (!span) {
            return std::none_of(frames_.begin(), frames_.end(), [&](const CanvasRect& r) { return candidate.intersects(r); });
        }
        for (int64_t by = span->y0; by <= span->y1; ++by)
            for (int64_t bx = span->x0; bx <= span->x1; ++bx) {
                const auto found = buckets_.find({bx, by});
                if (found == buckets_.end()) continue;
                for (const size_t i : found->second)
                    if (candidate.intersects(frames_[i])) return false;
            }
        return true;
    }

    // As BlueprintGrid::firstFreeOrigin over the frames added so far. A cell found taken for a size
    // stays taken (frames are only added), so each size's search resumes where it stopped.
    CanvasPoint firstFreeOrigin(int64_t columns, CanvasSize size) {
        // At least one column is assumed, so a count of zero or less still searches kSearchRows
        // cells.
        const int64_t cells = BlueprintGrid::kSearchRows * std::max<int64_t>(columns, 1);
        // A reference, so the search position is kept for the next call. It stays on the cell
        // returned: if that was cell 7, the next call tests 7 again and moves on only if a frame
        // added since covers it. Columns are not part of the key, so one object must be searched
        // with one column count.
        int64_t& from = resumeAt_[{size.width, size.height}];
        for (; from < cells; ++from) {
            const CanvasPoint o = BlueprintGrid::origin(from, columns);
            // Tested through gridFrame, the form in which canvas() adds its frames, so both sides
            // are compared alike.
            if (isFree(BlueprintGrid::gridFrame(CanvasRect{o.x, o.y, size.width, size.height}))) return o;
        }
        // With no cell left the button goes to the corner at the margin, whatever stands there.
        // The position stays at the end, so later calls for this size return at once.
        return {BlueprintGrid::margin, BlueprintGrid::margin};
    }

private:
    // Compared with the difference between last and first bucket, so a frame may cover up to 17 a
    // side, or 289 buckets in all.
    static constexpr int64_t kWideBuckets = 16;
    struct Span {
        int64_t x0, y0, x1, y1;
    };
    static std::optional<Span> bucketSpan(const CanvasRect& r) {
        const double limit = 1e9;
        // Written as a negated test so that NaN, which fails every comparison, also ends as no
        // span. The limit keeps the casts below well within the 64-bit range.
        if (!(std::abs(r.x) < limit && std::abs(r.y) < limit && r.width >= 0 && r.height >= 0 && r.width < limit &&
              r.height < limit))
            return std::nullopt;
        // Floor, not a plain cast, which rounds towards zero: -0.5 cells must fall in cell -1, or
        // the cells on both sides of zero would become one.
        const auto cell = [](double v, double step) { return static_cast<int64_t>(std::floor(v / step)); };
        const Span span{cell(r.x, BlueprintGrid::cellSize.width), cell(r.y, BlueprintGrid::cellSize.height),
                        cell(r.x + r.width, BlueprintGrid::cellSize.width),
                        cell(r.y + r.height, BlueprintGrid::cellSize.height)};
        if (span.x1 - span.x0 > kWideBuckets || span.y1 - span.y0 > kWideBuckets) return std::nullopt;
        return span;
    }

    std::vector<CanvasRect> frames_;
    std::vector<size_t> wide_;
    // Keyed by (column, row) of the bucket.
    std::map<std::pair<int64_t, int64_t>, std::vector<size_t>> buckets_;
    // For each size, the index of the first cell not yet found taken.
    std::map<std::pair<double, double>, int64_t> resumeAt_;
};

} // namespace

// The records carry the id passed in, not the blueprint's own. Button ids are kept, while
// categories and links get new ones.
BlueprintTransfer::Canvas BlueprintTransfer::canvas(const Blueprint& blueprint, const std::string& blueprintId) {
    Canvas out;
    out.name = blueprint.name;
    // Taken once, so that the records made in one call share the same time.
    const Date now = Date::now();

    std::vector<Placed> placed;
    for (const auto& m : blueprint.moments)
        placed.push_back({m.id, m.category, m.color, {m.width.value_or(kDefaultWidth), m.height.value_or(kDefaultHeight)},
                          m.x && m.y ? std::optional(CanvasPoint{*m.x, *m.y}) : std::nullopt, {}});
    for (const auto& l : blueprint.layers)
        placed.push_back({l.id, l.category, l.color, {l.width.value_or(kDefaultWidth), l.height.value_or(kDefaultHeight)},
                          l.x && l.y ? std::optional(CanvasPoint{*l.x, *l.y}) : std::nullopt, {}});

    std::map<std::string, std::string> categoryIds;
    // One category per distinct name, ordered by first appearance and coloured like its first
    // button. A red and then a blue button in "Shot" give one red category, while each button
    // keeps its own colour.
    for (const auto& p : placed) {
        if (categoryIds.contains(p.category)) continue;
        CanvasCategory c{newUuidString(), blueprintId, p.category, p.color,
                         static_cast<int64_t>(out.categories.size()), now, now};
        categoryIds[p.category] = c.id;
        out.categories.push_back(std::move(c));
    }

    Occupancy occupied;
    // Buttons with a position are entered before any place is searched; otherwise an earlier
    // button without one could be put where a later one already stands.
    for (auto& p : placed) {
        if (!p.centre) continue;
        p.corner = {p.centre->x - p.size.width / 2, p.centre->y - p.size.height / 2};
        occupied.add(BlueprintGrid::gridFrame(CanvasRect{p.corner.x, p.corner.y, p.size.width, p.size.height}));
    }
    for (auto& p : placed) {
        if (p.centre) continue;
        p.corner = occupied.firstFreeOrigin(BlueprintGrid::defaultColumns, p.size);
        // Entering the frame at once keeps the next button without a position off this cell.
        occupied.add(BlueprintGrid::gridFrame(CanvasRect{p.corner.x, p.corner.y, p.size.width, p.size.height}));
    }

    // Collected from both kinds before any link is made, so a moment can link to a layer and the
    // other way round. Targets that are not among these ids are dropped.
    std::set<std::string> ids;
    for (const auto& p : placed) ids.insert(p.id);
    int64_t z = 0;
    size_t index = 0;
    std::set<std::pair<std::string, std::string>> exclusionPairs;
    const auto addLinks = [&](const std::string& source, const std::optional<std::vector<std::string>>& list,
                              CanvasLinkKind kind) {
        if (!list) return;
        for (const auto& target : *list) {
            if (target == source || !ids.contains(target)) continue; // names are not resolved here
            if (kind == CanvasLinkKind::mutualExclusive) {
                // Ordering the two ids makes the pair the same from either side: if A lists B and
                // B lists A, one link is made, with the button met first as its source.
                const auto pair = std::minmax(source, target);
                if (!exclusionPairs.insert({pair.first, pair.second}).second) continue;
            }
            out.links.push_back({newUuidString(), blueprintId, source, target, kind, std::nullopt, std::nullopt, now});
        }
    };
    // Depends on the category and corner steps above having run. Numbering starts at 1 and rises
    // with each call, so a later button has a higher zIndex.
    const auto baseButton = [&](const Placed& p, CanvasButtonType type, std::string name,
                                const std::optional<std::string>& hotkey) {
        CanvasButton b;
        b.id = p.id;
        b.blueprintId = blueprintId;
        b.buttonType = type;
        b.categoryId = categoryIds[p.category];
        b.name = std::move(name);
        b.color = p.color;
        b.hotkey = hotkey;
        b.x = p.corner.x;
        b.y = p.corner.y;
        b.width = p.size.width;
        b.height = p.size.height;
        b.zIndex = ++z;
        b.createdAt = now;
        b.updatedAt = now;
        return b;
    };
    for (const auto& m : blueprint.moments) {
        auto b = baseButton(placed[index++], CanvasButtonType::moment, m.name, m.hotkey);
        // An automatic duration becomes an instant button, with the default length when none is
        // given; any other type becomes a toggle.
        if (m.durationType == MomentDurationType::autoDuration) {
            b.behaviorType = ButtonBehaviorType::instant;
            b.instantDuration = m.autoDurationSeconds ? static_cast<double>(*m.autoDurationSeconds)
                                                      : kDefaultInstantSeconds;
        } else {
            b.behaviorType = ButtonBehaviorType::toggle;
        }
        b.leadSeconds = leadLag(m.leadTimeSeconds);
        b.lagSeconds = leadLag(m.lagTimeSeconds);
        out.buttons.push_back(std::move(b));
    }
    // The index runs on from the moment loop: after three moment buttons the first layer reads
    // placed[3]. Layers get no behaviour, lead or lag here.
    for (const auto& l : blueprint.layers)
        out.buttons.push_back(baseButton(placed[index++], CanvasButtonType::layer, l.layerType, l.hotkey));

    for (const auto& m : blueprint.moments) {
        addLinks(m.id, m.activationLinks, CanvasLinkKind::activation);
        addLinks(m.id, m.deactivationLinks, CanvasLinkKind::deactivation);
        addLinks(m.id, m.mutualExclusiveWith, CanvasLinkKind::mutualExclusive);
    }
    for (const auto& l : blueprint.layers) {
        addLinks(l.id, l.activationLinks, CanvasLinkKind::activation);
        addLinks(l.id, l.deactivationLinks, CanvasLinkKind::deactivation);
        addLinks(l.id, l.mutualExclusiveWith, CanvasLinkKind::mutualExclusive);
    }
    return out;
}

// Makes a new blueprint with its own id, while button ids stay the same so that the link lists
// still match them.
Blueprint BlueprintTransfer::blueprint(const Canvas& canvas) {
    Blueprint out;
    out.id = newUuidString();
    out.name = canvas.name;
    out.createdAt = Date::now();

    // An exclusion is stored once but belongs to both ends, so it is looked up from either side
    // and returns to both buttons' lists; the other kinds are listed at their source only. No
    // targets gives an absent list, not an empty one.
    const auto linksOf = [&](const std::string& id, CanvasLinkKind kind) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> targets;
        for (const auto& link : canvas.links) {
            if (link.kind != kind) continue;
            if (kind == CanvasLinkKind::mutualExclusive) {
                if (const auto other = link.otherEnd(id)) targets.push_back(*other);
            } else if (link.sourceButtonId == id) {
                targets.push_back(link.targetButtonId);
            }
        }
        if (targets.empty()) return std::nullopt;
        return targets;
    };

    for (const auto& b : canvas.buttons) {
        // Inactive buttons have no counterpart among moments and layers, so they are left out.
        if (b.buttonType == CanvasButtonType::inactive) continue;
        const std::string category = b.categoryName(canvas.categories);
        const CanvasPoint centre = b.center();
        if (b.buttonType == CanvasButtonType::moment) {
            MomentButton m;
            m.id = b.id;
            m.name = b.name;
            m.category = category;
            m.color = b.color;
            m.hotkey = b.hotkey;
            // The blueprint holds whole seconds, so an instant duration of 2.5 is stored as 3.
            if (b.behaviorType == ButtonBehaviorType::instant) {
                m.durationType = MomentDurationType::autoDuration;
                // A duration that is not a whole-number-able value reads as the default.
                m.autoDurationSeconds = wholeSeconds(b.instantDuration.value_or(kDefaultInstantSeconds))
                                            .value_or(static_cast<int64_t>(kDefaultInstantSeconds));
            } else {
                m.durationType = MomentDurationType::eventBased;
            }
            m.activationLinks = linksOf(b.id, CanvasLinkKind::activation);
            m.deactivationLinks = linksOf(b.id, CanvasLinkKind::deactivation);
            m.mutualExclusiveWith = linksOf(b.id, CanvasLinkKind::mutualExclusive);
            m.leadTimeSeconds = leadLag(b.leadSeconds);
            m.lagTimeSeconds = leadLag(b.lagSeconds);
            // The centre is stored, not the canvas corner, because a blueprint's x and y mean the
            // middle of the button.
            m.x = centre.x;
            m.y = centre.y;
            m.width = b.width;
            m.height = b.height;
            out.moments.push_back(std::move(m));
        } else {
            // Any type other than moment and inactive arrives here. The button's name becomes the
            // layer type, the reverse of what canvas() does, and behaviour, lead and lag are not
            // carried over.
            LayerButton l;
            l.id = b.id;
            l.layerType = b.name;
            l.category = category;
            l.color = b.color;
            l.hotkey = b.hotkey;
            l.activationLinks = linksOf(b.id, CanvasLinkKind::activation);
            l.deactivationLinks = linksOf(b.id, CanvasLinkKind::deactivation);
            l.mutualExclusiveWith = linksOf(b.id, CanvasLinkKind::mutualExclusive);
            l.x = centre.x;
            l.y = centre.y;
            l.width = b.width;
            l.height = b.height;
            out.layers.push_back(std::move(l));
        }
    }
    return out;
}

} // namespace vantorel
