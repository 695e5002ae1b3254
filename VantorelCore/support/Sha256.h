#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

using Sha256Digest = std::array<uint8_t, 32>;

// The SHA-256 digest of `bytes`.
Sha256Digest sha256(std::string_view bytes);

// The first `prefixBytes` bytes of the digest (all 32 when larger) as lower-case hexadecimal.
std::string sha256Hex(std::string_view bytes, size_t prefixBytes = 32);

} // namespace vantorel
