#pragma once

#include <filesystem>

#include "database/Connection.h"

namespace vantorel {

// A read-only connection to an existing SQLite file with a 2-second busy timeout; an empty
// connection when there is no file or it cannot be opened. Never creates a file.
Connection openDatabaseReadOnly(const std::filesystem::path& path);

} // namespace vantorel
