#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace vantorel::json {

// A JSON number that must be a whole signed 64-bit value (1500 or 1500.0); anything else is a
// type error, as a strict decoder reports it.
inline int64_t wholeNumber(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            throw nlohmann::json::type_error::create(302, "number does not fit 64 bits", &value);
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<int64_t>(d);
    }
    throw nlohmann::json::type_error::create(302, "expected a whole number", &value);
}

// The same for a value held in an `int`.
inline int requiredWholeInt(const nlohmann::json& object, const char* key) {
    const auto& value = object.at(key);
    const int64_t number = wholeNumber(value);
    if (number < INT32_MIN || number > INT32_MAX)
        throw nlohmann::json::type_error::create(302, "number does not fit an int", &value);
    return static_cast<int>(number);
}

inline int64_t requiredWholeNumber(const nlohmann::json& object, const char* key) {
    return wholeNumber(object.at(key));
}

inline std::optional<int64_t> optionalWholeNumber(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return wholeNumber(*it);
}

} // namespace vantorel::json
