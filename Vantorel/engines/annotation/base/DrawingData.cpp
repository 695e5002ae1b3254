/*
 * Reads typed values out of a drawing's JSON, giving none when a member is absent or of another
 * type. The readers take the pointer that member returns, so a lookup can be passed straight in
 * and its null becomes none.
 */
#include "engines/annotation/base/DrawingData.h"

namespace vantorel::drawing_data {

using nlohmann::json;

// The result points into `object`, so it must not outlive it or be kept across a change to it.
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

// An element that is no object rejects the whole list, while an object without numeric x and y is
// only skipped: [{x:1,y:2},{}] gives one point, [{x:1,y:2},3] gives none.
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

bool hasCornerList(const json& data) {
    const json* corners = member(data, "corners");
    if (!corners || !corners->is_array()) return false;
    for (const json& element : *corners)
        if (!element.is_object()) return false;
    return true;
}

// Counted after the skipping, so four objects of which one lacks y leave three points and give
// none.
std::optional<std::vector<QPointF>> fourCorners(const json& data) {
    const auto corners = points(member(data, "corners"));
    if (!corners || corners->size() != 4) return std::nullopt;
    return corners;
}

} // namespace vantorel::drawing_data
