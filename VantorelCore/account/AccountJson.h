#pragma once

// Reading the account's JSON records: a required key that is missing, null or of another type
// fails the record; an optional key that is missing or null is absent, of another type fails.
// (Kept apart from support/Json.h, whose namespace `json` would clash in a batch with files that
// call nlohmann's type `json`.)

#include <optional>

#include <nlohmann/json.hpp>

namespace vantorel::accountjson {

template <typename T>
void readRequired(const nlohmann::json& j, const char* key, T& out) {
    out = j.at(key).template get<T>();
}

template <typename T>
void readOptional(const nlohmann::json& j, const char* key, std::optional<T>& out) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) out = std::nullopt;
    else out = it->template get<T>();
}

template <typename T>
void writeOptional(nlohmann::json& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}

} // namespace vantorel::accountjson
