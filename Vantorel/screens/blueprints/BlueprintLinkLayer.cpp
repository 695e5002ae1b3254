#include "screens/blueprints/BlueprintLinkLayer.h"

#include <QPainter>

#include "engines/tagging/LinkArrowPainter.h"

namespace vantorel {

namespace {

using Links = BlueprintLinkLayer;

const QSizeF kMomentBox(Links::kMomentHalfWidth, Links::kMomentHalfHeight);
const QSizeF kLayerBox(Links::kLayerHalfWidth, Links::kLayerHalfHeight);

const QColor kActivationGreen(52, 199, 89);
const QColor kDeactivationRed(255, 59, 48);
const QColor kExclusionOrange(255, 149, 0);

template <typename List>
const typename List::value_type* placedWithId(const List& list, const std::string& id) {
    for (const auto& b : list)
        if (b.id == id && b.x && b.y) return &b;
    return nullptr;
}

template <typename Button>
QPointF centreOf(const Button& b) {
    return {*b.x, *b.y};
}

void addKeys(std::set<std::string>& keys, const std::string& from, const std::optional<std::vector<std::string>>& ids) {
    if (!ids) return;
    for (const auto& id : *ids) keys.insert(from + "->" + id);
}

struct Pass {
    QPainter& painter;
    const Blueprint& blueprint;
    std::set<std::string> pairKeys;
    std::set<std::string> drawnExclusions;
    std::optional<QRectF> visible;
    Links::Part part;
    const std::set<std::string>& moving;

    bool drawn(const std::string& fromId, const std::string& toId, QPointF from, QPointF to) const {
        if (part != Links::Part::all) {
            const bool moves = moving.contains(fromId) || moving.contains(toId);
            if (moves != (part == Links::Part::moving)) return false;
        }
        if (!visible) return true;
        return QRectF(from, to).normalized().adjusted(-Links::kReach, -Links::kReach, Links::kReach, Links::kReach)
            .intersects(*visible);
    }

    void arrows(QPointF from, QSizeF fromBox, const std::string& fromId, const std::optional<std::vector<std::string>>& ids,
                bool deactivation) {
        if (!ids) return;
        for (const auto& id : *ids) {
            const double bend = pairKeys.contains(id + "->" + fromId) ? Links::kBend : 0;
            const QColor& colour = deactivation ? kDeactivationRed : kActivationGreen;
            const double shift = deactivation ? Links::kSideShift : 0;
            if (const auto* m = placedWithId(blueprint.moments, id); m && drawn(fromId, id, from, centreOf(*m)))
                LinkArrowPainter::drawLinkArrow(painter, colour, deactivation, from, fromBox, centreOf(*m), kMomentBox,
                                                2.5, bend, shift);
            if (const auto* l = placedWithId(blueprint.layers, id); l && drawn(fromId, id, from, centreOf(*l)))
                LinkArrowPainter::drawLinkArrow(painter, colour, deactivation, from, fromBox, centreOf(*l), kLayerBox,
                                                2.5, bend, shift);
        }
    }

    void exclusions(QPointF from, QSizeF fromBox, const std::string& fromId,
                    const std::optional<std::vector<std::string>>& ids) {
        if (!ids) return;
        for (const auto& id : *ids) {
            const std::string key = std::min(fromId, id) + "<>" + std::max(fromId, id);
            if (!drawnExclusions.insert(key).second) continue;
            if (const auto* m = placedWithId(blueprint.moments, id); m && drawn(fromId, id, from, centreOf(*m)))
                LinkArrowPainter::drawExclusionLink(painter, kExclusionOrange, from, fromBox, centreOf(*m), kMomentBox,
                                                    2, -Links::kSideShift);
            if (const auto* l = placedWithId(blueprint.layers, id); l && drawn(fromId, id, from, centreOf(*l)))
                LinkArrowPainter::drawExclusionLink(painter, kExclusionOrange, from, fromBox, centreOf(*l), kLayerBox,
                                                    2, -Links::kSideShift);
        }
    }
};

} // namespace

std::set<std::string> BlueprintLinkLayer::linkPairKeys(const Blueprint& blueprint) {
    std::set<std::string> keys;
    for (const auto& m : blueprint.moments) {
        addKeys(keys, m.id, m.activationLinks);
        addKeys(keys, m.id, m.deactivationLinks);
        addKeys(keys, m.id, m.mutualExclusiveWith);
    }
    for (const auto& l : blueprint.layers) {
        addKeys(keys, l.id, l.activationLinks);
        addKeys(keys, l.id, l.deactivationLinks);
        addKeys(keys, l.id, l.mutualExclusiveWith);
    }
    return keys;
}

void BlueprintLinkLayer::drawLinks(QPainter& painter, const Blueprint& blueprint, std::optional<QRectF> visible,
                                   Part part, const std::set<std::string>& moving) {
    Pass pass{painter, blueprint, linkPairKeys(blueprint), {}, visible, part, moving};
    for (const auto& m : blueprint.moments) {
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
