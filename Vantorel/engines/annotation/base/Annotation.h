#pragma once

#include "records/AnnotationStrokeStyle.h"
#include "records/Keyframe.h"
#include "support/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>

class QPainter;

namespace vantorel {

class FloorMarkedAnnotation;
class FrameDimmingAnnotation;
class MeasurableAnnotation;
class RunTimedAnnotation;

// The sixteen kinds of drawing, in the order the stored type names are listed.
enum class AnnotationKind {
    arrow, circle, rectangle, curve, freehand, polygon, grid, text, highlight, ruler, lineOfSight,
    spotlight, magnifier, playerIcon, playerLink, playerMove
};

// The stored type name ("arrow", "lineOfSight" …).
std::string_view typeName(AnnotationKind kind);
std::optional<AnnotationKind> annotationKindFromTypeName(std::string_view raw);

// The arguments every kind's initialiser takes; the other common fields start at their defaults
// (visible, unlocked, no keyframes, solid, no hold, no game, created now).
struct AnnotationCommon {
    std::string id; // UUID
    std::string name;
    std::string angleId;
    QColor color;
    double strokeWidth = 0;
    double opacity = 1;
    int64_t startTimeMs = 0;
    int64_t endTimeMs = 0;
};

// A drawing over the video. Geometry is in the fixed 1920 × 1080 drawing space, y downwards;
// stroke widths are in the same units. Drawings are plain objects: whoever edits one (the
// annotation manager) announces the change.
class Annotation {
public:
    virtual ~Annotation();
    Annotation& operator=(const Annotation&) = delete;

    virtual AnnotationKind kind() const = 0;
    // A separate copy with every field, id and creation time included (undo keeps these).
    virtual std::shared_ptr<Annotation> clone() const = 0;

    // The styles the editors offer, in order; empty when the kind offers no choice.
    virtual std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const;
    // Draws the stored geometry for drawing time `atMs`, into a painter in drawing coordinates
    // (the renderer has applied the view scale and the keyframe transform and opacity).
    virtual void draw(QPainter& painter, double atMs) const = 0;
    // Visible, from start through end inclusive; an end of 0 means no end.
    bool isShown(int64_t atMs) const;

    // The secondary roles, or null for a kind that does not play them.
    virtual FloorMarkedAnnotation* floorMarked() { return nullptr; }
    virtual FrameDimmingAnnotation* frameDimming() { return nullptr; }
    virtual MeasurableAnnotation* measurable() { return nullptr; }
    virtual RunTimedAnnotation* runTimed() { return nullptr; }
    const FloorMarkedAnnotation* floorMarked() const { return const_cast<Annotation*>(this)->floorMarked(); }
    const FrameDimmingAnnotation* frameDimming() const { return const_cast<Annotation*>(this)->frameDimming(); }
    const MeasurableAnnotation* measurable() const { return const_cast<Annotation*>(this)->measurable(); }
    const RunTimedAnnotation* runTimed() const { return const_cast<Annotation*>(this)->runTimed(); }

    const std::string& id() const { return id_; }
    const Date& createdAt() const { return createdAt_; }

    std::string name;
    bool isVisible = true;
    bool isLocked = false;
    QColor color;
    double strokeWidth = 0;
    double opacity = 1;
    std::vector<Keyframe> keyframes;
    std::string angleId;
    int64_t startTimeMs = 0;
    int64_t endTimeMs = 0; // 0: no end
    AnnotationStrokeStyle strokeStyle = AnnotationStrokeStyle::solid;
    int64_t holdMs = 0;
    std::optional<std::string> gameId;

protected:
    explicit Annotation(AnnotationCommon common);
    Annotation(const Annotation&) = default; // for `clone()` only

private:
    std::string id_;
    Date createdAt_;
};

} // namespace vantorel
