#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/DatabaseManager.h"

namespace vantorel {

// Shared pieces of the play folder, template and diagram statements. On the queue only.
struct PlayStatements {
    // One statement without result rows; failures are reported with the operation words.
    static std::expected<void, DatabaseError> step(sqlite3* db, std::string_view sql, std::string_view operation,
                                                   const std::function<void(Statement&)>& bind);
    // The non-NULL first columns of a statement without parameters; empty when it does not prepare.
    static std::vector<std::string> textColumn(sqlite3* db, std::string_view sql);
    // The drawing as compact JSON; none when it does not encode (text that is not UTF-8).
    static std::optional<std::string> encode(const PlayDocument& document);
    // None, logged, for text that is not a document (not JSON, not an object, nested too deep).
    static std::optional<PlayDocument> decode(std::string_view text);
};

} // namespace vantorel
