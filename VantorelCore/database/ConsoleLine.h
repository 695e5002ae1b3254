#pragma once

#include <string_view>

namespace vantorel {

// A progress line on standard output ("✅ …"), which the application captures into its log.
void printConsoleLine(std::string_view line);

} // namespace vantorel
