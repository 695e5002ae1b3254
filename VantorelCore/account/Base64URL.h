#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorel::Base64URL {

// URL-safe base64 without padding ("-" and "_" for "+" and "/"): the form of the browser
// sign-in's code verifier and challenge. 32 bytes give 43 characters.
std::string encode(std::span<const uint8_t> bytes);
std::string encode(std::string_view bytes);

// The bytes of `text`, or nothing when it is not URL-safe base64: any character outside the
// alphabet (spaces and line breaks included) or a length that leaves a remainder of 1 by 4.
// Padding may be left out; the standard "+" and "/" are read too.
std::optional<std::string> decode(std::string_view text);

} // namespace vantorel::Base64URL
