#pragma once

#include "engines/annotation/base/ResizeHandle.h"

#include <vector>

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace vantorel {

class Annotation;

// The grips of a selected drawing: where each kind shows them, which one a press takes, and how
// the outline and the grips are drawn. Drawing coordinates throughout; pure.
namespace ResizeHandles {

constexpr double kHitTolerance = 20;   // inclusive
constexpr double kHandleDiameter = 8;
constexpr double kOutlineMargin = 10;

// The first box corner within `tolerance` (top-left, top-right, bottom-left, bottom-right).
ResizeHandle cornerHandle(QPointF at, const QRectF& box, double tolerance);
// The handle of `annotation` under `at` (its resting coordinates), or none.
ResizeHandle resizeHandle(QPointF at, const Annotation& annotation, bool animated, double atMs);
// Every grip drawn for the drawing; `faint` marks the curve's control points.
struct Grip {
    QPointF at;
    bool faint = false;
};
std::vector<Grip> grips(const Annotation& annotation, bool animated, double atMs);

void drawSelectionOutline(QPainter& painter, const Annotation& annotation, const QColor& color, bool animated,
                          double atMs);
void drawResizeHandles(QPainter& painter, const Annotation& annotation, const QColor& stroke, const QColor& fill,
                       bool animated, double atMs);

} // namespace ResizeHandles
} // namespace vantorel
