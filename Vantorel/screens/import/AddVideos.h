#pragma once

#include <functional>
#include <string>

#include <QString>

#include "project/ProjectBundle.h"

namespace vantorel {

class ImportStore;
class ProjectManager;

// Lets the user pick video files and adds copies of them to one game of the open analysis. Call
// on the main thread; it returns at once and the rest follows the user's answer to the panel.
// Cancelling, or choosing nothing, does nothing. A success tells how many videos were added and
// runs `added`; a failure is shown as an error toast, or without `failureAsToast` as an alert.
// `manager` is the shared project manager unless a test gives its own.
void chooseAndAdd(const std::string& gameId, const QString& message, const ProjectBundle& bundle,
                  const ImportStore& analysis, bool failureAsToast, std::function<void()> added,
                  ProjectManager* manager = nullptr);

} // namespace vantorel
