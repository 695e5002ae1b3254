#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/Statement.h"

struct sqlite3;

namespace vantorel {

// The moment, layer and note inserts every importer makes inside its own transaction, prepared
// once for a whole file.
class ImportedMomentRows {
public:
    explicit ImportedMomentRows(sqlite3* db);

    bool ok() const { return tag_.ok() && layer_.ok() && note_.ok(); }

    // The duration is end − start, saturated.
    bool insertMoment(const std::string& momentId, const std::string& gameId, const std::string& category,
                      const std::optional<std::string>& color, int64_t startMs, int64_t endMs,
                      const std::optional<std::string>& notes, int64_t now);
    bool insertLayer(const std::string& momentId, const std::string& type, int64_t timestampMs,
                     const std::string& value, int64_t now);
    // A note attached to its moment.
    bool insertMomentNote(const std::string& momentId, const std::string& gameId, const std::string& content,
                          int64_t now);

private:
    Statement tag_, layer_, note_;
};

} // namespace vantorel
