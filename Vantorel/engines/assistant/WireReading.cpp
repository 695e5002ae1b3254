/*
 * Checks the type of each JSON value before converting it, and reports a mismatch as
 * AIAssistantDecodingError naming the key or record concerned. Both key lookups go through
 * expectObject first, and the date and UUID readers build on the string reader.
 */
#include "engines/assistant/WireReading.h"

#include <cmath>

#include "support/JsonReading.h"
#include "support/Uuid.h"

namespace vantorel::wire {

namespace {

[[noreturn]] void fail(const char* expected, const char* what) {
    throw AIAssistantDecodingError(std::string("expected ") + expected + " for " + what);
}

} // namespace

// The reference points into the given object, so it must not outlive that object.
const json& required(const json& object, const char* key) {
    expectObject(object, key);
    const auto it = object.find(key);
    if (it == object.end()) throw AIAssistantDecodingError(std::string("missing key ") + key);
    if (it->is_null()) throw AIAssistantDecodingError(std::string("null value for ") + key);
    return *it;
}

const json* optional(const json& object, const char* key) {
    expectObject(object, key);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void expectObject(const json& value, const char* what) {
    if (!value.is_object()) fail("an object", what);
}

std::string string(const json& value, const char* what) {
    if (!value.is_string()) fail("a string", what);
    return value.get<std::string>();
}

double number(const json& value, const char* what) {
    if (!value.is_number()) fail("a number", what);
    return value.get<double>();
}

int64_t integer(const json& value, const char* what) {
    if (value.is_number_integer()) {
        // A larger unsigned value would turn negative in the signed result: 9223372036854775808 is
        // refused here.
        if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)) fail("an integer", what);
        return value.get<int64_t>();
    }
    // "3.0" has no fractional part and reads as 3.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies just under 2^63, about 9.22e18, because casting a double outside the
        // range of int64_t is undefined. 2.5, infinity and NaN fall through to the error.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
    }
    fail("an integer", what);
}

bool boolean(const json& value, const char* what) {
    if (!value.is_boolean()) fail("a boolean", what);
    return value.get<bool>();
}

Date date(const json& value, const char* what) {
    const std::string text = string(value, what);
    if (const auto parsed = Date::fromIso8601(text)) return *parsed;
    throw AIAssistantDecodingError("Invalid ISO8601 date: " + text);
}

std::string uuid(const json& value, const char* what) {
    std::string text = string(value, what);
    if (!isUuidString(text)) fail("a UUID", what);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

json parseAnswer(const std::string& body) {
    auto parsed = parseJson(body);
    if (!parsed) throw AIAssistantDecodingError("the answer is not JSON: " + parsed.error().reason);
    return std::move(*parsed);
}

} // namespace vantorel::wire
