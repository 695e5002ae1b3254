#include "account/Base64URL.h"

#include <array>

namespace vantorel::Base64URL {

namespace {

constexpr std::string_view kBase64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 6-bit value of a character of the standard or the URL-safe alphabet; -1 for any other.
constexpr std::array<int8_t, 256> base64UrlValues() {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (size_t i = 0; i < kBase64UrlAlphabet.size(); ++i) values[static_cast<uint8_t>(kBase64UrlAlphabet[i])] = static_cast<int8_t>(i);
    values['+'] = 62;
    values['/'] = 63;
    return values;
}

constexpr auto kBase64UrlValues = base64UrlValues();

} // namespace

std::string encode(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kBase64UrlAlphabet[(group >> shift) & 0x3f];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (rest == 2) group |= uint32_t(bytes[i + 1]) << 8;
        text += kBase64UrlAlphabet[(group >> 18) & 0x3f];
        text += kBase64UrlAlphabet[(group >> 12) & 0x3f];
        if (rest == 2) text += kBase64UrlAlphabet[(group >> 6) & 0x3f];
    }
    return text;
}

std::string encode(std::string_view bytes) {
    return encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> decode(std::string_view text) {
    // Completed to whole groups, the text is standard base64 whose last group may end in one or
    // two "="; an "=" anywhere else, or a third one, makes it invalid.
    const size_t missing = (4 - text.size() % 4) % 4;
    if (missing == 3) return std::nullopt;
    size_t length = text.size();
    size_t padding = missing;
    while (length > 0 && padding < 2 && text[length - 1] == '=') {
        --length;
        ++padding;
    }

    std::string bytes;
    bytes.reserve(length * 3 / 4);
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < length; ++i) {
        const int8_t value = kBase64UrlValues[static_cast<uint8_t>(text[i])];
        if (value < 0) return std::nullopt;
        group = (group << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xff);
        }
    }
    return bytes;
}

} // namespace vantorel::Base64URL
