#include "import/SportscodeDatabase.h"

#include <set>

#include <sqlite3.h>

#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "database/Statement.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "records/Localized.h"
#include "records/Note.h"
#include "support/Uuid.h"

namespace vantorel::SportscodeDatabase {

std::string ExportError::message(std::string_view locale) const {
    return Localized::string("sportscode.export.noMoments", locale);
}

std::string ImportError::message(std::string_view locale) const {
    return Localized::string(kind == Kind::noGame ? "sportscode.import.noGame" : "sportscode.import.writeFailed", locale);
}

std::expected<Sportscode::Document, ExportError>
document(DatabaseManager& db, const std::string& gameId, const Sportscode::ExportOptions& options,
         const std::optional<std::map<std::string, std::string>>& colors) {
    const auto moments = db.getMoments(gameId);
    if (moments.empty()) return std::unexpected(ExportError{});
    std::map<std::string, std::vector<Layer>> layers;
    if (options.includeLayers)
        for (auto& [momentId, list] : db.getLayersForGame(gameId)) layers.emplace(momentId, std::move(list));
    std::map<std::string, std::vector<Note>> notes;
    if (options.includeNotes)
        for (auto& note : db.getAllNotes(gameId)) notes[note.momentId].push_back(std::move(note));
    return Sportscode::document(moments, layers, notes, colors ? *colors : Sportscode::colorsFromMoments(moments), options);
}

std::expected<ImportSummary, ImportError> importFile(DatabaseManager& db, const Sportscode::ParsedFile& file,
                                                     const std::string& gameId) {
    if (gameId.empty()) return std::unexpected(ImportError{ImportError::Kind::noGame});
    const auto colors = file.colors();
    ImportSummary summary;
    auto written = db.transaction("import sportscode", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        Statement tag(c, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, end_timestamp_ms, "
                         "duration_ms, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement layer(c, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?)");
        Statement note(c, "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, player_id, created_at) "
                          "VALUES (?, ?, ?, ?, ?, NULL, ?)");
        if (!tag.ok() || !layer.ok() || !note.ok()) return std::unexpected(prepareFailedOn(c));
        const auto run = [](Statement& st) {
            const bool done = st.step() == SQLITE_DONE;
            st.reset();
            return done;
        };
        const int64_t now = nowStoredMilliseconds();
        for (const auto& instance : file.instances) {
            const std::string momentId = newUuidString();
            const auto color = colors.find(instance.code);
            int64_t duration = 0;
            if (__builtin_sub_overflow(instance.endMs, instance.startMs, &duration)) duration = 0;
            tag.bindText(1, momentId);
            tag.bindText(2, gameId);
            tag.bindText(3, instance.code);
            tag.bindText(4, color == colors.end() ? std::optional<std::string>() : std::optional(color->second));
            tag.bindInt64(5, instance.startMs);
            tag.bindInt64(6, instance.endMs);
            tag.bindInt64(7, duration);
            tag.bindText(8, instance.freeText);
            tag.bindInt64(9, now);
            if (!run(tag)) {
                logStorageError("Failed to import a SportsCode instance: " + Connection::errorMessage(c));
                return std::unexpected(executionFailedOn(c));
            }
            for (const auto& label : instance.labels) {
                layer.bindText(1, newUuidString());
                layer.bindText(2, momentId);
                layer.bindText(3, label.group);
                layer.bindInt64(4, instance.startMs);
                layer.bindText(5, label.text);
                layer.bindInt64(6, now);
                if (!run(layer)) return std::unexpected(executionFailedOn(c));
            }
            summary.layers += static_cast<int64_t>(instance.labels.size());
            if (instance.freeText) {
                note.bindText(1, newUuidString());
                note.bindText(2, momentId);
                note.bindText(3, gameId);
                note.bindText(4, *instance.freeText);
                note.bindText(5, Note::attachmentsText({NoteAttachment{NoteAttachmentType::moment, momentId}}));
                note.bindInt64(6, now);
                if (!run(note)) return std::unexpected(executionFailedOn(c));
                ++summary.notes;
            }
        }
        return {};
    });
    if (!written) return std::unexpected(ImportError{ImportError::Kind::writeFailed});
    summary.clips = static_cast<int64_t>(file.instances.size());
    summary.categories = static_cast<int64_t>(file.codes().size());
    summary.skippedLabels = file.skippedLabels;
    return summary;
}

} // namespace vantorel::SportscodeDatabase
