/*
 * Turns two build macros into strings, each created on first use and returned by reference.
 */
#include "diagnostics/WebEndpoints.h"

namespace vantorel {

const std::string& WebEndpoints::apiBase() {
    static const std::string base = VANTOREL_API_BASE;
    return base;
}

const std::string& WebEndpoints::siteBase() {
    static const std::string base = VANTOREL_SITE_BASE;
    return base;
}

} // namespace vantorel
