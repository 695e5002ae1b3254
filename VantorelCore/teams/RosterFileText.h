#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// A roster file's bytes as UTF-8 text: UTF-16 when it starts with a byte-order mark, else UTF-8,
// else Windows-1252. None when the UTF-16 bytes do not decode.
std::optional<std::string> rosterFileText(std::string_view bytes);

} // namespace vantorel
