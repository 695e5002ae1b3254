#include "plays/PlayFolder.h"

#include <unicode/uchar.h>

#include "plays/PlayText.h"

namespace vantorel {

namespace {

icu::UnicodeString trimmed(std::string_view text) { return playtext::trimmed(playtext::fromUtf8(text)); }

// Case-folded and composed, so a composed accented letter equals its decomposed spelling while
// the accent itself still counts.
icu::UnicodeString folded(icu::UnicodeString text) {
    text.foldCase(U_FOLD_CASE_DEFAULT);
    return playtext::composed(text);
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
