/*
 * Hashes a byte string with a single OpenSSL call and can spell the leading bytes of the result as
 * lower-case hexadecimal.
 */
#include "support/Sha256.h"

#include <algorithm>
#include <stdexcept>

#include <openssl/evp.h>

namespace vantorel {

Sha256Digest sha256(std::string_view bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // Fails only when the library cannot allocate its context.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw std::runtime_error("SHA-256 digest failed");
    return digest;
}

std::string sha256Hex(std::string_view bytes, size_t prefixBytes) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    const Sha256Digest digest = sha256(bytes);
    std::string hex;
    const size_t count = std::min(prefixBytes, digest.size());
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The high half of the byte comes first, so 0xA7 becomes "a7"; with `prefixBytes` 8 the
        // result has 16 characters.
        hex += kHexDigits[digest[i] >> 4];
        hex += kHexDigits[digest[i] & 0x0f];
    }
    return hex;
}

} // namespace vantorel
