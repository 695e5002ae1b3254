/*
 * Writes the project's moments and clips as XML, CSV or JSON text. The three exports share one
 * sequence, which reports the start, asks where to save, runs the caller's writer and records the
 * finished file; each supplies a writer that builds its text and puts it in place. XML has two
 * forms: for whole-game contents the layers and notes are gathered from the database and joined to
 * the moments, the others use the project's own form.
 */
#include "engines/export/ExportManager.h"

#include <set>
#include <system_error>

#include "database/DatabaseManager.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "export/DataExportText.h"
#include "import/Sportscode.h"
#include "services/AppLanguage.h"
#include "support/AtomicFile.h"

namespace vantorel {

namespace {

// Whole-game contents go out as SportsCode XML with layers and notes; the others as our own XML.
bool writesSportscode(ExportContent content) {
    return content == ExportContent::allMoments || content == ExportContent::timeline ||
           content == ExportContent::fullGame;
}

// writeFileReplacing answers an error code; it is turned into an exception here so that a failed
// write stops runDataExport before the file is recorded as the last output.
void writeReplacing(const std::filesystem::path& location, std::string_view text) {
    if (const auto error = writeFileReplacing(location, text))
        throw std::filesystem::filesystem_error("cannot write the export", location, error);
}

} // namespace

// The writer is called before this returns, so callers may capture their locals by reference. An
// exception from the save dialog or the writer leaves the last output and the final progress
// report untouched.
void ExportManager::runDataExport(const char* startPhase, const char* endPhase, const char* filterName,
                                  const std::string& extension, const std::optional<std::filesystem::path>& folder,
                                  const std::function<void(const std::filesystem::path&)>& write) {
    updateProgress(AppLanguage::utf8(startPhase), 0, 1);
    ExportSaveRequest request;
    request.proposedName = proposedFileName(extension);
    // “CSV” with extension “csv” gives “CSV (*.csv)”.
    request.nameFilter = std::string(filterName) + " (*." + extension + ")";
    request.directory = folder;
    const auto location = chooseSaveLocation(request);
    write(location);
    setLastOutputURL(location);
    updateProgress(AppLanguage::utf8(endPhase), 1, 1);
}

void ExportManager::exportXML(const ExportOptions& options, const std::vector<Clip>& clips,
                              const std::vector<Moment>& moments, const std::string& projectId,
                              const ProjectSource& source) {
    runDataExport("Generating XML", "XML export complete", "XML", "xml", options.destinationFolder,
                  [&](const std::filesystem::path& location) {
                      // The SportsCode form takes moments alone: the clips and the project id go
                      // unused in it.
                      const auto text = writesSportscode(options.content)
                                            ? sportscodeXML(moments, source.blueprint, source.database)
                                            : DataExportText::xmlText(projectId, moments, clips);
                      writeReplacing(location, text);
                  });
}

void ExportManager::exportCSV(const ExportOptions& options, const std::vector<Clip>& clips,
                              const std::vector<Moment>& moments) {
    runDataExport("Generating CSV", "CSV export complete", "CSV", "csv", options.destinationFolder,
                  [&](const std::filesystem::path& location) {
                      std::string text;
                      // The text is complete before the file is written, so a table with too many
                      // columns leaves an existing file at the location as it was.
                      try {
                          text = DataExportText::csvText(moments, clips);
                      } catch (const DataExportText::TooManyCsvColumns&) {
                          throw ExportError::tooManyCsvColumns();
                      }
                      writeReplacing(location, text);
                  });
}

void ExportManager::exportJSON(const ExportOptions& options, const std::vector<Clip>& clips,
                               const std::vector<Moment>& moments, const std::string& projectId) {
    runDataExport("Generating JSON", "JSON export complete", "JSON", "json", options.destinationFolder,
                  [&](const std::filesystem::path& location) {
                      // The time is taken once the location is chosen, not when the export was
                      // started.
                      writeReplacing(location, DataExportText::jsonData(projectId, moments, clips, Date::now()));
                  });
}

// Gathers what the document needs by moment id: colours by code, then the layers and notes of the
// games these moments belong to.
std::string ExportManager::sportscodeXML(const std::vector<Moment>& moments, const std::optional<Blueprint>& blueprint,
                                         DatabaseManager* database) {
    // The blueprint's colour of a code first; a code it does not hold keeps its moments' own.
    auto colors = ProjectBlueprint::categoryColorMap(blueprint);
    // try_emplace leaves a code that is already in the map alone: with red for a code in the
    // blueprint and blue on its moments, red stays.
    for (auto& [code, color] : Sportscode::colorsFromMoments(moments)) colors.try_emplace(code, std::move(color));
    // Sets, because many moments share a game: each game is then read from the database once, and
    // membership of a moment is a quick lookup.
    std::set<std::string> momentIds;
    std::set<std::string> gameIds;
    for (const auto& moment : moments) {
        momentIds.insert(moment.id);
        gameIds.insert(moment.gameId);
    }
    std::map<std::string, std::vector<Layer>> layers;
    std::map<std::string, std::vector<Note>> notes;
    // A failed read gives no layers or notes for that game; the export goes on without them.
    for (const auto& gameId : gameIds) {
        // Without a database the document still goes out, with moments and colours but no layers
        // or notes.
        if (!database) break;
        for (auto& [momentId, momentLayers] : database->getLayersForGame(gameId)) {
            // The read covers the whole game, so layers of moments that are not being exported are
            // dropped here, as notes are below.
            if (!momentIds.contains(momentId)) continue;
            auto& list = layers[momentId];
            list.insert(list.end(), momentLayers.begin(), momentLayers.end());
        }
        for (auto& note : database->getAllNotes(gameId)) {
            if (momentIds.contains(note.momentId)) notes[note.momentId].push_back(std::move(note));
        }
    }
    return Sportscode::document(moments, layers, notes, colors, Sportscode::ExportOptions{true, true}).xml;
}

} // namespace vantorel
