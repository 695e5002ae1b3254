/*
 * Draws the links between a blueprint's placed buttons: activation and deactivation arrows first,
 * then mutual exclusions, which therefore lie on top where they cross. Each call indexes the
 * buttons by id, then walks moments and layers and resolves every linked id through that index. A
 * link is dropped if its target isn't placed, if it falls outside the requested part, or if it
 * can't reach the visible area. Nothing is kept between calls.
 */
#include "screens/blueprints/BlueprintLinkLayer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include <QPainter>

#include "engines/tagging/LinkArrowPainter.h"

namespace vantorel {

namespace {

using Links = BlueprintLinkLayer;

// Half sizes, measured from a button's centre; they go to the arrow painter along with the centre
// of each end.
const QSizeF kMomentBox(Links::kMomentHalfWidth, Links::kMomentHalfHeight);
const QSizeF kLayerBox(Links::kLayerHalfWidth, Links::kLayerHalfHeight);

const QColor kActivationGreen(52, 199, 89);
const QColor kDeactivationRed(255, 59, 48);
const QColor kExclusionOrange(255, 149, 0);

// Both coordinates must be set, as reading an empty optional is undefined. Callers check x and y
// first or take the button from the index, which holds placed ones only.
template <typename Button>
QPointF centreOf(const Button& b) {
    return {*b.x, *b.y};
}

using LinkIdList = std::optional<std::vector<std::string>>;

// A missing list counts as no links.
bool holdsLinkTo(const LinkIdList& ids, const std::string& id) {
    return ids && std::find(ids->begin(), ids->end(), id) != ids->end();
}

// The blueprint's buttons by id, read once a pass: the first placed moment and layer button of
// each id (the ends a link is drawn to) and every button's links (whether a target links back).
class LinkButtonIndex {
public:
    // The index stores pointers and string views into the blueprint, so the blueprint must outlive
    // it and stay unchanged while it is in use.
    explicit LinkButtonIndex(const Blueprint& blueprint) {
        for (const auto& b : blueprint.moments) add(b, moments_);
        for (const auto& b : blueprint.layers) add(b, layers_);
    }
    const MomentButton* moment(const std::string& id) const { return find(moments_, id); }
    const LayerButton* layer(const std::string& id) const { return find(layers_, id); }
    // Whether a button of id `from` links to `to` in any way.
    bool linksTo(const std::string& from, const std::string& to) const {
        // Several buttons may share an id, hence the multimap: one of them linking back is enough,
        // even if it isn't placed.
        const auto [first, last] = links_.equal_range(from);
        for (auto it = first; it != last; ++it)
            if (holdsLinkTo(*it->second[0], to) || holdsLinkTo(*it->second[1], to) || holdsLinkTo(*it->second[2], to)) return true;
        return false;
    }

private:
    template <typename Button>
    void add(const Button& b, std::unordered_map<std::string_view, const Button*>& placed) {
        links_.emplace(b.id, std::array<const LinkIdList*, 3>{&b.activationLinks, &b.deactivationLinks, &b.mutualExclusiveWith});
        if (b.x && b.y) placed.emplace(b.id, &b); // the first placed one of an id wins
    }
    template <typename Button>
    static const Button* find(const std::unordered_map<std::string_view, const Button*>& placed, const std::string& id) {
        const auto it = placed.find(id);
        return it == placed.end() ? nullptr : it->second;
    }
    std::unordered_map<std::string_view, const MomentButton*> moments_;
    std::unordered_map<std::string_view, const LayerButton*> layers_;
    std::unordered_multimap<std::string_view, std::array<const LinkIdList*, 3>> links_;
};

// The state of one drawLinks() call. It is shared by all the loops there, so drawnExclusions also
// catches a pair made of a moment and a layer.
struct Pass {
    QPainter& painter;
    const LinkButtonIndex index;
    std::set<std::string> drawnExclusions;
    std::optional<QRectF> visible;
    Links::Part part;
    const std::set<std::string>& moving;

    // Whether the pass draws the links between these two buttons at all.
    bool inPart(const std::string& fromId, const std::string& toId) const {
        // Counts the moving ends, so resting, crossing and among split the links without overlap.
        // If A and B move while C and D rest, C-D is resting, A-C is crossing and A-B is among.
        const int moves = int(moving.contains(fromId)) + int(moving.contains(toId));
        switch (part) {
        case Links::Part::all: return true;
        case Links::Part::resting: return moves == 0;
        case Links::Part::among: return moves == 2;
        case Links::Part::crossing: return moves == 1;
        }
        return true;
    }

    bool reachesView(QPointF from, QPointF to) const {
        if (!visible) return true;
        // A link from (100, 50) to (20, 50) has a negative width and no height. normalized() turns
        // it into x 20 to 100, and the kReach margin gives it height, without which intersects()
        // would report false for an empty rectangle.
        return QRectF(from, to).normalized().adjusted(-Links::kReach, -Links::kReach, Links::kReach, Links::kReach)
            .intersects(*visible);
    }

    void arrows(QPointF from, QSizeF fromBox, const std::string& fromId, const LinkIdList& ids, bool deactivation) {
        if (!ids) return;
        for (const auto& id : *ids) {
            if (!inPart(fromId, id)) continue;
            const auto* m = index.moment(id);
            // An id may belong to both a moment and a layer, in which case both get an arrow.
            const auto* l = index.layer(id);
            if (!m && !l) continue;
            // The bend applies when the target links back in any of its three lists, exclusions
            // included.
            const double bend = index.linksTo(id, fromId) ? Links::kBend : 0;
            const QColor& colour = deactivation ? kDeactivationRed : kActivationGreen;
            // Activation runs unshifted, deactivation is shifted by kSideShift and exclusion by
            // its negative, so the kinds keep apart between the same two buttons.
            const double shift = deactivation ? Links::kSideShift : 0;
            if (m && reachesView(from, centreOf(*m)))
                LinkArrowPainter::drawLinkArrow(painter, colour, deactivation, from, fromBox, centreOf(*m), kMomentBox,
                                                2.5, bend, shift);
            if (l && reachesView(from, centreOf(*l)))
                LinkArrowPainter::drawLinkArrow(painter, colour, deactivation, from, fromBox, centreOf(*l), kLayerBox,
                                                2.5, bend, shift);
        }
    }

    void exclusions(QPointF from, QSizeF fromBox, const std::string& fromId, const LinkIdList& ids) {
        if (!ids) return;
        for (const auto& id : *ids) {
            if (!inPart(fromId, id)) continue;
            // An exclusion has no direction, so the ids are sorted to give both ends the same key:
            // m2 to m1 and m1 to m2 both become "m1<>m2", and the second insert fails and is
            // skipped.
            const std::string key = std::min(fromId, id) + "<>" + std::max(fromId, id);
            if (!drawnExclusions.insert(key).second) continue;
            if (const auto* m = index.moment(id); m && reachesView(from, centreOf(*m)))
                LinkArrowPainter::drawExclusionLink(painter, kExclusionOrange, from, fromBox, centreOf(*m), kMomentBox,
                                                    2, -Links::kSideShift);
            if (const auto* l = index.layer(id); l && reachesView(from, centreOf(*l)))
                LinkArrowPainter::drawExclusionLink(painter, kExclusionOrange, from, fromBox, centreOf(*l), kLayerBox,
                                                    2, -Links::kSideShift);
        }
    }
};

} // namespace

void BlueprintLinkLayer::drawLinks(QPainter& painter, const Blueprint& blueprint, std::optional<QRectF> visible,
                                   Part part, const std::set<std::string>& moving) {
    Pass pass{painter, LinkButtonIndex(blueprint), {}, visible, part, moving};
    for (const auto& m : blueprint.moments) {
        // Unplaced buttons draw nothing, and this check is what makes centreOf() valid below.
        if (!m.x || !m.y) continue;
        pass.arrows(centreOf(m), kMomentBox, m.id, m.activationLinks, false);
        pass.arrows(centreOf(m), kMomentBox, m.id, m.deactivationLinks, true);
    }
    for (const auto& l : blueprint.layers) {
        if (!l.x || !l.y) continue;
        pass.arrows(centreOf(l), kLayerBox, l.id, l.activationLinks, false);
        pass.arrows(centreOf(l), kLayerBox, l.id, l.deactivationLinks, true);
    }
    for (const auto& m : blueprint.moments)
        if (m.x && m.y) pass.exclusions(centreOf(m), kMomentBox, m.id, m.mutualExclusiveWith);
    for (const auto& l : blueprint.layers)
        if (l.x && l.y) pass.exclusions(centreOf(l), kLayerBox, l.id, l.mutualExclusiveWith);
}

} // namespace vantorel
