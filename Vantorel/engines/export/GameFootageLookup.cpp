/*
 * Looks up a game's videos in the database and has GameFootage::partsFor turn them into parts,
 * given the bundle's videos path, if there is one, and the application support directory.
 */
#include "engines/export/GameFootageLookup.h"

#include "engines/playback/ProjectVideoSource.h"
#include "services/AppContainer.h"

namespace vantorel {

std::optional<GameFootage> footageForGame(const std::string& gameId, DatabaseManager* database,
                                          const std::optional<ProjectBundle>& bundle) {
    if (!database) return std::nullopt;
    const auto videos = projectVideoSource(*database)(gameId);
    auto parts = GameFootage::partsFor(videos, bundle ? std::optional(bundle->videosPath) : std::nullopt,
                                       AppContainer::applicationSupportDirectory());
    // No parts gives the same empty result as no database.
    if (!parts) return std::nullopt;
    return GameFootage{std::move(*parts)};
}

} // namespace vantorel
