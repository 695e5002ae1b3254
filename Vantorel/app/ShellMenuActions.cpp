#include "app/ShellMenuActions.h"

#include <QPointer>

#include "project/ProjectContext.h"
#include "project/ProjectImportExport.h"
#include "project/ProjectOpenRouter.h"
#include "screens/shell/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

ProjectContext* contextOf(QWidget* window) {
    for (const auto& [id, context] : ProjectContext::registry())
        if (context->window == window) return context;
    return ProjectContext::active();
}

} // namespace

void ShellMenuActions::openAnalysisPicker(QWidget* window) {
    FilePanel panel;
    panel.message = AppLanguage::string("Select a Vantorel project to open");
    panel.prompt = AppLanguage::string("Open");
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    panel.parent = window;
    QPointer<QWidget> asking(window);
    FilePanels::present(panel, [asking](std::optional<std::filesystem::path> url) {
        if (!url) return;
        if (ProjectOpenRouter::activateApplication) ProjectOpenRouter::activateApplication();
        ProjectOpenRouter::handleOpenedURL(*url, asking ? contextOf(asking) : nullptr);
    });
}

void ShellMenuActions::showProjectInFolder(ProjectContext* context) {
    if (context && context->projectBundle()) ProjectImportExport::showInFolder(context->projectBundle()->bundlePath);
}

} // namespace vantorel
