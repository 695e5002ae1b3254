/*
 * Turns a roster file's raw bytes into UTF-8 by trying encodings from the surest sign to the
 * weakest. A byte-order mark decides at once; without one, a strict UTF-8 scan must come before
 * the Windows-1252 fallback, which accepts nearly all bytes and would read the two UTF-8 bytes of
 * "é" as "Ã©".
 */
#include "teams/RosterFileText.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace vantorel {

namespace {

std::optional<std::string> decodedWith(const char* charset, std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset, &status);
    if (U_FAILURE(status)) return std::nullopt;
    // Stop at the first byte sequence that is not text instead of substituting it.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter, status);
    ucnv_close(converter);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool rosterBytesAreUtf8(std::string_view bytes) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

} // namespace

std::optional<std::string> rosterFileText(std::string_view bytes) {
    // The mark is cut off first, because converters with a fixed byte order would keep it as
    // U+FEFF at the start of the text.
    if (bytes.starts_with("\xFF\xFE")) return decodedWith("UTF-16LE", bytes.substr(2));
    if (bytes.starts_with("\xFE\xFF")) return decodedWith("UTF-16BE", bytes.substr(2));
    if (rosterBytesAreUtf8(bytes)) return std::string(bytes);
    return decodedWith("windows-1252", bytes);
}

} // namespace vantorel
