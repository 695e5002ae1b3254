/*
 * Carries moments both ways between the database and the Sportscode types. Export reads a game's
 * moments, groups layers and notes under their moment ids, settles the colours and hands it all to
 * Sportscode::document. Import takes an already parsed file and writes each instance as a moment,
 * with its labels as layers and its free text as a note, inside one transaction. Failures come
 * back as error values, whose message methods look up localized text.
 */
#include "import/SportscodeDatabase.h"

#include <set>

#include <sqlite3.h>

#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "import/ImportedMomentRows.h"
#include "records/Localized.h"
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
    // An option that is off leaves its map empty; the moments themselves are still exported.
    if (options.includeLayers)
        for (auto& [momentId, list] : db.getLayersForGame(gameId)) layers.emplace(momentId, std::move(list));
    std::map<std::string, std::vector<Note>> notes;
    if (options.includeNotes)
        for (auto& note : db.getAllNotes(gameId)) notes[note.momentId].push_back(std::move(note));
    // A given map replaces the moments' own colours entirely, even when it is empty; the two are
    // never merged.
    return Sportscode::document(moments, layers, notes, colors ? *colors : Sportscode::colorsFromMoments(moments), options);
}

std::expected<ImportSummary, ImportError> importFile(DatabaseManager& db, const Sportscode::ParsedFile& file,
                                                     const std::string& gameId) {
    if (gameId.empty()) return std::unexpected(ImportError{ImportError::Kind::noGame});
    const auto colors = file.colors();
    ImportSummary summary;
    auto written = db.transaction("import sportscode", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        ImportedMomentRows rows(c);
        if (!rows.ok()) return prepareFailure(c);
        const int64_t now = nowStoredMilliseconds();
        for (const auto& instance : file.instances) {
            const std::string momentId = newUuidString();
            // A code with no row in the file has no entry here, so its moment is inserted without
            // a colour.
            const auto color = colors.find(instance.code);
            if (!rows.insertMoment(momentId, gameId, instance.code,
                                   color == colors.end() ? std::optional<std::string>() : std::optional(color->second),
                                   instance.startMs, instance.endMs, instance.freeText, now)) {
                logStorageError("Failed to import a SportsCode instance: " + Connection::errorMessage(c));
                return executionFailure(c);
            }
            for (const auto& label : instance.labels)
                if (!rows.insertLayer(momentId, label.group, instance.startMs, label.text, now))
                    return executionFailure(c);
            summary.layers += static_cast<int64_t>(instance.labels.size());
            // The free text was already passed to the moment row above; here it also becomes a
            // note of its own. A present but empty text counts too.
            if (instance.freeText) {
                if (!rows.insertMomentNote(momentId, gameId, *instance.freeText, now))
                    return executionFailure(c);
                ++summary.notes;
            }
        }
        return {};
    });
    // The database error's detail stops here; the caller learns only that writing failed.
    if (!written) return std::unexpected(ImportError{ImportError::Kind::writeFailed});
    summary.clips = static_cast<int64_t>(file.instances.size());
    summary.categories = static_cast<int64_t>(file.codes().size());
    summary.skippedLabels = file.skippedLabels;
    return summary;
}

} // namespace vantorel::SportscodeDatabase
