#include "database/OverlapWindow.h"

#include <algorithm>
#include <limits>

#include <sqlite3.h>

#include "database/Statement.h"

namespace vantorel {

int64_t OverlapWindow::longestMomentMs(sqlite3* db, const std::string& gameId) {
    // The bare MAX over the indexed expression is what SQLite answers from the index's last entry.
    Statement st(db, "SELECT MAX(end_timestamp_ms - start_timestamp_ms) FROM tags WHERE game_id = ?");
    if (!st.ok()) return std::numeric_limits<int64_t>::max();
    st.bindText(1, gameId);
    if (st.step() != SQLITE_ROW) return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(0, st.int64(0));
}

int64_t OverlapWindow::earliestStart(int64_t startMs, int64_t longestMs) {
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    return startMs < lowest + longestMs ? lowest : startMs - longestMs;
}

} // namespace vantorel
