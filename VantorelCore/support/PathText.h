#pragma once

// File paths in JSON. A path is bytes and need not be UTF-8 (a folder named on another system),
// while JSON text must be. A path that is valid UTF-8 is written as it is; any other is written
// as a readable stand-in (each bad byte replaced by U+FFFD) under the key and, beside it under
// the key followed by "Bytes", as its exact bytes in hex, which readers prefer. Older readers
// keep finding a string under the key.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "support/TextDecoding.h"

namespace vantorel {

void setPathText(nlohmann::json& object, const std::string& key, std::string_view pathBytes);
// The exact bytes written by setPathText; none when neither form is there (or the hex is broken).
std::optional<std::string> pathText(const nlohmann::json& object, const std::string& key);

} // namespace vantorel
