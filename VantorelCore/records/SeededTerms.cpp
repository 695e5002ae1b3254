/*
 * Translates seeded roster names, including numbered ones, and supplies the localizedName methods
 * of groups and positions. The whole term is tried first, then the term without its number.
 */
#include "records/SeededTerms.h"

#include "records/Localized.h"
#include "records/Roster.h"

namespace vantorel {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string SeededTerms::localized(std::string_view term, std::string_view locale) {
    std::string whole = Localized::string(term, locale);
    // A result equal to the term counts as no translation, and the numbered form is tried next.
    if (whole != term) return whole;

    size_t digits = term.size();
    while (digits > 0 && isAsciiDigit(term[digits - 1])) --digits;
    // Needs digits at the end with a blank before them: "Guard 2" passes, while "Guard2" and
    // "2024" do not.
    const bool hasSuffix = digits < term.size() && digits > 0 && term[digits - 1] == ' ';
    if (!hasSuffix) return std::string(term);
    const std::string_view base = term.substr(0, digits - 1);
    std::string translated = Localized::string(base, locale);
    if (translated == base) return std::string(term);
    // Starts at the blank, so for "Guard 2" the kept part is " 2".
    return translated + std::string(term.substr(digits - 1));
}

std::string PositionGroup::localizedName(std::string_view locale) const { return SeededTerms::localized(name, locale); }
std::string PositionGroup::localizedName() const { return localizedName(Localized::currentLocale()); }
std::string Position::localizedName(std::string_view locale) const { return SeededTerms::localized(name, locale); }
std::string Position::localizedName() const { return localizedName(Localized::currentLocale()); }

} // namespace vantorel
