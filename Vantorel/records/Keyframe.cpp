/*
 * Reads and writes keyframes and the transforms they carry as JSON. Reading is strict: a missing
 * field or a wrong type throws, and the nested properties are decoded through their own
 * `from_json`, so an error there fails the whole keyframe. Each decoder fills a local value and
 * assigns it at the very end, so a throw leaves the caller's object unchanged.
 */
#include "records/Keyframe.h"

#include "records/AnnotationKeys.h"
#include "support/Uuid.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

nlohmann::json pointJson(QPointF point) { return nlohmann::json::array({point.x(), point.y()}); }

QPointF pointFromJson(const nlohmann::json& j) {
    // [3, 4] becomes the point (3, 4); an array of one or three entries is refused, not cut or
    // filled up.
    if (!j.is_array() || j.size() != 2) throw nlohmann::json::type_error::create(302, "a point is [x, y]", &j);
    return {j[0].get<double>(), j[1].get<double>()};
}

double number(const nlohmann::json& j, const char* key) {
    const auto& value = j.at(key);
    if (!value.is_number()) throw nlohmann::json::type_error::create(302, "expected a number", &value);
    return value.get<double>();
}

} // namespace

bool AnnotationDefaults::isShown(bool isVisible, int64_t startTimeMs, int64_t endTimeMs, int64_t atMs) {
    return AnnotationVisibility::isShown(isVisible, startTimeMs, endTimeMs, atMs);
}

void to_json(nlohmann::json& j, const AnnotationProperties& p) {
    j = {{"position", pointJson(p.position)}, {"scale", p.scale}, {"rotation", p.rotation}, {"opacity", p.opacity}};
    // Without players the key is left out altogether, while an empty list is written as [].
    if (p.players) {
        auto& players = j["players"] = nlohmann::json::array();
        for (const auto& point : *p.players) players.push_back(pointJson(point));
    }
}

void from_json(const nlohmann::json& j, AnnotationProperties& p) {
    AnnotationProperties decoded;
    decoded.position = pointFromJson(j.at("position"));
    decoded.scale = number(j, "scale");
    decoded.rotation = number(j, "rotation");
    decoded.opacity = number(j, "opacity");
    // A missing key and an explicit null both mean no players. An empty array gives a present but
    // empty list, so the difference survives a save and a load.
    if (const auto it = j.find("players"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw nlohmann::json::type_error::create(302, "players is an array", &*it);
        std::vector<QPointF> players;
        for (const auto& point : *it) players.push_back(pointFromJson(point));
        decoded.players = std::move(players);
    }
    p = std::move(decoded);
}

void to_json(nlohmann::json& j, const Keyframe& keyframe) {
    j = {{"id", keyframe.id}, {"timestamp", keyframe.timestamp}, {"properties", keyframe.properties}};
}

void from_json(const nlohmann::json& j, Keyframe& keyframe) {
    Keyframe decoded;
    decoded.id = j.at("id").get<std::string>();
    // `get<std::string>` only settles that the id is text; its form is checked here, before the id
    // can reach the caller.
    if (!isUuidString(decoded.id)) throw nlohmann::json::other_error::create(501, "keyframe id is not a UUID", &j);
    decoded.timestamp = number(j, "timestamp");
    decoded.properties = j.at("properties").get<AnnotationProperties>();
    keyframe = std::move(decoded);
}

} // namespace vantorel
