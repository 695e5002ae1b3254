/*
 * Translates between `tags` rows and Moment records, and from `labels` rows to Layer records. The
 * SQL text is built from kColumns, while decode and bind use fixed positions, so reordering or
 * inserting a column there means renumbering both by hand. Times pass through the StoredTime
 * conversions in each direction.
 */
#include "database/MomentRow.h"

#include "database/Statement.h"
#include "database/StoredTime.h"

namespace vantorel {

// The prefix goes before each name, so "t." gives "t.tag_id, t.game_id, …" for queries that join
// other tables.
std::string MomentRow::columnList(std::string_view prefix) {
    std::string list;
    for (const auto column : kColumns) {
        if (!list.empty()) list += ", ";
        list += prefix;
        list += column;
    }
    return list;
}

std::string MomentRow::insertSQL() {
    std::string placeholders;
    for (size_t i = 0; i < kColumns.size(); ++i) placeholders += i == 0 ? "?" : ", ?";
    return "INSERT INTO tags (" + columnList() + ") VALUES (" + placeholders + ")";
}

// Result columns count from 0 and parameters from 1, so each index here is one less than in bind:
// is_starred is 9 here and 10 there.
Moment MomentRow::decode(const Statement& st) {
    Moment moment;
    moment.id = st.text(0);
    moment.gameId = st.text(1);
    moment.momentCategory = st.text(2);
    moment.startTimestampMs = st.int64(3);
    moment.endTimestampMs = st.optionalInt64(4);
    moment.durationMs = st.optionalInt64(5);
    moment.notes = st.optionalText(6);
    moment.createdAt = dateFromStoredMilliseconds(st.int64(7));
    if (const auto modified = st.optionalInt64(8)) moment.modifiedAt = dateFromStoredMilliseconds(*modified);
    moment.isStarred = st.int64(9) != 0;
    moment.color = st.optionalText(10);
    moment.momentButtonId = st.optionalText(11);
    moment.starColor = st.optionalText(12);
    return moment;
}

void MomentRow::bind(const Moment& moment, Statement& st, Date modifiedAt) {
    st.bindText(1, moment.id);
    st.bindText(2, moment.gameId);
    st.bindText(3, moment.momentCategory);
    st.bindInt64(4, moment.startTimestampMs);
    st.bindInt64(5, moment.endTimestampMs);
    st.bindInt64(6, moment.durationMs);
    st.bindText(7, moment.notes);
    st.bindInt64(8, storedMilliseconds(moment.createdAt));
    st.bindInt64(9, storedMilliseconds(modifiedAt));
    st.bindFlag(10, moment.isStarred);
    st.bindText(11, moment.color);
    st.bindText(12, moment.momentButtonId);
    st.bindText(13, moment.starColor);
}

// `first` lets a layer follow other columns in a joined row: after the 13 moment columns it is 13,
// which puts created_at at 18.
Layer LayerRow::decode(const Statement& st, int first) {
    Layer layer;
    layer.id = st.text(first);
    layer.momentId = st.text(first + 1);
    layer.layerType = st.text(first + 2);
    layer.timestampMs = st.optionalInt64(first + 3);
    layer.value = st.optionalText(first + 4);
    layer.createdAt = dateFromStoredMilliseconds(st.int64(first + 5));
    return layer;
}

} // namespace vantorel
