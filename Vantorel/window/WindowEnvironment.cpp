#include "window/WindowEnvironment.h"

#include <QPointer>

#include "database/DatabaseManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

WindowEnvironment WindowEnvironment::defaults() {
    static DatabaseManager* shared = &DatabaseManager::shared(); // taken once, on first use
    return WindowEnvironment{shared, [] { return std::optional<ProjectBundle>(); }};
}

WindowEnvironment WindowEnvironment::of(ProjectContext& context) {
    QPointer<ProjectContext> weak(&context);
    return WindowEnvironment{&context.database(),
                             [weak]() -> std::optional<ProjectBundle> {
                                 if (!weak) return std::nullopt;
                                 return weak->projectBundle();
                             },
                             &context.projectBlueprint()};
}

} // namespace vantorel
