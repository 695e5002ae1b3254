#pragma once

#include "records/AnnotationStrokeStyle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A drawing's transform at one keyframe.
struct AnnotationProperties {
    QPointF position;      // the pivot: the centre of the drawing's bounds
    double scale = 1;
    double rotation = 0;   // degrees about the pivot
    double opacity = 1;
    std::optional<std::vector<QPointF>> players; // positions a player-linked drawing follows

    // The neutral transform a drawing's first keyframe gets.
    static AnnotationProperties neutral(QPointF pivot) { return {pivot, 1, 0, 1, std::nullopt}; }
    bool operator==(const AnnotationProperties&) const = default;
};

// A point in time of a drawing's animation.
struct Keyframe {
    std::string id;        // UUID
    double timestamp = 0;  // video time in milliseconds
    AnnotationProperties properties;

    bool operator==(const Keyframe&) const = default;
};

// The answers every drawing kind gives unless it has its own.
struct AnnotationDefaults {
    // Shown from start through end, both inclusive; an end of 0 means it stays until ended.
    static bool isShown(bool isVisible, int64_t startTimeMs, int64_t endTimeMs, int64_t atMs);
    static bool isOpenEnded(int64_t endTimeMs) { return endTimeMs == 0; }
};

void to_json(nlohmann::json& j, const AnnotationProperties& properties);
void from_json(const nlohmann::json& j, AnnotationProperties& properties);
void to_json(nlohmann::json& j, const Keyframe& keyframe);
void from_json(const nlohmann::json& j, Keyframe& keyframe);

} // namespace vantorel
