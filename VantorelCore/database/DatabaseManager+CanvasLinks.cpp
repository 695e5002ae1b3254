/*
 * Reads, inserts and deletes the button links of a blueprint in the button_links table. The read
 * prepares and steps its own statement inside the database queue, and a missing connection or
 * failed prepare gives an empty list. Insert and delete hand their SQL and a binding callback to
 * write() and pass its error on to the caller. Insert and read share one column list, so its order
 * fixes both the bind numbers and the read positions.
 */
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/StoredTime.h"

namespace vantorel {

namespace {

// Shared by the read and the insert; statements are joined from constant texts only.
constexpr std::string_view kLinkColumns =
    "id, blueprint_id, source_button_id, target_button_id, link_type, delay_seconds, condition_script, created_at";

// Bind numbers start at 1 but read columns at 0, so delay_seconds is 6 here and 5 in
// getCanvasLinks. A change to the column order has to be made in both places.
void bindCanvasLink(const CanvasLink& link, Statement& st) {
    st.bindText(1, link.id);
    st.bindText(2, link.blueprintId);
    st.bindText(3, link.sourceButtonId);
    st.bindText(4, link.targetButtonId);
    st.bindText(5, toString(link.kind));
    // NULL keeps "no delay" distinct from a delay of 0 seconds when the row is read back.
    if (link.delaySeconds) st.bindDouble(6, *link.delaySeconds);
    else st.bindNull(6);
    st.bindText(7, link.conditionScript);
    st.bindInt64(8, storedMilliseconds(link.createdAt));
}

} // namespace

std::vector<CanvasLink> DatabaseManager::getCanvasLinks(const std::string& blueprintId) {
    return queue().sync([&] {
        std::vector<CanvasLink> links;
        sqlite3* db = connection();
        if (db == nullptr) return links;
        Statement st(db, "SELECT " + std::string(kLinkColumns) +
                             " FROM button_links WHERE blueprint_id = ? ORDER BY created_at");
        if (!st.ok()) {
            SQLiteDiagnostics::report("read button links", std::nullopt, db);
            return links;
        }
        st.bindText(1, blueprintId);
        while (st.step() == SQLITE_ROW) {
            bool complete = true;
            // Columns 0 to 4 are the four ids and the link type. A row with NULL in one of them is
            // skipped, while delay and condition may be NULL.
            for (int column = 0; column < 5; ++column) complete = complete && !st.isNull(column);
            if (!complete) continue;
            // A stored type that maps to no known kind drops that row alone; the links after it
            // are still read.
            const auto kind = canvasLinkKindFromString(st.text(4));
            if (!kind) continue;
            CanvasLink link;
            link.id = st.text(0);
            link.blueprintId = st.text(1);
            link.sourceButtonId = st.text(2);
            link.targetButtonId = st.text(3);
            link.kind = *kind;
            if (!st.isNull(5)) link.delaySeconds = st.real(5);
            link.conditionScript = st.optionalText(6);
            link.createdAt = dateFromStoredMilliseconds(st.int64(7));
            links.push_back(std::move(link));
        }
        return links;
    });
}

std::expected<std::string, DatabaseError> DatabaseManager::linkButtons(const CanvasLink& link) {
    const std::string sql = "INSERT INTO button_links (" + std::string(kLinkColumns) + ")\nVALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    auto written = write(sql, "link buttons", [&](Statement& st) { bindCanvasLink(link, st); });
    if (!written) return std::unexpected(written.error());
    return link.id;
}

std::expected<void, DatabaseError> DatabaseManager::unlinkButtons(const std::string& id) {
    return write("DELETE FROM button_links WHERE id = ?", "unlink buttons", [&](Statement& st) { st.bindText(1, id); });
}

} // namespace vantorel
