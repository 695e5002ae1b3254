/*
 * Passes a window's service calls down a chain and repeats them on the annotation manager it owns,
 * the chained services going first. The manager starts without a database: useDatabase has to
 * supply one before loadProject names the project and reads its drawings.
 */
#include "window/AnnotationWindowServices.h"

#include "state/WindowState.h"

namespace vantorel {

// Tries the object itself, then the services chained directly behind a window state, and looks no
// deeper. The result is null when neither matches, so callers must check it.
AnnotationWindowServices* AnnotationWindowServices::of(WindowServices& services) {
    if (auto* own = dynamic_cast<AnnotationWindowServices*>(&services)) return own;
    if (auto* state = WindowState::of(services)) return dynamic_cast<AnnotationWindowServices*>(&state->others());
    return nullptr;
}

AnnotationWindowServices::AnnotationWindowServices(std::unique_ptr<WindowServices> others, SettingsManager* settings)
    : others_(others ? std::move(others) : std::make_unique<WindowServices>()),
      manager_(std::make_unique<AnnotationManager>(nullptr, settings)) {}

AnnotationWindowServices::~AnnotationWindowServices() = default;

void AnnotationWindowServices::flushPendingSaves() {
    others_->flushPendingSaves();
    manager_->flushPendingSaves();
}

void AnnotationWindowServices::useDatabase(DatabaseManager& database, const std::optional<ProjectBundle>& bundle) {
    others_->useDatabase(database, bundle);
    manager_->setDatabase(&database);
    if (!bundle) {
        // Back in the lobby: nothing of the analysis left stays editable or saveable.
        manager_->setCurrentProjectId(std::nullopt);
        manager_->setAnnotations({});
        manager_->clearHistory();
        manager_->setSelectedAnnotationId(std::nullopt);
    }
}

// The project id is set before the load, so the manager already belongs to the project when its
// drawings arrive.
void AnnotationWindowServices::loadProject(const std::string& projectId) {
    others_->loadProject(projectId);
    manager_->setCurrentProjectId(projectId);
    manager_->loadAnnotations(projectId);
}

} // namespace vantorel
