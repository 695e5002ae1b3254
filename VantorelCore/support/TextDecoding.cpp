/*
 * Turns bytes of uncertain encoding into UTF-8 and cleans text that is already close to it. One
 * scanner measures the sequence at a given position; validation, repair and replacement walk the
 * text with it and differ only in what they do when it answers 0. File contents go through a fixed
 * chain of encodings, from those marked by their first bytes to one that accepts any input.
 */
#include "support/TextDecoding.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

namespace vantorel {

namespace {

// Length of the valid UTF-8 sequence starting at `i`, 0 when the byte there does not start one.
size_t sequenceLength(std::string_view text, size_t i) {
    // `char` may be signed, in which case a byte such as 0xC3 would compare as negative; the
    // ranges below need unsigned values.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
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
    // Checked before the following bytes are read, so a sequence cut off by the end of the text
    // counts as invalid and nothing past the end is touched.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

// A Latin-1 byte is its own code point, so two UTF-8 bytes are enough: 0xE9 becomes 0xC3 0xA9.
void appendLatin1(std::string& out, unsigned char c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::optional<std::string> decodedWith(const char* charset, std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset, &status);
    if (U_FAILURE(status)) return std::nullopt;
    // Stop at the first byte sequence that is not text instead of substituting it.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter, status);
    // Closed before the status is looked at, so both outcomes release the converter.
    ucnv_close(converter);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::optional<std::string> textFromFileBytes(std::string_view bytes) {
    // The UTF-16 marks can go first: 0xFF and 0xFE occur in no valid UTF-8. From here the answer
    // is final, even when decoding fails.
    if (bytes.starts_with("\xFF\xFE")) return decodedWith("UTF-16LE", bytes.substr(2));
    if (bytes.starts_with("\xFE\xFF")) return decodedWith("UTF-16BE", bytes.substr(2));
    // If the rest is not valid UTF-8, the three mark bytes stay in and are decoded as text by the
    // later steps.
    if (bytes.starts_with("\xEF\xBB\xBF") && isValidUtf8(bytes.substr(3))) return std::string(bytes.substr(3));
    if (isValidUtf8(bytes)) return std::string(bytes);
    if (auto windows = decodedWith("windows-1252", bytes)) return windows;
    std::string latin1;
    latin1.reserve(bytes.size() * 2);
    for (const char c : bytes) appendLatin1(latin1, static_cast<unsigned char>(c));
    return latin1;
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string utf8Repaired(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size();) {
        if (const size_t length = sequenceLength(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Moves on by one byte only, so a valid sequence right behind a bad byte is still
            // found: 0xE9 0xC3 0xA9 comes out as "éé".
            appendLatin1(out, static_cast<unsigned char>(text[i++]));
        }
    }
    return out;
}

std::string utf8Replacing(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (const size_t length = sequenceLength(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

std::string withoutControlCharacters(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) continue;
        // U+0080…U+009F, written 0xC2 0x80…0x9F.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // Steps over the second byte, and the loop's own increment over the first. 0xC2 0xA0,
            // the no-break space, lies outside the range and is kept.
            ++i;
            continue;
        }
        kept += text[i];
    }
    return kept;
}

} // namespace vantorel
