#pragma once

// Strict reading of the assistant service's JSON: a required key must hold a value of its type,
// an optional key reads as absent when missing or null, and a value of the wrong type fails the
// whole record. nlohmann's own getters are too lenient here (a fraction reads as an integer).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Date.h"

namespace vantorel {

// A service answer that is not the record it should be; the message names the key path.
class VelAIDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace velaiwire {

using nlohmann::json;

// The value under `key` of the object at `path`; throws when the key is missing.
const json& required(const json& object, const std::string& path, const char* key);
// The value under `key`, or nullptr when it is missing or null.
const json* optional(const json& object, const std::string& path, const char* key);
void expectObject(const json& value, const std::string& path);

std::string string(const json& value, const std::string& path);
// Any JSON number, integers included.
double number(const json& value, const std::string& path);
// A number that is a whole value within the signed 64-bit range (3.0 reads as 3).
int64_t integer(const json& value, const std::string& path);
bool boolean(const json& value, const std::string& path);
// ISO 8601 internet date-time, with or without fractional seconds.
Date date(const json& value, const std::string& path);
// The 8-4-4-4-12 hexadecimal form, held upper-case.
std::string uuid(const json& value, const std::string& path);

template <typename Read>
auto array(const json& value, const std::string& path, Read read) {
    if (!value.is_array()) throw VelAIDecodingError(path + ": expected an array");
    std::vector<decltype(read(value, path))> out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) out.push_back(read(value[i], path + "[" + std::to_string(i) + "]"));
    return out;
}

inline std::string keyPath(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

// The whole number of a JSON number when it has one within the signed 64-bit range.
std::optional<int64_t> wholeNumber(const json& value);

// Parses an answer body; text that is not JSON fails as a decoding error.
json parse(std::string_view body);

} // namespace velaiwire
} // namespace vantorel
