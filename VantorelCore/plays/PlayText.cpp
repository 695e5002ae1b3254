/*
 * Turns UTF-8 into ICU strings, trims them and composes them, working on whole code points rather
 * than UTF-16 units.
 */
#include "plays/PlayText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace vantorel::playtext {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

icu::UnicodeString trimmed(const icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start) {
        // The end is exclusive, so step back one code point before reading; a surrogate pair is
        // never split.
        const int32_t previous = text.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(text.char32At(previous))) break;
        end = previous;
    }
    return icu::UnicodeString(text, start, end - start);
}

icu::UnicodeString composed(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU cannot supply the normalizer, the text comes back as it was given.
    if (U_FAILURE(status)) return text;
    icu::UnicodeString out = nfc->normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

} // namespace vantorel::playtext
