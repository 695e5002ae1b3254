#include "account/ServiceErrorMessage.h"

#include "records/Localized.h"

namespace vantorel {

std::string serviceErrorMessage(const ServiceAPIError& error, std::string_view locale) {
    return Localized::formatted(error.key(), locale, error.arguments());
}

std::string serviceErrorMessage(const ServiceAPIError& error) {
    return serviceErrorMessage(error, Localized::currentLocale());
}

} // namespace vantorel
