#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QString>
#include <QTransform>

#include "engines/annotation/DrawingPlace.h"
#include "engines/annotation/cutout/PlayerCutout.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"
#include "engines/annotation/cutout/PlayerOutlineEdit.h"
#include "support/Date.h"

class QColor;
class QPainter;

namespace vantorel {

class AnnotationHoldRuntime;
class AnnotationManager;

// The player cut out for a player move being placed, shown where the run ends.
struct PendingCutout {
    PlayerCutoutSource source;
    PlayerCutout cutout;
    std::vector<QPointF> outline; // drawing space, where the cut-out is shown
    QTransform toFrame;           // back to the frame it was cut from
};

// What the clicks of an unfinished player link or player move look like on a canvas, drawn in
// drawing space. Holds no state.
namespace PendingPlacement {

// The cut-out of the move being placed at `place`, while the picture stands on its frame and the
// cut is ready; none otherwise.
std::optional<PendingCutout> pendingCutout(const AnnotationManager& manager, const AnnotationHoldRuntime* hold,
                                           const DrawingPlace& place, const std::vector<QPointF>& nodes);

// The start marker, the route with its shadow and the arrowhead of a run over `route`; the marker
// only when `startMarker`.
void drawRoute(QPainter& painter, const std::vector<QPointF>& route, const QColor& color, double opacity,
               double strokeWidth, bool startMarker);

// The pending clicks, the picked player and what to do next.
void draw(QPainter& painter, const AnnotationManager& manager, const AnnotationHoldRuntime* hold,
          const DrawingPlace& place, const std::vector<QPointF>& nodes, const std::optional<PlayerOutlineEdit>& pull,
          bool interactive, Date date);

// A one-line white label on a dark plate hanging 60 below `at`, centred under it.
void drawPrompt(QPainter& painter, const QString& text, QPointF at);

} // namespace PendingPlacement
} // namespace vantorel
