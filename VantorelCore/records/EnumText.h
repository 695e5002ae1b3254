#pragma once

// Raw-value tables for enumerations stored and sent as exact, case-sensitive text.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace vantorel::enumtext {

template <typename E>
using Table = std::span<const std::pair<E, std::string_view>>;

template <typename E>
std::string toRaw(Table<E> table, E value) {
    for (const auto& [e, raw] : table) {
        if (e == value) return std::string(raw);
    }
    return {};
}

template <typename E>
std::optional<E> fromRaw(Table<E> table, std::string_view raw) {
    for (const auto& [e, text] : table) {
        if (text == raw) return e;
    }
    return std::nullopt;
}

// Decodes a JSON string that must be one of the raw values.
template <typename E>
E fromJson(Table<E> table, const nlohmann::json& j) {
    if (!j.is_string()) throw nlohmann::json::type_error::create(302, "type must be string", &j);
    const auto value = fromRaw(table, j.get_ref<const std::string&>());
    if (!value) throw nlohmann::json::other_error::create(501, "unknown raw value " + j.dump(), &j);
    return *value;
}

} // namespace vantorel::enumtext
