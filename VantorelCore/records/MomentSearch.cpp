#include "records/MomentSearch.h"

#include "records/Localized.h"

#include <algorithm>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace vantorel {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Case-insensitive search of an already lower-cased ASCII needle in ASCII text.
// A mark that would attach to the character before it.
bool isAttachingMark(UChar32 c) { return u_getCombiningClass(c) != 0 || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND); }

// Code points of the Basic Multilingual Plane whose canonical form or case folding holds an ASCII
// character (the Kelvin sign, ß, the ligatures, İ …).
const std::vector<bool>& foldsIntoAscii() {
    static const std::vector<bool> table = [] {
        std::vector<bool> folds(0x10000, false);
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        for (UChar32 c = 0x80; c < 0x10000; ++c) {
            if (U_IS_SURROGATE(c)) continue;
            icu::UnicodeString text(c);
            if (U_SUCCESS(status)) text = nfc->normalize(text, status);
            text.foldCase(U_FOLD_CASE_DEFAULT);
            for (int32_t i = 0; i < text.length(); ++i) {
                if (text.charAt(i) < 0x80) folds[static_cast<size_t>(c)] = true;
            }
        }
        return folds;
    }();
    return table;
}

// Whether an occurrence ending before `after` ends a character: no mark attaches there.
bool endsCharacter(std::string_view text, size_t after) {
    if (after >= text.size() || static_cast<unsigned char>(text[after]) < 0x80) return true;
    int32_t at = static_cast<int32_t>(after);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), c);
    return !isAttachingMark(c);
}

// Case-insensitive search of a lower-cased ASCII needle, where the text's other characters
// neither fold nor normalise into ASCII: an occurrence counts unless a mark attaches to its end.
bool asciiContains(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    const size_t last = text.size() - needle.size();
    const char first = needle[0];
    for (size_t i = 0; i <= last; ++i) {
        if (asciiLower(text[i]) != first) continue;
        size_t k = 1;
        while (k < needle.size() && asciiLower(text[i + k]) == needle[k]) ++k;
        if (k != needle.size()) continue;
        if (endsCharacter(text, i + k)) return true;
    }
    return false;
}

// Whether the byte-wise search answers for this text: true for ASCII, and for text none of
// whose characters can turn into ASCII when folded.
bool byteSearchSuffices(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || c >= 0x10000 || foldsIntoAscii()[static_cast<size_t>(c)]) return false;
    }
    return true;
}

// NFC, case folded, NFC again: canonically equivalent texts fold to the same code units.
std::u16string folded(std::string_view text, bool excludeSpecialI) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_SUCCESS(status)) unicode = nfc->normalize(unicode, status);
    unicode.foldCase(excludeSpecialI ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    if (U_SUCCESS(status)) unicode = nfc->normalize(unicode, status);
    return std::u16string(unicode.getBuffer(), static_cast<size_t>(unicode.length()));
}

// A mark that would attach to the last matched letter: "cafe" must not match "café" spelt with
// a combining accent.
bool continuesCharacter(std::u16string_view text, size_t index) {
    if (index >= text.size()) return false;
    UChar32 c = 0;
    U16_GET(text.data(), 0, index, text.size(), c);
    return isAttachingMark(c);
}

bool foldedContains(std::u16string_view text, std::u16string_view needle) {
    for (size_t at = text.find(needle); at != std::u16string_view::npos; at = text.find(needle, at + 1)) {
        if (!continuesCharacter(text, at + needle.size())) return true;
    }
    return false;
}

// asciiContains over lower-cased text whose fields end in a NUL: the byte search finds each
// candidate, a mark attaching to its end rejects it as there.
bool loweredContains(std::string_view text, std::string_view needle) {
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        if (endsCharacter(text, at + needle.size())) return true;
    return false;
}

} // namespace

void MomentSearch::Prepared::add(std::string_view field) {
    if (field.empty()) return; // an empty field matches nothing
    const bool ascii = isAscii(field);
    if (ascii || byteSearchSuffices(field)) {
        const size_t at = ascii_.size();
        ascii_.resize(at + field.size() + 1);
        std::transform(field.begin(), field.end(), ascii_.begin() + static_cast<std::ptrdiff_t>(at), asciiLower);
        ascii_.back() = '\0';
        if (ascii) return;
        foldedNonAscii_ += folded(field, false);
        foldedNonAscii_.push_back(u'\0');
        return;
    }
    folded_ += folded(field, false);
    folded_.push_back(u'\0');
}

void MomentSearch::Prepared::clear() {
    ascii_.clear();
    folded_.clear();
    foldedNonAscii_.clear();
}

bool MomentSearch::Query::matches(const Prepared& texts) const {
    if (empty_) return true;
    if (asciiFastPath_) {
        if (loweredContains(texts.ascii_, asciiFolded_)) return true;
    } else if (foldedContains(texts.foldedNonAscii_, folded_)) {
        return true;
    }
    return foldedContains(texts.folded_, folded_);
}

std::string_view MomentSearch::trimmed(std::string_view query) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(query.data());
    const auto length = static_cast<int32_t>(query.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return query.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

MomentSearch::Query::Query(std::string_view query, std::string_view locale, Trim trim) {
    const auto text = trim == Trim::trimmed ? trimmed(query) : query;
    empty_ = text.empty();
    if (empty_) return;
    const auto language = Localized::languageCode(locale);
    foldSpecialI_ = language == "tr" || language == "az";
    folded_ = folded(text, foldSpecialI_);
    preparable_ = !foldSpecialI_ && folded_.find(u'\0') == std::u16string::npos;
    const bool foldedIsAscii = std::all_of(folded_.begin(), folded_.end(), [](char16_t c) { return c < 0x80; });
    if (foldedIsAscii && !foldSpecialI_) {
        asciiFastPath_ = true;
        asciiFolded_.assign(folded_.begin(), folded_.end());
    }
}

bool MomentSearch::Query::matchesText(std::string_view field) const {
    if (empty_) return true;
    if (field.empty()) return false;
    if (asciiFastPath_) {
        if (byteSearchSuffices(field)) return asciiContains(field, asciiFolded_);
    } else if (!foldSpecialI_ && isAscii(field)) {
        return false; // an ASCII field folds to ASCII, so it cannot hold this query
    }
    return foldedContains(folded(field, foldSpecialI_), folded_);
}

bool MomentSearch::Query::matches(const Fields& fields) const {
    if (empty_) return true;
    return std::any_of(fields.begin(), fields.end(),
                       [&](const std::optional<std::string>& field) { return field && matchesText(*field); });
}

bool MomentSearch::matches(std::string_view query, const Fields& fields, std::string_view locale) {
    return Query(query, locale).matches(fields);
}

bool MomentSearch::matches(std::string_view query, const Fields& fields) {
    return matches(query, fields, Localized::currentLocale());
}

std::unordered_set<std::string> MomentSearch::matchingIds(std::string_view query,
                                                          const std::unordered_map<std::string, Fields>& fieldsById,
                                                          std::string_view locale) {
    const Query prepared(query, locale);
    std::unordered_set<std::string> ids;
    for (const auto& [id, fields] : fieldsById) {
        if (prepared.isEmpty() || prepared.matches(fields)) ids.insert(id);
    }
    return ids;
}

std::unordered_set<std::string> MomentSearch::matchingIds(std::string_view query,
                                                          const std::unordered_map<std::string, Fields>& fieldsById) {
    return matchingIds(query, fieldsById, Localized::currentLocale());
}

} // namespace vantorel
