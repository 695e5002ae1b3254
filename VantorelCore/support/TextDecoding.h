#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The one rule by which every file another tool wrote becomes text: UTF-16 (little or big end)
// when it starts with a byte-order mark; else UTF-8, a leading byte-order mark dropped; else
// Windows-1252, the Latin-1 of Windows, whose letters are Latin-1's; else Latin-1 itself, which
// reads any bytes. None only when UTF-16 bytes after their mark do not decode.
std::optional<std::string> textFromFileBytes(std::string_view bytes);

bool isValidUtf8(std::string_view text);
// Valid UTF-8 as it is; every byte that is not part of a valid sequence read as Latin-1. The
// guard at the doors of the databases: nothing stored there is other than UTF-8.
std::string utf8Repaired(std::string_view text);
// Each byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string utf8Replacing(std::string_view text);
// The text without its control characters (U+0000…U+001F, U+007F…U+009F: NUL, BEL, ESC, line
// breaks and tabs among them), which no name or message shown or stored keeps: a terminal or
// a reader of the file would act on them.
std::string withoutControlCharacters(std::string_view text);

} // namespace vantorel
