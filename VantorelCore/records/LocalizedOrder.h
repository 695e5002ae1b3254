#pragma once

#include <string_view>

namespace vantorel {

// The order a file browser gives names, under the application's locale: letter case ignored,
// runs of digits compared by their value ("2" before "10"), accents counted.
bool localizedStandardLess(std::string_view a, std::string_view b);

} // namespace vantorel
