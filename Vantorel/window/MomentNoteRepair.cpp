/*
 * Finds moments whose notes column is empty although a note row exists for them, and writes the
 * text back. The choice is made in memory game by game, then all the fills of a project are
 * written in one transaction, so they succeed or fail together.
 */
#include "window/MomentNoteRepair.h"

#include <unordered_map>

#include <fmt/format.h>

#include "database/DatabaseManager.h"
#include "support/DiagnosticEvent.h"
#include "records/Moment.h"
#include "records/Note.h"

namespace vantorel {

std::vector<MomentNoteFill> MomentNoteRepair::fillsForGame(const std::vector<Moment>& moments,
                                                           const std::vector<Note>& notes) {
    // Holds pointers into `notes`, which must stay unchanged while the map is used. Pushing in
    // input order keeps each group newest first.
    std::unordered_map<std::string, std::vector<const Note*>> byMoment;
    for (const auto& note : notes)
        if (!note.momentId.empty()) byMoment[note.momentId].push_back(&note);
    std::vector<MomentNoteFill> fills;
    for (const auto& moment : moments) {
        // A moment that already has text is never overwritten, so a second run finds nothing to do
        // for the moments filled by the first.
        if (moment.notes && !moment.notes->empty()) continue;
        const auto group = byMoment.find(moment.id);
        if (group == byMoment.end()) continue;
        for (const Note* note : group->second) {
            if (!note->isMomentNote()) continue;
            // Only the newest moment note counts; an emptied one means the user cleared it.
            if (!note->content.empty()) fills.push_back({moment.id, note->content});
            // Stops at the first moment note even if it is empty: with moment notes "" (newest)
            // and "old", no fill is made and "old" stays out.
            break;
        }
    }
    return fills;
}

int64_t MomentNoteRepair::fillMomentNotesFromTheirNoteRows(DatabaseManager& database, const std::string& projectId) {
    std::vector<MomentNoteFill> fills;
    for (const auto& game : database.getGames(projectId).value_or(std::vector<Game>{})) {
        auto forGame = fillsForGame(database.getMoments(game.id), database.getAllNotes(game.id));
        fills.insert(fills.end(), forGame.begin(), forGame.end());
    }
    if (fills.empty()) return 0;
    // One queue turn, so no other caller's statement joins the fill or is lost with its rollback.
    const auto filled =
        database.transaction("fill moment notes", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
            // The first failed update ends the loop, and its error makes the transaction fail as a
            // whole.
            for (const auto& fill : fills)
                if (auto updated = DatabaseManager::updateMomentNotes(db, fill.momentId, fill.note); !updated)
                    return updated;
            return {};
        });
    if (!filled) {
        CoreDiagnostics::database(DiagnosticSeverity::warning,
                                  fmt::format("moment notes not filled — {} left for the next open", fills.size()));
        return 0;
    }
    CoreDiagnostics::database(DiagnosticSeverity::info,
                              fmt::format("moment notes filled from their note rows: {}", fills.size()));
    return static_cast<int64_t>(fills.size());
}

} // namespace vantorel
