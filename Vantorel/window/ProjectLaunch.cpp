/*
 * Starts the project work of a launch and hands documents given from outside to ProjectOpenRouter.
 */
#include "window/ProjectLaunch.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "services/AppContainer.h"
#include "container/ContainerBackup.h"
#include "container/LegacyDataSentinel.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"

namespace vantorel {

void runProjectLaunchSteps() {
    // Resolved on the calling thread and captured by value, so the worker keeps its own copy after
    // this function returns.
    const auto container = AppContainer::directory();
    (void)QtConcurrent::run([container] {
        ContainerBackup::runAtLaunch(container);
        LegacyDataSentinel::reportAtLaunch(container);
    });
    ProjectManager::shared().migrateAllLegacyProjects();
}

QStringList documentsFromArguments(const QStringList& arguments) {
    QStringList documents;
    // Index 0 holds the program's name, so the scan starts at 1: "app", "-v", "a.proj" yields just
    // the absolute path of a.proj.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(u'-')) continue;
        documents.append(QFileInfo(argument).absoluteFilePath());
    }
    return documents;
}

void routeOpenedDocuments(const QStringList& files) {
    for (const QString& file : files) {
        const std::filesystem::path url(file.toStdString());
        ProjectOpenRouter::handleOpenedURL(url, ProjectContext::active());
    }
}

} // namespace vantorel
