#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace vantorel {

// Moves `from` to `to` and never replaces a file there: `file_exists` when `to` is taken, even
// when another process takes it meanwhile. Across file systems the data goes to "<to>.partial",
// is flushed to disk, linked into place and only then is the source removed; a failure leaves
// the source as it was and nothing at `to`.
std::error_code moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `file` into `folder` (made when missing) as `name` (empty: its own name), else
// "name 2.ext", "name 3.ext" …, the first free one. The new path; none, with the error in
// `failure`, when the move failed.
std::optional<std::filesystem::path> moveUnderFreeName(const std::filesystem::path& file,
                                                       const std::filesystem::path& folder,
                                                       const std::string& name = {},
                                                       std::error_code* failure = nullptr);

} // namespace vantorel
