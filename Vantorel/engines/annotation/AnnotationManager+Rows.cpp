#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/DrawingGeometry.h"

#include "engines/annotation/AnnotationDataText.h"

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

const json* member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<QPointF> point(const json* value) {
    if (!value || !value->is_object()) return std::nullopt;
    const json* x = member(*value, "x");
    const json* y = member(*value, "y");
    if (!x || !y || !x->is_number() || !y->is_number()) return std::nullopt;
    return QPointF(x->get<double>(), y->get<double>());
}

// A JSON array of objects, its non-point elements dropped; none for anything else.
std::optional<std::vector<QPointF>> points(const json* value) {
    if (!value || !value->is_array()) return std::nullopt;
    for (const json& element : *value)
        if (!element.is_object()) return std::nullopt;
    std::vector<QPointF> result;
    for (const json& element : *value)
        if (const auto p = point(&element)) result.push_back(*p);
    return result;
}

std::optional<double> number(const json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<std::string> text(const json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> flag(const json* value) {
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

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

std::optional<std::vector<QPointF>> fourCorners(const json& data) {
    const auto corners = points(member(data, "corners"));
    if (!corners || corners->size() != 4) return std::nullopt;
    return corners;
}

bool hasCornerList(const json& data) {
    const json* corners = member(data, "corners");
    if (!corners || !corners->is_array()) return false;
    for (const json& element : *corners)
        if (!element.is_object()) return false;
    return true;
}

FloorMarkerShape readMarkerShape(const json& data) {
    return text(member(data, "markerShape")) == std::optional<std::string>("hexagon") ? FloorMarkerShape::hexagon
                                                                                      : FloorMarkerShape::ring;
}

FloorMarkerSpin readSpin(const json& data) {
    const auto raw = text(member(data, "spin"));
    return raw ? floorMarkerSpinFromString(*raw).value_or(FloorMarkerSpin::off) : FloorMarkerSpin::off;
}

// The drawing of a kind from its data object; none when a required member is missing.
AnnotationPtr kindFromData(AnnotationKind kind, AnnotationCommon common, const json& data) {
    switch (kind) {
    case AnnotationKind::arrow: {
        const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
        const auto cap = text(member(data, "endCapStyle"));
        if (!start || !end || !cap) return nullptr;
        return std::make_shared<ArrowAnnotation>(std::move(common), *start, *end, endCapStyleFromStored(*cap));
    }
    case AnnotationKind::circle: {
        if (hasCornerList(data)) {
            const auto corners = fourCorners(data);
            return corners ? std::make_shared<CircleAnnotation>(std::move(common), *corners) : nullptr;
        }
        const auto center = point(member(data, "center"));
        const auto radius = number(member(data, "radius"));
        if (!center || !radius) return nullptr;
        return std::make_shared<CircleAnnotation>(std::move(common), squareAround(*center, *radius));
    }
    case AnnotationKind::rectangle: {
        if (hasCornerList(data)) {
            const auto corners = fourCorners(data);
            return corners ? std::make_shared<RectangleAnnotation>(std::move(common), *corners) : nullptr;
        }
        const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
        if (!start || !end) return nullptr;
        return std::make_shared<RectangleAnnotation>(std::move(common), RectangleAnnotation::cornersFrom(*start, *end));
    }
    case AnnotationKind::freehand: {
        const auto pts = points(member(data, "points"));
        if (!pts) return nullptr;
        return std::make_shared<FreehandAnnotation>(std::move(common), *pts);
    }
    case AnnotationKind::ruler: {
        const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
        if (!start || !end) return nullptr;
        return std::make_shared<RulerAnnotation>(std::move(common), *start, *end);
    }
    case AnnotationKind::grid: {
        const auto type = text(member(data, "gridType"));
        if (!type) return nullptr;
        std::vector<QPointF> corners;
        if (hasCornerList(data)) {
            const auto four = fourCorners(data);
            if (!four) return nullptr;
            corners = *four;
        } else {
            const auto origin = point(member(data, "origin"));
            const json* size = member(data, "size");
            if (!origin || !size || !size->is_object()) return nullptr;
            const auto w = number(member(*size, "width")), h = number(member(*size, "height"));
            if (!w || !h) return nullptr;
            const QPointF o = *origin;
            corners = {o, {o.x() + *w, o.y()}, {o.x() + *w, o.y() + *h}, {o.x(), o.y() + *h}};
        }
        return std::make_shared<GridAnnotation>(std::move(common), corners, GridAnnotation::gridTypeFromStored(*type));
    }
    case AnnotationKind::polygon: {
        const auto vertices = points(member(data, "vertices"));
        if (!vertices) return nullptr;
        return std::make_shared<PolygonAnnotation>(std::move(common), *vertices,
                                                   flag(member(data, "isClosed")).value_or(true),
                                                   number(member(data, "fillOpacity")).value_or(0.2));
    }
    case AnnotationKind::curve: {
        const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
        const auto control1 = point(member(data, "controlPoint1"));
        if (!start || !end || !control1) return nullptr;
        return std::make_shared<CurveAnnotation>(std::move(common), *start, *end, *control1,
                                                 point(member(data, "controlPoint2")),
                                                 flag(member(data, "hasStartArrow")).value_or(false),
                                                 flag(member(data, "hasEndArrow")).value_or(true));
    }
    case AnnotationKind::text: {
        const auto position = point(member(data, "position"));
        if (!position) return nullptr;
        return std::make_shared<TextAnnotation>(std::move(common), *position,
                                                text(member(data, "text")).value_or("Text"),
                                                number(member(data, "fontSize")).value_or(24));
    }
    case AnnotationKind::spotlight:
    case AnnotationKind::highlight: {
        const auto center = point(member(data, "center"));
        const auto radius = number(member(data, "radius"));
        if (!center || !radius) return nullptr;
        if (kind == AnnotationKind::spotlight)
            return std::make_shared<SpotlightAnnotation>(std::move(common), *center, *radius);
        return std::make_shared<HighlightAnnotation>(std::move(common), *center, *radius);
    }
    case AnnotationKind::lineOfSight: {
        const auto origin = point(member(data, "origin")), target = point(member(data, "target"));
        if (!origin || !target) return nullptr;
        return std::make_shared<LineOfSightAnnotation>(
            std::move(common), *origin, *target,
            number(member(data, "spreadAngle")).value_or(LineOfSightAnnotation::kStoredSpread));
    }
    case AnnotationKind::magnifier: {
        double zoom = MagnifierAnnotation::kDefaultZoom;
        if (const auto z = number(member(data, "zoomFactor")); z && *z > 0) zoom = *z;
        if (hasCornerList(data)) {
            const auto corners = fourCorners(data);
            return corners ? std::make_shared<MagnifierAnnotation>(std::move(common), *corners, zoom) : nullptr;
        }
        const auto position = point(member(data, "position"));
        if (!position) return nullptr;
        const double radius = number(member(data, "radius")).value_or(80);
        return std::make_shared<MagnifierAnnotation>(std::move(common), squareAround(*position, radius), zoom);
    }
    case AnnotationKind::playerIcon: {
        std::vector<QPointF> corners;
        if (hasCornerList(data)) {
            const auto four = fourCorners(data);
            if (!four) return nullptr;
            corners = *four;
        } else {
            const auto position = point(member(data, "position"));
            if (!position) return nullptr;
            const auto size = number(member(data, "iconSize"));
            corners = squareAround(*position, size ? *size * 0.5 : 40);
        }
        return std::make_shared<PlayerIconAnnotation>(std::move(common), corners,
                                                      text(member(data, "playerNumber")).value_or("0"),
                                                      readMarkerShape(data), readSpin(data));
    }
    case AnnotationKind::playerLink: {
        const json* nodes = member(data, "nodes");
        if (!nodes || !nodes->is_array()) return nullptr;
        std::vector<PlayerLinkAnnotation::LinkNode> links;
        for (const json& element : *nodes) {
            if (!element.is_object()) return nullptr;
            if (const auto p = point(member(element, "position")))
                links.push_back({*p, text(member(element, "label")).value_or("")});
        }
        if (links.size() < 2) return nullptr;
        return std::make_shared<PlayerLinkAnnotation>(
            std::move(common), std::move(links), number(member(data, "iconSize")).value_or(32),
            flag(member(data, "isClosed")).value_or(false), number(member(data, "fillOpacity")).value_or(0),
            readMarkerShape(data), readSpin(data));
    }
    case AnnotationKind::playerMove: {
        const auto path = points(member(data, "pathPoints"));
        if (!path || path->size() < 2) return nullptr;
        int64_t runMs = PlayerMoveAnnotation::kDefaultRunMs;
        if (const auto run = number(member(data, "runMs")); run && std::isfinite(*run) && std::abs(*run) < 9e18)
            runMs = static_cast<int64_t>(std::trunc(*run));
        auto move = std::make_shared<PlayerMoveAnnotation>(std::move(common), *path, runMs, std::nullopt);
        move->readStoredCutout(member(data, "cutout"));
        return move;
    }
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
