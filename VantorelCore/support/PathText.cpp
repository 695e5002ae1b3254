#include "support/PathText.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

constexpr std::string_view kBytesSuffix = "Bytes";
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Length of the valid UTF-8 sequence starting at `i`, 0 when the byte there does not start one.
size_t sequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;        // no overlong forms
        if (lead == 0xED) high = 0x9F;       // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;       // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string utf8Replacing(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void setPathText(nlohmann::json& object, const std::string& key, std::string_view pathBytes) {
    const std::string bytesKey = key + std::string(kBytesSuffix);
    object.erase(bytesKey);
    if (isValidUtf8(pathBytes)) {
        object[key] = std::string(pathBytes);
        return;
    }
    object[key] = utf8Replacing(pathBytes);
    std::string hex;
    hex.reserve(pathBytes.size() * 2);
    for (const char c : pathBytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 0x0F];
    }
    object[bytesKey] = std::move(hex);
}

std::optional<std::string> pathText(const nlohmann::json& object, const std::string& key) {
    if (!object.is_object()) return std::nullopt;
    if (const auto hex = object.find(key + std::string(kBytesSuffix)); hex != object.end()) {
        if (!hex->is_string()) return std::nullopt;
        const auto& digits = hex->get_ref<const std::string&>();
        if (digits.size() % 2 != 0) return std::nullopt;
        std::string bytes;
        bytes.reserve(digits.size() / 2);
        for (size_t i = 0; i < digits.size(); i += 2) {
            const int high = hexValue(digits[i]), low = hexValue(digits[i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
        }
        return bytes;
    }
    const auto text = object.find(key);
    if (text == object.end() || !text->is_string()) return std::nullopt;
    return text->get<std::string>();
}

} // namespace vantorel
