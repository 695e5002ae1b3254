#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace vantorel {

// Writes `bytes` beside `target` with the suffix ".partial", syncs it to disk and renames it into
// place, so readers see the old file or the whole new one, never a torn one. On failure nothing
// is left behind and the old file is untouched. Returns the failure, or an empty code.
std::error_code writeFileReplacing(const std::filesystem::path& target, std::string_view bytes);

} // namespace vantorel
