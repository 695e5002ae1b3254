/*
 * Checks and converts the assistant service's JSON one value at a time, throwing
 * VelAIDecodingError at the first mismatch. A body is parsed first, then `required` and `optional`
 * pick out fields and the typed readers convert them. The path handed along serves only the error
 * text and never affects the result.
 */
#include "assistant/VelAIDecodingError.h"

#include <cctype>
#include <cmath>

#include "support/JsonReading.h"
#include "support/Uuid.h"

namespace vantorel::velaiwire {

namespace {

// Being noreturn lets `integer` end in this call without a return value. An empty path stands for
// the root, giving "value: expected an object".
[[noreturn]] void failExpecting(const char* expected, const std::string& path) {
    throw VelAIDecodingError((path.empty() ? std::string("value") : path) + ": expected " + expected);
}

} // namespace

void expectObject(const json& value, const std::string& path) {
    if (!value.is_object()) failExpecting("an object", path);
}

// A null under the key counts as present and is returned, leaving the typed reader to reject it.
// The reference points into `object`, which must outlive it.
const json& required(const json& object, const std::string& path, const char* key) {
    expectObject(object, path);
    const auto it = object.find(key);
    if (it == object.end()) throw VelAIDecodingError(keyPath(path, key) + ": missing key");
    return *it;
}

const json* optional(const json& object, const std::string& path, const char* key) {
    expectObject(object, path);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string string(const json& value, const std::string& path) {
    if (!value.is_string()) failExpecting("a string", path);
    return value.get<std::string>();
}

double number(const json& value, const std::string& path) {
    if (!value.is_number()) failExpecting("a number", path);
    return value.get<double>();
}

std::optional<int64_t> wholeNumber(const json& value) {
    // Tested first because nlohmann also reports unsigned numbers as integers, and a value above
    // INT64_MAX would turn negative if read as signed.
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > uint64_t(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        // A float passes only if it has no fraction: 3.0 gives 3, while 3.5 truncates to 3,
        // differs from itself and gives nothing. The range test must come before the cast, which
        // is undefined for values that don't fit.
        const double d = value.get<double>();
        // 2^63 is the first double past the range; -2^63 itself is inside.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

int64_t integer(const json& value, const std::string& path) {
    if (const auto whole = wholeNumber(value)) return *whole;
    failExpecting("an integer", path);
}

bool boolean(const json& value, const std::string& path) {
    if (!value.is_boolean()) failExpecting("a boolean", path);
    return value.get<bool>();
}

Date date(const json& value, const std::string& path) {
    const std::string text = string(value, path);
    if (const auto parsed = Date::fromIso8601(text)) return *parsed;
    throw VelAIDecodingError("Unparseable date: " + text);
}

// The form is checked first, then the letters are raised, so ids that arrive in different case
// compare equal as plain strings.
std::string uuid(const json& value, const std::string& path) {
    std::string text = string(value, path);
    if (!isUuidString(text)) failExpecting("a UUID", path);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Turns the parser's error result into the exception the other readers throw, so callers have one
// failure type to handle.
json parse(std::string_view body) {
    auto parsed = parseJson(body);
    if (!parsed) throw VelAIDecodingError("the answer is not JSON: " + parsed.error().reason);
    return std::move(*parsed);
}

} // namespace vantorel::velaiwire
