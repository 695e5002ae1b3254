#pragma once

// Unicode helpers for the play model's name checks and search.

#include <string_view>

#include <unicode/unistr.h>

namespace vantorel::playtext {

icu::UnicodeString fromUtf8(std::string_view text);
// Without white space and line breaks at either end.
icu::UnicodeString trimmed(const icu::UnicodeString& text);
// Canonically composed (NFC): a composed accented letter and its decomposed spelling become one.
icu::UnicodeString composed(const icu::UnicodeString& text);

} // namespace vantorel::playtext
