#pragma once

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/base/ResizeHandle.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"

#include <QPointF>
#include <QRectF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// Players linked on the floor: a marker per player, straight links from marker edge to marker
// edge, optionally closed back to the first and tinted inside.
class PlayerLinkAnnotation final : public Annotation, public MeasurableAnnotation, public FloorMarkedAnnotation {
public:
    static constexpr double kNewIconSize = 150;
    static constexpr double kStoredIconSize = 32; // what a row without one reads as

    struct LinkNode {
        QPointF position; // the centre of the node's marker
        std::string label;
        bool operator==(const LinkNode&) const = default;
    };
    using Segment = std::pair<QPointF, QPointF>;

    PlayerLinkAnnotation(AnnotationCommon common, std::vector<LinkNode> nodes, double iconSize, bool isClosed,
                         double fillOpacity, FloorMarkerShape markerShape, FloorMarkerSpin spin);

    AnnotationKind kind() const override { return AnnotationKind::playerLink; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<PlayerLinkAnnotation>(*this); }
    MeasurableAnnotation* measurable() override { return this; }
    FloorMarkedAnnotation* floorMarked() override { return this; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<PlayerLinkAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override { drawFloorMarked(painter, atMs, 0, 0, 1); }

    FloorMarkerShape markerShape() const override { return markerShape_; }
    void setMarkerShape(FloorMarkerShape shape) override { markerShape_ = shape; }
    FloorMarkerSpin spin() const override { return spin_; }
    void setSpin(FloorMarkerSpin spin) override { spin_ = spin; }
    void drawFloorMarked(QPainter& painter, double atMs, double spinPhase, double pulsePhase,
                         double closingProgress) const override;

    // The node points drawn at `atMs`: the stored positions, or the keyframes' when animated
    // and they carry one position per node.
    std::vector<QPointF> nodePoints(bool animated, double atMs) const;
    // What of the link a draw paints: all of it, or one of the three layers that make it up in
    // this order: what lies beneath the lead node's marker (the tint, the links and the nodes
    // drawn before the lead), the lead's marker (that pulses), and what lies above it (the lead's
    // label, the nodes drawn after it and the closing flourish).
    enum class Part { whole, beneathLead, lead, aboveLead };
    void draw(QPainter& painter, const std::vector<QPointF>& nodePoints, double spinPhase, double pulsePhase,
              double closingProgress, Part part = Part::whole) const;
    // An open link draws its lead node, the last, over everything else of it.
    bool leadDrawnLast() const { return !isClosed || nodes.size() == 2; }
    // The markers' bounds at the stored positions; the zero rectangle without nodes.
    QRectF boundingRect() const;
    // All that a draw at `nodePoints` may cover: the markers' layers, the links' stroke, the labels
    // and, while `closing`, the flourish's ring at its widest. The null rectangle when it draws
    // nothing.
    QRectF drawnBounds(const std::vector<QPointF>& nodePoints, bool closing = false) const;

    static QPointF ellipseEdgePoint(const QRectF& rect, QPointF toward);
    static std::optional<Segment> linkSegment(QPointF from, QPointF to, double iconSize);
    static std::vector<Segment> linkSegments(const std::vector<QPointF>& points, bool closed, double iconSize);
    static QRectF nodeMarkerBounds(const std::vector<QPointF>& points, double iconSize);
    static std::optional<int> nodeIndex(QPointF at, const std::vector<QPointF>& points, double iconSize);
    static std::vector<QPointF> movedNodes(const std::vector<QPointF>& points, const ResizeHandle& handle, QPointF to,
                                           double iconSize);
    static std::vector<QPointF> resizedNodes(const std::vector<QPointF>& points, ResizeHandle::Kind handle, QPointF to,
                                             double iconSize);
    static QPointF cornerAnchor(ResizeHandle::Kind handle, QPointF at, double iconSize);

    std::vector<LinkNode> nodes;
    double iconSize = kNewIconSize;
    bool isClosed = false;
    double fillOpacity = 0;

private:
    void drawNode(QPainter& painter, size_t index, QPointF at, double spinPhase, double pulsePhase, bool isLead) const;
    void drawNodeLabel(QPainter& painter, size_t index, QPointF at) const;
    FloorMarkerShape markerShape_ = FloorMarkerShape::ring;
    FloorMarkerSpin spin_ = FloorMarkerSpin::off;
};

// The value's own coding: {"position": [x, y], "label": text}, both required.
void to_json(nlohmann::json& j, const PlayerLinkAnnotation::LinkNode& node);
void from_json(const nlohmann::json& j, PlayerLinkAnnotation::LinkNode& node);

} // namespace vantorel
