#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct DatabaseDiagnostics {
    // "project database 1a2b3c4d": names a database file in logs without revealing its path.
    // Files under a removable-media mount root get " (external drive)".
    static std::string logName(std::string_view path);
};

} // namespace vantorel
