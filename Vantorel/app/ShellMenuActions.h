#pragma once

class QWidget;

namespace vantorel {

class ProjectContext;

// The implementations of the menu actions whose code lives with the application; the menu model
// calls them through its own table of actions.
struct ShellMenuActions {
    // Asks for an analysis bundle and opens it in the window of `context`, else routes it as a
    // document opened from outside.
    static void openAnalysisPicker(QWidget* window);
    // Shows the analysis bundle of the window's context in the file manager.
    static void showProjectInFolder(ProjectContext* context);
};

} // namespace vantorel
