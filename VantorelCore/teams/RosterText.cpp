/*
 * Prepares text for comparing and for storing, converting UTF-8 to ICU strings and back. folded,
 * headingKey and matchKey build on foldedUnicode and differ in what they keep afterwards, so keys
 * should be compared only with keys from the same function. trimmed and cleaned leave case and
 * accents as they are. Loops move by whole code points, so a character made of two UTF-16 units is
 * not split.
 */
#include "teams/RosterText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vantorel::RosterText {

namespace {

// Decomposition splits "É" into "E" and a combining accent; the accent is dropped as a non-spacing
// mark and folding gives "e". Letters without a decomposition, such as "ø", stay distinct from
// their plain look-alikes.
icu::UnicodeString foldedUnicode(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Without the normalizer, accents stay but case is still folded.
    if (U_FAILURE(status)) return unicode.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString decomposed = nfd->normalize(unicode, status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        i += U16_LENGTH(c);
    }
    return bare.foldCase(U_FOLD_CASE_DEFAULT);
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isLineBreak(UChar32 c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

std::string folded(std::string_view text) { return utf8(foldedUnicode(text)); }

std::string headingKey(std::string_view text) {
    const icu::UnicodeString source = foldedUnicode(text);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < source.length();) {
        const UChar32 c = source.char32At(i);
        if (u_isalnum(c)) kept.append(c);
        i += U16_LENGTH(c);
    }
    return utf8(kept);
}

std::string matchKey(std::string_view text) {
    const icu::UnicodeString source = foldedUnicode(text);
    icu::UnicodeString joined;
    bool pendingSpace = false;
    for (int32_t i = 0; i < source.length();) {
        const UChar32 c = source.char32At(i);
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            // A blank is only noted here and written once another character follows, so none
            // reaches either end: "  Ana   Ruiz " becomes "ana ruiz".
            pendingSpace = !joined.isEmpty();
            continue;
        }
        if (pendingSpace) joined.append(UChar32(' '));
        pendingSpace = false;
        joined.append(c);
    }
    return utf8(joined);
}

std::string trimmed(std::string_view text, bool lineBreaks) {
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // With lineBreaks false, trimming stops at a line break: "a\n " keeps "a\n".
    const auto isSpace = [lineBreaks](UChar32 c) { return u_isUWhiteSpace(c) && (lineBreaks || !isLineBreak(c)); };
    int32_t start = 0;
    int32_t end = source.length();
    while (start < end && isSpace(source.char32At(start))) start += U16_LENGTH(source.char32At(start));
    while (end > start) {
        const int32_t before = source.moveIndex32(end, -1);
        if (!isSpace(source.char32At(before))) break;
        end = before;
    }
    return utf8(source.tempSubStringBetween(start, end));
}

std::string cleaned(std::string_view text) {
    // Decoding replaces bytes that are no UTF-8 with U+FFFD.
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString kept;
    size_t characters = 0;
    // The limit counts kept characters, so dropped ones do not use it up. Tabs and line feeds are
    // control characters too: "A\tB" becomes "AB".
    for (int32_t i = 0; i < source.length() && characters < kLongestCellCharacters; i = source.moveIndex32(i, 1)) {
        const UChar32 c = source.char32At(i);
        if (u_charType(c) == U_CONTROL_CHAR) continue;
        kept.append(c);
        ++characters;
    }
    return utf8(kept);
}

} // namespace vantorel::RosterText
