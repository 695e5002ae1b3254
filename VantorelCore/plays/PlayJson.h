#pragma once

// Typed key reading for the play records' JSON: the strict forms throw nlohmann's errors on a
// missing key or a value of another type (a boolean is no number, a fraction no integer); the
// lenient forms give nothing instead.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vantorel::playjson {

using nlohmann::json;

inline const json* find(const json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

[[noreturn]] inline void wrongType(const json& value, const char* what) {
    throw json::type_error::create(302, what, &value);
}

inline double number(const json& value) {
    if (!value.is_number()) wrongType(value, "not a number");
    return value.get<double>();
}

inline std::string text(const json& value) {
    if (!value.is_string()) wrongType(value, "not a string");
    return value.get<std::string>();
}

inline double requiredNumber(const json& j, const char* key) { return number(j.at(key)); }
inline std::string requiredText(const json& j, const char* key) { return text(j.at(key)); }

// Absent when missing or null; a value of another type fails.
inline std::optional<std::string> optionalText(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v || v->is_null()) return std::nullopt;
    return text(*v);
}

inline std::optional<std::string> lenientText(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

inline std::optional<int64_t> lenientInteger(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return v->get<int64_t>();
    }
    // A whole number written with a fraction part still reads as an integer.
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (d == static_cast<double>(static_cast<int64_t>(d)) && d >= -9.2e18 && d <= 9.2e18)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> lenient(const json& j, const char* key) {
    const json* v = find(j, key);
    if (!v || v->is_null()) return std::nullopt;
    try {
        return v->template get<T>();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

template <typename T>
void setOptional(json& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}

} // namespace vantorel::playjson
