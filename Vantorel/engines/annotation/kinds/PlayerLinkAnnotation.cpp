/*
 * Draws a chain of floor markers joined by straight links, and holds the geometry for hit testing,
 * dragging and bounds around it. Stored data enters through fromData, nodePoints turns the nodes
 * into points, and the layered draw paints them in a fixed order. Points travel apart from the
 * nodes and are matched to them by index alone, so a list to draw needs the same length and order
 * as `nodes`. Markers, labels and link ends all take their place from floorMarkerBox, which keeps
 * them aligned. The static functions work on plain point lists and touch no members.
 */
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

// Half-height over half-width of the flourish ring: a half-width of 75 gives a half-height of 30,
// as flat as the ellipse in nodeIndex.
constexpr double kMarkerHeight = 0.4;
constexpr double kFlourishGrowth = 0.6;
constexpr double kMarkerLayerReach = 2;
constexpr double kLabelOverhang = 0.25; // of the label's text size

double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }

} // namespace

PlayerLinkAnnotation::PlayerLinkAnnotation(AnnotationCommon common, std::vector<LinkNode> n, double size, bool closed,
                                           double fill, FloorMarkerShape shape, FloorMarkerSpin spin)
    : Annotation(std::move(common)), nodes(std::move(n)), iconSize(size), isClosed(closed), fillOpacity(fill),
      markerShape_(shape), spin_(spin) {}

std::vector<QPointF> PlayerLinkAnnotation::nodePoints(bool animated, double atMs) const {
    std::vector<QPointF> stored;
    stored.reserve(nodes.size());
    for (const auto& node : nodes) stored.push_back(node.position);
    // Without a result from the keyframes the stored positions stand in, so the link is still
    // drawn where it was saved.
    if (animated && !keyframes.empty())
        if (auto moved = DrawingGeometry::applyKeyframes(keyframes, stored, atMs)) return std::move(*moved);
    return stored;
}

void PlayerLinkAnnotation::drawFloorMarked(QPainter& painter, double, double spinPhase, double pulsePhase,
                                           double closingProgress) const {
    // The time goes unused: this path draws the stored positions, so keyframes have no effect on
    // it.
    draw(painter, nodePoints(false, 0), spinPhase, pulsePhase, closingProgress);
}

std::shared_ptr<PlayerLinkAnnotation> PlayerLinkAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number, drawing_data::text, drawing_data::flag;
    using nlohmann::json;
    const json* nodes = member(data, "nodes");
    if (!nodes || !nodes->is_array()) return nullptr;
    std::vector<LinkNode> links;
    // An element that is no object rejects the whole drawing, while an object without a readable
    // position is only skipped. Three elements with one such gap still give a link of two nodes;
    // two elements with one give none.
    for (const json& element : *nodes) {
        if (!element.is_object()) return nullptr;
        if (const auto p = point(member(element, "position"))) links.push_back({*p, text(member(element, "label")).value_or("")});
    }
    if (links.size() < 2) return nullptr;
    return std::make_shared<PlayerLinkAnnotation>(std::move(common), std::move(links),
                                                  number(member(data, "iconSize")).value_or(kStoredIconSize),
                                                  flag(member(data, "isClosed")).value_or(false),
                                                  number(member(data, "fillOpacity")).value_or(0),
                                                  storedMarkerShape(data), storedSpin(data));
}

void PlayerLinkAnnotation::draw(QPainter& painter, const std::vector<QPointF>& p, double s, double u, double c,
                                Part part) const {
    const size_t n = p.size();
    // Labels are looked up in `nodes` by the index of the point, so a list of another length must
    // not get past this line.
    if (!isVisible || n < 2 || n != nodes.size()) return;
    const double w = strokeWidth;
    // Two closed nodes count as open, since a closing link would only retrace the one between
    // them. The lead is then the last node; in a loop of three or more it is node 0.
    const bool closedShape = !leadDrawnLast();
    const size_t lead = closedShape ? 0 : n - 1;
    if (part == Part::lead) {
        drawFloorMarkerLayer(painter, floorMarkerBox(p[lead], iconSize), strokeWidth, markerShape_, true, color, u,
                             opacity);
        return;
    }

    if (part != Part::aboveLead) {
        // The tint goes down first so that links and markers cover it. Winding fill keeps the
        // middle of a star-shaped loop filled, where the odd-even rule would leave a hole. With
        // fillOpacity 0.3, opacity 0.8 and a closing progress of 0.5 it is painted at 0.12.
        if (closedShape && fillOpacity > 0) {
            QPainterPath tint(p[0]);
            for (size_t i = 1; i < n; ++i) tint.lineTo(p[i]);
            tint.closeSubpath();
            tint.setFillRule(Qt::WindingFill);
            fillShape(painter, tint, FamilyStroke::faded(color, fillOpacity * opacity * c));
        }

        QPen pen;
        switch (strokeStyle) {
        case AnnotationStrokeStyle::solid: pen = FamilyStroke::pen(FamilyStroke::faded(color, opacity), w, Qt::RoundCap, Qt::RoundJoin); break;
        case AnnotationStrokeStyle::dashed:
            pen = FamilyStroke::pen(FamilyStroke::faded(color, opacity), w, Qt::RoundCap, Qt::RoundJoin, FamilyStroke::familyDashes(w));
            break;
        case AnnotationStrokeStyle::shaded: pen = FamilyStroke::pen(FamilyStroke::faded(color, opacity), w, Qt::RoundCap, Qt::MiterJoin); break;
        }
        QPainterPath links;
        // Each link is a subpath of its own, so no line runs on across a marker. The closing link
        // is left out here because it is added below at partial length.
        for (const auto& [start, end] : linkSegments(p, false, iconSize)) {
            links.moveTo(start);
            links.lineTo(end);
        }
        if (closedShape)
            if (const auto closing = linkSegment(p[n - 1], p[0], iconSize)) {
                links.moveTo(closing->first);
                // The closing link grows from the last node towards the first: at 0.25 a quarter
                // of its length shows, at 1 all of it.
                links.lineTo(closing->first + c * (closing->second - closing->first));
            }
        strokeShape(painter, links, pen);

        // Later markers cover earlier ones, and the lead gets the same place in the stack as when
        // the three parts are drawn in turn. A loop has no nodes beneath its lead, as that is
        // index 0.
        for (size_t i = 0; i < (part == Part::whole ? n : lead); ++i) drawNode(painter, i, p[i], s, u, i == lead);
        if (part == Part::beneathLead) return;
    } else {
        // The lead's marker belongs to Part::lead, so only its label is added here.
        drawNodeLabel(painter, lead, p[lead]);
        for (size_t i = lead + 1; i < n; ++i) drawNode(painter, i, p[i], s, u, false);
    }

    // The flourish widens and fades as the loop closes, and is gone at 1. With iconSize 150 its
    // radius is 75 at progress 0, and 97.5 at half the opacity at 0.5.
    if (closedShape && c < 1) {
        const double r = (1 + kFlourishGrowth * c) * iconSize / 2;
        const QRectF ring(p[0].x() - r, p[0].y() - kMarkerHeight * r, 2 * r, 2 * kMarkerHeight * r);
        strokeShape(painter, floorMarkerPath(markerShape_, ring, s),
                    FamilyStroke::pen(FamilyStroke::faded(color, (1 - c) * opacity), std::max(w, 2.0), Qt::FlatCap,
                                      Qt::MiterJoin));
    }
}

void PlayerLinkAnnotation::drawNode(QPainter& painter, size_t i, QPointF at, double spinPhase, double pulsePhase,
                                    bool isLead) const {
    // The lead passes true whatever spin_ holds, and takes its phase from the pulse instead of the
    // spin.
    drawFloorMarkerLayer(painter, floorMarkerBox(at, iconSize), strokeWidth, markerShape_,
                         spin_ != FloorMarkerSpin::off || isLead, color, isLead ? pulsePhase : spinPhase, opacity);
    drawNodeLabel(painter, i, at);
}

void PlayerLinkAnnotation::drawNodeLabel(QPainter& painter, size_t i, QPointF at) const {
    if (nodes[i].label.empty()) return;
    // The ring comes from the same box and stroke width as in drawnBounds, so both place the label
    // alike; change them together.
    drawMarkerLabel(painter, nodes[i].label,
                    floorMarkerLayout(markerShape_, floorMarkerBox(at, iconSize), strokeWidth).ringRect,
                    FamilyStroke::faded(color, opacity));
}

QRectF PlayerLinkAnnotation::boundingRect() const {
    if (nodes.empty()) return {};
    return nodeMarkerBounds(nodePoints(false, 0), iconSize);
}

QRectF PlayerLinkAnnotation::drawnBounds(const std::vector<QPointF>& p, bool closing) const {
    // These tests mirror the ones at the top of draw and have to change with them.
    if (!isVisible || p.size() < 2 || p.size() != nodes.size()) return {};
    // A marker's layer reaches 2 past its box; a link's round cap half its width past the rim.
    const double reach = std::max(kMarkerLayerReach, strokeWidth / 2);
    // Links need no boxes of their own: they run from rim to rim, so they lie inside the union of
    // the marker boxes and only their stroke can reach out of it.
    QRectF bounds = nodeMarkerBounds(p, iconSize).adjusted(-reach, -reach, reach, reach);
    for (size_t i = 0; i < p.size(); ++i) {
        if (nodes[i].label.empty()) continue;
        const QRectF ring = floorMarkerLayout(markerShape_, floorMarkerBox(p[i], iconSize), strokeWidth).ringRect;
        // Bold glyphs may reach a little past the measured text.
        const double overhang = kLabelOverhang * markerLabelSize(ring);
        bounds |= markerLabelRect(nodes[i].label, ring).adjusted(-overhang, -overhang, overhang, overhang);
    }
    // The progress is not known here, so the ring counts at full growth: with iconSize 150 that is
    // 120 to each side and 48 up and down, plus the pen.
    if (closing && isClosed && p.size() != 2) {
        const double r = (1 + kFlourishGrowth) * iconSize / 2, line = std::max(strokeWidth, 2.0);
        bounds |= QRectF(p[0].x() - r, p[0].y() - kMarkerHeight * r, 2 * r, 2 * kMarkerHeight * r)
                      .adjusted(-line, -line, line, line);
    }
    return bounds;
}

// Scales the vector from the centre until it meets the ellipse. In a 150 by 60 rectangle with a
// target 300 to the right, q is 4 and the result lies 75 from the centre. A target inside the
// ellipse gives a q below 1 and is pushed out to the rim.
QPointF PlayerLinkAnnotation::ellipseEdgePoint(const QRectF& rect, QPointF toward) {
    const QPointF c = rect.center();
    const double a = rect.width() / 2, b = rect.height() / 2;
    // The negated test also catches NaN sizes, and returning early for a target on the centre
    // keeps q from being zero.
    if (!(a > 0 && b > 0) || toward == c) return c;
    const QPointF v = toward - c;
    const double q = std::hypot(v.x() / a, v.y() / b);
    return c + v / q;
}

std::optional<PlayerLinkAnnotation::Segment> PlayerLinkAnnotation::linkSegment(QPointF a, QPointF b, double size) {
    const QPointF start = ellipseEdgePoint(floorMarkerBox(a, size), b);
    const QPointF end = ellipseEdgePoint(floorMarkerBox(b, size), a);
    // When markers overlap, the rim points pass each other and the piece points backwards. With
    // rims 75 from centres that are 100 apart, start lies at 75 and end at 25, so there is no
    // link. Markers that just touch give 0 and no link either.
    if (dot(end - start, b - a) > 0) return Segment{start, end};
    return std::nullopt;
}

// Overlapping pairs are left out, so the result can be shorter than the number of pairs and its
// indices do not identify nodes.
std::vector<PlayerLinkAnnotation::Segment> PlayerLinkAnnotation::linkSegments(const std::vector<QPointF>& p, bool closed,
                                                                              double size) {
    std::vector<Segment> segments;
    if (p.size() < 2) return segments;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (auto piece = linkSegment(p[i], p[i + 1], size)) segments.push_back(*piece);
    if (closed && p.size() > 2)
        if (auto piece = linkSegment(p.back(), p.front(), size)) segments.push_back(*piece);
    return segments;
}

QRectF PlayerLinkAnnotation::nodeMarkerBounds(const std::vector<QPointF>& points, double size) {
    QRectF bounds;
    bool first = true;
    for (const QPointF& point : points) {
        const QRectF box = floorMarkerBox(point, size);
        bounds = first ? box : bounds.united(box);
        first = false;
    }
    return bounds;
}

// A point hits a node in the flat ellipse around its centre or in a column standing on that
// centre. For size 150 the ellipse has half-axes 75 and 30, and the column is 75 wide and 120
// high. y grows downwards, so `above` is positive over the centre.
std::optional<int> PlayerLinkAnnotation::nodeIndex(QPointF at, const std::vector<QPointF>& p, double size) {
    const double a = size / 2, b = 0.2 * size;
    if (!(a > 0) || !(b > 0)) return std::nullopt;
    std::optional<int> best;
    double bestDistance = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const double dx = at.x() - p[i].x(), dy = at.y() - p[i].y();
        const bool inEllipse = (dx / a) * (dx / a) + (dy / b) * (dy / b) <= 1;
        const double above = p[i].y() - at.y();
        const bool inBody = std::abs(dx) <= size / 4 && above >= 0 && above <= 0.8 * size;
        if (!inEllipse && !inBody) continue;
        const double distance = std::hypot(dx, dy);
        // The nearest centre wins where hit areas overlap, and the strict comparison gives a tie
        // to the lower index.
        if (!best || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<QPointF> PlayerLinkAnnotation::movedNodes(const std::vector<QPointF>& p, const ResizeHandle& handle,
                                                      QPointF to, double size) {
    if (handle.kind != ResizeHandle::Kind::node) return resizedNodes(p, handle.kind, to, size);
    std::vector<QPointF> moved = p;
    // Only this node moves; an index outside the list leaves the points as they were.
    if (handle.nodeIndex >= 0 && static_cast<size_t>(handle.nodeIndex) < p.size()) moved[handle.nodeIndex] = to + handle.offset;
    return moved;
}

// Turns a dragged corner of a marker's box into that marker's centre, half a box inwards: with
// size 150, a top-left corner at (0, 0) gives (75, 30).
QPointF PlayerLinkAnnotation::cornerAnchor(ResizeHandle::Kind handle, QPointF q, double s) {
    switch (handle) {
    case ResizeHandle::Kind::topLeft: return q + QPointF(s / 2, 0.2 * s);
    case ResizeHandle::Kind::topRight: return {q.x() - s / 2, q.y() + 0.2 * s};
    case ResizeHandle::Kind::bottomLeft: return {q.x() + s / 2, q.y() - 0.2 * s};
    case ResizeHandle::Kind::bottomRight: return q - QPointF(s / 2, 0.2 * s);
    default: return q;
    }
}

std::vector<QPointF> PlayerLinkAnnotation::resizedNodes(const std::vector<QPointF>& p, ResizeHandle::Kind handle,
                                                        QPointF to, double size) {
    using Kind = ResizeHandle::Kind;
    if (p.empty()) return p;
    if (handle != Kind::topLeft && handle != Kind::topRight && handle != Kind::bottomLeft && handle != Kind::bottomRight)
        return p;
    double left = p[0].x(), right = left, top = p[0].y(), bottom = top;
    for (const QPointF& point : p) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    const double oldWidth = right - left, oldHeight = bottom - top;
    if (oldWidth <= 0 && oldHeight <= 0) return p;
    // The extents are those of the centres, so the dragged corner is first moved inwards to where
    // the outermost centre should go.
    const QPointF anchor = cornerAnchor(handle, to, size);
    double newLeft = left, newRight = right, newTop = top, newBottom = bottom;
    if (handle == Kind::topLeft || handle == Kind::bottomLeft) newLeft = anchor.x();
    else newRight = anchor.x();
    if (handle == Kind::topLeft || handle == Kind::topRight) newTop = anchor.y();
    else newBottom = anchor.y();
    const double newWidth = newRight - newLeft, newHeight = newBottom - newTop;
    std::vector<QPointF> resized;
    resized.reserve(p.size());
    // Each centre keeps its share of the extent while the side opposite the handle stays put: with
    // centres from x 100 to 300 and the right side moved to 400, 200 becomes 250. Dragging past
    // the opposite side makes the new width negative and mirrors the nodes. An axis without extent
    // keeps its coordinates, which avoids dividing by zero.
    for (const QPointF& point : p)
        resized.emplace_back(oldWidth > 0 ? (point.x() - left) / oldWidth * newWidth + newLeft : point.x(),
                             oldHeight > 0 ? (point.y() - top) / oldHeight * newHeight + newTop : point.y());
    return resized;
}

void to_json(nlohmann::json& j, const PlayerLinkAnnotation::LinkNode& node) {
    // nlohmann makes an object of a braced list only if each element is a pair starting with a
    // string; the two numbers do not qualify and become an array.
    j = {{"position", {node.position.x(), node.position.y()}}, {"label", node.label}};
}

// Stricter than fromData: a missing key makes at() throw, and a wrong type throws the library's
// own type_error. `node` is assigned last, so it stays unchanged when a check fails.
void from_json(const nlohmann::json& j, PlayerLinkAnnotation::LinkNode& node) {
    const auto& position = j.at("position");
    if (!position.is_array() || position.size() != 2 || !position[0].is_number() || !position[1].is_number())
        throw nlohmann::json::type_error::create(302, "a node position is [x, y]", &position);
    const auto& label = j.at("label");
    if (!label.is_string()) throw nlohmann::json::type_error::create(302, "a node label is text", &label);
    node = {{position[0].get<double>(), position[1].get<double>()}, label.get<std::string>()};
}

} // namespace vantorel
