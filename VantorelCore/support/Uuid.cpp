/*
 * Makes random ids with libuuid, checks the shape of id text and compares ids without regard to
 * letter case.
 */
#include "support/Uuid.h"

#include <cctype>

#include <uuid/uuid.h>

namespace vantorel {

std::string newUuidString() {
    uuid_t raw;
    uuid_generate_random(raw);
    // 36 characters and the closing NUL, which the returned string does not count.
    char text[37];
    uuid_unparse_upper(raw, text);
    return std::string(text, 36);
}

bool isUuidString(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool idsEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: `toupper` is undefined for negative `char` values.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace vantorel
