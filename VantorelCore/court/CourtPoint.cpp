/*
 * Reads and writes a court point as a JSON object with the keys "x" and "y".
 */
#include "court/CourtPoint.h"

#include <nlohmann/json.hpp>

namespace vantorel {

void to_json(nlohmann::json& j, const CourtPoint& p) {
    j = nlohmann::json::object();
    j["x"] = p.x;
    j["y"] = p.y;
}

// Both coordinates are required numbers.
void from_json(const nlohmann::json& j, CourtPoint& p) {
    // at() throws on a missing key, and both values are checked before p is written, so a failure
    // leaves p unchanged.
    const auto& x = j.at("x");
    const auto& y = j.at("y");
    if (!x.is_number()) throw nlohmann::json::type_error::create(302, "x is not a number", &x);
    if (!y.is_number()) throw nlohmann::json::type_error::create(302, "y is not a number", &y);
    p.x = x.get<double>();
    p.y = y.get<double>();
}

} // namespace vantorel
