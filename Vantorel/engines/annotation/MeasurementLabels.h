#pragma once

#include <vector>

#include <QPointF>
#include <QTransform>

class QPainter;

namespace vantorel {

class Annotation;

// A measured length shown as a badge ("12.3 ft") centred at `at`.
struct MeasurementLabel {
    double feet = 0;
    QPointF at;
    bool operator==(const MeasurementLabel&) const = default;
};

// The spans a measuring drawing measures, each point mapped through `transform`: a ruler's line,
// a player link's links (and the closing one), a player move's smoothed route.
std::vector<std::vector<QPointF>> measurementSpans(const Annotation& annotation, bool animated,
                                                   const QTransform& transform, double atMs);
// One label per measurable span, only on the calibrated frame (from its start − 1 ms until just
// before start − 1 + its length).
std::vector<MeasurementLabel> measurementLabels(const Annotation& annotation, bool animated,
                                                const QTransform& transform, double atMs);
void drawMeasurementLabel(const std::vector<MeasurementLabel>& labels, QPainter& painter);

} // namespace vantorel
