/*
 * Turns a moment into a row of the tags table and back, with the momentColumns array fixing which
 * position holds what. The column list and the insert text are built from that array, but the
 * reader and the binder spell the positions out by hand, so adding or moving a column means
 * changing both of them too. Result columns count from 0 and parameters from 1: created_at is read
 * at 7 and bound at 8.
 */
#include "database/SQLiteRow.h"

#include "database/Statement.h"
#include "database/StoredTime.h"

namespace vantorel {

std::string SQLiteRow::momentColumnList(std::string_view alias) {
    std::string list;
    for (std::string_view column : momentColumns) {
        if (!list.empty()) list += ", ";
        if (!alias.empty()) {
            list += alias;
            list += '.';
        }
        list += column;
    }
    return list;
}

Moment SQLiteRow::moment(const Statement& row) {
    Moment moment;
    moment.id = row.text(0);
    moment.gameId = row.text(1);
    moment.momentCategory = row.text(2);
    moment.startTimestampMs = row.int64(3);
    moment.endTimestampMs = row.optionalInt64(4);
    moment.durationMs = row.optionalInt64(5);
    moment.notes = row.optionalText(6);
    moment.createdAt = dateFromStoredMilliseconds(row.int64(7));
    // NULL leaves modifiedAt as a fresh Moment has it; plain int64 would turn it into 0, the start
    // of 1970.
    if (const auto modified = row.optionalInt64(8)) moment.modifiedAt = dateFromStoredMilliseconds(*modified);
    moment.isStarred = row.int64(9) != 0;
    moment.color = row.optionalText(10);
    moment.momentButtonId = row.optionalText(11);
    moment.starColor = row.optionalText(12);
    return moment;
}

std::string SQLiteRow::insertMomentSQL() {
    std::string placeholders;
    // One mark per entry of momentColumns, so 13 entries give 13 marks.
    for (size_t i = 0; i < momentColumns.size(); ++i) placeholders += i == 0 ? "?" : ", ?";
    return "INSERT INTO tags (" + momentColumnList() + ") VALUES (" + placeholders + ")";
}

void SQLiteRow::bindMoment(const Moment& moment, Statement& statement, Date modifiedAt) {
    statement.bindText(1, moment.id);
    statement.bindText(2, moment.gameId);
    statement.bindText(3, moment.momentCategory);
    statement.bindInt64(4, moment.startTimestampMs);
    statement.bindInt64(5, moment.endTimestampMs);
    statement.bindInt64(6, moment.durationMs);
    statement.bindText(7, moment.notes);
    statement.bindInt64(8, storedMilliseconds(moment.createdAt));
    statement.bindInt64(9, storedMilliseconds(modifiedAt));
    statement.bindFlag(10, moment.isStarred);
    statement.bindText(11, moment.color);
    statement.bindText(12, moment.momentButtonId);
    statement.bindText(13, moment.starColor);
}

} // namespace vantorel
