#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Fills the placeholders of a translated format text with ready-made argument texts.
// Understands "%@", "%d", "%ld", "%lld", "%s" in order, their positional forms ("%2$@") and "%%".
// A placeholder without an argument is left as it stands, so a short argument list never reads
// past its end.
std::string fillTemplate(std::string_view format, const std::vector<std::string>& arguments);

} // namespace vantorel
