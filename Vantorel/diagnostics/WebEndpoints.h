#pragma once

#include <string>

namespace vantorel {

// The base addresses of the maker's web service and web site: settings of the build, resolved
// once and constant for the life of the process.
struct WebEndpoints {
    static const std::string& apiBase();
    static const std::string& siteBase();
};

} // namespace vantorel
