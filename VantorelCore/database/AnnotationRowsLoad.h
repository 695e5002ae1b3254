#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/DatabaseError.h"

namespace vantorel {

class DatabaseManager;

// The project's drawing rows as `DatabaseManager::loadAnnotations` gives them, except that a
// failed read (no connection, a failed statement) is an error instead of no drawings, so that a
// caller never saves an empty list over drawings it could not read. A missing table is no rows.
std::expected<std::vector<nlohmann::json>, DatabaseError> loadAnnotationsChecked(DatabaseManager& database,
                                                                                const std::string& projectId);

} // namespace vantorel
