#pragma once

#include <string>
#include <string_view>

#include "support/ServiceAPIError.h"

namespace vantorel {

// The user's text of a service failure in `locale`: the service's explanation word for word when
// it sent one, else the catalogue's text (English, then the key itself, when the locale has none).
// The status and the code never show.
std::string serviceErrorMessage(const ServiceAPIError& error, std::string_view locale);
// The same in the language the application chose.
std::string serviceErrorMessage(const ServiceAPIError& error);

} // namespace vantorel
