#include "engines/blueprints/BlueprintTransfer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "records/BlueprintGrid.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Lead and lag travel only from 1 s up, and never beyond 30 s.
std::optional<int64_t> leadLag(const std::optional<int64_t>& seconds) {
    if (!seconds || *seconds < 1) return std::nullopt;
    return std::min(*seconds, BlueprintTransfer::kMaxLeadLagSeconds);
}

// A whole number of seconds, halves away from zero; absent when it has none.
std::optional<int64_t> wholeSeconds(double seconds) {
    const double rounded = std::round(seconds);
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(rounded);
}

struct Placed {
    std::string id;
    std::string category;
    std::string color;
    CanvasSize size;
    std::optional<CanvasPoint> centre;
    CanvasPoint corner;
};

} // namespace

BlueprintTransfer::Canvas BlueprintTransfer::canvas(const Blueprint& blueprint, const std::string& blueprintId) {
    Canvas out;
    out.name = blueprint.name;
    const Date now = Date::now();

    std::vector<Placed> placed;
    for (const auto& m : blueprint.moments)
        placed.push_back({m.id, m.category, m.color, {m.width.value_or(kDefaultWidth), m.height.value_or(kDefaultHeight)},
                          m.x && m.y ? std::optional(CanvasPoint{*m.x, *m.y}) : std::nullopt, {}});
    for (const auto& l : blueprint.layers)
        placed.push_back({l.id, l.category, l.color, {l.width.value_or(kDefaultWidth), l.height.value_or(kDefaultHeight)},
                          l.x && l.y ? std::optional(CanvasPoint{*l.x, *l.y}) : std::nullopt, {}});

    std::map<std::string, std::string> categoryIds;
    for (const auto& p : placed) {
        if (categoryIds.contains(p.category)) continue;
        CanvasCategory c{newUuidString(), blueprintId, p.category, p.color,
                         static_cast<int64_t>(out.categories.size()), now, now};
        categoryIds[p.category] = c.id;
        out.categories.push_back(std::move(c));
    }

    std::vector<CanvasRect> occupied;
    for (auto& p : placed) {
        if (!p.centre) continue;
        p.corner = {p.centre->x - p.size.width / 2, p.centre->y - p.size.height / 2};
        occupied.push_back(BlueprintGrid::gridFrame(CanvasRect{p.corner.x, p.corner.y, p.size.width, p.size.height}));
    }
    for (auto& p : placed) {
        if (p.centre) continue;
        p.corner = BlueprintGrid::firstFreeOrigin(BlueprintGrid::defaultColumns, occupied, p.size);
        occupied.push_back(BlueprintGrid::gridFrame(CanvasRect{p.corner.x, p.corner.y, p.size.width, p.size.height}));
    }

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
                const auto pair = std::minmax(source, target);
                if (!exclusionPairs.insert({pair.first, pair.second}).second) continue;
            }
            out.links.push_back({newUuidString(), blueprintId, source, target, kind, std::nullopt, std::nullopt, now});
        }
    };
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

Blueprint BlueprintTransfer::blueprint(const Canvas& canvas) {
    Blueprint out;
    out.id = newUuidString();
    out.name = canvas.name;
    out.createdAt = Date::now();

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
            m.x = centre.x;
            m.y = centre.y;
            m.width = b.width;
            m.height = b.height;
            out.moments.push_back(std::move(m));
        } else {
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
