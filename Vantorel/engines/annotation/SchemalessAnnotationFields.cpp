/*
 * Stores a drawing's extra fields in one block inside its data JSON and reads them back. The text
 * form of stampSharedFields parses, hands over to the in-place form and serialises again, falling
 * back to the text it was given. The readers share sharedBlock and take a missing or misshapen
 * block as no fields at all. A calibration that can't be read travels in a circle: readCalibration
 * returns its raw JSON, and the caller must pass that to the next stamp, or it is dropped.
 * Keyframes are written by keyframeObject and checked on the way in by keyframe.
 */
#include "engines/annotation/SchemalessAnnotationFields.h"

#include "support/DiagnosticEvent.h"
#include "records/AnnotationKeys.h"
#include "support/Uuid.h"
#include "support/JsonReading.h"

#include <cmath>

namespace vantorel {

namespace {

using Key = AnnotationSharedFields::Key;

std::string key(std::string_view k) { return std::string(k); }

// The pointer leads into data itself, so it holds only while data lives and stays unchanged. Null
// stands for data that is no object as well as for a block that is missing or no object.
const nlohmann::json* sharedBlock(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    const auto it = data.find(key(Key::shared));
    return it != data.end() && it->is_object() ? &*it : nullptr;
}

nlohmann::json pointObject(QPointF p) { return {{"x", p.x()}, {"y", p.y()}}; }

// Both coordinates must be numbers, whole or fractional; a point with only one is no point, rather
// than one with a zero filled in.
std::optional<QPointF> pointFrom(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto x = j.find("x"), y = j.find("y");
    if (x == j.end() || y == j.end() || !x->is_number() || !y->is_number()) return std::nullopt;
    return QPointF(x->get<double>(), y->get<double>());
}

std::optional<double> numberAt(const nlohmann::json& j, const char* k) {
    const auto it = j.find(k);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

} // namespace

std::string SchemalessAnnotationFields::stampSharedFields(std::string_view data, const std::string& name,
                                                          AnnotationStrokeStyle strokeStyle,
                                                          const std::vector<Keyframe>& keyframes, int64_t holdMs,
                                                          const std::optional<CourtCalibration>& calibration,
                                                          const std::optional<std::string>& gameId,
                                                          const std::optional<nlohmann::json>& unreadCalibration) {
    nlohmann::json object = parseJsonOrDiscarded(data);
    if (object.is_discarded() || !object.is_object()) return std::string(data);
    // Stamping works on the parsed copy, so a failure at any point still leaves the given text to
    // return, without the new fields.
    try {
        stampSharedFields(object, name, strokeStyle, keyframes, holdMs, calibration, gameId, unreadCalibration);
        // nlohmann keeps object keys sorted; dump() writes them compactly.
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::string(data); // text that is not valid UTF-8 cannot be written back
    }
}

void SchemalessAnnotationFields::stampSharedFields(nlohmann::json& object, const std::string& name,
                                                   AnnotationStrokeStyle strokeStyle,
                                                   const std::vector<Keyframe>& keyframes, int64_t holdMs,
                                                   const std::optional<CourtCalibration>& calibration,
                                                   const std::optional<std::string>& gameId,
                                                   const std::optional<nlohmann::json>& unreadCalibration) {
    // Starting from a copy of the stored block keeps keys this code doesn't know. The object
    // itself is changed only by the last assignment, so an exception on the way leaves it as it
    // was.
    nlohmann::json block = nlohmann::json::object();
    if (const auto it = object.find(key(Key::shared)); it != object.end() && it->is_object()) block = *it;
    block[key(Key::name)] = name;
    block[key(Key::strokeStyle)] = std::string(toString(strokeStyle));
    block[key(Key::holdMs)] = holdMs;
    // An empty list removes the key, so that keyframes stored earlier don't come back at the next
    // read.
    if (keyframes.empty()) {
        block.erase(key(Key::keyframes));
    } else {
        auto& list = block[key(Key::keyframes)] = nlohmann::json::array();
        for (const auto& k : keyframes) list.push_back(keyframeObject(k));
    }
    // Erased first, so that with neither value given the stored calibration goes away. A readable
    // calibration wins over the unread JSON, which is how a new measurement replaces one that
    // couldn't be read.
    block.erase(key(Key::calibration));
    if (calibration) block[key(Key::calibration)] = nlohmann::json(*calibration);
    else if (unreadCalibration) block[key(Key::calibration)] = *unreadCalibration;
    if (gameId) block[key(Key::gameId)] = *gameId;
    else block.erase(key(Key::gameId));
    object[key(Key::shared)] = std::move(block);
}

// Each field is judged by itself: one that is missing or of the wrong type stays unset and the
// others are still read. In the same way a faulty keyframe is left out and its neighbours are
// kept.
SchemalessAnnotationFields::SharedFields SchemalessAnnotationFields::readSharedFields(const nlohmann::json& data) {
    SharedFields fields;
    const nlohmann::json* block = sharedBlock(data);
    if (!block) return fields;
    if (const auto it = block->find(key(Key::name)); it != block->end() && it->is_string()) fields.name = it->get<std::string>();
    if (const auto it = block->find(key(Key::strokeStyle)); it != block->end() && it->is_string())
        fields.strokeStyle = annotationStrokeStyleFromString(it->get<std::string>());
    if (const auto it = block->find(key(Key::keyframes)); it != block->end() && it->is_array())
        for (const auto& element : *it)
            if (auto k = keyframe(element)) fields.keyframes.push_back(std::move(*k));
    if (const auto it = block->find(key(Key::holdMs)); it != block->end() && it->is_number()) {
        if (it->is_number_float()) {
            const double value = it->get<double>();
            // Casting a double beyond the range of int64_t is undefined, and that range ends near
            // 9.22e18, so larger values leave the hold unset. The cast cuts off the fraction:
            // 2500.7 becomes 2500.
            if (std::isfinite(value) && std::abs(value) < 9e18) fields.holdMs = static_cast<int64_t>(value);
        } else {
            fields.holdMs = it->get<int64_t>();
        }
    }
    return fields;
}

// There are three outcomes: both members empty when nothing is stored, the calibration when it
// converts, or a copy of the stored JSON when the conversion throws.
SchemalessAnnotationFields::CalibrationReading SchemalessAnnotationFields::readCalibration(const nlohmann::json& data) {
    const nlohmann::json* block = sharedBlock(data);
    if (!block) return {};
    const auto it = block->find(key(Key::calibration));
    if (it == block->end()) return {};
    try {
        return {it->get<CourtCalibration>(), std::nullopt};
    } catch (const nlohmann::json::exception& error) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::annotation,
                                "A drawing's measurement couldn't be read; it is kept as stored until it is measured "
                                "again or removed: " + logSafeDescription(error));
        return {std::nullopt, *it};
    }
}

std::optional<std::string> SchemalessAnnotationFields::readGameId(const nlohmann::json& data) {
    const nlohmann::json* block = sharedBlock(data);
    if (!block) return std::nullopt;
    const auto it = block->find(key(Key::gameId));
    // An empty string counts as no game, just like a missing key.
    if (it == block->end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return it->get<std::string>();
}

nlohmann::json SchemalessAnnotationFields::keyframeObject(const Keyframe& k) {
    nlohmann::json object = {{"id", k.id},
                             {"timestamp", k.timestamp},
                             {"position", pointObject(k.properties.position)},
                             {"scale", k.properties.scale},
                             {"rotation", k.properties.rotation},
                             {"opacity", k.properties.opacity}};
    // Written only when set, so that reading can tell no list from an empty one: an empty list is
    // stored as an empty array and comes back as an empty list.
    if (k.properties.players) {
        auto& players = object["players"] = nlohmann::json::array();
        for (const QPointF& p : *k.properties.players) players.push_back(pointObject(p));
    }
    return object;
}

std::optional<Keyframe> SchemalessAnnotationFields::keyframe(const nlohmann::json& d) {
    if (!d.is_object()) return std::nullopt;
    const auto timestamp = numberAt(d, "timestamp"), scale = numberAt(d, "scale");
    const auto rotation = numberAt(d, "rotation"), opacity = numberAt(d, "opacity");
    const auto positionIt = d.find("position");
    const auto position = positionIt == d.end() ? std::nullopt : pointFrom(*positionIt);
    // Nothing is filled in for a missing number or position; without any one of the five the whole
    // keyframe is refused.
    if (!timestamp || !scale || !rotation || !opacity || !position) return std::nullopt;
    Keyframe k;
    const auto idIt = d.find("id");
    // A missing or malformed id doesn't cost the keyframe. It gets a fresh one, which differs at
    // each read until the keyframe is written back.
    k.id = idIt != d.end() && idIt->is_string() && isUuidString(idIt->get_ref<const std::string&>())
               ? idIt->get<std::string>()
               : newUuidString();
    k.timestamp = *timestamp;
    k.properties = {*position, *scale, *rotation, *opacity, std::nullopt};
    // A fault in here costs only the player positions: with three players and no y for the second,
    // the keyframe is returned with players unset.
    if (const auto players = d.find("players"); players != d.end() && players->is_array()) {
        std::vector<QPointF> points;
        bool whole = true;
        for (const auto& element : *players) {
            const auto point = pointFrom(element);
            if (!point) {
                whole = false;
                break;
            }
            points.push_back(*point);
        }
        // One faulty position drops the whole list: partial positions would pair players wrongly.
        if (whole) k.properties.players = std::move(points);
    }
    return k;
}

} // namespace vantorel
