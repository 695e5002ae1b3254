#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/DrawingGeometry.h"

#include "engines/annotation/AnnotationDataText.h"
#include "engines/annotation/base/DrawingData.h"

#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/SchemalessAnnotationFields.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "support/Uuid.h"
#include "ui/HexColor.h"
#include "support/JsonReading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <QUuid>

namespace vantorel {

namespace {

using nlohmann::json;

using drawing_data::flag;
using drawing_data::member;
using drawing_data::number;
using drawing_data::point;
using drawing_data::text;

// A whole number, written as an integer or as a real without fraction.
std::optional<int64_t> integer(const json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18) return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// The drawing of a kind from its data object, each kind reading its own members; none when a
// required member is missing.
AnnotationPtr kindFromData(AnnotationKind kind, AnnotationCommon common, const json& data) {
    switch (kind) {
    case AnnotationKind::arrow: return ArrowAnnotation::fromData(std::move(common), data);
    case AnnotationKind::circle: return CircleAnnotation::fromData(std::move(common), data);
    case AnnotationKind::rectangle: return RectangleAnnotation::fromData(std::move(common), data);
    case AnnotationKind::curve: return CurveAnnotation::fromData(std::move(common), data);
    case AnnotationKind::freehand: return FreehandAnnotation::fromData(std::move(common), data);
    case AnnotationKind::polygon: return PolygonAnnotation::fromData(std::move(common), data);
    case AnnotationKind::grid: return GridAnnotation::fromData(std::move(common), data);
    case AnnotationKind::text: return TextAnnotation::fromData(std::move(common), data);
    case AnnotationKind::highlight: return HighlightAnnotation::fromData(std::move(common), data);
    case AnnotationKind::ruler: return RulerAnnotation::fromData(std::move(common), data);
    case AnnotationKind::lineOfSight: return LineOfSightAnnotation::fromData(std::move(common), data);
    case AnnotationKind::spotlight: return SpotlightAnnotation::fromData(std::move(common), data);
    case AnnotationKind::magnifier: return MagnifierAnnotation::fromData(std::move(common), data);
    case AnnotationKind::playerIcon: return PlayerIconAnnotation::fromData(std::move(common), data);
    case AnnotationKind::playerLink: return PlayerLinkAnnotation::fromData(std::move(common), data);
    case AnnotationKind::playerMove: return PlayerMoveAnnotation::fromData(std::move(common), data);
    }
    return nullptr;
}

// A stroke's data text at its most points, each written at full precision, with room for the
// rest of the drawing (its shared block, keyframes).
constexpr size_t kMaxFreehandDataBytes = FreehandAnnotation::kMaxPoints * 64 + 1024 * 1024;

// "#RRGGBB" as HexColor::hexString writes it, without going through a QString.
std::string colorText(const QColor& color) {
    if (!color.isValid()) return "#FFFFFF";
    const QColor rgb = color.toRgb();
    const auto byte = [](float component) {
        return std::clamp(static_cast<int>(std::lround(static_cast<double>(component) * 255.0)), 0, 255);
    };
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02X%02X%02X", byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF()));
    return std::string(text.data(), 7);
}

std::string defaultName(AnnotationKind kind) {
    switch (kind) {
    case AnnotationKind::arrow: return "Arrow";
    case AnnotationKind::circle: return "Circle";
    case AnnotationKind::rectangle: return "Rectangle";
    case AnnotationKind::curve: return "Curve";
    case AnnotationKind::freehand: return "Freehand";
    case AnnotationKind::polygon: return "Polygon";
    case AnnotationKind::grid: return "Grid";
    case AnnotationKind::text: return "Text";
    case AnnotationKind::highlight: return "Spotlight";
    case AnnotationKind::ruler: return "Ruler";
    case AnnotationKind::lineOfSight: return "Line of Sight";
    case AnnotationKind::spotlight: return "Highlight";
    case AnnotationKind::magnifier: return "Magnifier";
    case AnnotationKind::playerIcon: return "Player";
    case AnnotationKind::playerLink: return "Player Link";
    case AnnotationKind::playerMove: return "Player Move";
    }
    return {};
}

} // namespace

double AnnotationManager::finiteNumber(const json& value, double fallback) {
    if (!value.is_number()) return fallback;
    const double d = value.get<double>();
    return std::isfinite(d) ? d : fallback;
}

std::string AnnotationManager::keyframeText(const Keyframe& k) { return AnnotationDataText::keyframeText(k); }

std::vector<Keyframe> AnnotationManager::keyframes(const json& rowKeyframes) {
    std::vector<Keyframe> result;
    if (!rowKeyframes.is_array()) return result;
    for (const json& element : rowKeyframes) {
        if (!element.is_object()) continue;
        const auto t = number(member(element, "timestamp"));
        const auto p = point(member(element, "position"));
        const auto s = number(member(element, "scale")), r = number(member(element, "rotation"));
        const auto o = number(member(element, "opacity"));
        if (!t || !p || !s || !r || !o) continue;
        result.push_back({newUuidString(), *t, {*p, *s, *r, *o, std::nullopt}});
    }
    return result;
}

std::string AnnotationManager::rowId(const json* value, std::set<std::string>& takenIds) {
    std::string id;
    if (value && value->is_string()) {
        const QUuid uuid(QString::fromStdString(value->get<std::string>()));
        if (!uuid.isNull()) id = uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
    }
    if (id.empty() || takenIds.contains(id)) id = newUuidString();
    takenIds.insert(id);
    return id;
}

std::optional<AnnotationRow> AnnotationManager::encodeAnnotation(const Annotation& a) const {
    // Members are placed in key order at the end of the object: a save encodes every drawing.
    json::object_t row;
    const auto put = [&row](const char* key, json value) { row.emplace_hint(row.end(), key, std::move(value)); };
    put("angleId", a.angleId);
    put("color", colorText(a.color));
    put("data", AnnotationDataText::text(a));
    put("endTimeMs", a.endTimeMs);
    put("id", a.id());
    put("isLocked", a.isLocked);
    put("isVisible", a.isVisible);
    if (!a.keyframes.empty()) {
        std::string text = "[";
        for (size_t i = 0; i < a.keyframes.size(); ++i) text += (i ? ", " : "") + keyframeText(a.keyframes[i]);
        put("keyframes", text + "]");
    }
    put("name", a.name);
    // Always reals: the database binds these two only from reals.
    put("opacity", std::isfinite(a.opacity) ? a.opacity : 1.0);
    put("startTimeMs", a.startTimeMs);
    put("strokeWidth", std::isfinite(a.strokeWidth) ? a.strokeWidth : 2.0);
    put("type", std::string(typeName(a.kind())));
    return json(std::move(row));
}

std::vector<AnnotationRow> AnnotationManager::encodeAnnotations(const std::vector<AnnotationPtr>& annotations) const {
    std::vector<AnnotationRow> rows;
    rows.reserve(annotations.size());
    for (const auto& a : annotations)
        if (auto row = encodeAnnotation(*a)) rows.push_back(std::move(*row));
    return rows;
}

AnnotationPtr AnnotationManager::annotation(const AnnotationRow& row, std::set<std::string>& takenIds) {
    if (!row.is_object()) return nullptr;
    const auto type = text(member(row, "type"));
    const auto angleId = text(member(row, "angleId"));
    const auto start = integer(member(row, "startTimeMs")), end = integer(member(row, "endTimeMs"));
    const auto color = text(member(row, "color"));
    const auto width = number(member(row, "strokeWidth")), alpha = number(member(row, "opacity"));
    const auto dataText = text(member(row, "data"));
    if (!type || !angleId || !start || !end || !color || !width || !alpha || !dataText) return nullptr;
    const auto kind = annotationKindFromTypeName(*type);
    if (!kind) return nullptr;
    // A stroke past the bound stays as stored, unread: it would take seconds and gigabytes to
    // read and seconds at every paint. Its text is judged before it is parsed.
    if (*kind == AnnotationKind::freehand && dataText->size() > kMaxFreehandDataBytes) return nullptr;
    const json data = parseJsonOrDiscarded(*dataText);
    if (data.is_discarded() || !data.is_object()) return nullptr;

    const auto shared = SchemalessAnnotationFields::readSharedFields(data);
    std::string name;
    if (shared.name) name = *shared.name;
    else if (const auto rowName = text(member(row, "name"))) name = *rowName;
    if (name.empty()) name = defaultName(*kind);

    // The id is taken only once the row has given a drawing.
    std::string id;
    if (const json* value = member(row, "id"); value && value->is_string()) {
        const QUuid uuid(QString::fromStdString(value->get_ref<const std::string&>()));
        if (!uuid.isNull()) id = uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
    }
    if (id.empty() || takenIds.contains(id)) id = newUuidString();
    AnnotationCommon common{id, name, *angleId, HexColor::color(QString::fromStdString(*color)), *width, *alpha,
                            *start, *end};
    AnnotationPtr a = kindFromData(*kind, std::move(common), data);
    if (!a) return nullptr;
    if (const auto* stroke = dynamic_cast<const FreehandAnnotation*>(a.get());
        stroke && stroke->points.size() > FreehandAnnotation::kMaxPoints)
        return nullptr;
    takenIds.insert(id);

    a->isVisible = flag(member(row, "isVisible")).value_or(true);
    a->isLocked = flag(member(row, "isLocked")).value_or(false);
    a->strokeStyle = shared.strokeStyle.value_or(AnnotationStrokeStyle::solid);
    if (shared.holdMs) {
        a->holdMs = *shared.holdMs;
    } else {
        const double seconds = std::max(freezeDuration, 0.0);
        a->holdMs = std::isfinite(seconds) ? static_cast<int64_t>(std::min(seconds * 1000, 9e18)) : 0;
        sawLegacyHold_ = true;
    }
    if (!shared.keyframes.empty()) {
        a->keyframes = shared.keyframes;
    } else if (const auto rowKeyframes = text(member(row, "keyframes"))) {
        const json parsed = parseJsonOrDiscarded(*rowKeyframes);
        if (!parsed.is_discarded()) a->keyframes = keyframes(parsed);
    }
    a->gameId = SchemalessAnnotationFields::readGameId(data);
    if (MeasurableAnnotation* m = a->measurable()) {
        auto reading = SchemalessAnnotationFields::readCalibration(data);
        if (reading.calibration) m->setCalibration(std::move(reading.calibration));
        else if (reading.unread) m->keepUnreadCalibration(std::move(*reading.unread));
    }
    return a;
}

std::vector<AnnotationPtr> AnnotationManager::decodeAnnotations(const std::vector<AnnotationRow>& rows,
                                                                std::set<std::string> takenIds,
                                                                std::vector<AnnotationRow>* unread) {
    std::vector<AnnotationPtr> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        AnnotationPtr a = annotation(row, takenIds);
        if (!a) {
            if (unread) unread->push_back(row);
            continue;
        }
        result.push_back(std::move(a));
    }
    return result;
}

} // namespace vantorel
