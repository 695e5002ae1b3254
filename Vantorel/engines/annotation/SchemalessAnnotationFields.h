#pragma once

#include "court/CourtCalibration.h"
#include "records/AnnotationStrokeStyle.h"
#include "records/Keyframe.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel {

// The fields drawings gained after the annotations table was made (name, stroke style, hold,
// keyframes, calibration, game). They travel in the row's data JSON under "_shared", so old and
// new rows read through the same code without a schema change.
struct SchemalessAnnotationFields {
    struct SharedFields {
        std::optional<std::string> name;
        std::optional<AnnotationStrokeStyle> strokeStyle;
        std::vector<Keyframe> keyframes;
        std::optional<int64_t> holdMs;
    };

    // What a stored calibration reads as: the value, or, when it cannot be read, the stored JSON
    // itself, kept to be written back unchanged.
    struct CalibrationReading {
        std::optional<CourtCalibration> calibration;
        std::optional<nlohmann::json> unread;
    };

    // The data text with the block stamped in, as compact JSON with sorted keys; the text
    // unchanged when it is not a JSON object. `unreadCalibration` is written back when there is
    // no calibration.
    static std::string stampSharedFields(std::string_view data, const std::string& name,
                                         AnnotationStrokeStyle strokeStyle, const std::vector<Keyframe>& keyframes,
                                         int64_t holdMs, const std::optional<CourtCalibration>& calibration,
                                         const std::optional<std::string>& gameId,
                                         const std::optional<nlohmann::json>& unreadCalibration = std::nullopt);

    // The same block stamped into a data object in place, for writers that serialise once.
    static void stampSharedFields(nlohmann::json& data, const std::string& name, AnnotationStrokeStyle strokeStyle,
                                  const std::vector<Keyframe>& keyframes, int64_t holdMs,
                                  const std::optional<CourtCalibration>& calibration,
                                  const std::optional<std::string>& gameId,
                                  const std::optional<nlohmann::json>& unreadCalibration = std::nullopt);

    static SharedFields readSharedFields(const nlohmann::json& data);
    // Logs a warning when a calibration is there but cannot be read.
    static CalibrationReading readCalibration(const nlohmann::json& data);
    static std::optional<std::string> readGameId(const nlohmann::json& data);

    static nlohmann::json keyframeObject(const Keyframe& keyframe);
    static std::optional<Keyframe> keyframe(const nlohmann::json& object);
};

} // namespace vantorel
