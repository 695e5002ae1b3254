#include "plays/PlayFolder.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vantorel {

namespace {

icu::UnicodeString trimmed(std::string_view text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    int32_t start = 0;
    int32_t end = unicode.length();
    while (start < end && u_isUWhiteSpace(unicode.char32At(start))) start = unicode.moveIndex32(start, 1);
    while (end > start) {
        const int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous))) break;
        end = previous;
    }
    return icu::UnicodeString(unicode, start, end - start);
}

// Case-folded and composed, so a composed accented letter equals its decomposed spelling while
// the accent itself still counts.
icu::UnicodeString folded(icu::UnicodeString text) {
    text.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString composed = nfc->normalize(text, status);
    return U_SUCCESS(status) ? composed : text;
}

} // namespace

std::expected<std::string, PlayFolderRefusal> PlayFolderNames::check(std::string_view name,
                                                                     const std::vector<std::string>& taken) {
    const icu::UnicodeString candidate = trimmed(name);
    if (candidate.isEmpty()) return std::unexpected(PlayFolderRefusal::blankName);
    const icu::UnicodeString key = folded(candidate);
    for (const auto& other : taken)
        if (folded(trimmed(other)) == key) return std::unexpected(PlayFolderRefusal::nameTaken);
    std::string out;
    candidate.toUTF8String(out);
    return out;
}

} // namespace vantorel
