#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engines/playback/SyncedVideoPlayerManager.h" // NavigationState holds one by QPointer
#include "project/ProjectBundle.h"
#include "window/ProjectContext.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"

namespace vantorel::test {

// A project window's context as the window builds it, its screen read from its own navigation,
// having adopted the analysis in `bundle` (its "project.db") and showing it as the open project.
// `services` join the window's state (a playlist manager, ...); none gives the empty default.
inline std::unique_ptr<ProjectContext> openedWindowContext(const std::string& projectId, const std::string& projectName,
                                                           const std::filesystem::path& bundle,
                                                           std::unique_ptr<WindowServices> services = nullptr) {
    auto owned = std::make_unique<NavigationState>();
    NavigationState* navigation = owned.get();
    auto state = std::make_unique<WindowState>(
        std::move(services), [navigation]() -> std::optional<AppScreen> { return navigation->currentScreen(); });
    auto context =
        std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::move(owned), std::move(state));
    ProjectBundle opened;
    opened.projectId = projectId;
    opened.bundlePath = bundle;
    opened.databasePath = bundle / ProjectBundle::databaseFileName;
    context->adopt(projectId, opened.databasePath.string(), opened);
    navigation->setCurrentProject(OpenedProject{projectId, projectName, "Basketball", std::nullopt, {}});
    return context;
}

} // namespace vantorel::test
