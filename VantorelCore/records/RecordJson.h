#pragma once

// Strict reading of record keys. nlohmann converts freely between booleans and numbers and
// truncates 2.5 to 2; a stored record must instead fail as a whole when a value has the wrong type.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Date.h"

namespace vantorel::recordjson {

using nlohmann::json;

[[noreturn]] inline void wrongType(const json& v, const char* expected) {
    throw json::type_error::create(302, std::string("type must be ") + expected, &v);
}

template <typename T>
T read(const json& v);

template <typename T>
struct Reader {
    static T read(const json& v) { return v.get<T>(); }
};

template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Reader<T> {
    static T read(const json& v) {
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                const auto u = v.get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) wrongType(v, "an integer in range");
                return static_cast<T>(u);
            }
            const auto s = v.get<int64_t>();
            if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                s > static_cast<int64_t>(std::numeric_limits<T>::max()))
                wrongType(v, "an integer in range");
            return static_cast<T>(s);
        }
        if (v.is_number_float()) {
            // 3.0 is an integer; 3.5 is not.
            const double d = v.get<double>();
            if (std::trunc(d) != d || d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d >= static_cast<double>(std::numeric_limits<T>::max()))
                wrongType(v, "an integer");
            return static_cast<T>(d);
        }
        wrongType(v, "an integer");
    }
};

template <>
struct Reader<bool> {
    static bool read(const json& v) {
        if (!v.is_boolean()) wrongType(v, "boolean");
        return v.get<bool>();
    }
};

template <>
struct Reader<double> {
    static double read(const json& v) {
        if (!v.is_number()) wrongType(v, "a number");
        return v.get<double>();
    }
};

template <>
struct Reader<std::string> {
    static std::string read(const json& v) {
        if (!v.is_string()) wrongType(v, "string");
        return v.get<std::string>();
    }
};

template <typename T>
struct Reader<std::vector<T>> {
    static std::vector<T> read(const json& v) {
        if (!v.is_array()) wrongType(v, "array");
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& element : v) out.push_back(Reader<T>::read(element));
        return out;
    }
};

template <typename T>
T read(const json& v) {
    return Reader<T>::read(v);
}

// A required key: missing throws out_of_range, a wrong type throws type_error.
template <typename T>
T required(const json& j, const char* key) {
    return Reader<T>::read(j.at(key));
}

// An optional key: missing or null reads as absent; a present value must have the right type.
template <typename T>
std::optional<T> optional(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return Reader<T>::read(*it);
}

// A lenient key: the fallback when missing, null or not readable.
template <typename T>
T lenient(const json& j, const char* key, T fallback) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return fallback;
    try {
        return Reader<T>::read(*it);
    } catch (const json::exception&) {
        return fallback;
    }
}

// A lenient optional key: absent when missing, null or not readable.
template <typename T>
std::optional<T> lenientOptional(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    try {
        return Reader<T>::read(*it);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

template <typename T>
void put(json& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}

} // namespace vantorel::recordjson
