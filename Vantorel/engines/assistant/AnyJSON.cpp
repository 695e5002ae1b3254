/*
 * Rebuilds a JSON tree into one plain form, recursing through objects and arrays, on reading and
 * on writing alike.
 */
#include "engines/assistant/AnyJSON.h"

#include <cmath>

namespace vantorel {

namespace {

nlohmann::json plain(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::object: {
        auto out = nlohmann::json::object();
        for (const auto& [key, element] : j.items()) out[key] = plain(element);
        return out;
    }
    case nlohmann::json::value_t::array: {
        auto out = nlohmann::json::array();
        for (const auto& element : j) out.push_back(plain(element));
        return out;
    }
    case nlohmann::json::value_t::number_float: {
        // 3.0 reads as the integer 3, as any number without a fraction does.
        const double d = j.get<double>();
        // The bound stays under 2^63, about 9.22e18, because casting a larger double to int64_t is
        // undefined; 1e19, infinity and 2.5 all stay floating-point.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        return d;
    }
    case nlohmann::json::value_t::number_unsigned:
        // Too large for int64_t, so it becomes a double and may lose its last digits.
        if (j.get<uint64_t>() > uint64_t(INT64_MAX)) return j.get<double>();
        return j.get<int64_t>();
    case nlohmann::json::value_t::binary:
    // Binary and discarded values have no JSON text, so null stands in.
    case nlohmann::json::value_t::discarded: return nullptr;
    default: return j;
    }
}

} // namespace

void to_json(nlohmann::json& j, const AnyJSON& any) { j = plain(any.value); }

void from_json(const nlohmann::json& j, AnyJSON& any) { any.value = plain(j); }

} // namespace vantorel
