/*
 * Formats dates through ICU: each function turns the locale name and the date into ICU's types,
 * formats, and converts the result to UTF-8. When ICU can't build the skeleton or relative
 * formatter, the medium date takes its place, and that one falls back to ISO text, so callers get
 * a text rather than an error.
 */
#include "records/DateText.h"

#include <cmath>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace vantorel {

namespace {

icu::Locale icuLocale(std::string_view name) {
    if (name.empty()) return icu::Locale::getDefault();
    std::string canonical(name);
    for (char& c : canonical) {
        if (c == '-') c = '_';
    }
    return icu::Locale(canonical.c_str());
}

// ICU counts in milliseconds since the Unix epoch, hence the factor of 1000.
UDate icuDate(Date date) { return date.unixSeconds() * 1000.0; }

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string mediumDateText(Date date, std::string_view locale) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale(locale)));
    if (!format) return date.iso8601().substr(0, 10);
    icu::UnicodeString text;
    format->format(icuDate(date), text);
    return utf8(text);
}

std::string skeletonDateText(Date date, std::string_view skeleton, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    // The length is passed explicitly because a string_view need not end in a null character.
    const auto icuSkeleton = icu::UnicodeString::fromUTF8(
        icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size())));
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(icuSkeleton, icuLocale(locale), status));
    if (U_FAILURE(status) || !format) return mediumDateText(date, locale);
    icu::UnicodeString text;
    format->format(icuDate(date), text);
    return utf8(text);
}

std::string relativeDateTimeText(Date date, Date now, std::string_view locale) {
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Must stay ordered from largest to smallest, since the first unit that fits wins. Months
    // count as 30 days and years as 365, so 360 days come out as 12 months.
    static constexpr Unit kUnits[] = {
        {365.0 * 86400.0, UDAT_REL_UNIT_YEAR}, {30.0 * 86400.0, UDAT_REL_UNIT_MONTH},
        {7.0 * 86400.0, UDAT_REL_UNIT_WEEK},   {86400.0, UDAT_REL_UNIT_DAY},
        {3600.0, UDAT_REL_UNIT_HOUR},          {60.0, UDAT_REL_UNIT_MINUTE},
    };
    const double offset = date.secondsSince(now);
    double amount = std::trunc(offset);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& u : kUnits) {
        if (std::fabs(offset) >= u.seconds) {
            // Truncation towards zero keeps the sign, which tells past from future: an offset of
            // -5400 s is -1.5 hours and becomes -1, "1 hour ago". Offsets under a minute stay in
            // whole seconds.
            amount = std::trunc(offset / u.seconds);
            unit = u.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) return mediumDateText(date, locale);
    icu::UnicodeString text;
    formatter.formatNumeric(amount, unit, text, status);
    if (U_FAILURE(status)) return mediumDateText(date, locale);
    return utf8(text);
}

} // namespace vantorel
