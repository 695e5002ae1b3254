/*
 * Clears the stored records and projects and returns the text to show, with a flag telling whether
 * the clearing went ahead. Other windows are counted first, and a single one with a project stops
 * the run before anything is touched.
 */
#include "window/ClearAllData.h"

#include "database/DatabaseManager.h"
#include "window/ProjectContext.h"
#include "project/ProjectError.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "records/Localized.h"

namespace vantorel {

std::pair<std::string, bool> ClearAllData::run(DatabaseManager& database, WindowNavigation& navigation) {
    ProjectContext* own = ProjectContext::context(navigation);
    int blocking = 0;
    // When the navigation has no registered context `own` is null, and every registered window
    // with a project blocks the run.
    for (const auto& [id, context] : ProjectContext::registry())
        if (context != own && context->navigationState().currentProjectId()) ++blocking;
    if (blocking > 0) {
        ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::project,
                        "clear all refused: " + std::to_string(blocking) + " other window(s) have a project open");
        return {ProjectError::projectsOpenElsewhere().message(Localized::currentLocale()), false};
    }

    // A failed record clear is logged and counted as none: the analyses are still removed.
    int64_t records = 0;
    if (const auto cleared = database.clearProjectData())
        records = *cleared;
    else
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                        "Error clearing database: DatabaseError " +
                            std::to_string(static_cast<int>(cleared.error().kind)) + " (" + cleared.error().message() + ")");
    // Comes after the record clear, since leaving destroys the context's own database manager,
    // which `database` may refer to, and before the projects are removed, so this window has let
    // go of its own.
    if (own != nullptr) own->leaveProject();
    const int projects = ProjectManager::shared().clearAllProjects();
    navigation.clearProject();
    return {Localized::formatted("Cleared %1$@ records and %2$@ projects", Localized::currentLocale(),
                                 {std::to_string(records), std::to_string(projects)}),
            true};
}

} // namespace vantorel
