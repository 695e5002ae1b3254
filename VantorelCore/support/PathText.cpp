#include "support/PathText.h"

#include "support/TextDecoding.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

constexpr std::string_view kBytesSuffix = "Bytes";
constexpr std::string_view kHexDigits = "0123456789abcdef";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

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
