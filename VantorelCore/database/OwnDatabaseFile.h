#pragma once

#include <set>
#include <string>

namespace vantorel {

// Whether the file at `path` may be opened as one of our databases whose tables are `ownTables`:
// missing, empty, or an SQLite database holding no table beyond them. Looked at through a
// connection that writes nothing, so that another program's file placed under one of our names
// is refused as it is, never given our tables or journal mode.
bool mayHoldOwnTables(const std::string& path, const std::set<std::string>& ownTables);

} // namespace vantorel
