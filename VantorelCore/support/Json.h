#pragma once

// Helpers for the JSON forms of records: an absent optional is left out, a missing or null key
// reads as absent, a required key that is missing or of the wrong type fails the whole record.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vantorel::json {

using nlohmann::json;

template <typename T>
void setOptional(json& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}

template <typename T>
std::optional<T> getOptional(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return it->template get<T>();
}

template <typename T>
void getOptional(const json& j, const char* key, std::optional<T>& out) {
    out = getOptional<T>(j, key);
}

// Throws nlohmann::json::out_of_range when missing, type_error when of the wrong type.
template <typename T>
T getRequired(const json& j, const char* key) {
    return j.at(key).template get<T>();
}

template <typename T>
void getRequired(const json& j, const char* key, T& out) {
    out = j.at(key).template get<T>();
}

} // namespace vantorel::json
