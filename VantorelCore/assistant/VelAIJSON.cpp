/*
 * Converts between nlohmann's JSON and a variant-based value that can be stored and compared.
 * Decoding and its reverse both walk objects and arrays recursively, so nesting is rebuilt level
 * by level. Writing text first checks the whole tree for numbers that JSON cannot express, then
 * dumps the rebuilt value.
 */
#include "assistant/VelAIJSON.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "assistant/VelAIDecodingError.h"

namespace vantorel {

namespace {

// The check is needed because nlohmann's dump writes an infinite or NaN number as null without an
// error, which would silently change the value. One such number at any depth rejects the whole
// tree.
bool holdsOnlyFiniteNumbers(const VelAIJSON& value) {
    if (const auto* d = std::get_if<double>(&value.value)) return std::isfinite(*d);
    if (const auto* object = std::get_if<VelAIJSON::Object>(&value.value)) {
        for (const auto& [key, member] : *object)
            if (!holdsOnlyFiniteNumbers(member)) return false;
    } else if (const auto* array = std::get_if<VelAIJSON::Array>(&value.value)) {
        for (const auto& element : *array)
            if (!holdsOnlyFiniteNumbers(element)) return false;
    }
    return true;
}

} // namespace

VelAIJSON VelAIJSON::decode(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::object: {
        Object object;
        for (const auto& [key, member] : json.items()) object.emplace(key, decode(member));
        return {std::move(object)};
    }
    case nlohmann::json::value_t::array: {
        Array array;
        array.reserve(json.size());
        for (const auto& element : json) array.push_back(decode(element));
        return {std::move(array)};
    }
    case nlohmann::json::value_t::string: return {json.get<std::string>()};
    case nlohmann::json::value_t::boolean: return {json.get<bool>()};
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        // The whole-number test comes first, so a double is stored only when wholeNumber gives
        // nothing.
        if (const auto whole = velaiwire::wholeNumber(json)) return {*whole};
        return {json.get<double>()};
    // Null itself lands here, as do nlohmann's binary and discarded kinds.
    default: return {Null{}};
    }
}

nlohmann::json VelAIJSON::plainValue() const {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Object>) {
                auto out = nlohmann::json::object();
                for (const auto& [key, member] : v) out[key] = member.plainValue();
                return out;
            } else if constexpr (std::is_same_v<T, Array>) {
                auto out = nlohmann::json::array();
                for (const auto& element : v) out.push_back(element.plainValue());
                return out;
            } else if constexpr (std::is_same_v<T, Null>) {
                // Null needs its own branch, since the struct has no conversion to nlohmann's
                // JSON. The remaining types convert directly.
                return nullptr;
            } else {
                return v;
            }
        },
        value);
}

std::optional<std::string> VelAIJSON::encoded() const {
    if (!holdsOnlyFiniteNumbers(*this)) return std::nullopt;
    try {
        return plainValue().dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // text that is no valid UTF-8
    }
}

} // namespace vantorel
