/*
 * Text helpers for comparing, ordering and joining names, with results that do not depend on the
 * user's locale. Plain ASCII is handled directly, and anything else goes through ICU as UTF-16 and
 * back to UTF-8.
 */
#include "assistant/QueryText.h"

#include <algorithm>
#include <unordered_set>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace vantorel::querytext {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

std::string lowerCased(std::string_view text) {
    // For ASCII, the root locale's lower-casing changes only A to Z, so the shortcut gives the
    // same text as ICU would.
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        }
        return out;
    }
    std::string out;
    unicode(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::string sortKey(std::string_view text) {
    // ASCII text is already in composed form, so it is its own key.
    if (isAscii(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU can't supply or apply the normalizer, the raw bytes serve as the key, so sorting
    // still works without composition.
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString composed = nfc->normalize(unicode(text), status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    composed.toUTF8String(out);
    return out;
}

void sortByCodePoint(std::vector<std::string>& texts) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(texts.size());
    // The key is computed before the text is moved out: std::move is only a cast, and the move
    // itself happens inside emplace_back.
    for (auto& text : texts) keyed.emplace_back(sortKey(text), std::move(text));
    // Byte order of UTF-8 equals code point order. Texts that differ only in composition have
    // equal keys and keep their given order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) texts[i] = std::move(keyed[i].second);
}

void removeRepeats(std::vector<std::string>& texts) {
    std::unordered_set<std::string> seen;
    // insert reports false for a text already seen, so "a", "b", "a" becomes "a", "b".
    std::erase_if(texts, [&](const std::string& text) { return !seen.insert(text).second; });
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += separator;
        out += texts[i];
    }
    return out;
}

} // namespace vantorel::querytext
