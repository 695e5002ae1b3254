#pragma once

// Strict reading of the assistant service's answers: a required key must hold a value of its
// type, an optional key reads as absent when missing or null, and a value of the wrong type fails
// the whole answer. nlohmann's own getters are too lenient here (a boolean reads as a number, a
// fraction as an integer), so every scalar goes through these.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Date.h"

namespace vantorel {

// An answer of the assistant service that is not the record it should be.
class AIAssistantDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace wire {

using nlohmann::json;

// The value under `key`; throws when it is missing or null.
const json& required(const json& object, const char* key);
// The value under `key`, or nullptr when it is missing or null.
const json* optional(const json& object, const char* key);

std::string string(const json& value, const char* what);
double number(const json& value, const char* what);
// A number without a fractional part.
int64_t integer(const json& value, const char* what);
bool boolean(const json& value, const char* what);
// ISO 8601 with fractional seconds, else without; "Invalid ISO8601 date: <text>" otherwise.
Date date(const json& value, const char* what);
// The standard 36-character form, held upper-case.
std::string uuid(const json& value, const char* what);
void expectObject(const json& value, const char* what);

template <typename T, typename Read>
std::vector<T> array(const json& value, const char* what, Read read) {
    if (!value.is_array()) throw AIAssistantDecodingError(std::string("expected an array for ") + what);
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) out.push_back(read(element, what));
    return out;
}

template <typename Read>
auto optionalValue(const json& object, const char* key, Read read)
    -> std::optional<decltype(read(object, key))> {
    const json* value = optional(object, key);
    if (!value) return std::nullopt;
    return read(*value, key);
}

// Parses an answer body; text that is not JSON fails as a decoding error.
json parseAnswer(const std::string& body);

} // namespace wire
} // namespace vantorel
