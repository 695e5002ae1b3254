#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "window/ProjectImportExport.h"

class QWidget;

namespace vantorel {

class AnalysisRoster;
class ImportStore;

// The application's imports: file work and database writes run on a worker thread while the
// window shows progress; the questions are asked here, on the main thread, in between.
struct ImportFlow {
    // An analysis file, folder or ZIP archive into a game; the summary (and whether a blueprint was
    // made) or the failure text. People already in the roster are linked; new ones are added only
    // when `asksAboutRoster` and the user says so.
    static std::expected<ProjectImportExport::ImportOutcome, QString>
    importAnalysis(const ImportStore& analysis, const std::filesystem::path& url, const std::string& gameId,
                   const std::string& blueprintName, bool asksAboutRoster, QWidget* parent);
    // A SportsCode XML file into a game.
    static std::expected<QString, QString> importSportsCode(const ImportStore& analysis, const std::filesystem::path& url,
                                                            const std::string& gameId, QWidget* parent);

    // The application-wide roster, set once the teams area provides it. Without it no roster
    // question is asked and no players are linked.
    static AnalysisRoster* roster;

    // Fills the importer and exporter hooks of the project window and home screen, and the media
    // facts the core's import reads.
    static void install();
};

} // namespace vantorel
