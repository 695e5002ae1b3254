#pragma once

#include "support/Date.h"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <nlohmann/json_fwd.hpp>

class QPainter;

namespace vantorel {

class Annotation;

// The flat ring or hexagon drawn on the floor under a player.
enum class FloorMarkerShape { ring, hexagon };
std::string_view toString(FloorMarkerShape shape);

enum class FloorMarkerSpin { off, slow, medium, fast };
std::string_view toString(FloorMarkerSpin spin);
std::optional<FloorMarkerSpin> floorMarkerSpinFromString(std::string_view raw);
// The shape and spin a stored marked drawing's data gives: a ring and no spin unless it names others.
FloorMarkerShape storedMarkerShape(const nlohmann::json& data);
FloorMarkerSpin storedSpin(const nlohmann::json& data);
double turnsPerSecond(FloorMarkerSpin spin);

// The 0.6-second flourish of a player link that has just been closed.
struct ClosingLinkFlourish {
    static constexpr double kSeconds = 0.6;
    std::string linkId;
    Date startedAt;
    bool operator==(const ClosingLinkFlourish&) const = default;
};

// A drawing whose players stand on floor markers: the player icon and the player link.
class FloorMarkedAnnotation {
public:
    virtual ~FloorMarkedAnnotation() = default;
    virtual FloorMarkerShape markerShape() const = 0;
    virtual void setMarkerShape(FloorMarkerShape shape) = 0;
    virtual FloorMarkerSpin spin() const = 0;
    virtual void setSpin(FloorMarkerSpin spin) = 0;
    virtual void drawFloorMarked(QPainter& painter, double atMs, double spinPhase, double pulsePhase,
                                 double closingProgress) const = 0;
};

struct FloorMarkerPhases {
    double spin = 0;    // 0 ≤ p < 1; 0 when the spin is off
    double pulse = 0;   // the lead marker's turn, which always runs
    double closing = 1; // the closing flourish's progress; 1 when none concerns the drawing
    bool operator==(const FloorMarkerPhases&) const = default;
};

struct FloorMarkerLayout {
    QRectF ringRect; // the coloured ring's centre line; labels are centred in it
    double bandWidth = 0;
    QRectF baseRect; // the shadow ring
    double halfBand = 0;
    double depth = 0;
    double whiteBand = 0;
    double innerRoom = 0;
};

// The phases a floor-marked drawing is drawn with at `date`; (0, 0, 1) for any other drawing.
FloorMarkerPhases floorMarkerPhases(const Annotation& annotation, const Date& date,
                                    const std::optional<ClosingLinkFlourish>& closing);
// Whether the drawing changes with the clock alone (spinning markers, a link's lead marker, the
// flourish).
bool needsContinuousRedraw(const Annotation& annotation, const std::optional<ClosingLinkFlourish>& closing);
std::set<std::string> animatingDrawingIds(const std::vector<const Annotation*>& drawings,
                                          const std::optional<ClosingLinkFlourish>& closing, bool enabled,
                                          const std::set<std::string>& including);

// The box of a marker under a point P for an icon size s: s wide, 0.4 s high, centred on P.
QRectF floorMarkerBox(QPointF point, double iconSize);
FloorMarkerLayout floorMarkerLayout(FloorMarkerShape shape, const QRectF& box, double strokeWidth);
QPainterPath floorMarkerPath(FloorMarkerShape shape, const QRectF& rect, double phase);
// One marker, into a painter on its own transparent layer (the drawing clears pixels there).
void drawFloorMarker(QPainter& layer, const FloorMarkerLayout& layout, FloorMarkerShape shape, bool animated,
                     const QColor& color, double phase);
// The callers' calling order: lays out a marker in `box`, draws it on a layer clipped to the box
// grown by 2, and composites the layer at `opacity` (times the painter's own). The marker is drawn
// at its shown phase (below), from a kept picture where one was drawn before.
void drawFloorMarkerLayer(QPainter& painter, const QRectF& box, double strokeWidth, FloorMarkerShape shape,
                          bool animated, const QColor& color, double phase, double opacity);

// A marker's label: its text size (bold, at least 10 units) and the rectangle it is drawn in,
// centred in the marker's ring.
double markerLabelSize(const QRectF& ringRect);
QRectF markerLabelRect(const std::string& label, const QRectF& ringRect);

// A turning marker shows its phase to the nearest 1/480 of a turn: off by 2 ms of the clock at the
// fastest spin and 4 ms at a link's pulse, a third of a unit at the rim of a 150-wide ring.
constexpr int kFloorMarkerPhaseSteps = 480;
// The phase a marker is drawn at: to the nearest step, taken within the part of a turn after which
// the marker looks alike again (1/8 for a dashed ring's eight dashes, 1/6 for a hexagon); 0 for a
// ring without dashes, which looks alike at every phase.
double shownMarkerPhase(FloorMarkerShape shape, bool animated, double phase);

// While one is alive and active, the marker layers this thread draws are drawn anew, neither
// looked for among the kept pictures nor kept: a drawing that moves every frame would fill the
// store with pictures never shown again, and push out those of the still ones.
class FloorMarkerLayersUnkept {
public:
    explicit FloorMarkerLayersUnkept(bool active);
    ~FloorMarkerLayersUnkept();
    FloorMarkerLayersUnkept(const FloorMarkerLayersUnkept&) = delete;
    FloorMarkerLayersUnkept& operator=(const FloorMarkerLayersUnkept&) = delete;

private:
    bool active_;
};

// The markers' kept pictures, shared by every drawing thread: at most 32 MB (a full store keeps
// what it has), a picture unused for 2 s goes.
struct FloorMarkerPictures {
    static size_t count();
    static qsizetype bytes();
    static size_t drawn(); // layers drawn anew so far, by every thread
    static void forget(); // for tests and benchmarks that must draw every picture anew
    // For tests: the time the store ages its pictures by, read on every use; none puts back the steady clock.
    static void setClock(std::function<std::chrono::steady_clock::time_point()> now);
};

} // namespace vantorel
