/*
 * Writes imported moments, layers and notes as database rows through three inserts that are
 * prepared once and reused for each row. Layers and notes get fresh ids here, while a moment keeps
 * the id its caller chose, because the other two refer to it. Free text is repaired to UTF-8
 * before it is bound. No transaction is opened or closed here, so a false result leaves the
 * rollback to the caller.
 */
#include "import/ImportedMomentRows.h"

#include <sqlite3.h>

#include "import/MomentPlacement.h"
#include "records/Note.h"
#include "support/TextDecoding.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// What another tool wrote reaches the database as UTF-8 whatever slipped past its reader.
std::optional<std::string> stored(const std::optional<std::string>& text) {
    // An absent text stays absent instead of turning into an empty one.
    if (!text) return std::nullopt;
    return utf8Repaired(*text);
}

// The outcome is taken before the reset, and the reset happens after a failure as well, so the
// statement can be bound again for the next row.
bool run(Statement& st) {
    const bool done = st.step() == SQLITE_DONE;
    st.reset();
    return done;
}

} // namespace

// The bind calls count the question marks from 1, so columns and binds must change together. In
// the notes insert player_id is a literal NULL, which makes created_at parameter 6.
ImportedMomentRows::ImportedMomentRows(sqlite3* db)
    : tag_(db, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, end_timestamp_ms, "
               "duration_ms, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      layer_(db, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?)"),
      note_(db, "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, player_id, created_at) "
                "VALUES (?, ?, ?, ?, ?, NULL, ?)") {}

bool ImportedMomentRows::insertMoment(const std::string& momentId, const std::string& gameId,
                                      const std::string& category, const std::optional<std::string>& color,
                                      int64_t startMs, int64_t endMs, const std::optional<std::string>& notes,
                                      int64_t now) {
    tag_.bindText(1, momentId);
    tag_.bindText(2, gameId);
    tag_.bindText(3, utf8Repaired(category));
    tag_.bindText(4, color);
    tag_.bindInt64(5, startMs);
    tag_.bindInt64(6, endMs);
    tag_.bindInt64(7, subtractSaturating(endMs, startMs));
    tag_.bindText(8, stored(notes));
    tag_.bindInt64(9, now);
    return run(tag_);
}

bool ImportedMomentRows::insertLayer(const std::string& momentId, const std::string& type, int64_t timestampMs,
                                     const std::string& value, int64_t now) {
    layer_.bindText(1, newUuidString());
    layer_.bindText(2, momentId);
    layer_.bindText(3, utf8Repaired(type));
    layer_.bindInt64(4, timestampMs);
    layer_.bindText(5, utf8Repaired(value));
    layer_.bindInt64(6, now);
    return run(layer_);
}

bool ImportedMomentRows::insertMomentNote(const std::string& momentId, const std::string& gameId,
                                          const std::string& content, int64_t now) {
    note_.bindText(1, newUuidString());
    note_.bindText(2, momentId);
    note_.bindText(3, gameId);
    note_.bindText(4, utf8Repaired(content));
    // The attachment list names the same moment as the moment_id column, so the two have to stay
    // in step.
    note_.bindText(5, Note::attachmentsText({NoteAttachment{NoteAttachmentType::moment, momentId}}));
    note_.bindInt64(6, now);
    return run(note_);
}

} // namespace vantorel
