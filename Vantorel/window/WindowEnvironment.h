#pragma once

#include <functional>
#include <optional>

#include "project/ProjectBundle.h"
#include "project/ProjectSource.h"

namespace vantorel {

class DatabaseManager;
class ProjectBlueprint;
class ProjectContext;

// What the views of a project window read from their window instead of holding its context.
// Outside a project window the defaults answer: the shared database and no bundle.
struct WindowEnvironment {
    DatabaseManager* database = nullptr;
    // Asked at the moment of use, so a view sees the bundle of the analysis the window shows now,
    // and nothing once the window's context is gone.
    std::function<std::optional<ProjectBundle>()> projectBundle = [] { return std::optional<ProjectBundle>(); };
    // The window's blueprint; none outside a project window.
    ProjectBlueprint* windowBlueprint = nullptr;

    // The defaults of a view outside any project window.
    static WindowEnvironment defaults();
    // The values of a project window's context.
    static WindowEnvironment of(ProjectContext& context);
};

} // namespace vantorel
