#include "records/LocalizedOrder.h"

#include <memory>
#include <string>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "records/Localized.h"

namespace vantorel {

namespace {

// One collator per thread and locale: building one costs far more than a comparison.
icu::Collator* standardCollator() {
    thread_local std::string locale;
    thread_local std::unique_ptr<icu::Collator> collator;
    const std::string wanted = Localized::currentLocale();
    if (!collator || wanted != locale) {
        UErrorCode status = U_ZERO_ERROR;
        // A POSIX locale (LANG unset or "C") states no language; its collation is byte order,
        // which would put every capital before every small letter.
        const bool posix = wanted.empty() || wanted == "C" || wanted.find("POSIX") != std::string::npos;
        if (!posix) collator.reset(icu::Collator::createInstance(icu::Locale::createCanonical(wanted.c_str()), status));
        if (posix || U_FAILURE(status) || !collator) {
            status = U_ZERO_ERROR;
            collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (collator) {
            status = U_ZERO_ERROR;
            collator->setStrength(icu::Collator::SECONDARY);
            collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
        locale = wanted;
    }
    return collator.get();
}

} // namespace

bool localizedStandardLess(std::string_view a, std::string_view b) {
    icu::Collator* collator = standardCollator();
    if (!collator) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                         icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a < b;
    return order == UCOL_LESS;
}

} // namespace vantorel
