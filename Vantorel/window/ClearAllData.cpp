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
    for (const auto& [id, context] : ProjectContext::registry())
        if (context != own && context->navigationState().currentProjectId()) ++blocking;
    if (blocking > 0) {
        ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::project,
                        "clear all refused: " + std::to_string(blocking) + " other window(s) have a project open");
        return {ProjectError::projectsOpenElsewhere().message(Localized::currentLocale()), false};
    }

    const auto cleared = database.clearProjectData();
    if (!cleared) {
        // Nothing is deleted on disk after a failed clear: the user sees why and can try again.
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                        "Error clearing database: " + cleared.error().message());
        return {Localized::formatted("Couldn't clear the records: %@. Nothing was removed.", Localized::currentLocale(),
                                     {cleared.error().message()}),
                false};
    }
    if (own != nullptr) own->leaveProject();
    const int projects = ProjectManager::shared().clearAllProjects();
    navigation.clearProject();
    return {Localized::formatted("Cleared %1$@ records and %2$@ projects", Localized::currentLocale(),
                                 {std::to_string(*cleared), std::to_string(projects)}),
            true};
}

} // namespace vantorel
