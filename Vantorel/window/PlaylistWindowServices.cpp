/*
 * Keeps a window's playlist manager in step with its database while passing the calls on to the
 * chained services. The manager does not exist until the first useDatabase, so the other methods
 * check for it.
 */
#include "window/PlaylistWindowServices.h"

namespace vantorel {

PlaylistWindowServices::PlaylistWindowServices(std::unique_ptr<WindowServices> others)
    : others_(others ? std::move(others) : std::make_unique<WindowServices>()) {}

PlaylistWindowServices::~PlaylistWindowServices() = default;

void PlaylistWindowServices::resetPlaylists() {
    others_->resetPlaylists();
    if (manager_) manager_->reset();
}

void PlaylistWindowServices::useDatabase(DatabaseManager& database, const std::optional<ProjectBundle>& bundle) {
    others_->useDatabase(database, bundle);
    if (!manager_) manager_ = std::make_unique<PlaylistManager>(database);
    else manager_->setDatabase(database);
    manager_->setBundle(bundle);
}

void PlaylistWindowServices::loadProject(const std::string& projectId) {
    // Runs before the chained services load, so they find the entries already restored.
    if (manager_) (void)manager_->restoreEntriesLostToFilterGeneration(projectId);
    others_->loadProject(projectId);
}

} // namespace vantorel
